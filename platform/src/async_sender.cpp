// AsyncSender: sends started by one thread and collected by its waits.
#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/uio.h>
#include <unistd.h>

#include "frames.h"
#include "port.h"
#include "send.h"

namespace platform {

namespace detail {

namespace {

// A connect held up by a full backlog gives up after this.
constexpr std::chrono::milliseconds kConnectWait{1000};

} // namespace

// The sender's connection to one thread's port.
struct AsyncConn {
    int fd = -1;
    std::string path;
    ReadBuffer in;
    // What the socket has not taken yet: the rest of a frame, then whole
    // frames started after it, in order.
    std::vector<std::byte> tail;
    std::size_t tailOff = 0;
    std::size_t open = 0;   // sends on it not finished yet
    std::size_t openAtOnce = 0;   // of which those whose answers are awaited one by one
    bool watchingIn = true;     // its epoll entry asks for answers
    bool watchingOut = false;   // its epoll entry asks for room
    bool pending() const { return tailOff < tail.size(); }
};

struct AsyncSend {
    AsyncSender::Id id = 0;
    Handle to = 0;
    std::shared_ptr<AsyncConn> conn;
    bool atOnce = true;   // its answer wakes the waiting thread
};

struct AsyncSenderImpl {
    explicit AsyncSenderImpl(std::chrono::milliseconds answerDelay);
    ~AsyncSenderImpl();

    AsyncSender::Id start(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam,
                          std::uintptr_t dwData, std::span<const std::byte> bytes, bool onlyOpen);
    void wait(std::vector<AsyncSender::Finished>& out, SteadyClock::time_point until);

    std::shared_ptr<AsyncConn> connectionTo(ThreadState& ts, Handle to, const std::string& path, SendStatus& failure);
    enum class Append { Ok, Stale, Failed };
    Append append(AsyncConn& c, const FrameHeader& h, std::span<const std::byte> payload);
    bool flush(AsyncConn& c);
    void readReplies(const std::shared_ptr<AsyncConn>& c);
    void finish(std::uint32_t seq, SendOutcome outcome);
    void dropConnection(const std::shared_ptr<AsyncConn>& c);
    // With an answer delay: the collection of answers is due that long from
    // now, unless one is due already.
    void collectLater();
    // The answers every connection with open sends holds.
    void collectAnswers();

    // Guards everything below but the two fds: start() may run on any
    // thread while the owner waits in epoll_wait without it.
    std::mutex lock;
    // Each connection's fd and the wake-up are watched by one epoll set, so
    // a wait costs what is ready, not what is open.
    int epollFd = -1;
    int wakeFd = -1;
    // With an answer delay: the connections are not watched for answers;
    // a timer tells when to collect them.
    const std::chrono::milliseconds answerDelay;
    int timerFd = -1;
    bool collectionDue = false;
    bool collectAsked = false;   // collectNow() was called
    std::unordered_map<std::string, std::shared_ptr<AsyncConn>> conns;
    // The connection each window's sends went on: a window's next send
    // needs no look-up of its port.
    std::unordered_map<Handle, std::shared_ptr<AsyncConn>> connOf;
    std::unordered_map<std::uint32_t, AsyncSend> open;   // by seq
    std::vector<AsyncSender::Finished> finished;         // for the next wait
    AsyncSender::Id lastId = 0;
    std::uint32_t seq = 0;
    std::vector<epoll_event> events = std::vector<epoll_event>(64);
    std::vector<std::pair<std::shared_ptr<AsyncConn>, std::uint32_t>> ready;
    // Connections dropped since the owner's last round: an event the owner
    // took from epoll_wait before the drop may still name one.
    std::vector<std::shared_ptr<AsyncConn>> dropped;

    // Watches the connection for replies, and for room while it has
    // something left to write.
    void watch(AsyncConn& c, int op);
};

AsyncSenderImpl::AsyncSenderImpl(std::chrono::milliseconds answerDelay)
    : epollFd(::epoll_create1(EPOLL_CLOEXEC)), wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      answerDelay(answerDelay)
{
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = nullptr;   // the wake-up
    ::epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &ev);
    if (answerDelay.count() > 0) {
        timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        ev.data.ptr = &timerFd;
        ::epoll_ctl(epollFd, EPOLL_CTL_ADD, timerFd, &ev);
    }
}

AsyncSenderImpl::~AsyncSenderImpl()
{
    for (auto& [path, c] : conns)
        if (c->fd >= 0)
            ::close(c->fd);
    if (wakeFd >= 0)
        ::close(wakeFd);
    if (timerFd >= 0)
        ::close(timerFd);
    if (epollFd >= 0)
        ::close(epollFd);
}

void AsyncSenderImpl::watch(AsyncConn& c, int op)
{
    epoll_event ev{};
    // Without interest in input, a broken connection still reports itself
    // (EPOLLHUP, EPOLLERR).
    ev.events = (c.watchingIn ? EPOLLIN : 0u) | (c.pending() ? EPOLLOUT : 0u);
    ev.data.ptr = &c;
    ::epoll_ctl(epollFd, op, c.fd, &ev);
    c.watchingOut = c.pending();
}

AsyncSender::Id AsyncSenderImpl::start(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam,
                                       std::uintptr_t dwData, std::span<const std::byte> bytes, bool onlyOpen)
{
    std::lock_guard guard(lock);
    std::shared_ptr<AsyncConn> known;
    if (auto it = connOf.find(to); it != connOf.end())
        known = it->second;
    if (onlyOpen && !known)
        return 0;
    const AsyncSender::Id id = ++lastId;
    const auto done = [&](SendOutcome outcome) {
        finished.push_back({id, outcome});
        // The owner may be waiting on another thread: it hands this out now.
        const std::uint64_t one = 1;
        while (::write(wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
        return id;
    };
    if (bytes.size() > kMaxCopyData)
        return done({0, SendStatus::TooLarge});
    ThreadState* ts = threadState();
    if (!ts || to <= 0)
        return done({0, SendStatus::InvalidWindow});
    const std::span<const std::byte> payload = msg == WM_COPYDATA ? bytes : std::span<const std::byte>{};
    FrameHeader header = sendHeader(to, msg, wParam, lParam, dwData, payload.size());
    std::string path;
    if (!known) {
        const CopyData cd{dwData, bytes};
        if (ts->port) {
            if (auto it = ts->port->windows.find(to); it != ts->port->windows.end() && !it->second->destroyed) {
                auto win = it->second;
                return done(directCall(win, msg, wParam, lParam, msg == WM_COPYDATA ? &cd : nullptr));
            }
        }
        if (!resolvePort(*ts, to, path))
            return done({0, SendStatus::InvalidWindow});
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::shared_ptr<AsyncConn> c = std::exchange(known, nullptr);
        if (!c) {
            SendStatus failure = SendStatus::Ok;
            c = connectionTo(*ts, to, path, failure);
            if (!c)
                return done({0, failure});
        }
        if (++seq == 0)
            ++seq;
        header.seq = seq;
        const Append result = append(*c, header, payload);
        if (result == Append::Ok) {
            // The answers of the owner's own sends wake it as they come; those
            // of sends written on the way by other threads wait for the delay
            // (the connection is watched for answers while any of the former
            // is open).
            const bool atOnce = timerFd < 0 || !onlyOpen;
            const bool in = atOnce || c->openAtOnce > 0;
            if (in != c->watchingIn || (c->pending() && !c->watchingOut)) {
                c->watchingIn = in;
                watch(*c, EPOLL_CTL_MOD);
            }
            ++c->open;
            if (atOnce)
                ++c->openAtOnce;
            else
                collectLater();
            open[seq] = AsyncSend{id, to, c, atOnce};
            connOf[to] = c;
            return id;
        }
        // The port closed the connection: what it answered before counts,
        // the sends still open on it are lost with it.
        readReplies(c);
        dropConnection(c);
        if (result == Append::Stale) {
            // Nothing of this frame reached anybody: connect afresh once.
            path = c->path;
            continue;
        }
        return done({0, SendStatus::TargetDied});
    }
    return done({0, SendStatus::InvalidWindow});
}

// The connection to the port at Path, which serves window To: the one open,
// or a new one. None when nobody listens there (Failure tells why; where the
// port is gone, To's row is swept from the window table).
std::shared_ptr<AsyncConn> AsyncSenderImpl::connectionTo(ThreadState& ts, Handle to, const std::string& path,
                                                         SendStatus& failure)
{
    if (auto it = conns.find(path); it != conns.end())
        return it->second;
    int err = 0;
    const int fd = openConnection(path, kConnectWait, &err);
    if (fd < 0) {
        if (err == ENOENT || err == ECONNREFUSED)
            sweepRowOf(to, path);
        ts.handlePaths.erase(to);
        failure = err == EAGAIN ? SendStatus::Timeout : SendStatus::InvalidWindow;
        return nullptr;
    }
    auto c = std::make_shared<AsyncConn>();
    c->fd = fd;
    c->path = path;
    conns[path] = c;
    watch(*c, EPOLL_CTL_ADD);
    return c;
}

// Hands the frame to the connection: written at once when nothing waits
// before it, the rest kept for later.
AsyncSenderImpl::Append AsyncSenderImpl::append(AsyncConn& c, const FrameHeader& h,
                                                std::span<const std::byte> payload)
{
    std::uint8_t hb[kHeaderBytes];
    encodeHeader(h, hb);
    const std::size_t total = kHeaderBytes + payload.size();
    std::size_t off = 0;
    if (!c.pending()) {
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
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            return (errno == EPIPE || errno == ECONNRESET) && c.open == 0 ? Append::Stale : Append::Failed;
        }
    }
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
    while (c.pending()) {
        const ssize_t w =
            ::send(c.fd, c.tail.data() + c.tailOff, c.tail.size() - c.tailOff, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) {
            c.tailOff += static_cast<std::size_t>(w);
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
    if (it->second.atOnce)
        --it->second.conn->openAtOnce;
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
        if (auto it = open.find(h.seq); it != open.end() && it->second.conn == c)
            finish(h.seq, {static_cast<std::intptr_t>(h.lParam), static_cast<SendStatus>(h.status)});
    });
    if (!alive)
        dropConnection(c);
}

void AsyncSenderImpl::collectLater()
{
    if (timerFd < 0 || collectionDue)
        return;
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(answerDelay.count() / 1000);
    when.it_value.tv_nsec = static_cast<long>(answerDelay.count() % 1000) * 1000000L;
    ::timerfd_settime(timerFd, 0, &when, nullptr);
    collectionDue = true;
}

void AsyncSenderImpl::collectAnswers()
{
    std::vector<std::shared_ptr<AsyncConn>> owing;
    for (const auto& [path, c] : conns)
        if (c->open > 0 && c->fd >= 0)
            owing.push_back(c);
    for (const auto& c : owing)
        if (c->fd >= 0)
            readReplies(c);
    collectionDue = false;
    // Sends not answered yet whose answers wait for the delay are looked at
    // again after another one (the others wake the owner as they come).
    for (const auto& [path, c] : conns)
        if (c->open > c->openAtOnce) {
            collectLater();
            return;
        }
}

void AsyncSenderImpl::dropConnection(const std::shared_ptr<AsyncConn>& c)
{
    dropped.push_back(c);
    if (c->fd >= 0) {
        // Taken out of the set first: a child forked meanwhile may hold the
        // socket open past the close, and its events must not come back.
        ::epoll_ctl(epollFd, EPOLL_CTL_DEL, c->fd, nullptr);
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
    // In the order the sends were started.
    std::sort(lost.begin(), lost.end(), [&](std::uint32_t a, std::uint32_t b) { return open[a].id < open[b].id; });
    for (const std::uint32_t s : lost)
        finish(s, {0, SendStatus::TargetDied});
}

void AsyncSenderImpl::wait(std::vector<AsyncSender::Finished>& out, SteadyClock::time_point until)
{
    std::unique_lock guard(lock);
    for (;;) {
        const int timeout = finished.empty() ? remainingMs(false, until) : 0;
        guard.unlock();
        const int n = ::epoll_wait(epollFd, events.data(), static_cast<int>(events.size()), timeout);
        guard.lock();
        if (n < 0 && errno != EINTR)
            break;
        bool woken = false;
        bool collect = n == 0;   // the time is up
        // The connections this round found ready, kept alive while they are
        // served (a drop takes them out of the table).
        ready.clear();
        for (int k = 0; k < n; ++k) {
            auto* c = static_cast<AsyncConn*>(events[k].data.ptr);
            if (!c) {
                std::uint64_t count = 0;
                while (::read(wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
                }
                woken = true;
            } else if (events[k].data.ptr == &timerFd) {
                std::uint64_t expiries = 0;
                while (::read(timerFd, &expiries, sizeof expiries) < 0 && errno == EINTR) {
                }
                collect = true;
            } else if (auto it = conns.find(c->path); it != conns.end() && it->second.get() == c) {
                ready.emplace_back(it->second, std::uint32_t{events[k].events});
            }
        }
        for (const auto& [c, ev] : ready) {
            if (c->fd < 0)
                continue;
            if ((ev & EPOLLOUT) && !flush(*c)) {
                readReplies(c);
                dropConnection(c);
                continue;
            }
            if (c->watchingOut && !c->pending())
                watch(*c, EPOLL_CTL_MOD);
            if (ev & (EPOLLIN | EPOLLHUP | EPOLLERR))
                readReplies(c);
        }
        if (woken && collectAsked) {
            // What has come is taken now, and the answers still to come wake
            // this thread as they come, until the next send on the way.
            collect = true;
            collectAsked = false;
            for (const auto& [path, c] : conns)
                if (c->open > 0 && c->fd >= 0 && !c->watchingIn) {
                    c->watchingIn = true;
                    watch(*c, EPOLL_CTL_MOD);
                }
        }
        if (timerFd >= 0 && collect)
            collectAnswers();
        // Every event of this round has been looked at: a connection dropped
        // since may go.
        dropped.clear();
        if (!finished.empty() || woken || SteadyClock::now() >= until)
            break;
    }
    out.insert(out.end(), finished.begin(), finished.end());
    finished.clear();
}

} // namespace detail

using namespace detail;

AsyncSender::AsyncSender(std::chrono::milliseconds answerDelay)
    : impl_(std::make_unique<AsyncSenderImpl>(answerDelay))
{
}

AsyncSender::~AsyncSender() = default;

AsyncSender::Id AsyncSender::start(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam)
{
    return impl_->start(to, msg, wParam, lParam, 0, {}, false);
}

AsyncSender::Id AsyncSender::startCopyData(Handle to, std::intptr_t wParam, std::uintptr_t dwData,
                                           std::span<const std::byte> bytes)
{
    return impl_->start(to, WM_COPYDATA, wParam, 0, dwData, bytes, false);
}

AsyncSender::Id AsyncSender::startOnOpen(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam,
                                         std::uintptr_t dwData, std::span<const std::byte> bytes)
{
    return impl_->start(to, msg, wParam, lParam, dwData, bytes, true);
}

void AsyncSender::wait(std::vector<Finished>& out, TimePoint until)
{
    impl_->wait(out, until);
}

void AsyncSender::wake()
{
    const std::uint64_t one = 1;
    while (::write(impl_->wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void AsyncSender::collectNow()
{
    {
        std::lock_guard guard(impl_->lock);
        impl_->collectAsked = true;
    }
    wake();
}

std::size_t AsyncSender::unfinished() const
{
    std::lock_guard guard(impl_->lock);
    return impl_->open.size() + impl_->finished.size();
}

} // namespace platform
