#pragma once
// The process's own main window as its worker threads reach it: posted
// notices (a lost connection) and synchronous sends (a re-login's
// resubscription, the re-login of every server).
#include <cstdint>

namespace comproc {

class IProcessWindow {
public:
    virtual ~IProcessWindow() = default;
    virtual bool post(std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) = 0;
    virtual std::intptr_t send(std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) = 0;
};

} // namespace comproc
