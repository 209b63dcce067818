// Where a window lives and the synchronous send.
#include "send.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/uio.h>

#include "segment.h"

namespace platform::detail {

namespace {

// Numbers handed to ensurePort for each port opened in this process, starting at 0; atomic because
// ports open on different threads, and a number is used up even when the open fails.
std::atomic<std::uint32_t> nextPortNumber{0};

} // namespace

// When set, ensurePort calls it to get a driver for a thread that has no message loop; while it is
// null, such a thread's first window is fatal.
std::atomic<PortDriverFactory> driverFactory{nullptr};

// Created once, on first use, by a thread-safe static initialisation, and never deleted, so
// thread-exit code that calls destroyWindow can still reach it.
LocalTable& localTable()
{
    static auto* table = new LocalTable;   // outlives every thread's exit hook
    return *table;
}

// Idempotent through the destroyed flag. Cleans up in order: the shared segment row, the process's
// local table, the port's window map, and finally the port itself if no windows remain.
void destroyWindow(WindowImpl& w)
{
    if (w.destroyed)
        return;
    w.destroyed = true;
    if (w.row >= 0) {
        if (Segment* s = segment()) {
            TableLock lock(s);
            WindowRow& r = s->windows[w.row];
            // The row is cleared only while it still holds this window's handle for this process,
            // so a row that was already reused, for another window or process, is left alone.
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
    // The port is held weakly; once it is gone there is no window map left to update.
    auto port = w.port.lock();
    if (!port)
        return;
    port->windows.erase(w.handle);
    if (port->windows.empty()) {
        // The thread's last window: its port closes, and waiting senders
        // get TargetDied.
        port->close();
        // Only this thread's own port reference is dropped, so the next window on the thread makes
        // ensurePort open a fresh port instead of reusing the closed one.
        ThreadState* ts = threadState();
        if (ts && ts->port == port)
            ts->port.reset();
    }
}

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
        // Both the listening socket and the event descriptor go to the driver, which watches them
        // on the thread's behalf.
        port->driver->watch(port->listenFd);
        port->driver->watch(port->eventFd);
    }
    ts.port = port;
    return port;
}

// Looks in three places, cheapest first: the thread's own cache, the process table under its
// mutex, then a scan of the shared segment under TableLock. Only a segment hit is written to
// handlePaths.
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
    // A handle of zero or below never matches a segment row.
    if (!s || h <= 0)
        return false;
    TableLock lock(s);
    for (int i = 0; i < kWindowRows; ++i) {
        WindowRow& r = s->windows[i];
        if (r.state.load() == 0 || r.handle != h)
            continue;
        const ProcessKey key{r.pid, r.pidStart};
        // A row of this process that was not found in the local table is treated as stale but left
        // in place; only rows of other, dead processes are cleared here.
        if (key.pid == selfKey().pid || !isAlive(key)) {
            // Our own rows are all in the local table; anything else of
            // ours, or of a dead process, is stale.
            if (key.pid != selfKey().pid)
                clearWindowRow(s, i, true);
            return false;
        }
        // The path is built from the owner's process key and port number and then cached, so the
        // next send to h skips the segment scan.
        path = socketPath(key, r.port);
        ts.handlePaths[h] = path;
        return true;
    }
    return false;
}

// Clears every live row for h whose computed path equals path; rows for h that name some other
// port stay.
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

// On any failure the cached path for h is forgotten, so the next send resolves h again. The row is
// swept only for ENOENT or ECONNREFUSED, where nothing listens at path; an EAGAIN time-out leaves
// it, and sendImpl reports that as Timeout.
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

// fds[0] is always the target descriptor and the port's descriptors follow, which is what
// servicePolled and roundTrip rely on. The vector is cleared and refilled on every call.
int pollWithPort(std::vector<pollfd>& fds, int fd, short events, Port* port, bool forever,
                 SteadyClock::time_point deadline)
{
    fds.clear();
    fds.push_back({fd, events, 0});
    if (port)
        port->pollFds(fds);
    return ::poll(fds.data(), fds.size(), remainingMs(forever, deadline));
}

// Starts at index 1 to skip the target connection; it services any port descriptor with revents
// set, error and hang-up included.
void servicePolled(Port* port, const std::vector<pollfd>& fds)
{
    if (!port)
        return;
    for (std::size_t i = 1; i < fds.size(); ++i)
        if (fds[i].revents)
            port->service(fds[i].fd);
}

namespace {

// Stale means nothing of the frame left this process and the peer had closed, so the caller can
// retry on a new connection.
enum class WriteResult { Ok, Stale, Timeout, Failed };

// Writes one frame whole. While the socket has no room, frames arriving on
// the thread's own port are read into their buffers but not dispatched, so
// two threads writing large blocks to each other both finish.
WriteResult writeFrame(ThreadState& ts, OutConn& c, const FrameHeader& h, std::span<const std::byte> payload,
                       bool forever, SteadyClock::time_point deadline, bool serve)
{
    // The header is encoded once. off counts bytes across header and payload together, so one
    // counter tracks partial writes of both.
    std::uint8_t hb[kHeaderBytes];
    encodeHeader(h, hb);
    const std::size_t total = kHeaderBytes + payload.size();
    std::size_t off = 0;
    std::vector<pollfd> fds;
    while (off < total) {
        iovec iov[2];
        int n = 0;
        // While part of the header is still unsent, the rest of the header and the whole payload
        // go out in one sendmsg. After that a single iovec covers the payload tail; for example,
        // with off = kHeaderBytes + 100 it starts 100 bytes into the payload and spans total - off
        // bytes.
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
        // MSG_NOSIGNAL makes a closed peer show up as EPIPE instead of SIGPIPE; MSG_DONTWAIT makes
        // a full socket return EAGAIN, so the loop can poll and serve the port while it waits.
        const ssize_t w = ::sendmsg(c.fd, &mh, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) {
            off += static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // With serve false the port pointer is null, so only the connection is polled.
            auto port = serve ? ts.port : nullptr;
            const int rc = pollWithPort(fds, c.fd, POLLOUT, port.get(), forever, deadline);
            if (rc == 0)
                return WriteResult::Timeout;
            if (rc > 0)
                servicePolled(port.get(), fds);
            continue;
        }
        // A closed peer counts as Stale only if no byte was written; once part of the frame is
        // out, the request cannot be resent safely, so the result is Failed.
        if (off == 0 && w < 0 && (errno == EPIPE || errno == ECONNRESET))
            return WriteResult::Stale;
        return WriteResult::Failed;
    }
    return WriteResult::Ok;
}

} // namespace

// Builds a SameThread message, copying the CopyData by value, and runs the handler on this stack.
// The Inbound sits on top of ts->inbound only for the handler's duration. ts is not checked here;
// sendImpl has already checked it.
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

namespace {

// One send over a connection: write, then wait for the reply while serving
// the thread's own windows.
SendOutcome roundTrip(ThreadState& ts, const std::shared_ptr<OutConn>& c, const FrameHeader& header,
                      std::span<const std::byte> payload, const SendOptions& opt, bool& stale)
{
    // A time-out of zero or less waits without limit; the deadline is computed anyway but is only
    // used when forever is false.
    const bool forever = opt.timeout.count() <= 0;
    const auto deadline = SteadyClock::now() + opt.timeout;
    // The Waiter lives on this stack and is registered in ts.waiters, so readReplies and
    // dropConnection, including calls from nested sends, can complete it. Pop removes it by
    // pointer on every return path.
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
        // The caller drops this connection and retries on a new one.
        stale = true;
        return {0, SendStatus::TargetDied};
    case WriteResult::Timeout:
        // Half a frame cannot be withdrawn: the connection goes.
        ts.dropConnection(c);
        return {0, SendStatus::Timeout};
    case WriteResult::Failed:
        // Dropping the connection also completes every other waiter on it with TargetDied.
        ts.dropConnection(c);
        return {0, SendStatus::TargetDied};
    }

    std::vector<pollfd>& fds = ts.pollSet;
    for (;;) {
        // Checked first on every round, because dispatching a sent message can run a nested send
        // that reads this reply or drops the connection.
        if (wt.done)
            return wt.outcome;
        auto port = opt.serveIncoming ? ts.port : nullptr;
        // Incoming sends that servicePolled read into port->sent run here, one per round, before
        // the next poll.
        if (port && !port->sent.empty()) {
            port->dispatchSent();
            continue;
        }
        // A descriptor of -1 means dropConnection closed this connection, for example during a
        // nested send.
        if (c->fd < 0)
            return {0, SendStatus::TargetDied};
        const int rc = pollWithPort(fds, c->fd, POLLIN, port.get(), forever, deadline);
        // On a read time-out the connection is kept, because the whole request was written; a late
        // reply finds no waiter and readReplies drops it.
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

} // namespace

// Checks in order: copy-data size, thread state and handle, a direct call for a window on this
// thread's own port, path resolution, then up to two connect-and-send attempts.
SendOutcome sendImpl(Handle h, std::uint32_t msg, std::intptr_t w, std::intptr_t l, const CopyData* cd,
                     const SendOptions& opt)
{
    // The size limit applies whenever cd is given, even when msg is not WM_COPYDATA.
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
    // Only WM_COPYDATA carries the bytes; for any other message the dwData value still goes into
    // the header.
    if (msg == WM_COPYDATA && cd)
        payload = cd->bytes;
    FrameHeader header = sendHeader(h, msg, w, l, cd ? cd->dwData : 0, payload.size());

    for (int attempt = 0; attempt < 2; ++attempt) {
        int err = 0;
        auto c = connectToWindow(*ts, h, path, opt.timeout, err);
        if (!c)
            return {0, err == EAGAIN ? SendStatus::Timeout : SendStatus::InvalidWindow};
        // When the counter wraps to 0 it is bumped again, so no frame is ever sent with sequence
        // 0.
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
        // The target reported that the handle is not there, so the cached path is dropped and the
        // next send resolves h again.
        if (out.status == SendStatus::InvalidWindow)
            ts->handlePaths.erase(h);
        // Posts that arrived while this thread waited are announced to the driver, and only to a
        // thread that has a driver.
        if (ts->port && !ts->port->posted.empty() && ts->port->driver)
            ts->port->driver->postedWaiting();
        return out;
    }
    // Reached only when both attempts found a stale connection.
    return {0, SendStatus::InvalidWindow};
}

} // namespace platform::detail
