// AsyncSender: sends started by one thread and collected by its waits.
#include <algorithm>
#include <cerrno>
#include <mutex>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include "frames.h"
#include "port.h"
#include "send.h"

namespace platform {

namespace detail {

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

} // namespace platform
