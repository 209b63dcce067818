// The task queues of the send and receive tasks: a drain waits for every
// packet queued before it, and gives up at its limit; a packet taken from a
// connection is handled on the reading thread only while its server has
// nothing in the lane.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PacketTask.h"

using namespace comproc;
using namespace std::chrono_literals;

namespace {

// A task that takes `each` over every packet: the drains' limits are
// measured against this time spent on purpose.
class SlowTask : public CPacketTask {
public:
    SlowTask() : CPacketTask("SlowTask") {}
    ~SlowTask() override { stop(); }
    std::chrono::milliseconds each{5};
    std::atomic<int> handled{0};

protected:
    void process(Bytes) override
    {
        std::this_thread::sleep_for(each);
        ++handled;
    }
};

Packet packetFor(int server)
{
    Packet p = blankPacket(hdr::RequestSize);
    setDataLength(p, 0);
    setServerNo(p, server);
    return p;
}

// Records what it handles, and where; packets of service type '9' may be
// handled on the reading thread, and one whose TrId is "WAIT" holds its lane
// until released.
class RecordingTask : public CPacketTask {
public:
    RecordingTask() : CPacketTask("RecordingTask") {}
    ~RecordingTask() override { stop(); }

    struct Handled {
        std::string name;
        bool onLane;
    };
    std::vector<Handled> handled()
    {
        std::lock_guard guard(m_lock);
        return m_handled;
    }
    std::promise<void> release;
    std::thread::id reader = std::this_thread::get_id();

protected:
    void process(Bytes packet) override
    {
        const PacketView view(packet);
        if (view.trId().substr(0, 4) == "WAIT")
            m_released.wait();
        std::lock_guard guard(m_lock);
        m_handled.push_back({std::string(view.subject().substr(0, 1)), std::this_thread::get_id() != reader});
    }
    bool handleNow(Bytes packet) const override { return PacketView(packet).svcType() == '9'; }

private:
    std::shared_future<void> m_released = release.get_future().share();
    std::mutex m_lock;
    std::vector<Handled> m_handled;
};

ACE_Message_Block* block(int server, char svcType, const char* trId, const char* name)
{
    Packet p = packetFor(server);
    setSvcType(p, svcType);
    setTrId(p, trId);
    setSubject(p, name);
    auto* b = new ACE_Message_Block(p.size());
    b->copy(reinterpret_cast<const char*>(p.data()), p.size());
    return b;
}

} // namespace

TEST(PacketTask, DrainWaitsForEveryQueuedPacketAndStopsAtItsLimit)
{
    SlowTask task;
    ASSERT_EQ(task.start(2), 0);
    EXPECT_TRUE(task.drain(0ms)); // nothing queued
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(task.put(packetFor(301 + i % 2)));
    EXPECT_TRUE(task.drain(10s));
    EXPECT_EQ(task.handled.load(), 20);

    task.each = 200ms;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(task.put(packetFor(301)));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(task.drain(50ms));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    EXPECT_TRUE(task.drain(10s));
    EXPECT_EQ(task.handled.load(), 23);

    // A queue that keeps going out is waited for past the limit (which runs
    // from the last packet handled): ten packets of 60 ms on one lane take
    // 600 ms against a limit of 400 ms.
    task.each = 60ms;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(task.put(packetFor(301)));
    EXPECT_TRUE(task.drain(400ms));
    EXPECT_EQ(task.handled.load(), 33);
}

TEST(PacketTask, TakeHandlesOnTheReadingThreadOnlyWhileItsServerHasNothingQueued)
{
    RecordingTask task;
    ASSERT_EQ(task.start(1), 0);
    // Nothing queued: handled before take() returns, on this thread.
    ASSERT_TRUE(task.take(block(301, '9', "TRN00001", "A")));
    ASSERT_EQ(task.handled().size(), 1u);
    // A packet the lane must handle, and that holds it: the next packet of
    // the same server goes behind it, even one that could be handled here;
    // another server's packet is not held up by it.
    ASSERT_TRUE(task.take(block(301, '1', "WAIT0001", "B")));
    ASSERT_TRUE(task.take(block(301, '9', "TRN00001", "C")));
    ASSERT_TRUE(task.take(block(302, '9', "TRN00001", "D")));
    EXPECT_EQ(task.handled().size(), 2u);
    task.release.set_value();
    ASSERT_TRUE(task.drain(10s));
    // Once the lane has handled everything of 301, its packets are handled
    // here again.
    ASSERT_TRUE(task.take(block(301, '9', "TRN00001", "E")));
    const auto handled = task.handled();
    ASSERT_EQ(handled.size(), 5u);
    const std::vector<std::pair<std::string, bool>> expected{
        {"A", false}, {"D", false}, {"B", true}, {"C", true}, {"E", false}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(handled[i].name, expected[i].first) << i;
        EXPECT_EQ(handled[i].onLane, expected[i].second) << handled[i].name;
    }
    // A stopped task handles nothing more.
    task.stop();
    EXPECT_FALSE(task.take(block(301, '9', "TRN00001", "F")));
    EXPECT_EQ(task.handled().size(), 5u);
}
