/*
 * Forwards posts and sends to the window handle last given to setOwnWindow(), read atomically
 * because worker threads call them. It also unpacks a message's copy-data payload into dwData and
 * a byte span for CComProcess::windowProc().
 */
#include "PlatformLink.h"

#include "ComProcess.h"

namespace comproc {

bool CPlatformLink::post(std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam)
{
    return platform::postMessage(m_own.load(), msg, wParam, lParam);
}

std::intptr_t CPlatformLink::send(std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam)
{
    return platform::sendMessage(m_own.load(), msg, wParam, lParam);
}

std::intptr_t dispatchWindowMessage(CComProcess& process, const platform::Message& message)
{
    // Without copy data, dwData stays 0 and the span stays empty.
    Bytes data;
    std::uintptr_t dwData = 0;
    if (const platform::CopyData* copy = message.copyData()) {
        dwData = copy->dwData;
        data = Bytes(reinterpret_cast<const std::uint8_t*>(copy->bytes.data()), copy->bytes.size());
    }
    return process.windowProc(message.msg, message.wParam, message.lParam, dwData, data);
}

} // namespace comproc
