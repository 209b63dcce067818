#include "PlatformLink.h"

#include "ComProcess.h"

#include <mutex>
#include <unordered_map>

namespace comproc {

bool CPlatformLink::sendCopyData(Handle to, std::intptr_t wParam, std::uintptr_t code, Bytes bytes)
{
    return platform::sendCopyData(to, wParam, code, std::as_bytes(bytes)).status == platform::SendStatus::Ok;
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

// The worse of two outcomes of one window's batch: gone, then timed out.
Delivery worse(Delivery a, Delivery b)
{
    if (a == Delivery::Gone || b == Delivery::Gone)
        return Delivery::Gone;
    return a == Delivery::TimedOut || b == Delivery::TimedOut ? Delivery::TimedOut : Delivery::Delivered;
}

class CPlatformDeliveries : public IDeliveries {
public:
    explicit CPlatformDeliveries(const platform::AsyncWakeGroup& group) { m_sender.listen(group); }

    void start(std::uint64_t batch, Handle to, std::span<const OutMessage> messages, TimePoint deadline) override
    {
        if (messages.empty()) {
            m_finished.push_back({batch, Delivery::Delivered});
            return;
        }
        for (const OutMessage& m : messages) {
            const platform::AsyncSender::Id id =
                m.msg == WM_COPYDATA
                    ? m_sender.startCopyData(to, m.wParam, m.code, std::as_bytes(std::span(m.bytes)), deadline)
                    : m_sender.start(to, m.msg, m.wParam, m.lParam, deadline);
            // Only this thread's waits finish its own sends: the entry may
            // follow the start.
            std::lock_guard guard(m_lock);
            m_batchOf.emplace(id, batch);
            ++m_open[batch].left;
        }
    }
    bool startNow(std::uint64_t batch, Handle to, std::intptr_t wParam, std::uintptr_t code, Bytes bytes,
                  TimePoint deadline) override
    {
        // Held across the start: the answer may come before the entry is
        // made, and the waiting thread looks it up under this lock.
        std::lock_guard guard(m_lock);
        const auto id = m_sender.startNow(to, wParam, code, std::as_bytes(bytes), deadline);
        if (!id)
            return false;
        m_batchOf.emplace(*id, batch);
        ++m_open[batch].left;
        return true;
    }
    void wait(std::vector<Finished>& out, TimePoint until) override
    {
        m_done.clear();
        if (m_finished.empty())
            m_sender.wait(m_done, until);
        std::lock_guard guard(m_lock);
        for (const platform::AsyncSender::Finished& done : m_done) {
            const auto owner = m_batchOf.find(done.id);
            if (owner == m_batchOf.end())
                continue;
            const std::uint64_t batch = owner->second;
            m_batchOf.erase(owner);
            Open& open = m_open[batch];
            open.result = worse(open.result, deliveryOf(done.outcome.status));
            if (--open.left == 0) {
                m_finished.push_back({batch, open.result});
                m_open.erase(batch);
            }
        }
        out.insert(out.end(), m_finished.begin(), m_finished.end());
        m_finished.clear();
    }
    void wake() override { m_sender.wake(); }

private:
    struct Open {
        std::size_t left = 0;
        Delivery result = Delivery::Delivered;
    };
    platform::AsyncSender m_sender;
    // The batches of the sends on their way (started here or by startNow
    // from another thread).
    std::mutex m_lock;
    std::unordered_map<platform::AsyncSender::Id, std::uint64_t> m_batchOf;
    std::unordered_map<std::uint64_t, Open> m_open;
    std::vector<platform::AsyncSender::Finished> m_done;
    std::vector<Finished> m_finished;
};

} // namespace

std::unique_ptr<IDeliveries> CPlatformLink::deliveries()
{
    return std::make_unique<CPlatformDeliveries>(m_wakeGroup);
}

bool CPlatformLink::wakeAllDeliveries()
{
    m_wakeGroup.wakeAll();
    return true;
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
