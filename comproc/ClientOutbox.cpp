#include "ClientOutbox.h"

#include <algorithm>

#include "Trace.h"

namespace comproc {

namespace {

bool isPush(std::uint32_t msg, std::uintptr_t code)
{
    return msg == WM_COPYDATA && code == CD_PUSH;
}

} // namespace

CClientOutbox::CClientOutbox(DeliveryLimits limits) : m_limits(limits)
{
    unsigned lanes = m_limits.lanes;
    if (lanes == 0)
        lanes = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
    for (unsigned i = 0; i < lanes; ++i)
        m_lanes.push_back(std::make_unique<Lane>(m_limits.collectAnswersAfter));
    for (const auto& lane : m_lanes)
        lane->thread = std::thread([this, &lane = *lane] { run(lane); });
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

bool CClientOutbox::queueCopyData(Handle to, std::intptr_t wParam, std::uintptr_t code, Bytes bytes)
{
    auto block = std::make_shared<const Packet>(bytes.begin(), bytes.end());
    Lane& lane = laneOf(to);
    bool queued, wake;
    {
        std::lock_guard guard(lane.lock);
        queued = enqueueLocked(lane, to, Item{WM_COPYDATA, wParam, code, 0, std::move(block)});
        wake = wakeLocked(lane);
    }
    if (wake)
        lane.sender.wake();
    return queued;
}

void CClientOutbox::queueCopyDataToAll(const std::vector<Handle>& to, std::intptr_t wParam, std::uintptr_t code,
                                       Bytes bytes)
{
    // One copy of the block for every window; each lane gets its share under
    // one lock. The waiting lanes are woken once every share is queued: a
    // thread woken first may take this one's processor, and the other shares
    // would wait for it.
    auto block = std::make_shared<const Packet>(bytes.begin(), bytes.end());
    // A wide fan-out is written by the lanes' threads side by side rather
    // than one window after another by this thread.
    const bool atOnce = to.size() <= m_limits.writeAtOnceUpTo;
    std::vector<Lane*> woken;
    for (const auto& owned : m_lanes) {
        Lane& lane = *owned;
        bool any = false;
        std::lock_guard guard(lane.lock);
        for (const Handle window : to)
            if (&laneOf(window) == &lane) {
                enqueueLocked(lane, window, Item{WM_COPYDATA, wParam, code, 0, block}, atOnce);
                any = true;
            }
        if (any && wakeLocked(lane))
            woken.push_back(&lane);
    }
    for (Lane* lane : woken)
        lane->sender.wake();
}

bool CClientOutbox::queueMessage(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam)
{
    Lane& lane = laneOf(to);
    bool queued, wake;
    {
        std::lock_guard guard(lane.lock);
        queued = enqueueLocked(lane, to, Item{msg, wParam, 0, lParam, nullptr});
        wake = wakeLocked(lane);
    }
    if (wake)
        lane.sender.wake();
    return queued;
}

bool CClientOutbox::replyMessage(std::intptr_t result)
{
    return platform::replyMessage(result);
}

std::size_t CClientOutbox::queued(Handle window)
{
    Lane& lane = laneOf(window);
    std::lock_guard guard(lane.lock);
    const auto it = lane.windows.find(window);
    return it == lane.windows.end() ? 0 : it->second.queue.size();
}

std::size_t CClientOutbox::onTheirWay(Handle window)
{
    Lane& lane = laneOf(window);
    std::lock_guard guard(lane.lock);
    const auto it = lane.windows.find(window);
    return it == lane.windows.end() ? 0 : it->second.onTheirWay;
}

bool CClientOutbox::hasRoom(const Window& window, std::size_t bytes) const
{
    return window.onTheirWay == 0
           || (window.onTheirWay < m_limits.inFlight && window.bytesOnTheirWay + bytes <= m_limits.inFlightBytes);
}

bool CClientOutbox::enqueueLocked(Lane& lane, Handle to, Item item, bool atOnce)
{
    if (lane.stopping)
        return false;
    Window& window = lane.windows[to];
    // A window cut off takes nothing until it reads again: it is in no table
    // by then, and registers and subscribes again once it does.
    if (window.state != State::Live)
        return false;
    if (isPush(item.msg, item.code) && (window.behind || window.queue.size() >= m_limits.behindAt)) {
        // Behind: the older pushes of this subscription are worth nothing
        // once a newer one waits.
        std::erase_if(window.queue, [&](const Item& queued) {
            return isPush(queued.msg, queued.code) && queued.wParam == item.wParam;
        });
    }
    // Nothing waits before it and the delivery thread is not writing: this
    // thread writes it, when the window's connection is open.
    if (atOnce && window.queue.empty() && !lane.writing && hasRoom(window, item.size())) {
        const platform::AsyncSender::Id id = startOn(lane.sender, to, item, true);
        if (id != 0) {
            const auto now = Clock::now();
            ++window.onTheirWay;
            window.bytesOnTheirWay += item.size();
            window.lastUsed = now;
            startedLocked(lane, to, id, item.size(), now);
            return true;
        }
    }
    window.queue.push_back(std::move(item));
    if (!window.listed && hasRoom(window, window.queue.front().size())) {
        window.listed = true;
        lane.ready.push_back(to);
    } else if (atOnce && window.queue.size() == 1 && window.onTheirWay > 0) {
        // No room: the answers that made none may be waiting to be collected
        // (see collectAnswersAfter); the delivery thread takes them now and
        // then starts this message.
        lane.sender.collectNow();
    }
    return true;
}

platform::AsyncSender::Id CClientOutbox::startOn(platform::AsyncSender& sender, Handle to, const Item& item,
                                                 bool onOpen)
{
    if (item.msg != WM_COPYDATA)
        return onOpen ? sender.startOnOpen(to, item.msg, item.wParam, item.lParam, 0, {})
                      : sender.start(to, item.msg, item.wParam, item.lParam);
    const auto bytes = std::as_bytes(std::span<const std::uint8_t>(*item.block));
    return onOpen ? sender.startOnOpen(to, WM_COPYDATA, item.wParam, 0, item.code, bytes)
                  : sender.startCopyData(to, item.wParam, item.code, bytes);
}

void CClientOutbox::startedLocked(Lane& lane, Handle to, platform::AsyncSender::Id id, std::size_t bytes,
                                  Clock::time_point now)
{
    lane.windowOf.emplace(id, to);
    lane.flights[to].push_back({id, now, bytes});
    if (now + m_limits.lateAfter < lane.nextJudgement) {
        lane.nextJudgement = now + m_limits.lateAfter;
        lane.rejudge = true;
    }
}

bool CClientOutbox::wakeLocked(Lane& lane)
{
    // Only a thread that waits needs waking: a busy one looks at the ready
    // list and the time of its next judgement before it waits again. A
    // wake-up given after it has looked and before it waits ends that wait
    // at once.
    if (!lane.waiting || (lane.ready.empty() && !lane.rejudge))
        return false;
    lane.waiting = false;
    lane.rejudge = false;
    return true;
}

void CClientOutbox::takeReadyLocked(Lane& lane, Clock::time_point now)
{
    for (const Handle to : lane.ready) {
        const auto it = lane.windows.find(to);
        if (it == lane.windows.end())
            continue;
        Window& window = it->second;
        window.listed = false;
        if (window.state == State::Gone)
            continue;
        while (!window.queue.empty() && hasRoom(window, window.queue.front().size())) {
            Item& front = window.queue.front();
            ++window.onTheirWay;
            window.bytesOnTheirWay += front.size();
            lane.starts.push_back({to, std::move(front)});
            window.queue.pop_front();
        }
        window.lastUsed = now;
    }
    lane.ready.clear();
}

void CClientOutbox::finishLocked(Lane& lane, const std::vector<platform::AsyncSender::Finished>& finished,
                                 std::vector<Handle>& dropped)
{
    const auto now = Clock::now();
    for (const auto& done : finished) {
        const auto owner = lane.windowOf.find(done.id);
        if (owner == lane.windowOf.end())
            continue;
        const Handle to = owner->second;
        lane.windowOf.erase(owner);
        std::deque<Flight>& flights = lane.flights[to];
        const auto flight =
            std::find_if(flights.begin(), flights.end(), [&](const Flight& f) { return f.id == done.id; });
        const std::size_t bytes = flight == flights.end() ? 0 : flight->bytes;
        if (flight != flights.end())
            flights.erase(flight);
        if (flights.empty())
            lane.flights.erase(to);
        const auto it = lane.windows.find(to);
        if (it == lane.windows.end())
            continue;
        Window& window = it->second;
        --window.onTheirWay;
        window.bytesOnTheirWay -= bytes;
        window.lastUsed = now;
        const platform::SendStatus status = done.outcome.status;
        if (status == platform::SendStatus::InvalidWindow || status == platform::SendStatus::TargetDied) {
            if (window.state != State::Gone) {
                Trace("[ERROR] CLIENT GONE [HWND:%d]", to);
                window.state = State::Gone;
                window.queue.clear();
                dropped.push_back(to);
            }
            continue;
        }
        // Answered (a handler that failed has still had the message): the
        // window reads.
        if (window.state == State::CutOff) {
            Trace("CLIENT READS AGAIN [HWND:%d]", to);
            window.state = State::Live;
            // Its lateness counts afresh from now: what is still on its way
            // was written before it stalled, and judged by that it would be
            // cut off again at the next judgement though it reads.
            if (const auto left = lane.flights.find(to); left != lane.flights.end())
                for (Flight& f : left->second)
                    f.startedAt = now;
        }
        const auto left = lane.flights.find(to);
        window.behind = window.queue.size() >= m_limits.behindAt
                        || (left != lane.flights.end() && now - left->second.front().startedAt >= m_limits.lateAfter);
        if (!window.queue.empty() && !window.listed && hasRoom(window, window.queue.front().size())) {
            window.listed = true;
            lane.ready.push_back(to);
        }
    }
}

void CClientOutbox::cutOffLocked(Lane& lane, Handle to, Window& window)
{
    Trace("[ERROR] CLIENT NOT ANSWERING [HWND:%d]", to);
    window.state = State::CutOff;
    window.queue.clear();
    // Waits behind what is on its way: the first thing the window handles
    // after those once it reads again.
    window.queue.push_back(Item{WM_COMM_REJOIN, 0, 0, 0, nullptr});
    if (!window.listed && hasRoom(window, 0)) {
        window.listed = true;
        lane.ready.push_back(to);
    }
}

void CClientOutbox::judgeLocked(Lane& lane, Clock::time_point now, std::vector<Handle>& dropped)
{
    auto next = now + m_limits.idleEnd;
    for (auto& [to, flights] : lane.flights) {
        const auto it = lane.windows.find(to);
        if (it == lane.windows.end() || flights.empty())
            continue;
        Window& window = it->second;
        const auto waited = now - flights.front().startedAt;
        if (waited >= m_limits.lateAfter)
            window.behind = true;
        else
            next = std::min(next, flights.front().startedAt + m_limits.lateAfter);
        if (window.state == State::Live) {
            if (waited >= m_limits.giveUpAfter) {
                cutOffLocked(lane, to, window);
                dropped.push_back(to);
            } else {
                next = std::min(next, flights.front().startedAt + m_limits.giveUpAfter);
            }
        }
    }
    // Windows with nothing queued or on their way for long leave the table
    // (a window closed for good leaves nothing behind).
    std::erase_if(lane.windows, [&](const auto& entry) {
        const Window& window = entry.second;
        return window.state != State::CutOff && window.queue.empty() && window.onTheirWay == 0 && !window.listed
               && now - window.lastUsed >= m_limits.idleEnd;
    });
    lane.nextJudgement = next;
}

void CClientOutbox::run(Lane& lane)
{
    std::vector<platform::AsyncSender::Finished> finished;
    std::vector<Handle> dropped;
    std::unique_lock lock(lane.lock);
    lane.nextJudgement = Clock::now() + m_limits.idleEnd;
    while (!lane.stopping) {
        auto now = Clock::now();
        takeReadyLocked(lane, now);
        lane.waiting = true;
        if (!lane.starts.empty()) {
            // Written without the lock; each answer comes out of a later wait.
            lane.writing = true;
            lock.unlock();
            for (Start& start : lane.starts)
                start.id = startOn(lane.sender, start.to, start.item, false);
            lock.lock();
            for (const Start& start : lane.starts)
                startedLocked(lane, start.to, start.id, start.item.size(), now);
            lane.starts.clear();
            lane.writing = false;
        }
        // Messages started by other threads from here on wake the wait when
        // they are due before it ends.
        lane.rejudge = false;
        const auto until = lane.nextJudgement;
        lock.unlock();

        finished.clear();
        lane.sender.wait(finished, until);

        lock.lock();
        lane.waiting = false;
        dropped.clear();
        finishLocked(lane, finished, dropped);
        now = Clock::now();
        if (now >= lane.nextJudgement)
            judgeLocked(lane, now, dropped);
        if (!dropped.empty()) {
            const auto report = onGone();
            lock.unlock();
            if (report)
                for (const Handle to : dropped)
                    report(to);
            lock.lock();
            // A window gone leaves the table; a later message for the same
            // handle starts afresh.
            for (const Handle to : dropped)
                if (auto it = lane.windows.find(to); it != lane.windows.end() && it->second.state == State::Gone)
                    lane.windows.erase(it);
        }
    }
}

void CClientOutbox::stop()
{
    for (const auto& owned : m_lanes) {
        Lane& lane = *owned;
        std::lock_guard guard(lane.lock);
        lane.stopping = true;
    }
    for (const auto& owned : m_lanes) {
        Lane& lane = *owned;
        lane.sender.wake();
        if (lane.thread.joinable() && lane.thread.get_id() != std::this_thread::get_id())
            lane.thread.join();
        std::lock_guard guard(lane.lock);
        lane.windows.clear();
        lane.ready.clear();
    }
}

} // namespace comproc
