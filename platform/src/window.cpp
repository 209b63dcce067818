// Windows, the window table, ports and the send, post and reply paths.
#include <algorithm>
#include <utility>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include "loop.h"
#include "platform/errors.h"
#include "platform/message_loop.h"
#include "port.h"
#include "segment.h"

namespace platform {

namespace detail {

using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kReplyWriteMs = 1000;
constexpr std::chrono::milliseconds kPostRoomWait{100};

[[noreturn]] void fatal(const char* what)
{
    std::fprintf(stderr, "platform: %s\n", what);
    std::abort();
}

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

// The windows of this process, for sends and posts between its threads.
struct LocalWindow {
    std::weak_ptr<Port> port;
    std::string path;
};

struct LocalTable {
    std::mutex mutex;
    std::unordered_map<Handle, LocalWindow> windows;
};

LocalTable& localTable()
{
    static auto* table = new LocalTable;   // outlives every thread's exit hook
    return *table;
}

std::atomic<std::uint32_t> nextPortNumber{0};
std::atomic<PortDriverFactory> driverFactory{nullptr};

enum class ReadResult { Ok, Closed };

// Reads what the socket holds without blocking: one recv, more only while
// the buffer keeps filling up.
ReadResult readSome(int fd, ReadBuffer& b, std::size_t need)
{
    for (;;) {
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

bool validReply(const FrameHeader& h)
{
    return h.magic == kFrameMagic && h.kind == KindReply && h.len == 0 && h.flags == 0 && h.reserved == 0
        && h.status <= static_cast<std::uint32_t>(SendStatus::HandlerFailed);
}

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

bool asciiEqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// Calls the window's handler. A handler that throws is reported on stderr
// and yields HandlerFailed with a result of 0; nothing escapes to the loop.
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

int remainingMs(bool forever, SteadyClock::time_point deadline)
{
    if (forever)
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// One send of Len bytes without blocking; while the socket has no room it
// waits for room until the deadline. Returns what send returned, or -1 with
// TimedOut set when the room did not come.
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

} // namespace

void ReadBuffer::consume(std::size_t n)
{
    if (n >= used) {
        used = 0;
        return;
    }
    std::memmove(data.data(), data.data() + n, used - n);
    used -= n;
}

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

// The header of a send of Msg to window To: a WM_COPYDATA send carries
// DwData and a block of Len bytes, any other send LParam.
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

// ---------------------------------------------------------------------------
// Per-thread state of senders and of the thread's port.

struct OutConn {
    int fd = -1;
    std::string path;
    ReadBuffer buf;
    bool broken = false;
};

struct Waiter {
    std::uint32_t seq = 0;
    std::shared_ptr<OutConn> conn;
    bool done = false;
    SendOutcome outcome;
};

struct Inbound {
    std::shared_ptr<InConn> conn;   // null in a direct call
    std::uint32_t seq = 0;
    bool replied = false;
};

struct ThreadState {
    ~ThreadState();
    std::shared_ptr<OutConn> connection(const std::string& path, std::chrono::milliseconds timeout, int* err);
    void dropConnection(const std::shared_ptr<OutConn>& c);
    void readReplies(const std::shared_ptr<OutConn>& c);

    std::shared_ptr<Port> port;
    LoopImpl* loop = nullptr;
    std::unordered_map<std::string, std::shared_ptr<OutConn>> conns;
    std::unordered_map<Handle, std::string> handlePaths;
    std::vector<Waiter*> waiters;
    std::vector<Inbound*> inbound;
    std::uint32_t seq = 0;
    // The polled set of a send's or waitServing's wait, kept across waits so
    // a round trip allocates nothing. A nested wait (from a handler
    // dispatched at the top of the outer wait's round) refills it; the outer
    // wait reads it only between its own poll and its next dispatch.
    std::vector<pollfd> pollSet;
};

namespace {
thread_local bool threadStateGone = false;
}

ThreadState* threadState()
{
    thread_local ThreadState state;
    return threadStateGone ? nullptr : &state;
}

LoopImpl*& currentLoop()
{
    static thread_local LoopImpl* none = nullptr;
    ThreadState* ts = threadState();
    return ts ? ts->loop : none;
}

void destroyWindow(WindowImpl& w);

ThreadState::~ThreadState()
{
    // The thread ends: its windows go, its port closes (waiting senders get
    // TargetDied) and its connections close.
    if (port) {
        std::vector<std::shared_ptr<WindowImpl>> left;
        for (auto& [h, w] : port->windows)
            left.push_back(w);
        for (auto& w : left)
            destroyWindow(*w);
        if (port)
            port->close();
        port.reset();
    }
    for (auto& [path, c] : conns)
        if (c->fd >= 0) {
            ::close(c->fd);
            c->fd = -1;
        }
    conns.clear();
    threadStateGone = true;
}

namespace {

// A new connection to the port at Path, non-blocking once made; -1 with Err
// set when there is none. Timeout bounds a connect held up by a full backlog.
int openConnection(const std::string& path, std::chrono::milliseconds timeout, int* err)
{
    *err = 0;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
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
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        *err = errno;
        ::close(fd);
        return -1;
    }
    if (!peerIsUs(fd, nullptr)) {
        ::close(fd);
        *err = EACCES;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

} // namespace

std::shared_ptr<OutConn> ThreadState::connection(const std::string& path, std::chrono::milliseconds timeout,
                                                 int* err)
{
    *err = 0;
    if (auto it = conns.find(path); it != conns.end()) {
        if (!it->second->broken)
            return it->second;
        conns.erase(it);
    }
    const int fd = openConnection(path, timeout, err);
    if (fd < 0)
        return nullptr;
    auto c = std::make_shared<OutConn>();
    c->fd = fd;
    c->path = path;
    conns[path] = c;
    return c;
}

void ThreadState::dropConnection(const std::shared_ptr<OutConn>& c)
{
    if (c->fd >= 0) {
        ::close(c->fd);
        c->fd = -1;
    }
    c->broken = true;
    if (auto it = conns.find(c->path); it != conns.end() && it->second == c)
        conns.erase(it);
    for (Waiter* w : waiters)
        if (w->conn == c && !w->done) {
            w->done = true;
            w->outcome = {0, SendStatus::TargetDied};
        }
}

namespace {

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

} // namespace

void ThreadState::readReplies(const std::shared_ptr<OutConn>& c)
{
    if (c->fd < 0)
        return;
    const bool open = takeReplies(c->fd, c->buf, [&](const FrameHeader& h) {
        // A reply no waiting send knows (late, after a time-out) is dropped.
        for (Waiter* w : waiters)
            if (w->conn == c && w->seq == h.seq && !w->done) {
                w->done = true;
                w->outcome = {static_cast<std::intptr_t>(h.lParam), static_cast<SendStatus>(h.status)};
                break;
            }
    });
    if (!open)
        dropConnection(c);
}

// ---------------------------------------------------------------------------
// Port

Port::~Port() { close(); }

bool Port::open(std::uint32_t number)
{
    this->number = number;
    path = socketPath(selfKey(), number);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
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
        closeFd(eventFd);
    }
    for (auto& c : conns)
        closeFd(c->fd);
    conns.clear();
    sent.clear();
    posted.clear();
}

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
        if (eventFd >= 0)
            [[maybe_unused]] auto n = ::read(eventFd, &v, sizeof v);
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
            auto keep = c;
            readConn(keep);
            return;
        }
}

void Port::acceptAll()
{
    for (;;) {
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
    if (rr == ReadResult::Closed) {
        closeConn(c);
        return;
    }
    // Make room for the rest of a large frame in one piece.
    if (c->buf.used >= kHeaderBytes) {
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
    conns.erase(std::remove(conns.begin(), conns.end(), c), conns.end());
    sent.erase(std::remove_if(sent.begin(), sent.end(), [&](const SentFrame& f) { return f.conn == c; }),
               sent.end());
    posted.erase(std::remove_if(posted.begin(), posted.end(),
                                [&](const PostedMessage& m) { return m.connId == c->id; }),
                 posted.end());
}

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
        SentFrame f = std::move(sent.front());
        sent.pop_front();
        dispatchOne(f);
        recyclePayload(std::move(f.payload));
    }
}

std::vector<std::byte> Port::takePayload()
{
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
    if (spare_.size() < kKeep && p.capacity() > 0 && p.capacity() <= kLargest) {
        p.clear();
        spare_.push_back(std::move(p));
    }
}

void Port::dispatchOne(SentFrame& f)
{
    ThreadState* ts = threadState();
    auto it = windows.find(f.header.target);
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
    FrameHeader h;
    h.kind = KindReply;
    h.seq = seq;
    h.status = static_cast<std::uint32_t>(status);
    h.lParam = result;
    std::uint8_t buf[kHeaderBytes];
    encodeHeader(h, buf);
    std::size_t off = 0;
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

// ---------------------------------------------------------------------------
// Windows

void destroyWindow(WindowImpl& w)
{
    if (w.destroyed)
        return;
    w.destroyed = true;
    if (w.row >= 0) {
        if (Segment* s = segment()) {
            TableLock lock(s);
            WindowRow& r = s->windows[w.row];
            if (r.state.load() != 0 && r.handle == w.handle && r.pid == selfKey().pid)
                clearWindowRow(s, w.row, false);
        }
        w.row = -1;
    }
    {
        auto& t = localTable();
        std::lock_guard lock(t.mutex);
        t.windows.erase(w.handle);
    }
    auto port = w.port.lock();
    if (!port)
        return;
    port->windows.erase(w.handle);
    if (port->windows.empty()) {
        // The thread's last window: its port closes, and waiting senders
        // get TargetDied.
        port->close();
        ThreadState* ts = threadState();
        if (ts && ts->port == port)
            ts->port.reset();
    }
}

namespace {

std::shared_ptr<Port> ensurePort(ThreadState& ts)
{
    if (ts.port)
        return ts.port;
    std::unique_ptr<PortDriver> driver;
    if (!ts.loop) {
        if (PortDriverFactory f = driverFactory.load())
            driver = f();
        if (!driver)
            fatal("a window was created on a thread that has no message loop");
    }
    auto port = std::make_shared<Port>();
    if (!port->open(nextPortNumber.fetch_add(1)))
        return nullptr;
    port->driver = std::move(driver);
    if (port->driver) {
        port->driver->watch(port->listenFd);
        port->driver->watch(port->eventFd);
    }
    ts.port = port;
    return port;
}

// Where a window of another thread or process is served: its port's path.
bool resolvePort(ThreadState& ts, Handle h, std::string& path)
{
    if (auto it = ts.handlePaths.find(h); it != ts.handlePaths.end()) {
        path = it->second;
        return true;
    }
    {
        auto& t = localTable();
        std::lock_guard lock(t.mutex);
        if (auto it = t.windows.find(h); it != t.windows.end()) {
            path = it->second.path;
            return true;
        }
    }
    Segment* s = segment();
    if (!s || h <= 0)
        return false;
    TableLock lock(s);
    for (int i = 0; i < kWindowRows; ++i) {
        WindowRow& r = s->windows[i];
        if (r.state.load() == 0 || r.handle != h)
            continue;
        const ProcessKey key{r.pid, r.pidStart};
        if (key.pid == selfKey().pid || !isAlive(key)) {
            // Our own rows are all in the local table; anything else of
            // ours, or of a dead process, is stale.
            if (key.pid != selfKey().pid)
                clearWindowRow(s, i, true);
            return false;
        }
        path = socketPath(key, r.port);
        ts.handlePaths[h] = path;
        return true;
    }
    return false;
}

void sweepRowOf(Handle h, const std::string& path)
{
    Segment* s = segment();
    if (!s)
        return;
    TableLock lock(s);
    for (int i = 0; i < kWindowRows; ++i) {
        WindowRow& r = s->windows[i];
        if (r.state.load() != 0 && r.handle == h && socketPath({r.pid, r.pidStart}, r.port) == path)
            clearWindowRow(s, i, true);
    }
}

// The thread's connection to the port at Path, which serves window H. When
// there is none, H's cached path is forgotten and, where nobody listens at
// Path any more, H's row is swept from the table; Err tells why.
std::shared_ptr<OutConn> connectToWindow(ThreadState& ts, Handle h, const std::string& path,
                                         std::chrono::milliseconds timeout, int& err)
{
    err = 0;
    auto c = ts.connection(path, timeout, &err);
    if (!c) {
        if (err == ENOENT || err == ECONNREFUSED)
            sweepRowOf(h, path);
        ts.handlePaths.erase(h);
    }
    return c;
}

// Polls Fd for Events together with the descriptors of the thread's own
// port (when Port is set) until the deadline. Fds receives the polled set,
// Fd first. Returns what poll returns.
int pollWithPort(std::vector<pollfd>& fds, int fd, short events, Port* port, bool forever,
                 SteadyClock::time_point deadline)
{
    fds.clear();
    fds.push_back({fd, events, 0});
    if (port)
        port->pollFds(fds);
    return ::poll(fds.data(), fds.size(), remainingMs(forever, deadline));
}

// Reads what the port's descriptors that poll found ready hold (the sends
// among it are dispatched later, by the caller's loop).
void servicePolled(Port* port, const std::vector<pollfd>& fds)
{
    if (!port)
        return;
    for (std::size_t i = 1; i < fds.size(); ++i)
        if (fds[i].revents)
            port->service(fds[i].fd);
}

enum class WriteResult { Ok, Stale, Timeout, Failed };

// Writes one frame whole. While the socket has no room, frames arriving on
// the thread's own port are read into their buffers but not dispatched, so
// two threads writing large blocks to each other both finish.
WriteResult writeFrame(ThreadState& ts, OutConn& c, const FrameHeader& h, std::span<const std::byte> payload,
                       bool forever, SteadyClock::time_point deadline, bool serve)
{
    std::uint8_t hb[kHeaderBytes];
    encodeHeader(h, hb);
    const std::size_t total = kHeaderBytes + payload.size();
    std::size_t off = 0;
    std::vector<pollfd> fds;
    while (off < total) {
        iovec iov[2];
        int n = 0;
        if (off < kHeaderBytes) {
            iov[n++] = {hb + off, kHeaderBytes - off};
            if (!payload.empty())
                iov[n++] = {const_cast<std::byte*>(payload.data()), payload.size()};
        } else {
            iov[n++] = {const_cast<std::byte*>(payload.data()) + (off - kHeaderBytes), total - off};
        }
        msghdr mh{};
        mh.msg_iov = iov;
        mh.msg_iovlen = static_cast<std::size_t>(n);
        const ssize_t w = ::sendmsg(c.fd, &mh, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) {
            off += static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            auto port = serve ? ts.port : nullptr;
            const int rc = pollWithPort(fds, c.fd, POLLOUT, port.get(), forever, deadline);
            if (rc == 0)
                return WriteResult::Timeout;
            if (rc > 0)
                servicePolled(port.get(), fds);
            continue;
        }
        if (off == 0 && w < 0 && (errno == EPIPE || errno == ECONNRESET))
            return WriteResult::Stale;
        return WriteResult::Failed;
    }
    return WriteResult::Ok;
}

SendOutcome directCall(const std::shared_ptr<WindowImpl>& win, std::uint32_t msg, std::intptr_t w,
                       std::intptr_t l, const CopyData* cd)
{
    ThreadState* ts = threadState();
    Message m;
    m.msg = msg;
    m.wParam = w;
    m.lParam = l;
    m.origin = Origin::SameThread;
    m.senderPid = selfKey().pid;
    if (cd) {
        m.hasCopyData = true;
        m.copy = *cd;
    }
    Inbound in;   // a direct call: replyMessage answers false
    in.replied = true;
    ts->inbound.push_back(&in);
    const SendOutcome out = callHandler(*win, m);
    ts->inbound.pop_back();
    return out;
}

// One send over a connection: write, then wait for the reply while serving
// the thread's own windows.
SendOutcome roundTrip(ThreadState& ts, const std::shared_ptr<OutConn>& c, const FrameHeader& header,
                      std::span<const std::byte> payload, const SendOptions& opt, bool& stale)
{
    const bool forever = opt.timeout.count() <= 0;
    const auto deadline = SteadyClock::now() + opt.timeout;
    Waiter wt;
    wt.seq = header.seq;
    wt.conn = c;
    ts.waiters.push_back(&wt);
    struct Pop {
        ThreadState& ts;
        Waiter* w;
        ~Pop() { ts.waiters.erase(std::remove(ts.waiters.begin(), ts.waiters.end(), w), ts.waiters.end()); }
    } pop{ts, &wt};

    switch (writeFrame(ts, *c, header, payload, forever, deadline, opt.serveIncoming)) {
    case WriteResult::Ok:
        break;
    case WriteResult::Stale:
        stale = true;
        return {0, SendStatus::TargetDied};
    case WriteResult::Timeout:
        // Half a frame cannot be withdrawn: the connection goes.
        ts.dropConnection(c);
        return {0, SendStatus::Timeout};
    case WriteResult::Failed:
        ts.dropConnection(c);
        return {0, SendStatus::TargetDied};
    }

    std::vector<pollfd>& fds = ts.pollSet;
    for (;;) {
        if (wt.done)
            return wt.outcome;
        auto port = opt.serveIncoming ? ts.port : nullptr;
        if (port && !port->sent.empty()) {
            port->dispatchSent();
            continue;
        }
        if (c->fd < 0)
            return {0, SendStatus::TargetDied};
        const int rc = pollWithPort(fds, c->fd, POLLIN, port.get(), forever, deadline);
        if (rc == 0)
            return {0, SendStatus::Timeout};
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            return {0, SendStatus::TargetDied};
        }
        // The awaited reply wins over everything else of this round.
        if (fds[0].revents)
            ts.readReplies(c);
        if (wt.done)
            return wt.outcome;
        servicePolled(port.get(), fds);
    }
}

SendOutcome sendImpl(Handle h, std::uint32_t msg, std::intptr_t w, std::intptr_t l, const CopyData* cd,
                     const SendOptions& opt)
{
    if (cd && cd->bytes.size() > kMaxCopyData)
        return {0, SendStatus::TooLarge};
    ThreadState* ts = threadState();
    if (!ts || h <= 0)
        return {0, SendStatus::InvalidWindow};
    if (ts->port) {
        if (auto it = ts->port->windows.find(h); it != ts->port->windows.end() && !it->second->destroyed) {
            auto win = it->second;
            return directCall(win, msg, w, l, cd);
        }
    }
    std::string path;
    if (!resolvePort(*ts, h, path))
        return {0, SendStatus::InvalidWindow};

    std::span<const std::byte> payload;
    if (msg == WM_COPYDATA && cd)
        payload = cd->bytes;
    FrameHeader header = sendHeader(h, msg, w, l, cd ? cd->dwData : 0, payload.size());

    for (int attempt = 0; attempt < 2; ++attempt) {
        int err = 0;
        auto c = connectToWindow(*ts, h, path, opt.timeout, err);
        if (!c)
            return {0, err == EAGAIN ? SendStatus::Timeout : SendStatus::InvalidWindow};
        if (++ts->seq == 0)
            ++ts->seq;
        header.seq = ts->seq;
        bool stale = false;
        const SendOutcome out = roundTrip(*ts, c, header, payload, opt, stale);
        if (stale) {
            // The port closed this cached connection; nothing of the
            // request reached anybody, so connect afresh once.
            ts->dropConnection(c);
            continue;
        }
        if (out.status == SendStatus::InvalidWindow)
            ts->handlePaths.erase(h);
        if (ts->port && !ts->port->posted.empty() && ts->port->driver)
            ts->port->driver->postedWaiting();
        return out;
    }
    return {0, SendStatus::InvalidWindow};
}

// sendCopyDataToAll and sendCopyDataBatch: writes one frame per send, then
// waits for all the replies in one poll over their connections and the
// thread's own port. Frames to one window go on its one connection, so it
// gets them in the order given.
std::vector<SendOutcome> sendManyImpl(std::span<const CopyDataSend> sends, const SendOptions& opt)
{
    std::vector<SendOutcome> out(sends.size(), SendOutcome{0, SendStatus::InvalidWindow});
    ThreadState* ts = threadState();
    if (!ts)
        return out;
    const bool forever = opt.timeout.count() <= 0;
    const auto deadline = SteadyClock::now() + opt.timeout;
    // Waiters keep their addresses while more are added.
    std::deque<Waiter> waiters;
    std::vector<std::pair<Waiter*, std::size_t>> awaited;   // a written frame and its target's slot
    struct Pop {
        ThreadState& ts;
        std::deque<Waiter>& all;
        ~Pop()
        {
            for (Waiter& w : all)
                ts.waiters.erase(std::remove(ts.waiters.begin(), ts.waiters.end(), &w), ts.waiters.end());
        }
    } pop{*ts, waiters};

    FrameHeader header;
    header.kind = KindSend;
    header.msg = WM_COPYDATA;
    for (std::size_t i = 0; i < sends.size(); ++i) {
        const Handle h = sends[i].to;
        const CopyData cd{sends[i].dwData, sends[i].bytes};
        if (cd.bytes.size() > kMaxCopyData) {
            out[i].status = SendStatus::TooLarge;
            continue;
        }
        if (h <= 0)
            continue;
        header.wParam = sends[i].wParam;
        header.dwData = cd.dwData;
        header.len = static_cast<std::uint32_t>(cd.bytes.size());
        if (ts->port) {
            if (auto it = ts->port->windows.find(h); it != ts->port->windows.end() && !it->second->destroyed) {
                auto win = it->second;
                out[i] = directCall(win, WM_COPYDATA, sends[i].wParam, 0, &cd);
                continue;
            }
        }
        std::string path;
        if (!resolvePort(*ts, h, path))
            continue;
        header.target = h;
        for (int attempt = 0; attempt < 2; ++attempt) {
            int err = 0;
            auto c = connectToWindow(*ts, h, path, opt.timeout, err);
            if (!c) {
                out[i].status = err == EAGAIN ? SendStatus::Timeout : SendStatus::InvalidWindow;
                break;
            }
            if (++ts->seq == 0)
                ++ts->seq;
            header.seq = ts->seq;
            Waiter& wt = waiters.emplace_back();
            wt.seq = header.seq;
            wt.conn = c;
            ts->waiters.push_back(&wt);
            const WriteResult wr = writeFrame(*ts, *c, header, cd.bytes, forever, deadline, opt.serveIncoming);
            if (wr == WriteResult::Ok) {
                awaited.emplace_back(&wt, i);
                break;
            }
            wt.done = true;
            ts->readReplies(c);   // replies of earlier frames on this connection count
            ts->dropConnection(c);
            if (wr == WriteResult::Stale)
                continue;   // nothing reached anybody: connect afresh once
            out[i].status = wr == WriteResult::Timeout ? SendStatus::Timeout : SendStatus::TargetDied;
            break;
        }
    }

    std::vector<pollfd>& fds = ts->pollSet;
    std::vector<std::shared_ptr<OutConn>> polled;
    for (;;) {
        polled.clear();
        for (auto& [wt, slot] : awaited)
            if (!wt->done && wt->conn->fd >= 0
                && std::find(polled.begin(), polled.end(), wt->conn) == polled.end())
                polled.push_back(wt->conn);
        if (polled.empty())
            break;
        auto port = opt.serveIncoming ? ts->port : nullptr;
        if (port && !port->sent.empty()) {
            port->dispatchSent();
            continue;
        }
        fds.clear();
        for (const auto& c : polled)
            fds.push_back({c->fd, POLLIN, 0});
        if (port)
            port->pollFds(fds);
        const int rc = ::poll(fds.data(), fds.size(), remainingMs(forever, deadline));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0) {
            for (auto& [wt, slot] : awaited)
                if (!wt->done) {
                    wt->done = true;
                    wt->outcome = {0, rc == 0 ? SendStatus::Timeout : SendStatus::TargetDied};
                }
            break;
        }
        for (std::size_t k = 0; k < polled.size(); ++k)
            if (fds[k].revents)
                ts->readReplies(polled[k]);
        if (port)
            for (std::size_t k = polled.size(); k < fds.size(); ++k)
                if (fds[k].revents)
                    port->service(fds[k].fd);
    }
    for (auto& [wt, slot] : awaited) {
        // A connection closed under a waiter ends it as dropConnection does.
        out[slot] = wt->done ? wt->outcome : SendOutcome{0, SendStatus::TargetDied};
        if (out[slot].status == SendStatus::InvalidWindow)
            ts->handlePaths.erase(sends[slot].to);
    }
    if (ts->port && !ts->port->posted.empty() && ts->port->driver)
        ts->port->driver->postedWaiting();
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// AsyncSender: sends started by one thread and collected by its waits.

struct AsyncConn {
    int fd = -1;
    std::string path;
    ReadBuffer in;
    // What the socket has not taken yet: the rest of a frame, then whole
    // frames started after it, in order.
    std::vector<std::byte> tail;
    std::size_t tailOff = 0;
    std::uint64_t queued = 0;    // bytes of frames handed to this connection
    std::uint64_t written = 0;   // of them, bytes the socket took
    std::size_t open = 0;        // sends on it not finished yet
};

struct AsyncSend {
    AsyncSender::Id id = 0;
    Handle to = 0;
    std::shared_ptr<AsyncConn> conn;
    SteadyClock::time_point deadline;
    std::uint64_t frameEnd = 0;   // conn->queued once this frame was handed over
};

struct AsyncSenderImpl {
    AsyncSenderImpl();
    ~AsyncSenderImpl();

    AsyncSender::Id start(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam,
                          std::uintptr_t dwData, std::span<const std::byte> bytes, SteadyClock::time_point deadline);
    std::optional<AsyncSender::Id> startNow(Handle to, std::intptr_t wParam, std::uintptr_t dwData,
                                            std::span<const std::byte> bytes, SteadyClock::time_point deadline);
    void wait(std::vector<AsyncSender::Finished>& out, SteadyClock::time_point until);

    // Busy: nothing written, the socket is full (only when asked not to keep
    // the frame).
    enum class Append { Ok, Stale, Failed, Busy };
    Append append(AsyncConn& c, const FrameHeader& h, std::span<const std::byte> payload, bool keepUnwritten = true);
    bool flush(AsyncConn& c);
    void readReplies(const std::shared_ptr<AsyncConn>& c);
    void finish(std::uint32_t seq, SendOutcome outcome);
    void dropConnection(const std::shared_ptr<AsyncConn>& c, SendStatus status);

    // Everything below, for startNow() from other threads; the owner lets
    // go of it only while it polls, looks up a window's port, connects or
    // calls a window directly.
    std::mutex lock;
    int wakeFd = -1;
    // A wake() was asked for (the wake counter also ends a poll for startNow).
    std::atomic<bool> wakeAsked{false};
    // Edge-triggered on the wake group's counter: readable once after each
    // wakeAll(), until a wait takes the edge.
    int groupFd = -1;
    // The owner is in poll() over `polled`, until `pollUntil`.
    bool polling = false;
    SteadyClock::time_point pollUntil;
    std::unordered_map<std::string, std::shared_ptr<AsyncConn>> conns;
    // The connection of each window's last send (startNow goes only there).
    std::unordered_map<Handle, std::shared_ptr<AsyncConn>> connOf;
    std::unordered_map<std::uint32_t, AsyncSend> open;   // by seq
    std::vector<AsyncSender::Finished> finished;         // for the next wait
    AsyncSender::Id lastId = 0;
    std::uint32_t seq = 0;
    std::vector<pollfd> fds;
    std::vector<std::shared_ptr<AsyncConn>> polled;
};

AsyncSenderImpl::AsyncSenderImpl() : wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

AsyncSenderImpl::~AsyncSenderImpl()
{
    for (auto& [path, c] : conns)
        if (c->fd >= 0)
            ::close(c->fd);
    if (wakeFd >= 0)
        ::close(wakeFd);
    if (groupFd >= 0)
        ::close(groupFd);
}

AsyncSender::Id AsyncSenderImpl::start(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam,
                                       std::uintptr_t dwData, std::span<const std::byte> bytes,
                                       SteadyClock::time_point deadline)
{
    std::unique_lock guard(lock);
    const AsyncSender::Id id = ++lastId;
    const auto done = [&](SendOutcome outcome) {
        finished.push_back({id, outcome});
        return id;
    };
    if (bytes.size() > kMaxCopyData)
        return done({0, SendStatus::TooLarge});
    ThreadState* ts = threadState();
    if (!ts || to <= 0)
        return done({0, SendStatus::InvalidWindow});
    const CopyData cd{dwData, bytes};
    if (ts->port) {
        if (auto it = ts->port->windows.find(to); it != ts->port->windows.end() && !it->second->destroyed) {
            auto win = it->second;
            guard.unlock();
            const SendOutcome outcome = directCall(win, msg, wParam, lParam, msg == WM_COPYDATA ? &cd : nullptr);
            guard.lock();
            return done(outcome);
        }
    }
    // The window table is shared by every process: not under the lock.
    std::string path;
    guard.unlock();
    const bool known = resolvePort(*ts, to, path);
    guard.lock();
    if (!known)
        return done({0, SendStatus::InvalidWindow});

    const std::span<const std::byte> payload = msg == WM_COPYDATA ? bytes : std::span<const std::byte>{};
    FrameHeader header = sendHeader(to, msg, wParam, lParam, dwData, payload.size());

    for (int attempt = 0; attempt < 2; ++attempt) {
        std::shared_ptr<AsyncConn> c;
        if (auto it = conns.find(path); it != conns.end()) {
            c = it->second;
        } else {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
            int err = 0;
            // A connect may wait for a full backlog: startNow never touches
            // a connection that is not in the table yet.
            guard.unlock();
            const int fd = openConnection(path, std::max(left, std::chrono::milliseconds(1)), &err);
            if (fd < 0) {
                if (err == ENOENT || err == ECONNREFUSED)
                    sweepRowOf(to, path);
                ts->handlePaths.erase(to);
                guard.lock();
                return done({0, err == EAGAIN ? SendStatus::Timeout : SendStatus::InvalidWindow});
            }
            guard.lock();
            c = std::make_shared<AsyncConn>();
            c->fd = fd;
            c->path = path;
            conns[path] = c;
        }
        if (++seq == 0)
            ++seq;
        header.seq = seq;
        const Append result = append(*c, header, payload);
        if (result == Append::Ok) {
            ++c->open;
            open[seq] = AsyncSend{id, to, c, deadline, c->queued};
            connOf[to] = c;
            return id;
        }
        // The port closed the connection: what it answered before counts,
        // the sends still open on it are lost with it.
        readReplies(c);
        dropConnection(c, SendStatus::TargetDied);
        if (result == Append::Stale)
            continue;   // nothing of this frame reached anybody: connect afresh once
        return done({0, SendStatus::TargetDied});
    }
    return done({0, SendStatus::InvalidWindow});
}

std::optional<AsyncSender::Id> AsyncSenderImpl::startNow(Handle to, std::intptr_t wParam, std::uintptr_t dwData,
                                                         std::span<const std::byte> bytes,
                                                         SteadyClock::time_point deadline)
{
    std::unique_lock guard(lock);
    if (bytes.size() > kMaxCopyData)
        return std::nullopt;
    const auto known = connOf.find(to);
    if (known == connOf.end())
        return std::nullopt;
    const std::shared_ptr<AsyncConn> c = known->second;
    if (c->fd < 0 || c->tailOff < c->tail.size())
        return std::nullopt;
    FrameHeader header = sendHeader(to, WM_COPYDATA, wParam, 0, dwData, bytes.size());
    std::uint32_t s = seq + 1;
    if (s == 0)
        ++s;
    header.seq = s;
    // A full socket or a broken connection: the owner's own start finds
    // out what to do about it.
    if (append(*c, header, bytes, false) != Append::Ok)
        return std::nullopt;
    seq = s;
    const AsyncSender::Id id = ++lastId;
    ++c->open;
    open[s] = AsyncSend{id, to, c, deadline, c->queued};
    // The owner's poll must see this send: its connection (replies, and the
    // rest of the frame when the socket took only part) and its deadline.
    // Woken once the lock is let go: it takes the lock at once.
    if (polling
        && (c->tailOff < c->tail.size() || deadline < pollUntil
            || std::find(polled.begin(), polled.end(), c) == polled.end())) {
        guard.unlock();
        const std::uint64_t one = 1;
        while (::write(wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
    return id;
}

// Hands the frame to the connection: written at once when nothing waits
// before it, the rest kept for later.
AsyncSenderImpl::Append AsyncSenderImpl::append(AsyncConn& c, const FrameHeader& h,
                                                std::span<const std::byte> payload, bool keepUnwritten)
{
    std::uint8_t hb[kHeaderBytes];
    encodeHeader(h, hb);
    const std::size_t total = kHeaderBytes + payload.size();
    std::size_t off = 0;
    if (c.tail.size() == c.tailOff) {
        c.tail.clear();
        c.tailOff = 0;
        for (;;) {
            iovec iov[2];
            int n = 0;
            iov[n++] = {hb, kHeaderBytes};
            if (!payload.empty())
                iov[n++] = {const_cast<std::byte*>(payload.data()), payload.size()};
            msghdr mh{};
            mh.msg_iov = iov;
            mh.msg_iovlen = static_cast<std::size_t>(n);
            const ssize_t w = ::sendmsg(c.fd, &mh, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (w >= 0) {
                off = static_cast<std::size_t>(w);
                break;
            }
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!keepUnwritten)
                    return Append::Busy;
                break;
            }
            return (errno == EPIPE || errno == ECONNRESET) && c.open == 0 ? Append::Stale : Append::Failed;
        }
    } else if (!keepUnwritten) {
        return Append::Busy;
    }
    c.queued += total;
    c.written += off;
    if (off < total) {
        const auto* hp = reinterpret_cast<const std::byte*>(hb);
        if (off < kHeaderBytes) {
            c.tail.insert(c.tail.end(), hp + off, hp + kHeaderBytes);
            c.tail.insert(c.tail.end(), payload.begin(), payload.end());
        } else {
            c.tail.insert(c.tail.end(), payload.begin() + static_cast<std::ptrdiff_t>(off - kHeaderBytes),
                          payload.end());
        }
    }
    return Append::Ok;
}

// Writes what the socket takes of the tail; false when the connection broke.
bool AsyncSenderImpl::flush(AsyncConn& c)
{
    while (c.tailOff < c.tail.size()) {
        const ssize_t w =
            ::send(c.fd, c.tail.data() + c.tailOff, c.tail.size() - c.tailOff, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) {
            c.tailOff += static_cast<std::size_t>(w);
            c.written += static_cast<std::uint64_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        return false;
    }
    c.tail.clear();
    c.tailOff = 0;
    return true;
}

void AsyncSenderImpl::finish(std::uint32_t s, SendOutcome outcome)
{
    auto it = open.find(s);
    if (it == open.end())
        return;
    --it->second.conn->open;
    if (outcome.status == SendStatus::InvalidWindow) {
        if (ThreadState* ts = threadState())
            ts->handlePaths.erase(it->second.to);
        connOf.erase(it->second.to);
    }
    finished.push_back({it->second.id, outcome});
    open.erase(it);
}

void AsyncSenderImpl::readReplies(const std::shared_ptr<AsyncConn>& c)
{
    if (c->fd < 0)
        return;
    const bool alive = takeReplies(c->fd, c->in, [&](const FrameHeader& h) {
        // A reply no open send knows (late, after a time-out) is dropped.
        if (auto it = open.find(h.seq); it != open.end() && it->second.conn == c)
            finish(h.seq, {static_cast<std::intptr_t>(h.lParam), static_cast<SendStatus>(h.status)});
    });
    if (!alive)
        dropConnection(c, SendStatus::TargetDied);
}

void AsyncSenderImpl::dropConnection(const std::shared_ptr<AsyncConn>& c, SendStatus status)
{
    if (c->fd >= 0) {
        ::close(c->fd);
        c->fd = -1;
    }
    if (auto it = conns.find(c->path); it != conns.end() && it->second == c)
        conns.erase(it);
    std::erase_if(connOf, [&](const auto& known) { return known.second == c; });
    if (c->open == 0)
        return;
    std::vector<std::uint32_t> lost;
    for (const auto& [s, send] : open)
        if (send.conn == c)
            lost.push_back(s);
    for (const std::uint32_t s : lost)
        finish(s, {0, status});
}

void AsyncSenderImpl::wait(std::vector<AsyncSender::Finished>& out, SteadyClock::time_point until)
{
    std::unique_lock guard(lock);
    for (;;) {
        bool woken = false;
        polled.clear();
        fds.clear();
        fds.push_back({wakeFd, POLLIN, 0});
        fds.push_back({groupFd, POLLIN, 0});   // ignored by poll while -1
        for (const auto& [path, c] : conns) {
            const bool pending = c->tailOff < c->tail.size();
            if (c->open == 0 && !pending)
                continue;
            polled.push_back(c);
            fds.push_back({c->fd, static_cast<short>(POLLIN | (pending ? POLLOUT : 0)), 0});
        }
        auto next = until;
        for (const auto& [s, send] : open)
            next = std::min(next, send.deadline);
        const int timeout = finished.empty() ? remainingMs(false, next) : 0;
        polling = true;
        pollUntil = finished.empty() ? next : SteadyClock::time_point{};
        guard.unlock();
        const int rc = ::poll(fds.data(), fds.size(), timeout);
        const int pollErr = errno;
        guard.lock();
        polling = false;
        if (rc < 0 && pollErr != EINTR)
            break;
        if (rc > 0) {
            if (fds[0].revents) {
                std::uint64_t count = 0;
                while (::read(wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
                }
                // Else a startNow only asked for a new look at the sends.
                woken = wakeAsked.exchange(false);
            }
            if (fds[1].revents) {
                // Takes the edge; the group's counter itself is never read,
                // so the other listeners see their edges too.
                epoll_event ev{};
                while (::epoll_wait(groupFd, &ev, 1, 0) < 0 && errno == EINTR) {
                }
                woken = true;
            }
            for (std::size_t k = 0; k < polled.size(); ++k) {
                const short ev = fds[k + 2].revents;
                const std::shared_ptr<AsyncConn>& c = polled[k];
                if (!ev || c->fd < 0)
                    continue;
                if ((ev & POLLOUT) && !flush(*c)) {
                    readReplies(c);
                    dropConnection(c, SendStatus::TargetDied);
                    continue;
                }
                if (ev & (POLLIN | POLLHUP | POLLERR))
                    readReplies(c);
            }
        }
        // Sends past their deadline. What the poll saw may be old by now
        // (this thread may have waited for a processor, or for the lock, since
        // it returned), and a send started by another thread meanwhile was
        // not watched by it at all: the connection of a send that looks late
        // is read first, and an answer found there counts.
        const auto now = SteadyClock::now();
        std::vector<std::shared_ptr<AsyncConn>> overdue;
        for (const auto& [s, send] : open)
            if (send.deadline <= now && std::find(overdue.begin(), overdue.end(), send.conn) == overdue.end())
                overdue.push_back(send.conn);
        for (const auto& c : overdue)
            readReplies(c);
        // Half a frame cannot be withdrawn: a connection that has not
        // written a late send's frame whole goes, with every send still open
        // on it (those frames are stuck behind).
        std::vector<std::uint32_t> late;
        std::vector<std::shared_ptr<AsyncConn>> stuck;
        for (const auto& [s, send] : open) {
            if (send.deadline > now)
                continue;
            late.push_back(s);
            if (send.frameEnd > send.conn->written
                && std::find(stuck.begin(), stuck.end(), send.conn) == stuck.end())
                stuck.push_back(send.conn);
        }
        for (const auto& c : stuck)
            dropConnection(c, SendStatus::Timeout);
        for (const std::uint32_t s : late)
            finish(s, {0, SendStatus::Timeout});
        if (!finished.empty() || woken || now >= until)
            break;
    }
    out.insert(out.end(), finished.begin(), finished.end());
    finished.clear();
}

} // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------
// Public API

Window Window::create(WindowOptions options, Handler handler)
{
    Window win;
    if (options.className.size() >= kClassBytes || options.title.size() >= kTitleBytes || !handler) {
        win.error_ = make_error_code(errc::InvalidName);
        return win;
    }
    Segment* s = segment();
    ThreadState* ts = threadState();
    if (!s || !ts) {
        win.error_ = make_error_code(errc::RuntimeFolder);
        return win;
    }
    auto port = ensurePort(*ts);
    if (!port) {
        win.error_ = make_error_code(errc::SystemError);
        return win;
    }
    auto impl = std::make_shared<WindowImpl>();
    impl->className = std::move(options.className);
    impl->title = std::move(options.title);
    impl->topLevel = options.topLevel;
    impl->handler = std::move(handler);
    impl->port = port;
    impl->owner = std::this_thread::get_id();
    {
        TableLock lock(s);
        impl->handle = allocateHandleLocked(s);
        if (impl->topLevel) {
            int row = -1;
            for (int i = 0; i < kWindowRows && row < 0; ++i)
                if (s->windows[i].state.load() == 0)
                    row = i;
            if (row < 0) {
                win.error_ = make_error_code(errc::TableFull);
                lock.unlock();
                if (port->windows.empty()) {
                    port->close();
                    ts->port.reset();
                }
                return win;
            }
            WindowRow& r = s->windows[row];
            const ProcessKey self = selfKey();
            r.handle = impl->handle;
            r.pid = self.pid;
            r.pidStart = self.start;
            r.port = port->number;
            copyField(r.className, kClassBytes, impl->className);
            copyField(r.title, kTitleBytes, impl->title);
            r.state.store(1);   // published last
            impl->row = row;
            bump(s->header.winSeq, s->header.winWaiters);
        }
    }
    port->windows[impl->handle] = impl;
    {
        auto& t = localTable();
        std::lock_guard lock(t.mutex);
        t.windows[impl->handle] = {port, port->path};
    }
    win.impl_ = std::move(impl);
    return win;
}

Window::Window(Window&& other) noexcept
    : impl_(std::move(other.impl_)), error_(std::exchange(other.error_, {}))
{
}

Window& Window::operator=(Window&& other) noexcept
{
    if (this != &other) {
        destroy();
        impl_ = std::move(other.impl_);
        error_ = std::exchange(other.error_, {});
    }
    return *this;
}

Window::~Window() { destroy(); }

bool Window::valid() const { return impl_ && !impl_->destroyed; }

Handle Window::handle() const { return valid() ? impl_->handle : 0; }

bool Window::setTitle(std::string_view title)
{
    if (!valid())
        return false;
    if (impl_->owner != std::this_thread::get_id())
        fatal("a window was used off its owner thread");
    if (title.size() >= kTitleBytes)
        return false;
    impl_->title = std::string(title);
    if (impl_->row >= 0) {
        Segment* s = segment();
        TableLock lock(s);
        WindowRow& r = s->windows[impl_->row];
        if (r.state.load() != 0 && r.handle == impl_->handle) {
            copyField(r.title, kTitleBytes, title);
            bump(s->header.winSeq, s->header.winWaiters);
        }
    }
    return true;
}

void Window::destroy()
{
    if (!impl_)
        return;
    if (!impl_->destroyed) {
        if (impl_->owner != std::this_thread::get_id())
            fatal("a window was destroyed off its owner thread");
        destroyWindow(*impl_);
    }
    impl_.reset();
}

Handle findWindow(std::optional<std::string_view> className, std::optional<std::string_view> title)
{
    Segment* s = segment();
    if (!s)
        return 0;
    TableLock lock(s);
    for (int i = 0; i < kWindowRows; ++i) {
        WindowRow& r = s->windows[i];
        if (r.state.load() == 0)
            continue;
        if (className && !asciiEqualNoCase(fieldView(r.className, kClassBytes), *className))
            continue;
        if (title && !asciiEqualNoCase(fieldView(r.title, kTitleBytes), *title))
            continue;
        if (isAlive({r.pid, r.pidStart}))
            return r.handle;
        clearWindowRow(s, i, true);
    }
    return 0;
}

namespace {

pid_t ownerOf(Handle h)
{
    if (h <= 0)
        return 0;
    {
        auto& t = localTable();
        std::lock_guard lock(t.mutex);
        if (t.windows.count(h))
            return selfKey().pid;
    }
    Segment* s = segment();
    if (!s)
        return 0;
    TableLock lock(s);
    for (int i = 0; i < kWindowRows; ++i) {
        WindowRow& r = s->windows[i];
        if (r.state.load() == 0 || r.handle != h)
            continue;
        if (r.pid != selfKey().pid && isAlive({r.pid, r.pidStart}))
            return r.pid;
        if (r.pid != selfKey().pid)
            clearWindowRow(s, i, true);
        return 0;
    }
    return 0;
}

} // namespace

bool isWindow(Handle h) { return ownerOf(h) != 0; }

pid_t windowProcessId(Handle h) { return ownerOf(h); }

std::intptr_t sendMessage(Handle h, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam)
{
    return sendMessageEx(h, msg, wParam, lParam).result;
}

SendOutcome sendMessageEx(Handle h, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam,
                          SendOptions options)
{
    if (msg == WM_COPYDATA) {
        // Without its bytes, a WM_COPYDATA carries an empty block.
        const CopyData cd{};
        return sendImpl(h, msg, wParam, lParam, &cd, options);
    }
    return sendImpl(h, msg, wParam, lParam, nullptr, options);
}

SendOutcome sendCopyData(Handle to, std::intptr_t wParam, std::uintptr_t dwData, std::span<const std::byte> bytes,
                         SendOptions options)
{
    const CopyData cd{dwData, bytes};
    return sendImpl(to, WM_COPYDATA, wParam, 0, &cd, options);
}

std::vector<SendOutcome> sendCopyDataToAll(std::span<const Handle> targets, std::intptr_t wParam,
                                           std::uintptr_t dwData, std::span<const std::byte> bytes,
                                           SendOptions options)
{
    std::vector<CopyDataSend> sends;
    sends.reserve(targets.size());
    for (const Handle to : targets)
        sends.push_back({to, wParam, dwData, bytes});
    return sendManyImpl(sends, options);
}

std::vector<SendOutcome> sendCopyDataBatch(std::span<const CopyDataSend> sends, SendOptions options)
{
    return sendManyImpl(sends, options);
}

AsyncSender::AsyncSender() : impl_(std::make_unique<AsyncSenderImpl>()) {}

AsyncSender::~AsyncSender() = default;

AsyncSender::Id AsyncSender::start(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam,
                                   TimePoint deadline)
{
    return impl_->start(to, msg, wParam, lParam, 0, {}, deadline);
}

AsyncSender::Id AsyncSender::startCopyData(Handle to, std::intptr_t wParam, std::uintptr_t dwData,
                                           std::span<const std::byte> bytes, TimePoint deadline)
{
    return impl_->start(to, WM_COPYDATA, wParam, 0, dwData, bytes, deadline);
}

std::optional<AsyncSender::Id> AsyncSender::startNow(Handle to, std::intptr_t wParam, std::uintptr_t dwData,
                                                     std::span<const std::byte> bytes, TimePoint deadline)
{
    return impl_->startNow(to, wParam, dwData, bytes, deadline);
}

void AsyncSender::wait(std::vector<Finished>& out, TimePoint until)
{
    impl_->wait(out, until);
}

void AsyncSender::wake()
{
    impl_->wakeAsked = true;
    const std::uint64_t one = 1;
    while (::write(impl_->wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool AsyncSender::listen(const AsyncWakeGroup& group)
{
    if (group.fd_ < 0)
        return false;
    if (impl_->groupFd >= 0)
        ::close(impl_->groupFd);
    impl_->groupFd = ::epoll_create1(EPOLL_CLOEXEC);
    if (impl_->groupFd < 0)
        return false;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLET;
    if (::epoll_ctl(impl_->groupFd, EPOLL_CTL_ADD, group.fd_, &ev) != 0) {
        ::close(impl_->groupFd);
        impl_->groupFd = -1;
        return false;
    }
    return true;
}

AsyncWakeGroup::AsyncWakeGroup() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

AsyncWakeGroup::~AsyncWakeGroup()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void AsyncWakeGroup::wakeAll()
{
    // Every write is an edge for each listener's epoll set, however high the
    // counter already is. The counter is never read (a read would take the
    // readiness from listeners that have not looked yet); in the unlikely
    // case that it is full, it starts again from zero.
    const std::uint64_t one = 1;
    for (;;) {
        if (::write(fd_, &one, sizeof one) >= 0)
            return;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return;
        std::uint64_t count = 0;
        [[maybe_unused]] auto n = ::read(fd_, &count, sizeof count);
    }
}

std::size_t AsyncSender::unfinished() const
{
    std::lock_guard guard(impl_->lock);
    return impl_->open.size() + impl_->finished.size();
}

bool postMessage(Handle h, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam)
{
    if (msg == WM_COPYDATA || h <= 0)
        return false;
    ThreadState* ts = threadState();
    if (!ts)
        return false;
    {
        std::shared_ptr<Port> port;
        {
            auto& t = localTable();
            std::lock_guard lock(t.mutex);
            if (auto it = t.windows.find(h); it != t.windows.end())
                port = it->second.port.lock();
        }
        if (port) {
            const bool own = ts->port == port;
            return port->postLocal({h, msg, wParam, lParam, own ? Origin::SameThread : Origin::OtherThread,
                                    selfKey().pid, 0});
        }
    }
    std::string path;
    if (!resolvePort(*ts, h, path))
        return false;
    FrameHeader header;
    header.kind = KindPost;
    header.target = h;
    header.msg = msg;
    header.wParam = wParam;
    header.lParam = lParam;
    std::uint8_t buf[kHeaderBytes];
    encodeHeader(header, buf);
    for (int attempt = 0; attempt < 2; ++attempt) {
        int err = 0;
        auto c = connectToWindow(*ts, h, path, std::chrono::milliseconds(1000), err);
        if (!c)
            return false;
        // A post frame goes whole or not at all. The socket holds only a
        // few hundred small frames, so a burst waits briefly for a reading
        // peer to make room; a peer that reads nothing makes the post fail,
        // as a full queue does.
        bool timedOut = false;
        const ssize_t n = sendWithin(c->fd, buf, kHeaderBytes, SteadyClock::now() + kPostRoomWait, timedOut);
        if (timedOut)
            return false;
        if (n == static_cast<ssize_t>(kHeaderBytes))
            return true;
        const bool stale = n < 0 && (errno == EPIPE || errno == ECONNRESET);
        ts->dropConnection(c);
        if (!stale)
            return false;
    }
    return false;
}

bool replyMessage(std::intptr_t result)
{
    ThreadState* ts = threadState();
    if (!ts || ts->inbound.empty())
        return false;
    Inbound* in = ts->inbound.back();
    if (in->replied || !in->conn)
        return false;
    in->replied = true;
    writeReply(*in->conn, in->seq, result, SendStatus::Ok);
    return true;
}

bool inSendMessage()
{
    ThreadState* ts = threadState();
    return ts && !ts->inbound.empty() && ts->inbound.back()->conn != nullptr;
}

void postQuitMessage(int code)
{
    ThreadState* ts = threadState();
    if (!ts)
        return;
    if (ts->loop) {
        ts->loop->requestQuit(code);
        return;
    }
    if (ts->port && ts->port->driver)
        ts->port->driver->quit(code);
}

bool waitServing(int fd, std::chrono::milliseconds timeout)
{
    ThreadState* ts = threadState();
    const bool forever = timeout.count() < 0;
    const auto deadline = SteadyClock::now() + (forever ? std::chrono::milliseconds(0) : timeout);
    std::vector<pollfd> own;
    std::vector<pollfd>& fds = ts ? ts->pollSet : own;
    for (;;) {
        auto port = ts ? ts->port : nullptr;
        if (port && !port->sent.empty()) {
            port->dispatchSent();
            continue;
        }
        const int rc = pollWithPort(fds, fd, POLLIN, port.get(), forever, deadline);
        if (rc == 0)
            return false;
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (fds[0].revents)
            return true;
        servicePolled(port.get(), fds);
    }
}

void setPortDriverFactory(PortDriverFactory factory) { driverFactory.store(factory); }

std::int32_t allocateHandle()
{
    Segment* s = segment();
    if (!s)
        return 0;
    TableLock lock(s);
    return allocateHandleLocked(s);
}

void dispatchLocalPost()
{
    ThreadState* ts = threadState();
    if (ts && ts->port)
        ts->port->dispatchLocalPost();
}

void destroyThreadWindows()
{
    ThreadState* ts = threadState();
    if (!ts || !ts->port)
        return;
    auto port = ts->port;
    std::vector<std::shared_ptr<WindowImpl>> left;
    for (auto& [h, w] : port->windows)
        left.push_back(w);
    for (auto& w : left)
        destroyWindow(*w);
    port->close();
    ts->port.reset();
}

void serviceFd(int fd)
{
    ThreadState* ts = threadState();
    if (!ts || !ts->port)
        return;
    auto port = ts->port;
    port->service(fd);
    port->dispatchSent();
    port->dispatchPosted();
}

} // namespace platform

namespace platform::detail {
std::shared_ptr<Port> currentPort()
{
    ThreadState* ts = threadState();
    return ts ? ts->port : nullptr;
}
} // namespace platform::detail
