#pragma once
// Internal state of the window and message layer: frames, a thread's port
// (its listening socket and accepted connections), the per-thread state of
// senders, and the process-wide table of this process's windows.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <poll.h>

#include "platform/port_driver.h"
#include "platform/runtime.h"
#include "platform/window.h"

namespace platform::detail {

inline constexpr std::uint32_t kFrameMagic = 0x314D504B;   // "KPM1" in memory
inline constexpr std::size_t kHeaderBytes = 52;
inline constexpr std::size_t kMaxConnections = 256;
inline constexpr std::size_t kMaxPosted = 10000;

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

// A non-blocking read buffer of one connection.
struct ReadBuffer {
    std::vector<std::uint8_t> data;
    std::size_t used = 0;
    void consume(std::size_t n);
};

struct InConn {
    int fd = -1;
    pid_t peerPid = 0;
    std::uint64_t id = 0;
    ReadBuffer buf;
};

struct SentFrame {
    std::shared_ptr<InConn> conn;
    FrameHeader header;
    std::vector<std::byte> payload;
};

struct PostedMessage {
    Handle target = 0;
    std::uint32_t msg = 0;
    std::intptr_t wParam = 0;
    std::intptr_t lParam = 0;
    Origin origin = Origin::OtherProcess;
    pid_t senderPid = 0;
    std::uint64_t connId = 0;   // 0 for posts from this process
};

struct WindowImpl {
    Handle handle = 0;
    std::string className;
    std::string title;
    bool topLevel = true;
    Handler handler;
    int row = -1;
    std::weak_ptr<class Port> port;
    std::thread::id owner;
    bool destroyed = false;
};

// The port of one window-owning thread.
class Port : public std::enable_shared_from_this<Port> {
public:
    ~Port();
    bool open(std::uint32_t number);
    void close();
    bool closed() const { return listenFd < 0; }

    void pollFds(std::vector<pollfd>& out) const;   // listening socket, eventfd, connections
    void service(int fd);                           // reads what fd has; dispatches nothing
    void dispatchSent();
    void dispatchPosted();
    bool hasWork() const { return !sent.empty() || !posted.empty(); }
    // Any thread: queues a post for this port's thread.
    bool postLocal(const PostedMessage& m);
    void dispatchLocalPost();

    std::string path;
    std::uint32_t number = 0;
    int listenFd = -1;
    int eventFd = -1;
    std::vector<std::shared_ptr<InConn>> conns;
    std::deque<SentFrame> sent;
    std::deque<PostedMessage> posted;
    std::unordered_map<Handle, std::shared_ptr<WindowImpl>> windows;
    std::unique_ptr<PortDriver> driver;

private:
    void acceptAll();
    void readConn(const std::shared_ptr<InConn>& c);
    void closeConn(const std::shared_ptr<InConn>& c);
    void dispatchOne(SentFrame& f);
    void dispatchPostedMessage(const PostedMessage& p);
    void takeLocalPosts();

    // Payload buffers of dispatched frames, reused by the next ones.
    std::vector<std::byte> takePayload();
    void recyclePayload(std::vector<std::byte>&& p);
    std::vector<std::vector<std::byte>> spare_;

    std::mutex localMutex_;
    std::deque<PostedMessage> localPosts_;
    bool localClosed_ = false;
    std::uint64_t nextConnId_ = 1;
};

void writeReply(InConn& c, std::uint32_t seq, std::intptr_t result, SendStatus status);

} // namespace platform::detail
