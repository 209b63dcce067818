#pragma once
// How an event loop other than MessageLoop serves a thread's windows. The Qt
// glue installs a factory; when a thread creates its first window and has no
// MessageLoop, the factory is asked for a driver for that thread. The driver
// watches the port's fds and calls serviceFd() when one is readable.
#include <cstdint>
#include <memory>

#include "platform/export.h"

namespace platform {

class PortDriver {
public:
    virtual ~PortDriver() = default;
    virtual void watch(int fd) = 0;       // a new fd of the port to watch for reading
    virtual void unwatch(int fd) = 0;     // called before the fd closes; it may be inside that fd's activation
    virtual void quit(int code) = 0;      // postQuitMessage on the driver's thread
    // Called from any thread when this process posted one message to the
    // port: the driver calls dispatchLocalPost() once, on the port's thread,
    // in the order of its own queue.
    virtual void localPosted() = 0;
    // Posts from other processes were read during a send wait: the driver
    // calls serviceFd(-1) on the port's thread once the wait has ended.
    virtual void postedWaiting() = 0;
};

// Returns a driver for the calling thread, or nullptr when the thread has no
// loop of the factory's kind.
using PortDriverFactory = std::unique_ptr<PortDriver> (*)();
KIV_PLATFORM_API void setPortDriverFactory(PortDriverFactory factory);

// Serves the calling thread's port: reads what fd has (fd -1 reads nothing),
// then dispatches the sent messages queued, then the posted ones.
KIV_PLATFORM_API void serviceFd(int fd);
// Dispatches the oldest message this process posted to the calling thread's port.
KIV_PLATFORM_API void dispatchLocalPost();
// A new handle from the machine-wide counter, for in-process targets that
// are not windows of this layer (widget handles of the Qt glue).
KIV_PLATFORM_API std::int32_t allocateHandle();

// Destroys the calling thread's windows and closes its port now (for loops
// that end before the thread does, such as the GUI thread's QApplication).
KIV_PLATFORM_API void destroyThreadWindows();

} // namespace platform
