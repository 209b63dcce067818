// A thread's port: accepting connections, reading their frames and serving
// them, posts from this process, and replies.
#include "port.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "segment.h"
#include "thread_state.h"

namespace platform::detail {

namespace {

constexpr int kReplyWriteMs = 1000;

} // namespace

// Exceptions stop here, so a failing handler becomes status HandlerFailed with result 0 instead of
// unwinding through the loop; the sender's reply carries that status.
SendOutcome callHandler(const WindowImpl& win, const Message& m)
{
    try {
        return {win.handler(m), SendStatus::Ok};
    } catch (const std::exception& e) {
        std::fprintf(stderr, "platform: handler of window %d failed: %s\n", win.handle, e.what());
    } catch (...) {
        std::fprintf(stderr, "platform: handler of window %d failed\n", win.handle);
    }
    return {0, SendStatus::HandlerFailed};
}

Port::~Port() { close(); }

bool Port::open(std::uint32_t number)
{
    this->number = number;
    path = socketPath(selfKey(), number);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path must fit sun_path with its terminating null, hence >= rather than >.
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        return false;
    ::unlink(path.c_str());
    if (::bind(listenFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0
        || ::listen(listenFd, SOMAXCONN) != 0) {
        ::close(listenFd);
        listenFd = -1;
        return false;
    }
    // Wakes this thread's poll for posts from other threads of this process; on failure close()
    // also undoes the listener and its file.
    eventFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (eventFd < 0) {
        close();
        return false;
    }
    return true;
}

void Port::close()
{
    {
        std::lock_guard lock(localMutex_);
        // Set under the same lock postLocal checks, so no post is queued once closing has begun.
        localClosed_ = true;
        localPosts_.clear();
    }
    auto closeFd = [this](int& fd) {
        if (fd < 0)
            return;
        if (driver)
            driver->unwatch(fd);
        ::close(fd);
        fd = -1;
    };
    if (listenFd >= 0) {
        ::unlink(path.c_str());
        closeFd(listenFd);
    }
    {
        std::lock_guard lock(localMutex_);
        // Closed under the lock because postLocal writes to eventFd while holding it.
        closeFd(eventFd);
    }
    for (auto& c : conns)
        closeFd(c->fd);
    conns.clear();
    sent.clear();
    posted.clear();
}

// Appends without clearing, so the caller's entries ahead of these (the loop's wake fd at index 0)
// stay in place; closed connections (fd -1) are skipped.
void Port::pollFds(std::vector<pollfd>& out) const
{
    if (listenFd >= 0)
        out.push_back({listenFd, POLLIN, 0});
    if (eventFd >= 0)
        out.push_back({eventFd, POLLIN, 0});
    for (const auto& c : conns)
        if (c->fd >= 0)
            out.push_back({c->fd, POLLIN, 0});
}

void Port::takeLocalPosts()
{
    std::deque<PostedMessage> moved;
    {
        std::lock_guard lock(localMutex_);
        std::uint64_t v;
        // One read resets the eventfd counter however many writes preceded it, so one wake takes
        // every queued post.
        if (eventFd >= 0)
            [[maybe_unused]] auto n = ::read(eventFd, &v, sizeof v);
        // Swapped out under the lock and appended outside it, keeping the lock short.
        moved.swap(localPosts_);
    }
    for (auto& m : moved)
        posted.push_back(m);
}

void Port::service(int fd)
{
    if (closed())
        return;
    if (fd < 0 || fd == eventFd) {
        // A driver hands its posts over one by one (dispatchLocalPost).
        if (!driver)
            takeLocalPosts();
        return;
    }
    if (fd == listenFd) {
        acceptAll();
        return;
    }
    for (auto& c : conns)
        if (c->fd == fd) {
            // Holds the connection alive through readConn, since closeConn erases it from conns.
            auto keep = c;
            readConn(keep);
            return;
        }
}

void Port::acceptAll()
{
    for (;;) {
        // The listener is non-blocking, so this loop ends when accept4 reports no more pending
        // connections or another error; EINTR and ECONNABORTED are retried.
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        pid_t pid = 0;
        // Only peers of this user may talk to the port, and only so many.
        if (!peerIsUs(fd, &pid) || conns.size() >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        auto c = std::make_shared<InConn>();
        c->fd = fd;
        c->peerPid = pid;
        c->id = nextConnId_++;
        conns.push_back(c);
        if (driver)
            driver->watch(fd);
    }
}

void Port::readConn(const std::shared_ptr<InConn>& c)
{
    const ReadResult rr = readSome(c->fd, c->buf, 0);
    std::size_t off = 0;
    // Parses every whole frame the buffer holds; off counts consumed bytes. With a header
    // announcing len 100, need is kHeaderBytes + 100, and fewer buffered bytes leave the frame for
    // a later read.
    while (c->buf.used - off >= kHeaderBytes) {
        const FrameHeader h = decodeHeader(c->buf.data.data() + off);
        // Everything from another process is checked before use: a
        // malformed frame ends that connection, never the port.
        if (!validInbound(h)) {
            closeConn(c);
            return;
        }
        const std::size_t need = kHeaderBytes + h.len;
        if (c->buf.used - off < need)
            break;
        const std::uint8_t* body = c->buf.data.data() + off + kHeaderBytes;
        // Sent frames keep their payload, copied into a recycled buffer when one is spare.
        if (h.kind == KindSend) {
            SentFrame f;
            f.conn = c;
            f.header = h;
            f.payload = takePayload();
            f.payload.assign(reinterpret_cast<const std::byte*>(body),
                             reinterpret_cast<const std::byte*>(body) + h.len);
            sent.push_back(std::move(f));
        } else if (posted.size() < kMaxPosted) {
            posted.push_back({h.target, h.msg, static_cast<std::intptr_t>(h.wParam),
                              static_cast<std::intptr_t>(h.lParam),
                              c->peerPid == selfKey().pid ? Origin::OtherThread : Origin::OtherProcess, c->peerPid,
                              c->id});
        }
        off += need;
    }
    c->buf.consume(off);
    // closeConn then also drops every frame this connection queued, including those parsed just
    // above.
    if (rr == ReadResult::Closed) {
        closeConn(c);
        return;
    }
    // Make room for the rest of a large frame in one piece.
    if (c->buf.used >= kHeaderBytes) {
        // This header was already checked by validInbound in the loop above, so h.len is one it
        // accepted.
        const FrameHeader h = decodeHeader(c->buf.data.data());
        if (c->buf.data.size() < kHeaderBytes + h.len)
            c->buf.data.resize(kHeaderBytes + h.len);
    }
}

void Port::closeConn(const std::shared_ptr<InConn>& c)
{
    if (c->fd >= 0) {
        if (driver)
            driver->unwatch(c->fd);
        ::close(c->fd);
        c->fd = -1;
    }
    // Posted messages are matched by connection id, since they hold no connection pointer.
    conns.erase(std::remove(conns.begin(), conns.end(), c), conns.end());
    sent.erase(std::remove_if(sent.begin(), sent.end(), [&](const SentFrame& f) { return f.conn == c; }),
               sent.end());
    posted.erase(std::remove_if(posted.begin(), posted.end(),
                                [&](const PostedMessage& m) { return m.connId == c->id; }),
                 posted.end());
}

// May run on any thread; false when closing, when there is no eventfd, or when kMaxPosted posts
// are already waiting.
bool Port::postLocal(const PostedMessage& m)
{
    std::lock_guard lock(localMutex_);
    if (localClosed_ || eventFd < 0 || localPosts_.size() >= kMaxPosted)
        return false;
    localPosts_.push_back(m);
    if (driver) {
        // Through the driver's own queue, so posts keep their order with
        // the loop's other queued work.
        driver->localPosted();
    } else {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(eventFd, &one, sizeof one);
    }
    return true;
}

void Port::dispatchLocalPost()
{
    PostedMessage m;
    {
        // One post per call, popped under the lock and dispatched outside it, so a handler may
        // post again without deadlocking.
        std::lock_guard lock(localMutex_);
        if (localPosts_.empty())
            return;
        m = localPosts_.front();
        localPosts_.pop_front();
    }
    auto keep = shared_from_this();
    dispatchPostedMessage(m);
}

void Port::dispatchSent()
{
    auto keep = shared_from_this();   // a handler may close this port
    while (!sent.empty()) {
        // Moved out before dispatch because a handler may run a nested loop that dispatches this
        // queue too.
        SentFrame f = std::move(sent.front());
        sent.pop_front();
        dispatchOne(f);
        recyclePayload(std::move(f.payload));
    }
}

std::vector<std::byte> Port::takePayload()
{
    // An empty vector when no spare is kept; readConn's assign then allocates.
    if (spare_.empty())
        return {};
    std::vector<std::byte> p = std::move(spare_.back());
    spare_.pop_back();
    return p;
}

void Port::recyclePayload(std::vector<std::byte>&& p)
{
    // A few ordinary blocks are kept; a rare large one is let go.
    constexpr std::size_t kKeep = 4, kLargest = 64 * 1024;
    // For example, a 100 KiB buffer is freed, and a fifth spare of any size is freed once four are
    // kept.
    if (spare_.size() < kKeep && p.capacity() > 0 && p.capacity() <= kLargest) {
        p.clear();
        spare_.push_back(std::move(p));
    }
}

void Port::dispatchOne(SentFrame& f)
{
    ThreadState* ts = threadState();
    auto it = windows.find(f.header.target);
    // No handler runs for an unknown or destroyed target, or without thread state; the sender gets
    // InvalidWindow.
    if (it == windows.end() || it->second->destroyed || !ts) {
        writeReply(*f.conn, f.header.seq, 0, SendStatus::InvalidWindow);
        return;
    }
    auto win = it->second;
    Message m;
    m.msg = f.header.msg;
    m.wParam = static_cast<std::intptr_t>(f.header.wParam);
    m.lParam = static_cast<std::intptr_t>(f.header.lParam);
    m.origin = f.conn->peerPid == selfKey().pid ? Origin::OtherThread : Origin::OtherProcess;
    m.senderPid = f.conn->peerPid;
    if (m.msg == WM_COPYDATA) {
        m.hasCopyData = true;
        m.copy = {static_cast<std::uintptr_t>(f.header.dwData), f.payload};
    }
    Inbound in;
    in.conn = f.conn;
    in.seq = f.header.seq;
    // The thread's inbound stack lets the handler reply early; in.replied then suppresses the
    // automatic reply. in lives in this frame, so it is popped before returning.
    ts->inbound.push_back(&in);
    const SendOutcome out = callHandler(*win, m);
    ts->inbound.pop_back();
    if (!in.replied)
        writeReply(*f.conn, f.header.seq, out.result, out.status);
}

void Port::dispatchPosted()
{
    auto keep = shared_from_this();
    while (!posted.empty()) {
        LoopImpl* loop = currentLoop();
        // Stops before each message once quit is requested, leaving the rest queued for a later
        // run.
        if (loop && loop->quitRequested.load())
            return;
        const PostedMessage p = posted.front();
        posted.pop_front();
        dispatchPostedMessage(p);
    }
}

void Port::dispatchPostedMessage(const PostedMessage& p)
{
    auto it = windows.find(p.target);
    // Posts to unknown or destroyed windows are dropped; a post's result is discarded and never
    // answered.
    if (it == windows.end() || it->second->destroyed)
        return;
    auto win = it->second;
    Message m;
    m.msg = p.msg;
    m.wParam = p.wParam;
    m.lParam = p.lParam;
    m.origin = p.origin;
    m.senderPid = p.senderPid;
    callHandler(*win, m);
}

void writeReply(InConn& c, std::uint32_t seq, std::intptr_t result, SendStatus status)
{
    if (c.fd < 0)
        return;
    // A reply is a header only: the result travels in lParam and the status in status.
    FrameHeader h;
    h.kind = KindReply;
    h.seq = seq;
    h.status = static_cast<std::uint32_t>(status);
    h.lParam = result;
    std::uint8_t buf[kHeaderBytes];
    encodeHeader(h, buf);
    std::size_t off = 0;
    // One deadline covers the whole header, not each partial write.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(kReplyWriteMs);
    while (off < kHeaderBytes) {
        // The sender reads its replies; one that does not within the bound
        // loses the connection rather than stall this thread.
        bool timedOut = false;
        const ssize_t n = sendWithin(c.fd, buf + off, kHeaderBytes - off, deadline, timedOut);
        if (n <= 0) {
            ::shutdown(c.fd, SHUT_RDWR);
            return;
        }
        off += static_cast<std::size_t>(n);
    }
}

} // namespace platform::detail
