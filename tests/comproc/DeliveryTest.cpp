// Delivery to client windows on the platform's windows: a window that stops
// serving its messages, a client process that is killed, a window that never
// answers again, and the order of many pushes from two servers. The process
// runs in this test process with its window on a thread of its own; the
// stand-in servers push on loopback.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>

#include <platform/proc.h>

#include "../client/FakeWindows.h"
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
    void wait() const { m_opened.wait(); }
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

// The platform link, counting the batches that carried pushes and the most
// pushes one batch carried.
class CountingLink : public CPlatformLink {
public:
    std::unique_ptr<IDeliveries> deliveries() override
    {
        return std::make_unique<Counting>(*this, CPlatformLink::deliveries());
    }
    std::atomic<long> pushSends{0};
    std::atomic<std::size_t> mostPushes{0};
    // Pushes written by the thread that had them, not by a sender thread,
    // per window.
    long directTo(Handle window)
    {
        std::lock_guard guard(directLock);
        return direct[window];
    }
    std::mutex directLock;
    std::map<Handle, long> direct;

private:
    class Counting : public IDeliveries {
    public:
        Counting(CountingLink& link, std::unique_ptr<IDeliveries> inner) : m_link(link), m_inner(std::move(inner)) {}
        void start(std::uint64_t batch, Handle to, std::span<const OutMessage> messages, TimePoint deadline) override
        {
            const auto pushes = static_cast<std::size_t>(std::count_if(
                messages.begin(), messages.end(), [](const OutMessage& m) { return m.code == CD_PUSH; }));
            if (pushes > 0) {
                ++m_link.pushSends;
                std::size_t seen = m_link.mostPushes.load();
                while (pushes > seen && !m_link.mostPushes.compare_exchange_weak(seen, pushes)) {
                }
            }
            m_inner->start(batch, to, messages, deadline);
        }
        bool startNow(std::uint64_t batch, Handle to, std::intptr_t wParam, std::uintptr_t code, Bytes bytes,
                      TimePoint deadline) override
        {
            if (!m_inner->startNow(batch, to, wParam, code, bytes, deadline))
                return false;
            if (code == CD_PUSH) {
                ++m_link.pushSends;
                std::lock_guard guard(m_link.directLock);
                ++m_link.direct[to];
            }
            return true;
        }
        void wait(std::vector<Finished>& out, TimePoint until) override { m_inner->wait(out, until); }
        void wake() override { m_inner->wake(); }

    private:
        CountingLink& m_link;
        std::unique_ptr<IDeliveries> m_inner;
    };
};

class Delivery : public ::testing::Test {
protected:
    void start(DeliveryLimits limits, int threads = 2)
    {
        ASSERT_TRUE(market.start());
        ASSERT_TRUE(version.start());
        CConfig config;
        config.threadRecv = threads;
        config.threadSend = threads;
        process = std::make_unique<CComProcess>(config, link, link, ProcessHooks{}, limits);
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
    CountingLink link;
    std::unique_ptr<CComProcess> process;
    std::unique_ptr<kivtest::WindowThread> window;
};

// One window stops serving its messages: the others, served by the same
// sender thread, get every push as it comes, the reply to the stuck one
// waits for it, and when it serves again it gets the reply and the latest
// push.
TEST_F(Delivery, StuckWindowHoldsUpNobodyAndGetsTheLatestWhenItWakes)
{
    DeliveryLimits limits;
    limits.sendTimeout = 200ms;
    limits.senderThreads = 1;   // the stuck window shares its sender thread with the others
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
    for (long i = 2; i <= Pushes; ++i) {
        ASSERT_EQ(market.pushNow(), 1);
        if (i % 50 == 0)
            std::this_thread::sleep_for(10ms);
    }
    std::vector<long> all(Pushes);
    std::iota(all.begin(), all.end(), 1L);
    for (FakeWindow* w : {&a, &b}) {
        ASSERT_TRUE(w->waitFor([&](const auto& got) { return test::pushNumbers(got, key).size() >= Pushes; }, kLimit));
        EXPECT_EQ(test::pushNumbers(w->received(), key), all);
    }
    EXPECT_EQ(test::pushNumbers(sleeper.received(), key), std::vector<long>{1});

    wake.open();
    ASSERT_TRUE(sleeper.waitFor(
        [&](const auto& got) {
            const auto numbers = test::pushNumbers(got, key);
            return !numbers.empty() && numbers.back() == Pushes;
        },
        kLimit));
    const auto got = sleeper.received();
    const auto numbers = test::pushNumbers(got, key);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    // Far fewer than every push: the ones it missed were replaced by later ones.
    EXPECT_LT(numbers.size(), static_cast<std::size_t>(Pushes));
    EXPECT_TRUE(std::any_of(got.begin(), got.end(), [&](const Received& r) {
        return r.dwData == CD_REPLY && r.wParam == serial;
    }));
    // It is still a subscriber.
    EXPECT_EQ(process->tables().findByKey(static_cast<std::int32_t>(key))->subscriberCount(), 3u);
}

// A window whose sends keep timing out is dropped from every table, and
// the subscription it held alone is ended at the server.
TEST_F(Delivery, WindowThatNeverAnswersAgainIsRemoved)
{
    DeliveryLimits limits;
    limits.sendTimeout = 100ms;
    limits.giveUpAfter = 1s;
    limits.senderThreads = 1;
    start(limits);
    Gate release;
    FakeWindow frozen("Frozen", [&](const Received& r) -> std::intptr_t {
        if (r.dwData == CD_PUSH)
            release.wait();
        return 0;
    });
    FakeWindow other("Other");
    const auto releaseOnExit = release.openOnExit();
    ASSERT_GE(subscribe(frozen.handle(), 301, "005930"), 200);
    const std::intptr_t shared = subscribe(frozen.handle(), 301, "000660");
    ASSERT_EQ(subscribe(other.handle(), 301, "000660"), shared);
    ASSERT_TRUE(test::eventually([&] { return market.subscriptionCount() == 2; }));

    market.setPushInterval(50ms);
    ASSERT_TRUE(test::eventually([&] { return market.subscriptionCount() == 1; }, kLimit));
    EXPECT_EQ(market.log().all().back()[hdr::SvcType], SVC_UNSUBSCRIBE);
    EXPECT_EQ(PacketView(market.log().all().back()).subjectText().substr(0, 6), "005930");
    EXPECT_EQ(process->tables().subscriptionCount(), 1u);
    EXPECT_FALSE(process->tables().isClientWindow(frozen.handle()));
    // The other subscriber goes on receiving.
    const std::size_t before = test::pushNumbers(other.received(), shared).size();
    EXPECT_TRUE(other.waitFor([&](const auto& got) { return test::pushNumbers(got, shared).size() > before + 3; }, kLimit));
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

// Two servers push 10,000 numbered pushes each at the same time through two
// receive threads: every window gets each server's pushes in their order.
// A window slower than the pushes: what waited for it goes in one send, so
// it needs fewer sends than pushes, and still gets every push once, in order.
TEST_F(Delivery, SlowWindowGetsEveryPushInOrderSeveralPerSend)
{
    DeliveryLimits limits;
    limits.sendTimeout = 10s;      // slow, never late
    limits.behindAt = 1000000;     // nothing counts as behind: every push must come
    start(limits);
    FakeWindow slow("Slow", [](const Received& r) -> std::intptr_t {
        if (r.dwData == CD_PUSH)
            std::this_thread::sleep_for(300us);
        return 0;
    });
    const std::intptr_t key = subscribe(slow.handle(), 301, "005930");
    ASSERT_GE(key, 200);
    ASSERT_TRUE(test::eventually([&] { return market.subscriptionCount() == 1; }));

    constexpr long Pushes = 1000;
    for (long i = 0; i < Pushes; ++i)
        ASSERT_EQ(market.pushNow(), 1);
    ASSERT_TRUE(slow.waitFor([&](const auto& got) { return test::pushNumbers(got, key).size() >= Pushes; }, 60s));
    std::vector<long> all(Pushes);
    std::iota(all.begin(), all.end(), 1L);
    EXPECT_EQ(test::pushNumbers(slow.received(), key), all);
    EXPECT_GT(link.mostPushes.load(), 1u);
    EXPECT_LT(link.pushSends.load(), Pushes);
}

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

} // namespace

namespace {

// A push for a window with nothing queued and nothing on its way is written
// by the thread that read it; a window that has a push on its way (asleep
// in its handler) gets the new ones through its queue, after what it has,
// while the other window of its sender thread still gets each at once; once
// it has answered everything it is written to directly again.
TEST_F(Delivery, IdleWindowGetsAPushFromTheReadingThreadABusyOneAfterWhatItHas)
{
    DeliveryLimits limits;
    limits.sendTimeout = 20s;     // the sleeper is never late here
    limits.behindAt = 1000000;    // nothing is coalesced: every push must come
    limits.senderThreads = 1;     // both windows share one sender thread
    start(limits);
    Gate wake;
    std::atomic<bool> asleep{false};
    std::atomic<bool> sleepNext{false};
    FakeWindow sleeper("Sleeper", [&](const Received& r) -> std::intptr_t {
        if (r.dwData == CD_PUSH && sleepNext.exchange(false)) {
            asleep = true;
            wake.wait();
        }
        return 0;
    });
    FakeWindow a("A");
    const auto wakeOnExit = wake.openOnExit();
    const std::intptr_t key = subscribe(a.handle(), 301, "005930");
    ASSERT_GE(key, 200);
    ASSERT_EQ(subscribe(sleeper.handle(), 301, "005930"), key);
    ASSERT_TRUE(test::eventually([&] { return market.subscriptionCount() == 1; }));

    // One push at a time, each after the windows had time to answer the one
    // before.
    long pushed = 0;
    const auto pushAndWait = [&](std::initializer_list<FakeWindow*> windows) {
        ASSERT_EQ(market.pushNow(), 1);
        ++pushed;
        for (FakeWindow* w : windows)
            ASSERT_TRUE(w->waitFor([&](const auto& got) { return test::pushNumbers(got, key).size() >= static_cast<std::size_t>(pushed); }, kLimit));
        std::this_thread::sleep_for(10ms);
    };
    constexpr long Idle = 20;
    for (long i = 0; i < Idle; ++i)
        pushAndWait({&a, &sleeper});
    // The first push of each window made its connection; under load an
    // answer may come late and send one the usual way.
    EXPECT_GE(link.directTo(a.handle()), Idle / 2);
    EXPECT_GE(link.directTo(sleeper.handle()), Idle / 2);

    sleepNext = true;
    pushAndWait({&a, &sleeper});
    ASSERT_TRUE(asleep.load());
    const long sleeperDirect = link.directTo(sleeper.handle());
    const long aDirect = link.directTo(a.handle());
    constexpr long Busy = 20;
    for (long i = 0; i < Busy; ++i)
        pushAndWait({&a});
    EXPECT_EQ(link.directTo(sleeper.handle()), sleeperDirect) << "a push overtook the one on its way";
    EXPECT_GE(link.directTo(a.handle()) - aDirect, Busy / 2) << "the sleeper held up the other window";
    EXPECT_EQ(test::pushNumbers(sleeper.received(), key).size(), static_cast<std::size_t>(Idle + 1));

    wake.open();
    ASSERT_TRUE(sleeper.waitFor([&](const auto& got) { return test::pushNumbers(got, key).size() >= static_cast<std::size_t>(pushed); }, kLimit));
    std::this_thread::sleep_for(200ms);
    pushAndWait({&a, &sleeper});
    EXPECT_EQ(link.directTo(sleeper.handle()), sleeperDirect + 1);
    std::vector<long> all(static_cast<std::size_t>(pushed));
    std::iota(all.begin(), all.end(), 1L);
    EXPECT_EQ(test::pushNumbers(a.received(), key), all);
    EXPECT_EQ(test::pushNumbers(sleeper.received(), key), all);
}

} // namespace
