#pragma once
// The loop that serves a thread's windows on threads without Qt. It polls the
// thread's port (its listening socket and accepted connections) and a wake-up
// eventfd, dispatching sent messages first, then posted ones.
#include <chrono>
#include <functional>
#include <memory>

#include "platform/export.h"

namespace platform {

class KIV_PLATFORM_API MessageLoop {
public:
    MessageLoop();   // one per thread, made before the thread's first window
    ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    int run();                       // until quit() or postQuitMessage(); returns the code
    void quit(int code = 0);         // may be called from any thread
    // Serves for the given time; true when the loop was quit meanwhile.
    bool runFor(std::chrono::milliseconds duration);
    // Serves until done() holds (checked after every round); false on time-out.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
