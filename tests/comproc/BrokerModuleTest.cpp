// Broker modules: the stand-in module libKivBroker.so loaded by the process
// for a listed server numbered 900 and above, requests and subscriptions
// forwarded to it, its answers kept in the tables and announced to the
// client windows, libraries named outside the folder refused, and the
// module map let go while a callback runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>

#include <platform/lib.h>

#include "ProcessHarness.h"
#include "Security.h"
#include "StandIn.h"
#include "thread_state.h"

using namespace comproc;
using namespace comproc::test;

namespace {

constexpr Handle A = 0x2001, B = 0x2002, C = 0x2003;

bool isNotice(const Sent& s, Handle to, std::uint32_t msg)
{
    return s.kind == Sent::Plain && s.to == to && s.code == msg;
}

std::vector<Sent> notices(const std::vector<Sent>& in, Handle to, std::uint32_t msg)
{
    std::vector<Sent> out;
    for (const Sent& s : in)
        if (isNotice(s, to, msg))
            out.push_back(s);
    return out;
}

// The client windows, with a look at each plain notice on the thread that
// queues it, before that thread goes on: a module's thread queues the
// notices of one push before it writes the next into the ring.
class WatchedWindows : public WindowThread {
public:
    // Set before the process starts.
    std::function<void(Handle to, std::uint32_t msg)> watch;

    bool queueMessage(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) override
    {
        if (watch)
            watch(to, msg);
        return WindowThread::queueMessage(to, msg, wParam, lParam);
    }
};

class BrokerModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("KIV_BROKER_PUSH_MS", "20", 1);
        ASSERT_TRUE(data301.start());
        ASSERT_TRUE(loginServer.start());
    }

    void TearDown() override
    {
        if (process)
            process->servers().Finalize();
        window.stop();
        process.reset();
    }

    // Logs in with 301 and the module server 901 listed, the module named
    // `library` and looked for in `folder`; A is registered for status.
    void login(const std::string& library, const std::filesystem::path& folder = KIV_BIN_DIR)
    {
        LoginServer::Settings settings;
        settings.servers = {{301, "127.0.0.1", data301.port()}, {901, library, 0}};
        loginServer.configure(settings);
        process = std::make_unique<CComProcess>(loopbackConfig(loginServer.port()), window, window, wireTextHooks());
        process->modules().setFolder(folder);
        window.attach(process.get());
        ASSERT_EQ(process->Initialize(), 0);
        window.control(A, 1);
        ASSERT_EQ(window.clientSend(A, CD_LOGIN, loginBlock("kim")), 0);
    }

    using DataServer = kivservers::DataServer;
    using LoginServer = kivservers::LoginServer;
    DataServer data301{301};
    LoginServer loginServer;
    WatchedWindows window;
    std::unique_ptr<CComProcess> process;
};

TEST_F(BrokerModuleTest, RequestIsAnsweredAndPushesReachEverySubscriberAsNotices)
{
    // What slot 0 holds when the first push's notice to A is queued: the
    // module's thread writes the next push only after that. Read later, it
    // may hold another push (a push every 20 ms wraps the ring of a
    // hundred in two seconds).
    auto firstPush = std::make_shared<std::promise<Packet>>();
    auto taken = std::make_shared<std::atomic<bool>>(false);
    std::future<Packet> slot0AtFirstPush = firstPush->get_future();
    window.watch = [this, firstPush, taken](Handle to, std::uint32_t msg) {
        if (to != A || msg != WM_COMM_MODULE_PUSH || taken->exchange(true))
            return;
        const SubscriptionPtr pushed = process->tables().findByName("TRN02001", "005930" + std::string(26, ' '));
        firstPush->set_value(pushed ? pushed->pushRing().slot(0) : Packet{});
    };
    login("KivBroker.dll");
    ASSERT_TRUE(window.waitFor([](const auto& in) { return has(in, [](const Sent& s) { return isStatus(s, A, 101, 1); }); }));
    EXPECT_TRUE(process->modules().isLoaded(901));
    EXPECT_EQ(process->info().serverState(901), SERVER_LOGGED_IN);

    const Packet subscription = clientPacket(901, "TRN02001", "005930", SVC_SUBSCRIBE);
    const std::intptr_t key = window.clientSend(A, CD_SUBSCRIBE, subscription);
    ASSERT_GE(key, 200);
    EXPECT_EQ(window.clientSend(B, CD_SUBSCRIBE, subscription), key);
    // C keeps a subscription of its own throughout.
    ASSERT_GE(window.clientSend(C, CD_SUBSCRIBE, clientPacket(901, "TRN02001", "000660", SVC_SUBSCRIBE)), 200);
    const std::intptr_t serial = window.clientSend(A, CD_REQUEST, clientPacket(901, "TRN05001", "", SVC_REQUEST, "HELLO"));
    ASSERT_GE(serial, 200);

    ASSERT_TRUE(window.waitFor([&](const auto& in) {
        return has(in, [&](const Sent& s) { return isNotice(s, A, WM_COMM_MODULE_REPLY); })
               && notices(in, A, WM_COMM_MODULE_PUSH).size() >= 3 && notices(in, B, WM_COMM_MODULE_PUSH).size() >= 3;
    }));
    const SubscriptionPtr subscriptionRecord = process->tables().findByKey(static_cast<std::int32_t>(key));
    ASSERT_TRUE(subscriptionRecord);
    // The last subscriber leaving sends the unsubscription to the module:
    // its pushes stop. The module answers a request sent after it once it
    // has taken the unsubscription, and pushes to every subscription it
    // still has in one round: a round after that answer reaches C, and
    // reaches A or B no more.
    window.clientSend(A, CD_UNSUBSCRIBE, clientPacket(901, "TRN02001", "005930", SVC_UNSUBSCRIBE));
    window.clientSend(B, CD_UNSUBSCRIBE, clientPacket(901, "TRN02001", "005930", SVC_UNSUBSCRIBE));
    const std::intptr_t after = window.clientSend(A, CD_REQUEST, clientPacket(901, "TRN05001", "", SVC_REQUEST, "AFTER"));
    ASSERT_GE(after, 200);
    const auto answeredAfter = [&](const std::vector<Sent>& in) {
        return indexOf(in, [&](const Sent& s) { return isNotice(s, A, WM_COMM_MODULE_REPLY) && s.wParam == after; });
    };
    ASSERT_TRUE(window.waitFor([&](const auto& in) {
        const auto answered = answeredAfter(in);
        return answered >= 0
               && std::any_of(in.begin() + answered, in.end(), [](const Sent& s) { return isNotice(s, C, WM_COMM_MODULE_PUSH); });
    }));
    const std::vector<Sent> all = window.inbox();
    const auto answered = answeredAfter(all);
    EXPECT_FALSE(std::any_of(all.begin() + answered, all.end(), [](const Sent& s) {
        return isNotice(s, A, WM_COMM_MODULE_PUSH) || isNotice(s, B, WM_COMM_MODULE_PUSH);
    }));
    const std::vector<Sent> in(all.begin(), all.begin() + answered);

    // The reply: one notice with the serial and the data length; the reply
    // itself waits in the request entry's ring.
    const std::vector<Sent> replies = notices(in, A, WM_COMM_MODULE_REPLY);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].wParam, serial);
    EXPECT_EQ(replies[0].lParam, 5);
    const Packet kept = process->tables().findRequest(static_cast<std::int32_t>(serial))->slot(0);
    ASSERT_EQ(kept.size(), hdr::ReplySize + 5);
    const PacketView reply(kept);
    EXPECT_EQ(reply.svcType(), SVC_REPLY);
    EXPECT_EQ(reply.dataLength(), static_cast<int>(hdr::ReplyExtra) + 5);
    EXPECT_EQ(std::string(reply.trId()), "TRN05001");
    EXPECT_EQ(std::string(kept.begin() + hdr::ResultCode, kept.begin() + hdr::ResultMessage), "0000");
    EXPECT_EQ(std::string(reply.resultMessage()), "OK" + std::string(78, ' '));
    EXPECT_EQ(std::string(kept.begin() + hdr::ReplySize, kept.end()), "HELLO");

    // Every push since B joined reached both subscribers once, in the same
    // order, as the subscription key plus the ring slot and the packet's
    // length; the module's zero-terminated names found the blank-padded
    // subscription.
    const std::vector<Sent> toA = notices(in, A, WM_COMM_MODULE_PUSH);
    const std::vector<Sent> toB = notices(in, B, WM_COMM_MODULE_PUSH);
    ASSERT_FALSE(toB.empty());
    // Pushes before B joined, and after A left: how many depends on the
    // machine's pace.
    const auto first = std::find_if(toA.begin(), toA.end(), [&](const Sent& s) { return s.wParam == toB.front().wParam; });
    ASSERT_NE(first, toA.end());
    const auto early = static_cast<std::size_t>(first - toA.begin());
    for (std::size_t i = 0; i < toB.size() && early + i < toA.size(); ++i) {
        EXPECT_EQ(toA[early + i].wParam, toB[i].wParam);
        EXPECT_EQ(toA[early + i].lParam, toB[i].lParam);
    }
    for (const Sent& s : toA) {
        EXPECT_GE(s.wParam, key);
        EXPECT_LT(s.wParam, key + CPacketData::RingSize);
    }
    // No module data went to a client window.
    EXPECT_FALSE(has(in, [](const Sent& s) { return s.kind == Sent::CopyData && (s.code == CD_PUSH || s.code == CD_REPLY); }));
    // The first push as slot 0 of the ring keeps it.
    EXPECT_EQ(toA.front().wParam, key);
    ASSERT_EQ(slot0AtFirstPush.wait_for(0s), std::future_status::ready);
    const Packet push = slot0AtFirstPush.get();
    ASSERT_EQ(static_cast<std::intptr_t>(push.size()), toA.front().lParam);
    const PacketView view(push);
    EXPECT_EQ(view.svcType(), SVC_PUSH);
    EXPECT_EQ(view.serverNo(), 901);
    EXPECT_EQ(view.requestKey(), key);
    EXPECT_EQ(std::string(view.trId()), "TRN02001");
    EXPECT_EQ(std::string(view.subject()), "005930" + std::string(26, ' '));
    EXPECT_EQ(view.dataLength(), static_cast<int>(push.size() - hdr::RequestSize));
    EXPECT_EQ(std::string(push.begin() + hdr::RequestSize, push.begin() + hdr::RequestSize + 7), "005930 ");
    EXPECT_EQ(data301.log().countTrId("TRN02001"), 0u);
}

TEST_F(BrokerModuleTest, ModuleNamedOutsideTheFolderIsRefused)
{
    TraceRecorder traces;
    // The module lies one folder up: a name that climbs there is refused.
    login("../KivBroker", std::filesystem::path(KIV_BIN_DIR) / "INF");
    ASSERT_TRUE(window.waitFor([](const auto& in) { return has(in, [](const Sent& s) { return isStatusText(s, A, 101, -1); }); }));
    const auto in = window.inbox();
    EXPECT_EQ(statusText(in[static_cast<std::size_t>(indexOf(in, [](const Sent& s) { return isStatusText(s, A, 101, -1); }))]),
              platform::text::utf8ToCp949("증권사 모듈 로딩하는 과정에서 에러가 발생했습니다."));
    EXPECT_FALSE(process->modules().isLoaded(901));
    EXPECT_TRUE(traces.contains("ERROR SECURITY LOAD ERROR [../KivBroker]"));

    // Straight to the loader, from a folder with no module in it: paths
    // that would reach the real module beside it are refused as well.
    CPacketTables tables;
    FakeClientWindows link;
    CSecurityMap modules(tables, link);
    modules.setFolder(std::filesystem::path(KIV_BIN_DIR) / "INF");
    const std::string outside[] = {
        "../KivBroker.dll", "..\\KivBroker.dll", std::string(KIV_BIN_DIR) + "/libKivBroker.so",
        "INF/../KivBroker.dll", "KivBroker.dll", "",
    };
    for (const std::string& name : outside) {
        EXPECT_EQ(modules.Load(905, name), -1) << name;
        EXPECT_FALSE(modules.isLoaded(905)) << name;
    }
    // A packet for a module server without a module is dropped.
    modules.Forward(clientPacket(905, "TRN05001", "", SVC_REQUEST, "X"));
    EXPECT_TRUE(traces.contains("ERROR SECURITY NO[905]"));
    EXPECT_TRUE(link.take().empty());
}

// A client window that takes its time over the first notice.
class SlowClientLink : public FakeClientWindows {
public:
    bool queueMessage(Handle to, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) override
    {
        {
            std::unique_lock lock(m_lock);
            if (!m_first) {
                m_first = true;
                m_inside = true;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_released; });
                m_inside = false;
            }
        }
        return FakeClientWindows::queueMessage(to, msg, wParam, lParam);
    }
    bool waitInside()
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, 10s, [this] { return m_inside; });
    }
    void release()
    {
        std::lock_guard guard(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_first = false;
    bool m_inside = false;
    bool m_released = false;
};

TEST(BrokerModuleUnload, WaitsForTheRunningCallbackAndIgnoresLaterOnes)
{
    setenv("KIV_BROKER_PUSH_MS", "5", 1);
    SlowClientLink link;
    auto tables = std::make_unique<CPacketTables>();
    auto modules = std::make_unique<CSecurityMap>(*tables, link);
    modules->setFolder(KIV_BIN_DIR);
    ASSERT_EQ(modules->Load(902, "KivBroker.dll"), 0);
    Packet subscription = clientPacket(902, "TRN02002", "101", SVC_SUBSCRIBE);
    setClientWindow(subscription, A);
    ASSERT_GT(tables->subscribe(subscription), 0);
    modules->Forward(subscription);

    // A push callback is held up in its send to the client window. FreeAll
    // goes as far as it can: until its thread sleeps, or it returns.
    ASSERT_TRUE(link.waitInside());
    std::atomic<pid_t> freeing{0};
    auto freed = std::async(std::launch::async, [&] {
        freeing = kivtest::threadId();
        modules->FreeAll();
    });
    EXPECT_TRUE(eventually([&] {
        return (freeing != 0 && kivtest::threadAsleep(freeing)) || freed.wait_for(0s) == std::future_status::ready;
    }));
    EXPECT_EQ(freed.wait_for(0s), std::future_status::timeout) << "let go while a callback ran";
    EXPECT_TRUE(modules->isLoaded(902)) << "let go while a callback ran";
    link.release();
    ASSERT_EQ(freed.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(modules->isLoaded(902));

    // The module goes on pushing; nothing reaches the map, which can now go
    // with its tables. The module's own count of its push rounds shows one
    // made wholly after the map went (the next may have begun before).
    const std::size_t seen = link.take().size();
    EXPECT_EQ(seen, 1u);
    modules.reset();
    tables.reset();
    const auto library = platform::lib::Library::openFromDir(KIV_BIN_DIR, "KivBroker.dll");
    const auto rounds = library.symbol<long()>("PushRounds");
    ASSERT_NE(rounds, nullptr);
    const long after = rounds();
    EXPECT_TRUE(eventually([&] { return rounds() >= after + 2; }));
    EXPECT_TRUE(link.take().empty());
}

} // namespace
