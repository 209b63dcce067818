#pragma once
// The process's messaging on the platform's windows: sends to client
// windows, early answers, and posts and sends to its own main window.
#include <atomic>

#include <platform/window.h>

#include "ClientProtocol.h"
#include "ProcessWindow.h"

namespace comproc {

class CComProcess;

class CPlatformLink : public IClientLink, public IProcessWindow {
public:
    void setOwnWindow(platform::Handle window) { m_own = window; }

    bool sendCopyData(Handle to, std::intptr_t wParam, std::uintptr_t code, Bytes bytes) override;
    bool sendMessage(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) override;
    bool replyMessage(std::intptr_t result) override;
    // Every batch started at once on the platform's asynchronous sends; a
    // batch finishes when each of its messages is answered, failed or late.
    std::unique_ptr<IDeliveries> deliveries() override;
    bool wakeAllDeliveries() override;
    bool post(std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) override;
    std::intptr_t send(std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) override;

private:
    std::atomic<platform::Handle> m_own{0};
    // Every deliveries made here listens to it.
    platform::AsyncWakeGroup m_wakeGroup;
};

// Hands one message of the main window to the process.
std::intptr_t dispatchWindowMessage(CComProcess& process, const platform::Message& message);

} // namespace comproc
