// The public functions of windows and messages: windows, FindWindow, the
// sends, posts and replies, and the hooks of the loops that serve a thread.
#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

#include "loop.h"
#include "platform/errors.h"
#include "port.h"
#include "segment.h"
#include "send.h"

namespace platform {

using namespace detail;

namespace {

// How long a post waits for room in a full socket before it fails.
constexpr std::chrono::milliseconds kPostRoomWait{100};

// Compares byte by byte and folds only A to Z to lower case, so "Main" matches "MAIN". Other
// bytes, including those of multibyte text, must match exactly, and different lengths never match.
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

} // namespace

// ---------------------------------------------------------------------------
// Public API

Window Window::create(WindowOptions options, Handler handler)
{
    // Each failure returns a Window with error_ set and no impl, so valid() is false. A name must
    // leave room in its fixed field: a class name of kClassBytes bytes or more is refused, as is a
    // missing handler.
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
        // Every window gets a handle, but only top-level windows get a row in the shared table.
        // Rows are what findWindow scans, and each row records its owning pid so that other
        // processes can check it.
        impl->handle = allocateHandleLocked(s);
        if (impl->topLevel) {
            int row = -1;
            // A row is free when its state is 0; the loop stops at the first free row.
            for (int i = 0; i < kWindowRows && row < 0; ++i)
                if (s->windows[i].state.load() == 0)
                    row = i;
            if (row < 0) {
                win.error_ = make_error_code(errc::TableFull);
                lock.unlock();
                // The table lock is released first. A port that holds no windows is then closed
                // and dropped from the thread, so a failed create does not leave an empty port
                // behind.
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
    // Registered after the table lock is released. The local table is process-wide: postMessage
    // and ownerOf look here first for windows of this process.
    port->windows[impl->handle] = impl;
    {
        auto& t = localTable();
        std::lock_guard lock(t.mutex);
        // The port is held weakly, because postMessage calls lock() on it, so this entry does not
        // keep a closed port alive.
        t.windows[impl->handle] = {port, port->path};
    }
    win.impl_ = std::move(impl);
    return win;
}

// The moved-from Window keeps no impl and a cleared error.
Window::Window(Window&& other) noexcept
    : impl_(std::move(other.impl_)), error_(std::exchange(other.error_, {}))
{
}

// The window held before is destroyed first; a self-move changes nothing.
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

// Returns false for an invalid window or a title that does not fit; a call from another thread
// ends the process through fatal. The local title changes for every window, the shared row only
// for top-level ones.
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
        // The row is rewritten only while it is still live and holds this handle, since a cleared
        // row can be reused by another window.
        if (r.state.load() != 0 && r.handle == impl_->handle) {
            copyField(r.title, kTitleBytes, title);
            bump(s->header.winSeq, s->header.winWaiters);
        }
    }
    return true;
}

// A second call finds no impl and returns. A window already marked destroyed only drops its
// reference; it is not destroyed twice.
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

// A missing class name or title matches anything. Rows whose process has died are cleared on the
// way and the scan goes on, so a dead window is never returned. The first live match in row order
// wins; 0 means no match or no segment.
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

// Windows of this process are answered from the local table without touching the segment.
// Otherwise the row with the handle decides: a live other process gives its pid. A dead one has
// its row cleared and gives 0, and so does a row of this process that the local table no longer
// lists.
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

// True only for a positive handle that ownerOf resolves to a live owner.
bool isWindow(Handle h) { return ownerOf(h) != 0; }

pid_t windowProcessId(Handle h) { return ownerOf(h); }

std::intptr_t sendMessage(Handle h, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam)
{
    return sendMessageEx(h, msg, wParam, lParam).result;
}

SendOutcome sendMessageEx(Handle h, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam,
                          SendOptions options)
{
    // WM_COPYDATA always travels with a CopyData block, so a receiver never gets one without it.
    if (msg == WM_COPYDATA) {
        // Without its bytes, a WM_COPYDATA carries an empty block.
        const CopyData cd{};
        return sendImpl(h, msg, wParam, lParam, &cd, options);
    }
    return sendImpl(h, msg, wParam, lParam, nullptr, options);
}

// The dwData value and the bytes go in the block, and lParam is always sent as 0.
SendOutcome sendCopyData(Handle to, std::intptr_t wParam, std::uintptr_t dwData, std::span<const std::byte> bytes,
                         SendOptions options)
{
    const CopyData cd{dwData, bytes};
    return sendImpl(to, WM_COPYDATA, wParam, 0, &cd, options);
}

// WM_COPYDATA is never posted, because only a send carries its block; handles of 0 or below fail
// at once.
bool postMessage(Handle h, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam)
{
    if (msg == WM_COPYDATA || h <= 0)
        return false;
    ThreadState* ts = threadState();
    if (!ts)
        return false;
    {
        // A window of this process is queued straight on its port with no socket involved; the
        // origin records whether the poster is that port's own thread.
        std::shared_ptr<Port> port;
        {
            auto& t = localTable();
            std::lock_guard lock(t.mutex);
            if (auto it = t.windows.find(h); it != t.windows.end())
                port = it->second.port.lock();
        }
        // If the port has gone, the weak reference yields null and the post takes the socket path,
        // as a window of another process does.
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
    // At most two attempts. A write that fails with EPIPE or ECONNRESET drops the cached
    // connection and reconnects once, because the peer behind it may have gone. Any other short or
    // failed write drops the connection and ends the post.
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

// Replies to the innermost send being served. It fails outside a handler, for a direct call (no
// connection), and after a reply has already been given, so each send gets at most one reply
// through here.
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

// True only while the innermost send being served came over a connection; a direct call does not
// count.
bool inSendMessage()
{
    ThreadState* ts = threadState();
    return ts && !ts->inbound.empty() && ts->inbound.back()->conn != nullptr;
}

bool sendsWaiting()
{
    ThreadState* ts = threadState();
    return ts && ts->port && !ts->port->sent.empty();
}

// A running loop takes the quit. Without a loop, the port's driver takes it if there is one;
// otherwise the call does nothing.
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

// Waits for fd to become readable while still serving this thread. Queued sends are dispatched
// before each poll, and other polled activity is serviced. A negative timeout waits forever.
// Returns true when fd is readable, false on timeout or on a poll error other than EINTR.
bool waitServing(int fd, std::chrono::milliseconds timeout)
{
    ThreadState* ts = threadState();
    const bool forever = timeout.count() < 0;
    const auto deadline = SteadyClock::now() + (forever ? std::chrono::milliseconds(0) : timeout);
    std::vector<pollfd> own;
    // The thread's poll set is reused so a wait allocates nothing; a caller with no thread state
    // uses a local vector.
    std::vector<pollfd>& fds = ts ? ts->pollSet : own;
    for (;;) {
        auto port = ts ? ts->port : nullptr;
        // Queued sends are drained before every poll, so a send that arrives during the wait is
        // served without waiting for fd.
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
        // fd is reported before the port's own activity is serviced, so the caller returns as soon
        // as fd is readable.
        if (fds[0].revents)
            return true;
        servicePolled(port.get(), fds);
    }
}

void setPortDriverFactory(PortDriverFactory factory) { driverFactory.store(factory); }

// Returns 0 without a segment; otherwise a handle is taken, under the table lock, from the same
// source windows use.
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
    // The windows are copied out before any is destroyed, so the loop does not walk the port's map
    // while destroyWindow runs. The port is then closed and dropped from the thread.
    std::vector<std::shared_ptr<WindowImpl>> left;
    for (auto& [h, w] : port->windows)
        left.push_back(w);
    for (auto& w : left)
        destroyWindow(*w);
    port->close();
    ts->port.reset();
}

// Services one descriptor, then dispatches queued sends before queued posts.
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
