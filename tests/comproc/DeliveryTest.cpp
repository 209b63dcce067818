// Delivery to client windows on the platform's windows: a window that stops
// serving its messages, a window cut off for not reading that reads again, a
// client process that is killed, a slow window, and the order of many pushes
// from two servers. The process runs in this test process with its window on
// a thread of its own; the stand-in servers push on loopback. Every wait is
// for an event (a window's message, a server's packet), with a generous
// limit.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>

#include <platform/proc.h>

#include "../client/FakeWindows.h"
#include "ClientOutbox.h"
#include "ClientWindows.h"
#include "ComProcess.h"
#include "PlatformLink.h"
#include "ProcessHarness.h"
#include "StandIn.h"
#include "window_thread.h"

using namespace comproc;
using namespace std::chrono_literals;
using clienttest::FakeWindow;
using clienttest::Received;

namespace {

constexpr auto kLimit = 20s;

// What a window's handler waits on until the test lets it go.
class Gate {
public:
    void open()
    {
        std::call_once(m_once, [this] { m_promise.set_value(); });
    }
    // On a copy of the future: a thread let go may still be inside the wait
    // when the test's end destroys the gate.
    void wait() const
    {
        const std::shared_future<void> opened = m_opened;
        opened.wait();
    }
    // Opens the gate when it goes. Made after the windows that wait on the
    // gate, it lets their threads end however the test ends, a failed check
    // included (a window's thread still waiting would hold up the test).
    [[nodiscard]] auto openOnExit()
    {
        return std::unique_ptr<Gate, void (*)(Gate*)>(this, [](Gate* gate) { gate->open(); });
    }

private:
    std::promise<void> m_promise;
    std::shared_future<void> m_opened = m_promise.get_future().share();
    std::once_flag m_once;
};

std::vector<long> numbersUpTo(long last)
{
    std::vector<long> all(static_cast<std::size_t>(last));
    std::iota(all.begin(), all.end(), 1L);
    return all;
}

class Delivery : public ::testing::Test {
protected:
    void start(DeliveryLimits limits, int threads = 2)
    {
        ASSERT_TRUE(market.start());
        ASSERT_TRUE(version.start());
        CConfig config;
        config.threadRecv = threads;
        config.threadSend = threads;
        outbox = std::make_unique<CClientOutbox>(limits);
        process = std::make_unique<CComProcess>(config, *outbox, link);
        outbox->setOnGone([this](Handle window) { process->protocol().removeWindow(window); });
        ASSERT_EQ(process->Initialize(), 0);
        window = std::make_unique<kivtest::WindowThread>(
            platform::WindowOptions{"VEZCOM", title}, [this](const platform::Message& m) {
                return dispatchWindowMessage(*process, m);
            });
        link.setOwnWindow(window->handle());
        process->servers().Start(301, "127.0.0.1", market.port(), {});
        process->servers().Start(201, "127.0.0.1", version.port(), {});
        ASSERT_TRUE(test::eventually([&] {
            auto a = process->servers().find(301);
            auto b = process->servers().find(201);
            return a && a->connected() && b && b->connected();
        }));
    }

    void TearDown() override
    {
        if (process)
            process->servers().Finalize();
        window.reset();
        if (outbox)
            outbox->stop();
        process.reset();
    }

    std::intptr_t subscribe(platform::Handle client, int server, std::string_view subject)
    {
        const Packet packet = test::subscriptionPacket(server, "TRN02001", subject);
        const auto key = platform::sendCopyData(window->handle(), client, CD_SUBSCRIBE,
                                                std::as_bytes(std::span(packet)), {kLimit})
                             .result;
        // The process answers before it has finished; a message sent after
        // returns once it has.
        platform::sendMessageEx(window->handle(), 0, 0, 0, {kLimit});
        return key;
    }

    const std::string title = "KIVCOM-delivery-" + std::to_string(::getpid());
    kivservers::DataServer market{301};
    kivservers::DataServer version{201};
    CPlatformLink link;
    std::unique_ptr<CClientOutbox> outbox;
    std::unique_ptr<CComProcess> process;
    std::unique_ptr<kivtest::WindowThread> window;
};

// One window stops serving its messages: the others get the pushes in
// their order up to the last one while it is stuck, no more than a few
// pushes are sent to it or wait for it, the reply to it waits for it, and
// when it serves again it gets the reply and the latest push.
TEST_F(Delivery, StuckWindowHoldsUpNobodyAndGetsTheLatestWhenItWakes)
{
    DeliveryLimits limits;
    limits.inFlight = 8;
    limits.behindAt = 4;   // what waits beyond this is coalesced at once
    start(limits);
    Gate wake;
    std::atomic<bool> stuck{false};
    FakeWindow sleeper("Sleeper", [&](const Received& r) -> std::intptr_t {
        if (r.dwData == CD_PUSH && !stuck.exchange(true))
            wake.wait();
        return 0;
    });
    FakeWindow a("A"), b("B");
    const auto wakeOnExit = wake.openOnExit();
    const std::intptr_t key = subscribe(a.handle(), 301, "005930");
    ASSERT_GE(key, 200);
    ASSERT_EQ(subscribe(b.handle(), 301, "005930"), key);
    ASSERT_EQ(subscribe(sleeper.handle(), 301, "005930"), key);
    ASSERT_TRUE(test::eventually([&] { return market.subscriptionCount() == 1; }));

    // The first push puts the sleeper to sleep.
    ASSERT_EQ(market.pushNow(), 1);
    ASSERT_TRUE(test::eventually([&] { return stuck.load(); }));
    // A request of the sleeper: its reply must wait for it, not be lost.
    const Packet rq = test::clientPacket(301, "TRN03001", "", SVC_REQUEST, "asleep");
    const std::intptr_t serial = platform::sendCopyData(window->handle(), sleeper.handle(), CD_REQUEST,
                                                        std::as_bytes(std::span(rq)), {kLimit})
                                     .result;
    ASSERT_GE(serial, 200);

    constexpr long Pushes = 300;
    for (long i = 2; i <= Pushes; ++i)
        ASSERT_EQ(market.pushNow(), 1);
    for (FakeWindow* w : {&a, &b}) {
        ASSERT_TRUE(w->waitFor(
            [&](const auto& got) {
                const auto numbers = test::pushNumbers(got, key);
                return !numbers.empty() && numbers.back() == Pushes;
            },
            kLimit));
        const auto numbers = test::pushNumbers(w->received(), key);
        EXPECT_TRUE(std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<long>()) == numbers.end());
    }
    EXPECT_EQ(test::pushNumbers(sleeper.received(), key), std::vector<long>{1});
    EXPECT_LE(outbox->queued(sleeper.handle()), limits.behindAt + 1);

    wake.open();
    const auto replied = [&](const std::vector<Received>& got) {
        return std::any_of(got.begin(), got.end(),
                           [&](const Received& r) { return r.dwData == CD_REPLY && r.wParam == serial; });
    };
    ASSERT_TRUE(sleeper.waitFor(
        [&](const auto& got) {
            const auto numbers = test::pushNumbers(got, key);
            return !numbers.empty() && numbers.back() == Pushes && replied(got);
        },
        kLimit));
    const auto numbers = test::pushNumbers(sleeper.received(), key);
    EXPECT_TRUE(std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<long>()) == numbers.end());
    // Far fewer than every push: the ones it missed were replaced by later ones.
    EXPECT_LT(numbers.size(), static_cast<std::size_t>(Pushes / 2));
    // It is still a subscriber.
    EXPECT_EQ(process->tables().findByKey(static_cast<std::int32_t>(key))->subscriberCount(), 3u);
}

// A window that leaves a message unanswered past the give-up time is cut
// off: it leaves every table, and the subscription it held alone is ended at
// the server while the other subscriber goes on receiving. Once it reads
// again it is told, and a subscription it makes then brings it pushes again.
TEST_F(Delivery, WindowCutOffForNotReadingIsToldWhenItReadsAgain)
{
    DeliveryLimits limits;
    limits.lateAfter = 100ms;
    // Long enough that the window that does read is never cut off too when
    // a loaded machine holds its thread up for a while.
    limits.giveUpAfter = 3s;
    start(limits);
    Gate release;
    std::atomic<bool> frozen{true};
    FakeWindow sleeper("Frozen", [&](const Received& r) -> std::intptr_t {
        if (r.dwData == CD_PUSH && frozen.exchange(false))
            release.wait();
        return 0;
    });
    FakeWindow other("Other");
    const auto releaseOnExit = release.openOnExit();
    const std::intptr_t alone = subscribe(sleeper.handle(), 301, "005930");
    ASSERT_GE(alone, 200);
    const std::intptr_t shared = subscribe(sleeper.handle(), 301, "000660");
    ASSERT_EQ(subscribe(other.handle(), 301, "000660"), shared);
    ASSERT_TRUE(test::eventually([&] { return market.subscriptionCount() == 2; }));

    market.setPushInterval(20ms);
    ASSERT_TRUE(market.log().waitFor(
        [](const auto& log) { return PacketView(log.back()).svcType() == SVC_UNSUBSCRIBE; }, kLimit));
    EXPECT_EQ(PacketView(market.log().all().back()).subjectText().substr(0, 6), "005930");
    EXPECT_EQ(market.subscriptionCount(), 1u);
    EXPECT_EQ(process->tables().subscriptionCount(), 1u);
    EXPECT_FALSE(process->tables().isClientWindow(sleeper.handle()));
    // The other subscriber goes on receiving.
    const std::size_t before = test::pushNumbers(other.received(), shared).size();
    EXPECT_TRUE(other.waitFor([&](const auto& got) { return test::pushNumbers(got, shared).size() > before + 3; }, kLimit));

    release.open();
    ASSERT_TRUE(sleeper.waitFor(
        [](const auto& got) {
            return std::any_of(got.begin(), got.end(), [](const Received& r) { return r.msg == WM_COMM_REJOIN; });
        },
        kLimit));
    // Told once, after what was on its way.
    const auto told = sleeper.received();
    EXPECT_EQ(std::count_if(told.begin(), told.end(), [](const Received& r) { return r.msg == WM_COMM_REJOIN; }), 1);
    EXPECT_EQ(told.back().msg, WM_COMM_REJOIN);
    EXPECT_EQ(subscribe(sleeper.handle(), 301, "000660"), shared);
    const std::size_t was = test::pushNumbers(sleeper.received(), shared).size();
    EXPECT_TRUE(sleeper.waitFor([&](const auto& got) { return test::pushNumbers(got, shared).size() > was + 3; }, kLimit));
    const auto numbers = test::pushNumbers(sleeper.received(), shared);
    EXPECT_TRUE(std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<long>()) == numbers.end());
    market.setPushInterval(0ms);
}

// A client process killed while it holds subscriptions: at the next push
// it is gone from every table, and the server is told of the subscription
// it was the last subscriber of, not of the one another window still holds.
TEST_F(Delivery, KilledClientProcessLeavesNoSubscriptionBehind)
{
    start({});
    FakeWindow other("Other");
    const platform::proc::Started client = platform::proc::start({COMPROC_CLIENT, {title, "005930", "000660"}, {}});
    ASSERT_FALSE(client.error) << client.error.message();
    const platform::Handle helper =
        platform::proc::waitForWindow(client.key, "ComClient", "subscribed " + title, kLimit);
    ASSERT_NE(helper, 0);
    const std::intptr_t shared = subscribe(other.handle(), 301, "000660");
    ASSERT_GE(shared, 200);
    ASSERT_TRUE(test::eventually([&] { return market.subscriptionCount() == 2; }));
    ASSERT_TRUE(process->tables().isClientWindow(helper));

    ::kill(client.key.pid, SIGKILL);
    ASSERT_TRUE(platform::proc::waitForExit(client.key, kLimit));
    ASSERT_EQ(market.pushNow(), 2);
    ASSERT_TRUE(test::eventually([&] { return market.subscriptionCount() == 1; }, kLimit));
    const Packet last = market.log().all().back();
    EXPECT_EQ(last[hdr::SvcType], SVC_UNSUBSCRIBE);
    EXPECT_EQ(PacketView(last).subjectText().substr(0, 6), "005930");
    EXPECT_EQ(market.log().countTrId("TRN02001"), 3u);  // two subscriptions, one end
    EXPECT_FALSE(process->tables().isClientWindow(helper));
    EXPECT_EQ(process->tables().findByKey(static_cast<std::int32_t>(shared))->subscriberCount(), 1u);
    ASSERT_EQ(market.pushNow(), 1);
    EXPECT_TRUE(other.waitFor([&](const auto& got) { return test::pushNumbers(got, shared).size() == 2; }, kLimit));
}

// A window slower than the pushes, never late: it gets every push once, in
// order, though only a few are on their way to it at any time.
TEST_F(Delivery, SlowWindowGetsEveryPushInOrder)
{
    DeliveryLimits limits;
    limits.lateAfter = 60s;     // slow, never late
    limits.giveUpAfter = 120s;
    limits.behindAt = 1000000;  // nothing counts as behind: every push must come
    limits.inFlight = 8;
    start(limits);
    FakeWindow slow("Slow", [&](const Received& r) -> std::intptr_t {
        if (r.dwData == CD_PUSH)
            std::this_thread::sleep_for(300us);   // slow on purpose: the window under test
        return 0;
    });
    const std::intptr_t key = subscribe(slow.handle(), 301, "005930");
    ASSERT_GE(key, 200);
    ASSERT_TRUE(test::eventually([&] { return market.subscriptionCount() == 1; }));

    constexpr long Pushes = 1000;
    for (long i = 0; i < Pushes; ++i)
        ASSERT_EQ(market.pushNow(), 1);
    ASSERT_TRUE(slow.waitFor([&](const auto& got) { return test::pushNumbers(got, key).size() >= Pushes; }, 60s));
    EXPECT_EQ(test::pushNumbers(slow.received(), key), numbersUpTo(Pushes));
}

// Two servers push 10,000 numbered pushes each at the same time through two
// receive threads: every window gets each server's pushes in their order.
TEST_F(Delivery, PushesOfEachServerArriveInOrderAtEveryWindow)
{
    start({}, 2);
    FakeWindow a("A"), b("B");
    const std::intptr_t marketKey = subscribe(a.handle(), 301, "005930");
    const std::intptr_t versionKey = subscribe(a.handle(), 201, "VERSION");
    ASSERT_EQ(subscribe(b.handle(), 301, "005930"), marketKey);
    ASSERT_EQ(subscribe(b.handle(), 201, "VERSION"), versionKey);
    ASSERT_TRUE(test::eventually([&] { return market.subscriptionCount() == 1 && version.subscriptionCount() == 1; }));

    constexpr long Pushes = 10000;
    std::thread other([&] {
        for (long i = 0; i < Pushes; ++i)
            version.pushNow();
    });
    for (long i = 0; i < Pushes; ++i)
        market.pushNow();
    other.join();
    for (FakeWindow* w : {&a, &b}) {
        for (const std::intptr_t key : {marketKey, versionKey}) {
            ASSERT_TRUE(w->waitFor(
                [&](const auto& got) {
                    const auto numbers = test::pushNumbers(got, key);
                    return !numbers.empty() && numbers.back() == Pushes;
                },
                60s));
            const auto numbers = test::pushNumbers(w->received(), key);
            EXPECT_TRUE(std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<long>()) == numbers.end())
                << "a push overtook the one before it";
        }
    }
}

// The thread that queues a message for a window it has reached before
// writes it itself: the message arrives while the delivery thread is held
// up (here in reporting a window that is gone), and nothing waits in the
// queue. Messages queued meanwhile keep their order.
// A client window that records the wParam of every message it is sent.
struct RecordingWindow {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::intptr_t> got;
    kivtest::WindowThread window{{"DeliveryLane", "client"}, [this](const platform::Message& m) -> std::intptr_t {
        std::lock_guard guard(lock);
        got.push_back(m.wParam);
        arrived.notify_all();
        return 0;
    }};

    platform::Handle handle() const { return window.handle(); }
    bool gotUpTo(std::size_t count, std::chrono::milliseconds limit)
    {
        std::unique_lock guard(lock);
        return arrived.wait_for(guard, limit, [&] { return got.size() >= count; });
    }
    std::vector<std::intptr_t> received()
    {
        std::lock_guard guard(lock);
        return got;
    }
};

TEST(DeliveryLane, QueuingThreadWritesToAWindowAlreadyReached)
{
    DeliveryLimits limits;
    limits.lanes = 1;
    // Made before the outbox, so they outlive its thread: the client window
    // going at the end may be reported too.
    Gate gate;
    std::promise<void> reporting;
    std::once_flag reported;
    CClientOutbox outbox(limits);
    outbox.setOnGone([&](Handle) {
        std::call_once(reported, [&] { reporting.set_value(); });
        gate.wait();
    });
    RecordingWindow client;
    const auto gotUpTo = [&](std::size_t count) { return client.gotUpTo(count, kLimit); };
    const auto letGo = gate.openOnExit();
    ASSERT_TRUE(outbox.queueMessage(client.handle(), WM_COMM_STATUS, 1, 0));
    ASSERT_TRUE(gotUpTo(1));

    // A window handle nobody has: the delivery thread finds it gone.
    outbox.queueMessage(0x7FFFFF00, WM_COMM_STATUS, 0, 0);
    ASSERT_EQ(reporting.get_future().wait_for(kLimit), std::future_status::ready);
    const Packet block(120, 7);
    for (std::intptr_t i = 2; i <= 4; ++i)
        ASSERT_TRUE(outbox.queueCopyData(client.handle(), i, CD_PUSH, block));
    EXPECT_TRUE(gotUpTo(4)) << "the message waited for the delivery thread";
    EXPECT_EQ(outbox.queued(client.handle()), 0u);
    gate.open();
    EXPECT_EQ(client.received(), (std::vector<std::intptr_t>{1, 2, 3, 4}));
}

// The answers to what the queuing thread writes at once are collected after
// a delay; a window left without room by answers not collected yet still
// gets its next messages at once, in order: the delivery thread collects
// the answers then instead of at the delay or the next judgement.
TEST(DeliveryLane, AWindowOutOfRoomForUncollectedAnswersIsServedAtOnce)
{
    DeliveryLimits limits;
    limits.lanes = 1;
    limits.inFlight = 2;
    // Far beyond the wait below: only collecting at once delivers in time.
    limits.collectAnswersAfter = std::chrono::seconds(60);
    limits.lateAfter = std::chrono::seconds(60);
    limits.giveUpAfter = std::chrono::seconds(120);
    limits.idleEnd = std::chrono::seconds(60);
    CClientOutbox outbox(limits);
    RecordingWindow client;
    const auto gotUpTo = [&](std::size_t count) { return client.gotUpTo(count, std::chrono::seconds(10)); };
    // The first message opens the connection (the delivery thread writes it
    // and takes its answer as it comes). Once that answer is in, the window
    // has room for two and the next two are written at once.
    ASSERT_TRUE(outbox.queueMessage(client.handle(), WM_COMM_STATUS, 1, 0));
    ASSERT_TRUE(gotUpTo(1));
    ASSERT_TRUE(test::eventually([&] { return outbox.onTheirWay(client.handle()) == 0; }));
    const Packet block(120, 7);
    for (std::intptr_t i = 2; i <= 7; ++i)
        ASSERT_TRUE(outbox.queueCopyData(client.handle(), i, CD_PUSH, block));
    EXPECT_TRUE(gotUpTo(7)) << "a message waited for the answers to be collected";
    EXPECT_EQ(client.received(), (std::vector<std::intptr_t>{1, 2, 3, 4, 5, 6, 7}));
}

// A window cut off for not reading that reads again has the whole give-up
// time again: the messages still on its way, written before it stalled, are
// late from when it read, not from when they were written. Here it answers
// the first message and then stalls on the second; it is cut off a second
// time only the give-up time after it read.
TEST(DeliveryLane, WindowThatReadsAgainIsGivenTheGiveUpTimeAfresh)
{
    using Clock = std::chrono::steady_clock;
    DeliveryLimits limits;
    limits.lanes = 1;
    limits.lateAfter = 20ms;
    limits.giveUpAfter = 300ms;
    limits.idleEnd = 20ms;   // judged often, whatever else happens
    Gate first, second;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Clock::time_point> cutOff;
    Clock::time_point readAgain;
    CClientOutbox outbox(limits);
    outbox.setOnGone([&](Handle) {
        std::lock_guard guard(lock);
        cutOff.push_back(Clock::now());
        changed.notify_all();
    });
    kivtest::WindowThread client({"DeliveryLane", "client"}, [&](const platform::Message& m) -> std::intptr_t {
        if (m.msg == WM_COMM_STATUS && m.wParam == 1) {
            first.wait();
            std::lock_guard guard(lock);
            readAgain = Clock::now();
        } else if (m.msg == WM_COMM_STATUS && m.wParam == 2) {
            second.wait();
        }
        return 0;
    });
    const auto letFirstGo = first.openOnExit();
    const auto letSecondGo = second.openOnExit();
    const auto cutOffTimes = [&](std::size_t count) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, kLimit, [&] { return cutOff.size() >= count; });
    };
    ASSERT_TRUE(outbox.queueMessage(client.handle(), WM_COMM_STATUS, 1, 0));
    ASSERT_TRUE(outbox.queueMessage(client.handle(), WM_COMM_STATUS, 2, 0));
    ASSERT_TRUE(cutOffTimes(1));

    first.open();
    ASSERT_TRUE(cutOffTimes(2));
    std::lock_guard guard(lock);
    const auto stalled = std::chrono::duration_cast<std::chrono::milliseconds>(cutOff[1] - readAgain);
    EXPECT_GE(stalled, limits.giveUpAfter) << "cut off again " << stalled.count() << " ms after it read";
}

} // namespace
