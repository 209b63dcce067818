#include "ClientOutbox.h"

#include <algorithm>
#include <condition_variable>

#include "Trace.h"

namespace comproc {

namespace {

// Deliveries of a link whose sends return at once: each batch is delivered
// in start(), its outcome handed out by the next wait.
class CImmediateDeliveries : public IDeliveries {
public:
    explicit CImmediateDeliveries(IClientLink& link) : m_link(link) {}

    void start(std::uint64_t batch, Handle to, std::span<const OutMessage> messages, TimePoint deadline) override
    {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const Delivery result = m_link.deliverAll(to, messages, std::max(left, std::chrono::milliseconds(1)));
        std::lock_guard guard(m_lock);
        m_done.push_back({batch, result});
    }
    void wait(std::vector<Finished>& out, TimePoint until) override
    {
        std::unique_lock lock(m_lock);
        m_changed.wait_until(lock, until, [this] { return m_woken || !m_done.empty(); });
        m_woken = false;
        out.insert(out.end(), m_done.begin(), m_done.end());
        m_done.clear();
    }
    void wake() override
    {
        std::lock_guard guard(m_lock);
        m_woken = true;
        m_changed.notify_one();
    }

private:
    IClientLink& m_link;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_woken = false;
    std::vector<Finished> m_done;
};

} // namespace

std::unique_ptr<IDeliveries> IClientLink::deliveries()
{
    return std::make_unique<CImmediateDeliveries>(*this);
}

CClientOutbox::CClientOutbox(IClientLink& link, DeliveryLimits limits) : m_link(link), m_limits(limits)
{
    unsigned threads = m_limits.senderThreads;
    if (threads == 0)
        threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
    for (unsigned i = 0; i < threads; ++i)
        m_senders.push_back(std::make_unique<Sender>());
}

CClientOutbox::~CClientOutbox()
{
    stop();
}

void CClientOutbox::setOnGone(std::function<void(Handle)> onGone)
{
    std::lock_guard guard(m_onGoneLock);
    m_onGone = std::move(onGone);
}

std::function<void(Handle)> CClientOutbox::onGone()
{
    std::lock_guard guard(m_onGoneLock);
    return m_onGone;
}

bool CClientOutbox::sendCopyData(Handle to, std::intptr_t wParam, std::uintptr_t code, Bytes bytes)
{
    Sender& sender = senderOf(to);
    std::shared_ptr<IDeliveries> waiting;
    bool queued;
    {
        std::lock_guard guard(sender.lock);
        queued = enqueueLocked(sender, to, Item{WM_COPYDATA, wParam, code, 0, Packet(bytes.begin(), bytes.end())});
        waiting = wakeLocked(sender);
    }
    wake(waiting);
    return queued;
}

bool CClientOutbox::sendMessage(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam)
{
    Sender& sender = senderOf(to);
    std::shared_ptr<IDeliveries> waiting;
    bool queued;
    {
        std::lock_guard guard(sender.lock);
        queued = enqueueLocked(sender, to, Item{msg, wParam, 0, lParam, {}});
        waiting = wakeLocked(sender);
    }
    wake(waiting);
    return queued;
}

bool CClientOutbox::replyMessage(std::intptr_t result)
{
    return m_link.replyMessage(result);
}

std::size_t CClientOutbox::queued(Handle window)
{
    Sender& sender = senderOf(window);
    std::lock_guard guard(sender.lock);
    const auto it = sender.windows.find(window);
    return it == sender.windows.end() ? 0 : it->second.queue.size();
}

void CClientOutbox::sendCopyDataToAll(const std::vector<Handle>& to, std::intptr_t wParam, std::uintptr_t code,
                                      Bytes bytes)
{
    // A few windows: each that is idle gets it from this thread now.
    std::vector<Handle> rest;
    const std::vector<Handle>* queueFor = &to;
    if (!to.empty() && to.size() <= m_limits.directWrites) {
        for (const Handle window : to)
            if (!writeNow(window, wParam, code, bytes))
                rest.push_back(window);
        if (rest.empty())
            return;
        queueFor = &rest;
    }
    // Each sender thread gets its share under one lock. The waiting ones
    // are woken together once every share is queued: a woken thread may take
    // this one's processor, and the others' shares would wait for it.
    std::vector<std::shared_ptr<IDeliveries>> waiting;
    for (const auto& owned : m_senders) {
        Sender& sender = *owned;
        std::lock_guard guard(sender.lock);
        bool any = false;
        for (const Handle window : *queueFor)
            if (&senderOf(window) == &sender) {
                enqueueLocked(sender, window, Item{WM_COPYDATA, wParam, code, 0, Packet(bytes.begin(), bytes.end())});
                any = true;
            }
        if (any)
            if (auto deliveries = wakeLocked(sender))
                waiting.push_back(std::move(deliveries));
    }
    // Most of them: one call wakes every sender thread (those with nothing
    // to do look at their queues and wait again, a wasted round kept to a
    // quarter of the threads at most).
    if (waiting.size() >= 2 && waiting.size() * 4 >= m_senders.size() * 3 && m_link.wakeAllDeliveries())
        return;
    for (const auto& deliveries : waiting)
        wake(deliveries);
}

bool CClientOutbox::writeNow(Handle to, std::intptr_t wParam, std::uintptr_t code, Bytes bytes)
{
    Sender& sender = senderOf(to);
    std::lock_guard guard(sender.lock);
    if (sender.stopping || !sender.deliveries)
        return false;
    // Only a window its sender thread knows and has nothing for: what is
    // queued or on its way goes first, and a window timing out gets its
    // pushes coalesced in the queue.
    const auto it = sender.windows.find(to);
    if (it == sender.windows.end())
        return false;
    Window& window = it->second;
    if (window.sending || window.gone || window.timingOutSince || !window.queue.empty())
        return false;
    // A batch of one on its way like any other: its answer, time-out or
    // failure comes out of the sender thread's wait.
    const std::uint64_t id = sender.lastBatch + 1;
    if (!sender.deliveries->startNow(id, to, wParam, code, bytes, Clock::now() + m_limits.sendTimeout))
        return false;
    sender.lastBatch = id;
    window.sending = true;
    sender.batches.emplace(id, to);
    return true;
}

bool CClientOutbox::enqueueLocked(Sender& sender, Handle to, Item item)
{
    if (sender.stopping)
        return false;
    Window& window = sender.windows[to];
    if (window.gone)
        return false;
    const bool isPush = item.msg == WM_COPYDATA && item.code == CD_PUSH;
    if (isPush && (window.timingOutSince || window.queue.size() >= m_limits.behindAt)) {
        // Behind: the older pushes of this subscription are worth nothing
        // once a newer one waits.
        std::erase_if(window.queue, [&](const Item& queued) {
            return queued.msg == WM_COPYDATA && queued.code == CD_PUSH && queued.wParam == item.wParam;
        });
    }
    window.queue.push_back(std::move(item));
    return true;
}

std::shared_ptr<IDeliveries> CClientOutbox::wakeLocked(Sender& sender)
{
    if (sender.stopping)
        return nullptr;
    if (!sender.thread.joinable()) {
        sender.thread = std::thread([this, &sender] { run(sender); });
        return nullptr;
    }
    // Only a thread that waits needs waking: a busy one looks at every queue
    // before it waits again. A wake-up given after the thread has looked
    // again and before it waits ends that wait at once (one idle round).
    if (sender.waiting && sender.deliveries) {
        sender.waiting = false;
        return sender.deliveries;
    }
    return nullptr;
}

bool CClientOutbox::finishLocked(Handle to, Window& window, Delivery result, Clock::time_point now)
{
    window.sending = false;
    window.lastUsed = now;
    if (result == Delivery::Delivered) {
        window.timingOutSince.reset();
        return false;
    }
    if (result == Delivery::TimedOut) {
        // The messages stay with the window's connection (it gets them when
        // it serves its messages again) or went with it; they are not sent
        // again.
        if (!window.timingOutSince)
            window.timingOutSince = now;
        if (now - *window.timingOutSince < m_limits.giveUpAfter)
            return false;
        Trace("[ERROR] CLIENT NOT ANSWERING [HWND:%d]", to);
    } else {
        Trace("[ERROR] CLIENT GONE [HWND:%d]", to);
    }
    window.gone = true;
    window.queue.clear();
    return true;
}

void CClientOutbox::run(Sender& sender)
{
    const std::shared_ptr<IDeliveries> deliveries = m_link.deliveries();
    std::vector<Batch> started;
    std::vector<IDeliveries::Finished> finished;
    std::vector<Handle> gone;
    std::unique_lock lock(sender.lock);
    sender.deliveries = deliveries;
    while (!sender.stopping) {
        // Every window with messages and nothing on its way gets its batch:
        // everything waiting, in order, within the limits (at least one
        // message, however large).
        auto now = Clock::now();
        started.clear();
        for (auto it = sender.windows.begin(); it != sender.windows.end();) {
            Window& window = it->second;
            if (window.sending || window.gone) {
                ++it;
                continue;
            }
            if (window.queue.empty()) {
                // Idle for long: the entry goes (a window closed for good
                // leaves nothing behind).
                if (window.lastUsed != Clock::time_point{} && now - window.lastUsed >= m_limits.idleEnd)
                    it = sender.windows.erase(it);
                else
                    ++it;
                continue;
            }
            Batch& batch = started.emplace_back();
            batch.id = ++sender.lastBatch;
            batch.to = it->first;
            std::size_t bytes = 0;
            while (!window.queue.empty() && batch.items.size() < std::max<std::size_t>(1, m_limits.batchMessages)
                   && (batch.items.empty() || bytes + window.queue.front().bytes.size() <= m_limits.batchBytes)) {
                bytes += window.queue.front().bytes.size();
                batch.items.push_back(std::move(window.queue.front()));
                window.queue.pop_front();
            }
            window.sending = true;
            sender.batches.emplace(batch.id, batch.to);
            ++it;
        }
        sender.waiting = true;
        lock.unlock();

        const auto deadline = now + m_limits.sendTimeout;
        for (const Batch& batch : started)
            deliveries->start(batch.id, batch.to, batch.items, deadline);
        finished.clear();
        deliveries->wait(finished, Clock::now() + m_limits.idleEnd);

        lock.lock();
        sender.waiting = false;
        now = Clock::now();
        gone.clear();
        for (const IDeliveries::Finished& done : finished) {
            const auto batch = sender.batches.find(done.batch);
            if (batch == sender.batches.end())
                continue;
            const Handle to = batch->second;
            sender.batches.erase(batch);
            const auto window = sender.windows.find(to);
            if (window != sender.windows.end() && finishLocked(to, window->second, done.result, now))
                gone.push_back(to);
        }
        if (!gone.empty()) {
            const auto report = onGone();
            lock.unlock();
            if (report)
                for (const Handle to : gone)
                    report(to);
            lock.lock();
            // The entries leave the table; a later message for the same
            // handle starts afresh.
            for (const Handle to : gone)
                if (auto it = sender.windows.find(to); it != sender.windows.end() && it->second.gone)
                    sender.windows.erase(it);
        }
    }
    sender.deliveries = nullptr;
    lock.unlock();
}

void CClientOutbox::stop()
{
    for (const auto& owned : m_senders) {
        Sender& sender = *owned;
        std::lock_guard guard(sender.lock);
        sender.stopping = true;
        if (sender.deliveries)
            sender.deliveries->wake();
    }
    for (const auto& owned : m_senders) {
        Sender& sender = *owned;
        if (sender.thread.joinable() && sender.thread.get_id() != std::this_thread::get_id())
            sender.thread.join();
        std::lock_guard guard(sender.lock);
        sender.windows.clear();
        sender.batches.clear();
    }
}

} // namespace comproc
