#pragma once
// The process's own main window on the platform's windows: posts and sends
// to it from the process's worker threads, and the hand-over of the
// window's messages to the process.
#include <atomic>

#include <platform/window.h>

#include "ProcessWindow.h"

namespace comproc {

class CComProcess;

class CPlatformLink : public IProcessWindow {
public:
    void setOwnWindow(platform::Handle window) { m_own = window; }

    bool post(std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) override;
    std::intptr_t send(std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) override;

private:
    std::atomic<platform::Handle> m_own{0};
};

// Hands one message of the main window to the process.
std::intptr_t dispatchWindowMessage(CComProcess& process, const platform::Message& message);

} // namespace comproc
