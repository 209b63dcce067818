// The task queues of the send and receive tasks: a drain waits for every
// packet queued before it, and gives up at its limit.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "PacketTask.h"

using namespace comproc;
using namespace std::chrono_literals;

namespace {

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
