#pragma once
// State of a MessageLoop, shared with the send path (postQuitMessage, and
// the check that stops dispatching posts once the loop is to end).
#include <atomic>

namespace platform::detail {

struct LoopImpl {
    int wakeFd = -1;
    std::atomic<bool> quitRequested{false};
    std::atomic<int> quitCode{0};
    void requestQuit(int code);
};

struct ThreadState;
ThreadState* threadState();
LoopImpl*& currentLoop();

} // namespace platform::detail
