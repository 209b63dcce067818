/*
 * Runs a task's packets on lanes, one bounded queue per thread. start() builds the queues and
 * activates that many threads, and each thread's svc() claims the next lane in turn. put() copies
 * or adopts a packet, binds its server to a lane, counts it in m_unhandled and in its server slot,
 * then enqueues it; svc() processes the packet and then lowers both counts. take() uses the server
 * count to process a packet on the caller's thread only when nothing of that server is pending.
 * drain() polls m_unhandled, and stop() closes the lanes, joins the threads and resets the counts.
 */
#include "PacketTask.h"

#include <thread>

#include "Trace.h"

namespace comproc {

CPacketTask::CPacketTask(const char* name) : m_name(name)
{
    // -1 marks a server slot that has no lane yet; laneOf() binds it on first use.
    m_laneOfServer.fill(-1);
}

int CPacketTask::start(int threads)
{
    if (threads <= 0)
        return 0;
    // The queues must exist before activate(), since each new thread picks its lane at once.
    // Resetting m_nextThread gives thread i lane i.
    m_lanes.clear();
    for (int i = 0; i < threads; ++i)
        m_lanes.push_back(std::make_unique<Queue>(QueueCapacity, QueueCapacity));
    m_nextThread = 0;
    return activate(THR_NEW_LWP | THR_JOINABLE, threads);
}

void CPacketTask::stop()
{
    // Deactivating makes every dequeue_head() return -1, so each svc() loop ends without the error
    // trace.
    for (auto& lane : m_lanes)
        lane->deactivate();
    wait();
    // Packets still queued after the threads are joined are released unhandled, which is why the
    // counts are zeroed here.
    for (auto& lane : m_lanes)
        lane->flush();
    m_unhandled = 0;
    for (auto& queued : m_queuedOfServer)
        queued = 0;
}

bool CPacketTask::drain(std::chrono::milliseconds limit)
{
    // A busy machine may need longer than `limit` for a long queue, so the
    // limit runs from the last packet handled; a bound on the whole wait
    // keeps a server that takes one packet now and then from holding it up.
    const auto start = std::chrono::steady_clock::now();
    // With limit 50 ms, the wait ends after 500 ms in all, or as soon as 50 ms pass with no
    // decrease.
    const auto end = start + limit * 10;
    auto deadline = start + limit;
    long left = m_unhandled.load();
    while (left > 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline || now >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const long was = left;
        left = m_unhandled.load();
        // Only a drop in the count moves the deadline; packets put meanwhile never extend it.
        if (left < was)
            deadline = std::chrono::steady_clock::now() + limit;
    }
    return true;
}

std::size_t CPacketTask::slotOf(int server)
{
    // Negative and out-of-range server numbers share slot 0 with packets that have no header.
    return server >= 0 && server < static_cast<int>(std::tuple_size_v<decltype(m_laneOfServer)>)
               ? static_cast<std::size_t>(server)
               : 0;
}

int CPacketTask::serverOf(Bytes packet)
{
    return PacketView(packet).hasHeader() ? PacketView(packet).serverNo() : 0;
}

std::size_t CPacketTask::laneOf(int server)
{
    if (m_lanes.empty())
        return 0;
    // Servers are bound to lanes in the order they first come, so the few
    // servers of a login spread over the lanes whatever their numbers.
    const std::size_t slot = slotOf(server);
    std::lock_guard guard(m_bindLock);
    int& lane = m_laneOfServer[slot];
    // With 2 lanes and servers 7, 3 and 9 arriving first in that order, they get lanes 0, 1 and 0.
    if (lane < 0)
        lane = static_cast<int>(m_nextLane++ % m_lanes.size());
    return static_cast<std::size_t>(lane);
}

bool CPacketTask::put(Bytes packet, const ACE_Time_Value* wait, std::size_t limit)
{
    auto* block = new ACE_Message_Block(packet.size());
    block->copy(reinterpret_cast<const char*>(packet.data()), packet.size());
    return put(block, wait, limit);
}

bool CPacketTask::put(ACE_Message_Block* block, const ACE_Time_Value* wait, std::size_t limit)
{
    if (m_lanes.empty()) {
        block->release();
        return false;
    }
    const Bytes packet(reinterpret_cast<const std::uint8_t*>(block->rd_ptr()), block->length());
    const int server = serverOf(packet);
    std::atomic<int>& ofServer = m_queuedOfServer[slotOf(server)];
    ACE_Time_Value deadline;
    const ACE_Time_Value* until = nullptr;
    if (wait) {
        deadline = ACE_OS::gettimeofday() + *wait;
        until = &deadline;
    }
    Queue& lane = *m_lanes[laneOf(server)];
    // Checked before counting, without waiting. With limit 1 MiB and the lane 100 bytes short of
    // it, a 200-byte packet is refused.
    if (limit < QueueCapacity && lane.message_bytes() + block->size() > limit) {
        block->release();
        return false;
    }
    // The counts rise before enqueueing, so a thread that dequeues and handles the packet at once
    // cannot take them below zero. They are undone when the enqueue times out or the lane is
    // closed.
    ++m_unhandled;
    ++ofServer;
    if (lane.enqueue_tail(block, const_cast<ACE_Time_Value*>(until)) == -1) {
        --ofServer;
        --m_unhandled;
        block->release();
        return false;
    }
    return true;
}

bool CPacketTask::take(ACE_Message_Block* block)
{
    const Bytes packet(reinterpret_cast<const std::uint8_t*>(block->rd_ptr()), block->length());
    const int server = serverOf(packet);
    // A nonzero server count means an earlier packet of that server is queued or still being
    // processed; handling this one now would overtake it.
    if (m_lanes.empty() || !handleNow(packet) || m_queuedOfServer[slotOf(server)].load() != 0)
        return put(block);
    // A stopped task handles nothing more, as put() then queues nothing.
    if (m_lanes[laneOf(server)]->deactivated()) {
        block->release();
        return false;
    }
    // The packet was never counted, so no counters change.
    process(packet);
    block->release();
    return true;
}

int CPacketTask::svc()
{
    Queue& lane = *m_lanes[m_nextThread++ % m_lanes.size()];
    for (;;) {
        ACE_Message_Block* block = nullptr;
        if (lane.dequeue_head(block) == -1) {
            if (!lane.deactivated())
                Trace("[ERROR] %s this->getq(pMb)", m_name);
            return 0;
        }
        const Bytes packet(reinterpret_cast<const std::uint8_t*>(block->rd_ptr()), block->length());
        process(packet);
        // Lowered only after process(), so take() still sees the server busy while its packet
        // runs.
        --m_queuedOfServer[slotOf(serverOf(packet))];
        block->release();
        --m_unhandled;
        std::this_thread::yield();
    }
}

} // namespace comproc
