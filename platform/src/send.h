#pragma once
// Where a window lives and how a send reaches it: the table of this
// process's windows, a thread's port made on its first window, a window of
// another thread or process found through its port's path, and the
// synchronous send (write the frame, then wait for the reply while serving
// the thread's own windows).
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <poll.h>

#include "platform/port_driver.h"
#include "port.h"
#include "thread_state.h"

namespace platform::detail {

// The windows of this process, for sends and posts between its threads.
struct LocalWindow {
    std::weak_ptr<Port> port;
    std::string path;
};

struct LocalTable {
    std::mutex mutex;
    std::unordered_map<Handle, LocalWindow> windows;
};

LocalTable& localTable();
extern std::atomic<PortDriverFactory> driverFactory;

// Takes the window out of every table; the thread's last window closes its
// port, and waiting senders get TargetDied.
void destroyWindow(WindowImpl& w);
// The thread's port, opened on its first window.
std::shared_ptr<Port> ensurePort(ThreadState& ts);
// Where a window of another thread or process is served: its port's path.
bool resolvePort(ThreadState& ts, Handle h, std::string& path);
// Sweeps H's row from the window table when it names the port at Path.
void sweepRowOf(Handle h, const std::string& path);
// The thread's connection to the port at Path, which serves window H. When
// there is none, H's cached path is forgotten and, where nobody listens at
// Path any more, H's row is swept from the table; Err tells why.
std::shared_ptr<OutConn> connectToWindow(ThreadState& ts, Handle h, const std::string& path,
                                         std::chrono::milliseconds timeout, int& err);
// Polls Fd for Events together with the descriptors of the thread's own
// port (when Port is set) until the deadline. Fds receives the polled set,
// Fd first. Returns what poll returns.
int pollWithPort(std::vector<pollfd>& fds, int fd, short events, Port* port, bool forever,
                 SteadyClock::time_point deadline);
// Reads what the port's descriptors that poll found ready hold (the sends
// among it are dispatched later, by the caller's loop).
void servicePolled(Port* port, const std::vector<pollfd>& fds);

// A send to a window of the calling thread: its handler, called now.
SendOutcome directCall(const std::shared_ptr<WindowImpl>& win, std::uint32_t msg, std::intptr_t w,
                       std::intptr_t l, const CopyData* cd);
// SendMessage: a direct call on the window's own thread, else the frame
// written to its port and the reply awaited while the thread's own windows
// are served.
SendOutcome sendImpl(Handle h, std::uint32_t msg, std::intptr_t w, std::intptr_t l, const CopyData* cd,
                     const SendOptions& opt);

} // namespace platform::detail
