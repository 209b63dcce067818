#pragma once
// The frames of window messages on the wire and the socket routines that
// every path shares: encoding a frame's header, reading what a socket holds
// without blocking, checking what came from another process, writing
// within a deadline and connecting to a port.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/window.h"

namespace platform::detail {

using SteadyClock = std::chrono::steady_clock;

inline constexpr std::uint32_t kFrameMagic = 0x314D504B;   // "KPM1" in memory
inline constexpr std::size_t kHeaderBytes = 52;

enum FrameKind : std::uint8_t { KindSend = 1, KindPost = 2, KindReply = 3 };

struct FrameHeader {
    std::uint32_t magic = kFrameMagic;
    std::uint32_t len = 0;
    std::uint8_t kind = 0;
    std::uint8_t flags = 0;
    std::uint16_t reserved = 0;
    std::uint32_t seq = 0;
    std::int32_t target = 0;
    std::uint32_t msg = 0;
    std::uint32_t status = 0;
    std::int64_t wParam = 0;
    std::int64_t lParam = 0;
    std::uint64_t dwData = 0;
};

void encodeHeader(const FrameHeader& h, std::uint8_t* out);
FrameHeader decodeHeader(const std::uint8_t* in);
// The header of a send of Msg to window To: a WM_COPYDATA send carries
// DwData and a block of Len bytes, any other send LParam.
FrameHeader sendHeader(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam,
                       std::uintptr_t dwData, std::size_t len);

// Whether a frame read from an accepted connection may be served (a send
// or a post, well formed), and whether one read from a connection of our own
// is a reply.
bool validInbound(const FrameHeader& h);
bool validReply(const FrameHeader& h);

// A non-blocking read buffer of one connection.
struct ReadBuffer {
    std::vector<std::uint8_t> data;
    std::size_t used = 0;
    void consume(std::size_t n);
};

enum class ReadResult { Ok, Closed };

// Reads what the socket holds without blocking: one recv, more only while
// the buffer keeps filling up. Need: room to make before the first recv.
ReadResult readSome(int fd, ReadBuffer& b, std::size_t need);

// Reads what a sending connection holds and hands each reply to OnReply, in
// the order they came. False when the connection is done for: closed by
// the peer, or sending something other than replies.
template <class OnReply>
bool takeReplies(int fd, ReadBuffer& buf, OnReply&& onReply)
{
    const ReadResult rr = readSome(fd, buf, 0);
    std::size_t off = 0;
    while (buf.used - off >= kHeaderBytes) {
        const FrameHeader h = decodeHeader(buf.data.data() + off);
        if (!validReply(h))
            return false;
        off += kHeaderBytes;
        onReply(h);
    }
    buf.consume(off);
    return rr != ReadResult::Closed;
}

// Milliseconds to the deadline for poll: -1 forever, 0 once it has passed.
int remainingMs(bool forever, SteadyClock::time_point deadline);

// One send of Len bytes without blocking; while the socket has no room it
// waits for room until the deadline. Returns what send returned, or -1 with
// TimedOut set when the room did not come.
ssize_t sendWithin(int fd, const void* buf, std::size_t len, SteadyClock::time_point deadline, bool& timedOut);

// Whether the peer of a Unix socket runs as our user; its pid into Pid.
bool peerIsUs(int fd, pid_t* pid);

// A new connection to the port at Path, non-blocking once made; -1 with Err
// set when there is none. Timeout bounds a connect held up by a full backlog.
int openConnection(const std::string& path, std::chrono::milliseconds timeout, int* err);

[[noreturn]] void fatal(const char* what);

} // namespace platform::detail
