// The state each thread keeps for its sends.
#include "thread_state.h"

#include <unistd.h>

#include "port.h"
#include "send.h"

namespace platform::detail {

namespace {
// Set at the end of the destructor, so calls to threadState made later in this thread's exit get
// null instead of a destroyed object.
thread_local bool threadStateGone = false;
}

ThreadState* threadState()
{
    thread_local ThreadState state;
    return threadStateGone ? nullptr : &state;
}

LoopImpl*& currentLoop()
{
    // A reference must be returned even after the state is gone; in that case reads and writes go
    // to this per-thread dummy.
    static thread_local LoopImpl* none = nullptr;
    ThreadState* ts = threadState();
    return ts ? ts->loop : none;
}

// The windows are copied out first because destroyWindow erases them from port->windows.
// Destroying the last one closes the port and resets this->port, so port may already be null when
// it is checked again.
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

// A cached connection is reused unless it is marked broken. A new connection is cached under its
// path; on failure nothing is cached and err holds the reason.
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

// Marks the connection broken for anyone still holding it, and removes it from the cache only if
// the cached entry is still this object. Every unfinished waiter on it completes with TargetDied.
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

void ThreadState::readReplies(const std::shared_ptr<OutConn>& c)
{
    if (c->fd < 0)
        return;
    // When takeReplies reports the connection closed, the connection is dropped, which completes
    // its remaining waiters.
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

} // namespace platform::detail
