#pragma once
// Waits for a condition that nothing signals (a state seen from outside: a
// count of another thread's, a file another process writes), checking it
// every millisecond up to the time-out.
#include <chrono>
#include <functional>
#include <thread>

namespace kivtest {

inline bool eventually(const std::function<bool()>& pred,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace kivtest
