#pragma once
// A thread's port: its listening socket and the connections it accepted,
// the frames read from them waiting to be served, and the thread's windows.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <poll.h>

#include "frames.h"
#include "platform/port_driver.h"
#include "platform/runtime.h"
#include "platform/window.h"

namespace platform::detail {

inline constexpr std::size_t kMaxConnections = 256;
inline constexpr std::size_t kMaxPosted = 10000;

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

// Writes the reply of a send; a sender that does not take it within a second
// loses the connection rather than stall this thread.
void writeReply(InConn& c, std::uint32_t seq, std::intptr_t result, SendStatus status);

// Calls the window's handler. A handler that throws is reported on stderr
// and yields HandlerFailed with a result of 0; nothing escapes to the loop.
SendOutcome callHandler(const WindowImpl& win, const Message& m);

} // namespace platform::detail
