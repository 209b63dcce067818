#include "PlatformLink.h"

#include "ComProcess.h"

namespace comproc {

bool CPlatformLink::sendCopyData(Handle to, std::intptr_t wParam, std::uintptr_t code, Bytes bytes)
{
    return platform::sendCopyData(to, wParam, code, std::as_bytes(bytes)).status == platform::SendStatus::Ok;
}

void CPlatformLink::sendCopyDataToAll(const std::vector<Handle>& to, std::intptr_t wParam, std::uintptr_t code,
                                      Bytes bytes)
{
    platform::sendCopyDataToAll(to, wParam, code, std::as_bytes(bytes));
}

bool CPlatformLink::sendMessage(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam)
{
    return platform::sendMessageEx(to, msg, wParam, lParam).status == platform::SendStatus::Ok;
}

namespace {

Delivery deliveryOf(platform::SendStatus status)
{
    switch (status) {
    case platform::SendStatus::Timeout:
        return Delivery::TimedOut;
    case platform::SendStatus::InvalidWindow:
    case platform::SendStatus::TargetDied:
        return Delivery::Gone;
    default:
        // Answered (a handler that failed has still had the message).
        return Delivery::Delivered;
    }
}

} // namespace

Delivery CPlatformLink::deliver(Handle to, std::uint32_t msg, std::intptr_t wParam, std::uintptr_t code,
                               std::intptr_t lParam, Bytes bytes, std::chrono::milliseconds timeout)
{
    // Nothing is served while waiting: the sender threads own no windows.
    const platform::SendOptions options{timeout, false};
    const platform::SendOutcome outcome =
        msg == WM_COPYDATA ? platform::sendCopyData(to, wParam, code, std::as_bytes(bytes), options)
                           : platform::sendMessageEx(to, msg, wParam, lParam, options);
    return deliveryOf(outcome.status);
}

Delivery CPlatformLink::deliverAll(Handle to, std::span<const OutMessage> messages, std::chrono::milliseconds timeout)
{
    Delivery result = Delivery::Delivered;
    std::vector<platform::CopyDataSend> run;
    std::size_t i = 0;
    while (i < messages.size()) {
        const OutMessage& first = messages[i];
        if (first.msg != WM_COPYDATA) {
            if (foldDelivery(result, deliver(to, first.msg, first.wParam, first.code, first.lParam, first.bytes, timeout)))
                return result;
            ++i;
            continue;
        }
        // A run of blocks: written one after another on the window's
        // connection, then their answers awaited together.
        run.clear();
        for (; i < messages.size() && messages[i].msg == WM_COPYDATA; ++i)
            run.push_back({to, messages[i].wParam, messages[i].code, std::as_bytes(std::span(messages[i].bytes))});
        for (const platform::SendOutcome& outcome : platform::sendCopyDataBatch(run, {timeout, false}))
            if (foldDelivery(result, deliveryOf(outcome.status)))
                return result;
    }
    return result;
}

bool CPlatformLink::replyMessage(std::intptr_t result)
{
    return platform::replyMessage(result);
}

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
    Bytes data;
    std::uintptr_t dwData = 0;
    if (const platform::CopyData* copy = message.copyData()) {
        dwData = copy->dwData;
        data = Bytes(reinterpret_cast<const std::uint8_t*>(copy->bytes.data()), copy->bytes.size());
    }
    return process.windowProc(message.msg, message.wParam, message.lParam, dwData, data);
}

} // namespace comproc
