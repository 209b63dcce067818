#include "ClientOutbox.h"

#include <algorithm>

#include "Trace.h"

namespace comproc {

using Clock = std::chrono::steady_clock;

CClientOutbox::CClientOutbox(IClientLink& link, DeliveryLimits limits) : m_link(link), m_limits(limits) {}

CClientOutbox::~CClientOutbox()
{
    stop();
}

void CClientOutbox::setOnGone(std::function<void(Handle)> onGone)
{
    std::lock_guard guard(m_lock);
    m_onGone = std::move(onGone);
}

bool CClientOutbox::sendCopyData(Handle to, std::intptr_t wParam, std::uintptr_t code, Bytes bytes)
{
    return enqueue(to, Item{WM_COPYDATA, wParam, code, 0, Packet(bytes.begin(), bytes.end())});
}

bool CClientOutbox::sendMessage(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam)
{
    return enqueue(to, Item{msg, wParam, 0, lParam, {}});
}

bool CClientOutbox::replyMessage(std::intptr_t result)
{
    return m_link.replyMessage(result);
}

std::size_t CClientOutbox::queued(Handle window)
{
    std::lock_guard guard(m_lock);
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? 0 : it->second->queue.size();
}

void CClientOutbox::sendCopyDataToAll(const std::vector<Handle>& to, std::intptr_t wParam, std::uintptr_t code,
                                      Bytes bytes)
{
    std::vector<std::thread> finished;
    {
        std::lock_guard guard(m_lock);
        finished.swap(m_finished);
        for (const Handle window : to)
            enqueueLocked(window, Item{WM_COPYDATA, wParam, code, 0, Packet(bytes.begin(), bytes.end())});
    }
    for (std::thread& thread : finished)
        thread.join();
}

bool CClientOutbox::enqueue(Handle to, Item item)
{
    std::vector<std::thread> finished;
    bool queued = false;
    {
        std::lock_guard guard(m_lock);
        finished.swap(m_finished);
        queued = enqueueLocked(to, std::move(item));
    }
    for (std::thread& thread : finished)
        thread.join();
    return queued;
}

bool CClientOutbox::enqueueLocked(Handle to, Item item)
{
    if (m_stopping)
        return false;
    auto& slot = m_windows[to];
    if (!slot) {
        slot = std::make_unique<Window>();
        slot->handle = to;
    }
    Window& window = *slot;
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
    if (window.running) {
        window.wake.notify_one();
    } else {
        window.running = true;
        window.thread = std::thread([this, &window] { run(window); });
    }
    return true;
}

void CClientOutbox::run(Window& window)
{
    std::unique_lock lock(m_lock);
    for (;;) {
        if (!window.wake.wait_for(lock, m_limits.idleEnd, [&] { return m_stopping || !window.queue.empty(); })) {
            // Nothing to send for a while: the thread ends and the window's
            // entry goes with it.
            break;
        }
        if (m_stopping)
            return;
        // Everything waiting goes in one send, in order, within the limits
        // (at least one message, however large).
        std::vector<Item> batch;
        std::size_t bytes = 0;
        while (!window.queue.empty() && batch.size() < std::max<std::size_t>(1, m_limits.batchMessages)
               && (batch.empty() || bytes + window.queue.front().bytes.size() <= m_limits.batchBytes)) {
            bytes += window.queue.front().bytes.size();
            batch.push_back(std::move(window.queue.front()));
            window.queue.pop_front();
        }
        lock.unlock();
        const Delivery result = m_link.deliverAll(window.handle, batch, m_limits.sendTimeout);
        lock.lock();
        if (result == Delivery::Delivered) {
            window.timingOutSince.reset();
            continue;
        }
        if (result == Delivery::TimedOut) {
            // The messages stay with the window's connection (it gets them
            // when it serves its messages again) or went with it; they are
            // not sent again.
            const auto now = Clock::now();
            if (!window.timingOutSince)
                window.timingOutSince = now;
            if (now - *window.timingOutSince < m_limits.giveUpAfter)
                continue;
            Trace("[ERROR] CLIENT NOT ANSWERING [HWND:%d]", window.handle);
        } else {
            Trace("[ERROR] CLIENT GONE [HWND:%d]", window.handle);
        }
        window.gone = true;
        window.queue.clear();
        const auto onGone = m_onGone;
        lock.unlock();
        if (onGone)
            onGone(window.handle);
        lock.lock();
        break;
    }
    if (m_stopping)
        return;
    // The entry leaves the table; its thread is joined by the next enqueue
    // or by stop().
    auto it = m_windows.find(window.handle);
    if (it != m_windows.end() && it->second.get() == &window) {
        std::unique_ptr<Window> self = std::move(it->second);
        m_windows.erase(it);
        m_finished.push_back(std::move(self->thread));
        // `self` dies here, with the thread object already moved out; the
        // running thread touches nothing of it after this point.
        lock.unlock();
        self.reset();
        return;
    }
}

void CClientOutbox::stop()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
        for (auto& [handle, window] : m_windows) {
            window->wake.notify_all();
            if (window->thread.joinable())
                threads.push_back(std::move(window->thread));
        }
        for (auto& thread : m_finished)
            threads.push_back(std::move(thread));
        m_finished.clear();
    }
    for (std::thread& thread : threads)
        thread.join();
    std::lock_guard guard(m_lock);
    m_windows.clear();
}

} // namespace comproc
