// The poll-based loop that serves a thread's windows on threads without Qt.
#include "platform/message_loop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "loop.h"
#include "port.h"

namespace platform {

using SteadyClock = std::chrono::steady_clock;

void detail::LoopImpl::requestQuit(int code)
{
    quitCode.store(code);
    quitRequested.store(true);
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wakeFd, &one, sizeof one);
}

struct MessageLoop::Impl {
    detail::LoopImpl loop;
    // The polled set, refilled every round and kept, so a round allocates
    // nothing. A nested round (a handler running the loop) refills it too;
    // the outer round reads it only between its poll and its dispatch.
    std::vector<pollfd> fds;
    // One round: dispatch what is queued, wait up to timeoutMs for input,
    // read it, dispatch again. True when the loop is to end.
    bool round(int timeoutMs);
};

namespace detail {
// Declared in window.cpp's scope; the port of the calling thread.
std::shared_ptr<Port> currentPort();
} // namespace detail

bool MessageLoop::Impl::round(int timeoutMs)
{
    auto port = detail::currentPort();
    if (port) {
        port->dispatchSent();
        port->dispatchPosted();
    }
    if (loop.quitRequested.load())
        return true;
    port = detail::currentPort();
    fds.clear();
    fds.push_back({loop.wakeFd, POLLIN, 0});
    if (port) {
        port->pollFds(fds);
        if (port->hasWork())
            timeoutMs = 0;
    }
    const int rc = ::poll(fds.data(), fds.size(), timeoutMs);
    if (rc > 0) {
        if (fds[0].revents) {
            std::uint64_t v;
            [[maybe_unused]] auto n = ::read(loop.wakeFd, &v, sizeof v);
        }
        if (port)
            for (std::size_t i = 1; i < fds.size(); ++i)
                if (fds[i].revents)
                    port->service(fds[i].fd);
    }
    port = detail::currentPort();
    if (port) {
        port->dispatchSent();
        port->dispatchPosted();
    }
    return loop.quitRequested.load();
}

MessageLoop::MessageLoop() : impl_(std::make_unique<Impl>())
{
    detail::LoopImpl*& current = detail::currentLoop();
    if (current) {
        std::fprintf(stderr, "platform: a thread may have only one message loop\n");
        std::abort();
    }
    impl_->loop.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    current = &impl_->loop;
}

MessageLoop::~MessageLoop()
{
    detail::LoopImpl*& current = detail::currentLoop();
    if (current == &impl_->loop)
        current = nullptr;
    if (impl_->loop.wakeFd >= 0)
        ::close(impl_->loop.wakeFd);
}

int MessageLoop::run()
{
    while (!impl_->round(-1)) {
    }
    impl_->loop.quitRequested.store(false);
    return impl_->loop.quitCode.load();
}

void MessageLoop::quit(int code) { impl_->loop.requestQuit(code); }

namespace {
int msLeft(SteadyClock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}
} // namespace

bool MessageLoop::runFor(std::chrono::milliseconds duration)
{
    const auto deadline = SteadyClock::now() + duration;
    for (;;) {
        if (impl_->round(msLeft(deadline))) {
            impl_->loop.quitRequested.store(false);
            return true;
        }
        if (SteadyClock::now() >= deadline)
            return false;
    }
}

bool MessageLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = SteadyClock::now() + timeout;
    if (done())
        return true;
    for (;;) {
        // Short rounds, so a condition made true by another thread is seen.
        const bool quit = impl_->round(std::min(msLeft(deadline), 10));
        if (done())
            return true;
        if (quit) {
            impl_->loop.quitRequested.store(false);
            return false;
        }
        if (SteadyClock::now() >= deadline)
            return false;
    }
}

} // namespace platform
