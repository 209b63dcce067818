// The frames of window messages on the wire and the socket routines that
// every path shares.
#include "frames.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::detail {

namespace {

// Readable room that readSome keeps beyond the bytes already held, so each recv can take up to 64
// KiB.
constexpr std::size_t kReadChunk = 64 * 1024;

template <class T>
void put(std::uint8_t* out, std::size_t off, T v)
{
    std::memcpy(out + off, &v, sizeof v);   // the wire is little-endian, as is every host we build for
}

template <class T>
T get(const std::uint8_t* in, std::size_t off)
{
    T v;
    std::memcpy(&v, in + off, sizeof v);
    return v;
}

} // namespace

// Prints the message to stderr with a "platform:" prefix and aborts the process, so callers may
// treat it as never returning.
[[noreturn]] void fatal(const char* what)
{
    std::fprintf(stderr, "platform: %s\n", what);
    std::abort();
}

// Keeps receiving while recv fills all the room it was given, since more may be queued behind it.
// A short read, EAGAIN or EWOULDBLOCK ends with Ok, so Ok can mean no new bytes. A peer close or
// any other error gives Closed. Example: used 100, need 0 makes the buffer at least 65636 bytes; a
// recv of 65536 fills the room and loops, a recv of 300 returns.
ReadResult readSome(int fd, ReadBuffer& b, std::size_t need)
{
    for (;;) {
        // A need above used + kReadChunk wins, so the buffer is never smaller than need. The
        // buffer only grows here.
        const std::size_t want = std::max(need, b.used + kReadChunk);
        if (b.data.size() < want)
            b.data.resize(want);
        const std::size_t room = b.data.size() - b.used;
        const ssize_t n = ::recv(fd, b.data.data() + b.used, room, MSG_DONTWAIT);
        if (n > 0) {
            b.used += static_cast<std::size_t>(n);
            if (static_cast<std::size_t>(n) < room)
                return ReadResult::Ok;
            continue;
        }
        if (n == 0)
            return ReadResult::Closed;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return ReadResult::Ok;
        return ReadResult::Closed;
    }
}

// Accepts only a send or a post with zero flags and reserved fields and a length within
// kMaxCopyData. Only WM_COPYDATA may carry a payload, and a post may not be WM_COPYDATA even with
// an empty one.
bool validInbound(const FrameHeader& h)
{
    if (h.magic != kFrameMagic || h.len > kMaxCopyData || h.flags != 0 || h.reserved != 0)
        return false;
    if (h.kind != KindSend && h.kind != KindPost)
        return false;
    if (h.len != 0 && h.msg != WM_COPYDATA)
        return false;
    if (h.kind == KindPost && h.msg == WM_COPYDATA)
        return false;
    return true;
}

// A reply carries no payload. Its status must not exceed HandlerFailed, the highest SendStatus
// value accepted here.
bool validReply(const FrameHeader& h)
{
    return h.magic == kFrameMagic && h.kind == KindReply && h.len == 0 && h.flags == 0 && h.reserved == 0
        && h.status <= static_cast<std::uint32_t>(SendStatus::HandlerFailed);
}

// Reads the peer's credentials with SO_PEERCRED. The pid is written whenever the query succeeds,
// even when the uid then differs from ours.
bool peerIsUs(int fd, pid_t* pid)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    if (pid)
        *pid = cred.pid;
    return cred.uid == ::getuid();
}

int remainingMs(bool forever, SteadyClock::time_point deadline)
{
    if (forever)
        return -1;
    // Rounds up, so 0.3 ms left gives 1 rather than a zero-length poll. A long deadline is capped
    // at 2^30 ms so it fits an int.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// A successful send may be partial, and the count is returned as is. Only EAGAIN or EWOULDBLOCK
// leads to a poll for POLLOUT until the deadline, then another try. MSG_NOSIGNAL makes a closed
// peer fail with EPIPE instead of raising SIGPIPE.
ssize_t sendWithin(int fd, const void* buf, std::size_t len, SteadyClock::time_point deadline, bool& timedOut)
{
    timedOut = false;
    for (;;) {
        const ssize_t n = ::send(fd, buf, len, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        pollfd p{fd, POLLOUT, 0};
        const int left = remainingMs(false, deadline);
        if (left <= 0 || ::poll(&p, 1, left) <= 0) {
            timedOut = true;
            return -1;
        }
    }
}

// Drops the first n bytes and slides the rest to the front. Any n of at least used empties the
// buffer without copying.
void ReadBuffer::consume(std::size_t n)
{
    if (n >= used) {
        used = 0;
        return;
    }
    std::memmove(data.data(), data.data() + n, used - n);
    used -= n;
}

// Writes the fixed layout: magic at 0 through dwData at 44..51, so out needs kHeaderBytes (52)
// bytes. decodeHeader reads the same offsets.
void encodeHeader(const FrameHeader& h, std::uint8_t* out)
{
    put(out, 0, h.magic);
    put(out, 4, h.len);
    put(out, 8, h.kind);
    put(out, 9, h.flags);
    put(out, 10, h.reserved);
    put(out, 12, h.seq);
    put(out, 16, h.target);
    put(out, 20, h.msg);
    put(out, 24, h.status);
    put(out, 28, h.wParam);
    put(out, 36, h.lParam);
    put(out, 44, h.dwData);
}

FrameHeader decodeHeader(const std::uint8_t* in)
{
    FrameHeader h;
    h.magic = get<std::uint32_t>(in, 0);
    h.len = get<std::uint32_t>(in, 4);
    h.kind = get<std::uint8_t>(in, 8);
    h.flags = get<std::uint8_t>(in, 9);
    h.reserved = get<std::uint16_t>(in, 10);
    h.seq = get<std::uint32_t>(in, 12);
    h.target = get<std::int32_t>(in, 16);
    h.msg = get<std::uint32_t>(in, 20);
    h.status = get<std::uint32_t>(in, 24);
    h.wParam = get<std::int64_t>(in, 28);
    h.lParam = get<std::int64_t>(in, 36);
    h.dwData = get<std::uint64_t>(in, 44);
    return h;
}

// Everything not set here keeps its default: magic, seq 0, status 0. Of lParam and dwData, the one
// not used for this msg stays 0, which validInbound and the reader rely on.
FrameHeader sendHeader(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam,
                       std::uintptr_t dwData, std::size_t len)
{
    FrameHeader h;
    h.kind = KindSend;
    h.target = to;
    h.msg = msg;
    h.wParam = wParam;
    if (msg == WM_COPYDATA)
        h.dwData = dwData;
    else
        h.lParam = lParam;
    h.len = static_cast<std::uint32_t>(len);
    return h;
}

int openConnection(const std::string& path, std::chrono::milliseconds timeout, int* err)
{
    *err = 0;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, so the longest usable path is one byte shorter
    // than the field.
    if (path.size() >= sizeof addr.sun_path) {
        *err = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *err = errno;
        return -1;
    }
    if (timeout.count() > 0) {
        // A full backlog makes connect wait: bound that wait too.
        timeval tv{static_cast<time_t>(timeout.count() / 1000),
                   static_cast<suseconds_t>((timeout.count() % 1000) * 1000)};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    int rc;
    do {
        // A connect interrupted by a signal is retried rather than reported.
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        *err = errno;
        ::close(fd);
        return -1;
    }
    // Refuses a listener run by another user, closing the socket and reporting EACCES.
    if (!peerIsUs(fd, nullptr)) {
        ::close(fd);
        *err = EACCES;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

} // namespace platform::detail
