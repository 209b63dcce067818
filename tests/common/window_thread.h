#pragma once
// A window served by a thread of its own, with its own message loop, for
// tests that send between threads or play a peer process.
#include <atomic>
#include <thread>

#include "platform/message_loop.h"
#include "platform/window.h"

namespace kivtest {

class WindowThread {
public:
    // Returns once the window exists; the handler runs on the new thread.
    WindowThread(platform::WindowOptions options, platform::Handler handler)
    {
        thread_ = std::thread([this, options = std::move(options), handler = std::move(handler)]() mutable {
            platform::MessageLoop loop;
            platform::Window w = platform::Window::create(std::move(options), std::move(handler));
            handle_ = w.handle();
            loop_ = &loop;
            ready_ = true;
            loop.run();
        });
        while (!ready_)
            std::this_thread::yield();
    }
    ~WindowThread()
    {
        loop_->quit();
        thread_.join();
    }
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    platform::Handle handle() const { return handle_; }

private:
    std::thread thread_;
    std::atomic<bool> ready_{false};
    platform::Handle handle_ = 0;
    platform::MessageLoop* loop_ = nullptr;
};

} // namespace kivtest
