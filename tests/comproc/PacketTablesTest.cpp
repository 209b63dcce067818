// The request and subscription tables: rings, identity and concurrent use.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ClientProtocol.h"
#include "FakeClientWindows.h"

using namespace comproc;
using namespace comproc::test;

TEST(PacketTables, RingKeepsTheLastHundredPushes)
{
    CPacketData ring(clientPacket(301, "TRN02001", "A", SVC_PUSH));
    Packet latest;
    EXPECT_FALSE(ring.latest(latest));
    for (int i = 0; i < 101; ++i) {
        Packet p = clientPacket(301 + (i == 100 ? 1 : 0), "TRN02001", "A", SVC_PUSH, std::to_string(i));
        EXPECT_EQ(ring.putIntoRing(p), i % 100);
    }
    // The 101st push overwrote slot 0.
    const Packet slot0 = ring.slot(0);
    EXPECT_EQ(std::string(slot0.begin() + 88, slot0.end()), "100");
    const Packet slot1 = ring.slot(1);
    EXPECT_EQ(std::string(slot1.begin() + 88, slot1.end()), "1");
    EXPECT_EQ(ring.lastIndex(), 0);
    EXPECT_EQ(ring.writeIndex(), 1);
    EXPECT_EQ(ring.serverOfLast(), 302);
    ASSERT_TRUE(ring.latest(latest));
    EXPECT_EQ(latest, slot0);
}

TEST(PacketTables, IdentityIsTrIdAndSubjectWithTheirBlanks)
{
    CPacketTables tables;
    Packet a = clientPacket(301, "TRN02001", "005930", SVC_SUBSCRIBE);
    setClientWindow(a, 1);
    ASSERT_EQ(tables.subscribe(a), 200);

    // Lookups by key and by name meet the same subscription.
    const auto byKey = tables.findByKey(200);
    ASSERT_TRUE(byKey);
    EXPECT_EQ(tables.findByName("TRN02001", "005930" + std::string(26, ' ')), byKey);
    EXPECT_FALSE(tables.findByName("TRN02001", "005930"));  // blanks are part of the subject
    EXPECT_FALSE(tables.findByKey(300));

    // Another subject, or a subject that differs only after a zero byte.
    Packet other = clientPacket(301, "TRN02001", "005931", SVC_SUBSCRIBE);
    setClientWindow(other, 1);
    EXPECT_EQ(tables.subscribe(other), 300);
    Packet z1 = clientPacket(301, "TRN02001", std::string("Z\0a", 3), SVC_SUBSCRIBE);
    Packet z2 = clientPacket(301, "TRN02001", std::string("Z\0b", 3), SVC_SUBSCRIBE);
    setClientWindow(z1, 1);
    setClientWindow(z2, 2);
    EXPECT_EQ(tables.subscribe(z1), 400);
    EXPECT_EQ(tables.subscribe(z2), -400);
    EXPECT_EQ(tables.subscriptionCount(), 3u);
}

// Subscribers join and leave, pushes are delivered and status notices go out
// from several threads at once. Every push must reach the window that stays
// subscribed throughout, and the tables must end empty and consistent.
TEST(PacketTables, ConcurrentSubscribePushAndUnsubscribe)
{
    CPacketTables tables;
    FakeClientWindows link;
    std::atomic<int> routed{0};
    CClientProtocol protocol(tables, link, SessionHooks{[&](Packet) { ++routed; }, {}, {}, {}, {}, {}});
    constexpr Handle Anchor = 0x2000;
    constexpr int Rounds = 300, Pushes = 600;
    protocol.onControl(Anchor, 1);

    const Packet sb = clientPacket(301, "TRN02001", "005930", SVC_SUBSCRIBE);
    const Packet unsb = clientPacket(301, "TRN02001", "005930", SVC_UNSUBSCRIBE);
    ASSERT_EQ(protocol.onCopyData(Anchor, CD_SUBSCRIBE, sb), 300);
    const std::int32_t key = 300;

    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            while (!go) {}
            const Handle window = 0x3000 + t;
            for (int i = 0; i < Rounds; ++i) {
                protocol.onCopyData(window, CD_SUBSCRIBE, sb);
                protocol.onCopyData(window, CD_UNSUBSCRIBE, unsb);
                protocol.onControl(window, 1);
                protocol.onControl(window, 4);
            }
        });
    }
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            while (!go) {}
            for (int i = 0; i < Pushes; ++i) {
                Packet p = clientPacket(301, "TRN02001", "005930", SVC_PUSH, "tick");
                setRequestKey(p, key);
                protocol.deliverPush(p);
                protocol.sendStatus(301, 1);
            }
        });
    }
    go = true;
    for (auto& th : threads)
        th.join();

    EXPECT_EQ(link.copyDataTo(Anchor, CD_PUSH).size(), static_cast<std::size_t>(2 * Pushes));
    const auto subscription = tables.findByKey(key);
    ASSERT_TRUE(subscription);
    EXPECT_EQ(subscription->subscriberWindows(), std::vector<Handle>{Anchor});
    EXPECT_EQ(tables.findByKey(protocol.statusKey())->subscriberWindows(), std::vector<Handle>{Anchor});
    EXPECT_EQ(routed.load(), 1);  // the anchor kept the server subscription alive throughout
    EXPECT_EQ(protocol.onCopyData(Anchor, CD_UNSUBSCRIBE, unsb), 1);
    protocol.onControl(Anchor, 4);
    EXPECT_EQ(tables.subscriptionCount(), 0u);
}
