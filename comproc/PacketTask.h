#pragma once
// A task whose threads take packets from message queues: the common part of
// the send and the receive task.
//
// Each thread is a lane with a queue of its own, and every server is bound
// to one lane the first time one of its packets comes, so the packets of one
// server are handled one after another in the order they came, while the
// packets of other servers go on beside them. Each queue holds at most
// `QueueCapacity` bytes: a put into a full queue waits for room, and a put
// may be given a lower bound of its own (see put()).
#include <ace/Message_Block.h>
#include <ace/Message_Queue.h>
#include <ace/Task.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "Protocol.h"

namespace comproc {

class CPacketTask : public ACE_Task<ACE_MT_SYNCH> {
public:
    using Queue = ACE_Message_Queue<ACE_MT_SYNCH>;

    static constexpr std::size_t QueueCapacity = 8 * 1024 * 1024;

    explicit CPacketTask(const char* name);

    // Starts `threads` lanes (none for 0); -1 when they cannot start.
    int start(int threads);
    // Ends the threads: the queues are closed and they leave their loop.
    void stop();
    // Queues a copy of the packet on its server's lane. `wait` bounds the
    // wait for room (null: as long as it takes); false when the packet was
    // not queued (no lanes, the task stopping, or still no room). With a
    // `limit` below the capacity the packet is refused at once, without
    // waiting, when the lane would then hold more than `limit` bytes: the
    // room above it stays for the packets put without one.
    bool put(Bytes packet, const ACE_Time_Value* wait = nullptr, std::size_t limit = QueueCapacity);
    // The same for a packet already in a message block, which the task then
    // owns (released when it cannot be queued).
    bool put(ACE_Message_Block* block, const ACE_Time_Value* wait = nullptr, std::size_t limit = QueueCapacity);
    // A packet read from its server's connection (the task owns the block):
    // handled at once on the calling thread when handleNow() says so and no
    // packet of that server waits in or is being handled by its lane, so
    // the server's packets keep their order and the lane's thread is not
    // woken for it; queued as by put() otherwise. The calling thread must be
    // the only one that hands over that server's packets.
    bool take(ACE_Message_Block* block);

    // Waits until every packet queued so far has been handled; gives up
    // (false) when none was handled for `limit`, or after ten times `limit`
    // in all.
    bool drain(std::chrono::milliseconds limit);

    int svc() override;

    std::size_t lanes() const { return m_lanes.size(); }
    // The lane a server's packets go to (bound on first use).
    std::size_t laneOf(int server);

protected:
    // What a lane's thread does with each packet it takes.
    virtual void process(Bytes packet) = 0;
    // Whether take() may process the packet on the thread that read it
    // (quick work that never waits on anything but short locks).
    virtual bool handleNow(Bytes packet) const
    {
        (void)packet;
        return false;
    }

private:
    // The server a packet came from (0 without a header), and the table
    // slot of a server (its number; 0 out of range).
    static int serverOf(Bytes packet);
    static std::size_t slotOf(int server);

    const char* const m_name;
    std::vector<std::unique_ptr<Queue>> m_lanes;
    std::atomic<std::size_t> m_nextThread{0};
    std::atomic<long> m_unhandled{0}; // queued and not yet handled
    std::mutex m_bindLock;
    std::array<int, 1000> m_laneOfServer;
    // Packets of each server slot queued and not yet handled.
    std::array<std::atomic<int>, 1000> m_queuedOfServer{};
    std::size_t m_nextLane = 0;
};

} // namespace comproc
