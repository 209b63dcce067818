// The client messages of the communication process and the delivery of
// replies, pushes and status notices, against recording client windows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "ClientProtocol.h"
#include "FakeClientWindows.h"

using namespace comproc;
using namespace comproc::test;

namespace {

constexpr Handle A = 0x1001, B = 0x1002, C = 0x1003, Stranger = 0x1FFF;

class ClientProtocolTest : public ::testing::Test {
protected:
    ClientProtocolTest()
        : protocol(tables, link, SessionHooks{
                                     [this](Packet p) { link.routed(std::move(p)); },
                                     [this](const LoginBlock& b) {
                                         loginCalls.push_back(fieldValue(b.userId));
                                         // The client must already be released.
                                         sentBeforeLogin = link.take();
                                         return loginResult;
                                     },
                                     [this](int server) { logouts.push_back(server); },
                                     [this] { ++shutdowns; },
                                     [this] { ++timerStarts; },
                                     {}})
    {
    }

    std::intptr_t send(Handle from, std::uintptr_t code, const Packet& block)
    {
        return protocol.onCopyData(from, code, Bytes(block.data(), block.size()));
    }

    Packet push(std::int32_t key, std::string_view data, char flag = 'N', std::int32_t extra = 0)
    {
        Packet p = clientPacket(301, "TRN02001", "005930", SVC_PUSH, data);
        setRequestKey(p, key);
        setSubjectFlag(p, flag);
        putInt32(p, hdr::PushExtra, extra);
        putInt32(p, hdr::PushExtra + 8, extra + 2);
        return p;
    }

    // A push of subscription 200 with `data`, from the server.
    void deliver(std::string_view data)
    {
        const Packet p = push(200, data);
        protocol.deliverPush(Bytes(p.data(), p.size()));
    }
    // The data of the pushes queued for the window, in order.
    std::vector<std::string> pushesTo(Handle window)
    {
        std::vector<std::string> data;
        for (const Sent& s : link.copyDataTo(window, CD_PUSH))
            data.emplace_back(s.bytes.begin() + hdr::RequestSize, s.bytes.end());
        return data;
    }

    static std::vector<Sent> only(const std::vector<Sent>& all, Sent::Kind kind)
    {
        std::vector<Sent> out;
        for (const auto& s : all)
            if (s.kind == kind)
                out.push_back(s);
        return out;
    }

    CPacketTables tables;
    FakeClientWindows link;
    CClientProtocol protocol;
    int loginResult = 1;
    std::vector<std::string> loginCalls;
    std::vector<Sent> sentBeforeLogin;
    std::vector<int> logouts;
    int shutdowns = 0;
    int timerStarts = 0;
};

TEST_F(ClientProtocolTest, SubscriptionIsSharedByEveryWindowAndLeftByTheLast)
{
    const Packet sb = clientPacket(301, "TRN02001", "005930", SVC_SUBSCRIBE, "005930");

    // The first window creates the server subscription: key 200, 'Y', its window.
    EXPECT_EQ(send(A, CD_SUBSCRIBE, sb), 200);
    auto sent = link.take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].kind, Sent::Reply);
    EXPECT_EQ(sent[0].lParam, 200);
    ASSERT_EQ(sent[1].kind, Sent::Route);
    const PacketView routed(sent[1].bytes);
    EXPECT_EQ(routed.requestKey(), 200);
    EXPECT_EQ(routed.subjectFlag(), 'Y');
    EXPECT_EQ(routed.clientWindow(), A);

    // A second window on another server number joins: same key, nothing sent,
    // and no push before the subscription has received one.
    Packet sb302 = sb;
    setServerNo(sb302, 302);
    EXPECT_EQ(send(B, CD_SUBSCRIBE, sb302), 200);
    EXPECT_TRUE(only(link.take(), Sent::Route).empty());
    EXPECT_TRUE(link.copyDataTo(B, CD_PUSH).empty());

    // Pushes reach both subscribers in order of subscription.
    protocol.deliverPush(push(200, "first"));
    protocol.deliverPush(push(200, "second"));
    sent = link.take();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].to, A);
    EXPECT_EQ(sent[1].to, B);
    EXPECT_EQ(sent[1].wParam, 200);
    EXPECT_EQ(sent[1].code, CD_PUSH);

    // A late joiner gets the most recent push at once, after its answer.
    EXPECT_EQ(send(C, CD_SUBSCRIBE, sb), 200);
    sent = link.take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].kind, Sent::Reply);
    EXPECT_EQ(sent[1].to, C);
    EXPECT_EQ(sent[1].code, CD_PUSH);
    EXPECT_EQ(sent[1].wParam, 200);
    EXPECT_EQ(std::string(sent[1].bytes.begin() + 88, sent[1].bytes.end()), "second");

    // A window that subscribes twice is answered 0.
    EXPECT_EQ(send(A, CD_SUBSCRIBE, sb), 0);
    EXPECT_TRUE(only(link.take(), Sent::Route).empty());

    // Leaving: only the last one reaches the server.
    const Packet unsb = clientPacket(301, "TRN02001", "005930", SVC_UNSUBSCRIBE, "005930");
    EXPECT_EQ(send(B, CD_UNSUBSCRIBE, unsb), 0);
    EXPECT_EQ(send(C, CD_UNSUBSCRIBE, unsb), 0);
    EXPECT_TRUE(only(link.take(), Sent::Route).empty());
    EXPECT_EQ(send(A, CD_UNSUBSCRIBE, unsb), 1);
    sent = only(link.take(), Sent::Route);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(PacketView(sent[0].bytes).svcType(), SVC_UNSUBSCRIBE);
    EXPECT_EQ(PacketView(sent[0].bytes).clientWindow(), A);
    EXPECT_EQ(tables.subscriptionCount(), 0u);

    // Unsubscribing what no longer exists is answered 0 and sends nothing.
    EXPECT_EQ(send(A, CD_UNSUBSCRIBE, unsb), 0);
    EXPECT_TRUE(only(link.take(), Sent::Route).empty());

    // A push under the old key reaches nobody.
    TraceRecorder traces;
    protocol.deliverPush(push(200, "late"));
    EXPECT_TRUE(link.take().empty());
    EXPECT_TRUE(traces.contains("Not Found SB [SIZE:92][TRID:TRN02001][KEY:200]"));
}

TEST_F(ClientProtocolTest, RequestIsAnsweredWithItsSerialBeforeItIsRouted)
{
    const Packet rq = clientPacket(301, "TRN03001", "", SVC_REQUEST, "1.005930");
    EXPECT_EQ(send(A, CD_REQUEST, rq), 200);
    EXPECT_EQ(send(B, CD_REQUEST, rq), 300);
    auto sent = link.take();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].kind, Sent::Reply);
    EXPECT_EQ(sent[0].lParam, 200);
    ASSERT_EQ(sent[1].kind, Sent::Route);
    EXPECT_EQ(PacketView(sent[1].bytes).requestKey(), 200);
    EXPECT_EQ(PacketView(sent[1].bytes).clientWindow(), A);
    EXPECT_EQ(PacketView(sent[1].bytes).clientUse(), 7);  // the client's own value travels unchanged
    EXPECT_EQ(tables.requestCount(), 2u);
}

TEST_F(ClientProtocolTest, ReplyGoesToTheWindowThatAsked)
{
    const Packet rq = clientPacket(301, "TRN03001", "", SVC_REQUEST, "x");
    ASSERT_EQ(send(A, CD_REQUEST, rq), 200);
    link.take();

    auto reply = [](std::int32_t key, Handle window, std::size_t dataSize = 4) {
        Packet r = blankPacket(hdr::ReplySize + dataSize);
        setDataLength(r, static_cast<int>(hdr::ReplyExtra + dataSize));
        setServerNo(r, 301);
        setTrId(r, "TRN03001");
        setSvcType(r, SVC_REPLY);
        setClientWindow(r, window);
        setRequestKey(r, key);
        std::memcpy(r.data() + hdr::ResultCode, "0000", 4);
        return r;
    };

    // The server echoes another handle: the request's own window gets it.
    const Packet r = reply(200, Stranger);
    protocol.deliverReply(r);
    auto sent = link.copyDataTo(A, CD_REPLY);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wParam, 200);
    EXPECT_EQ(sent[0].bytes, r);
    EXPECT_EQ(tables.requestCount(), 0u);
    link.take();

    TraceRecorder traces;
    // Unknown serial: delivered only to a window the process knows as a client.
    protocol.onControl(B, 1);
    protocol.deliverReply(reply(900, B));
    EXPECT_EQ(link.copyDataTo(B, CD_REPLY).size(), 1u);
    protocol.deliverReply(reply(900, Stranger));
    EXPECT_TRUE(link.copyDataTo(Stranger, CD_REPLY).empty());
    EXPECT_TRUE(traces.contains("REPLY FOR NO CLIENT"));

    // A reply without its result fields is dropped.
    Packet shortReply = reply(200, A, 0);
    shortReply.resize(120);
    link.take();
    protocol.deliverReply(shortReply);
    EXPECT_TRUE(link.take().empty());
}

TEST_F(ClientProtocolTest, SerialOfAnUnansweredRequestIsTakenOverNextCycle)
{
    const Packet rq = clientPacket(301, "TRN03001", "", SVC_REQUEST, "x");
    ASSERT_EQ(send(A, CD_REQUEST, rq), 200);  // never answered
    tables.requestCounter().setCurrent(10000000);
    TraceRecorder traces;
    EXPECT_EQ(send(B, CD_REQUEST, rq), 200);
    const auto routes = only(link.take(), Sent::Route);
    ASSERT_EQ(routes.size(), 2u);  // the new request is sent
    EXPECT_EQ(PacketView(routes[1].bytes).clientWindow(), B);
    EXPECT_TRUE(traces.contains("DROP STALE RQ [200]"));
    EXPECT_EQ(tables.requestCount(), 1u);
    EXPECT_EQ(tables.findRequest(200)->clientWindow(), B);
}

TEST_F(ClientProtocolTest, MalformedBlocksAreRefusedAndTraced)
{
    const Packet good = clientPacket(301, "TRN03001", "", SVC_REQUEST, "abcd");
    Packet wrongLength = good;
    std::memcpy(wrongLength.data(), "00009", 5);
    Packet letters = good;
    std::memcpy(letters.data(), "0004x", 5);
    struct Case { const char* name; std::uintptr_t code; Packet block; };
    const Case cases[] = {
        {"short request", CD_REQUEST, Packet(good.begin(), good.begin() + 40)},
        {"empty subscription", CD_SUBSCRIBE, Packet{}},
        {"length over the block", CD_REQUEST, wrongLength},
        {"length not digits", CD_SUBSCRIBE, letters},
        {"short unsubscription", CD_UNSUBSCRIBE, Packet(good.begin(), good.begin() + 87)},
        {"short login", CD_LOGIN, blankPacket(87)},
        {"short logout", CD_LOGOUT, Packet(3, 0)},
    };
    for (const Case& c : cases) {
        TraceRecorder traces;
        EXPECT_EQ(send(A, c.code, c.block), 0) << c.name;
        EXPECT_TRUE(link.take().empty()) << c.name;
        EXPECT_TRUE(traces.contains("CLIENT BLOCK REFUSED")) << c.name;
    }
    EXPECT_TRUE(loginCalls.empty());
    EXPECT_TRUE(logouts.empty());
    EXPECT_EQ(tables.requestCount(), 0u);
    EXPECT_EQ(tables.subscriptionCount(), 0u);

    // Other codes are ignored without a trace.
    EXPECT_EQ(send(A, CD_REPLY, good), 0);
    EXPECT_EQ(send(A, 0, good), 0);
    EXPECT_TRUE(link.take().empty());
}

TEST_F(ClientProtocolTest, StatusSubscribersRegisterOnceAndLeave)
{
    TraceRecorder traces;
    protocol.onControl(A, 1);
    protocol.onControl(B, 3);
    const std::int32_t key = protocol.statusKey();
    EXPECT_EQ(key, 200);
    EXPECT_EQ(protocol.onControl(A, 1), 0);
    EXPECT_TRUE(traces.contains("[ERROR] CLIENT START SB [HWND:4097] [SBKEY:200]"));
    EXPECT_EQ(protocol.statusKey(), key);
    EXPECT_EQ(tables.subscriptionCount(), 1u);
    EXPECT_TRUE(link.take().empty());  // nothing goes to a server

    protocol.sendStatus(101, 1);
    protocol.sendStatusText(301, 4, "");
    auto sent = link.take();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].kind, Sent::Plain);
    EXPECT_EQ(sent[0].to, A);
    EXPECT_EQ(sent[0].code, WM_COMM_STATUS);
    EXPECT_EQ(sent[0].wParam, 101);
    EXPECT_EQ(sent[0].lParam, 1);
    EXPECT_EQ(sent[1].to, B);
    EXPECT_EQ(sent[3].code, CD_STATUS);
    EXPECT_EQ(sent[3].wParam, 301);
    ASSERT_EQ(sent[3].bytes.size(), 92u);
    EXPECT_EQ(getInt32(sent[3].bytes, 4), 4);

    protocol.onControl(A, 4);
    protocol.sendStatus(101, 0);
    sent = link.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, B);

    // With the last one gone the stored key finds nothing; a new
    // registration creates a new key.
    protocol.onControl(B, 4);
    protocol.sendStatus(101, 0);
    protocol.sendStatusText(101, -1, "x");
    EXPECT_TRUE(link.take().empty());
    EXPECT_TRUE(traces.contains("[200]STATUS KEY NOT FOUND!"));
    EXPECT_TRUE(traces.contains("[200]STATUS KEY를  찾을수 없습니다."));
    protocol.onControl(C, 1);
    EXPECT_EQ(protocol.statusKey(), 500);

    // Other values do nothing; 2 shuts down.
    EXPECT_EQ(protocol.onControl(A, 7), 0);
    EXPECT_EQ(shutdowns, 0);
    protocol.onControl(A, 2);
    EXPECT_EQ(shutdowns, 1);
}

TEST_F(ClientProtocolTest, LoginAndLogoutReleaseTheClientFirst)
{
    Packet login = blankPacket(LoginBlockSize);
    std::memcpy(login.data() + 4, "kim", 3);
    EXPECT_EQ(send(A, CD_LOGIN, login), 0);
    ASSERT_EQ(sentBeforeLogin.size(), 1u);
    EXPECT_EQ(sentBeforeLogin[0].kind, Sent::Reply);
    EXPECT_EQ(sentBeforeLogin[0].lParam, 0);
    EXPECT_EQ(loginCalls, std::vector<std::string>{"kim"});
    EXPECT_EQ(timerStarts, 1);

    // A login stopped by the server or the user starts no timer.
    loginResult = 0;
    send(A, CD_LOGIN, login);
    EXPECT_EQ(timerStarts, 1);
    loginResult = -1;
    send(A, CD_LOGIN, login);
    EXPECT_EQ(timerStarts, 2);

    Packet logout(4, 0);
    putInt32(logout, 0, 201);
    EXPECT_EQ(send(A, CD_LOGOUT, logout), 0);
    putInt32(logout, 0, 0);
    send(A, CD_LOGOUT, logout);
    EXPECT_EQ(logouts, (std::vector<int>{201, 0}));
}

TEST_F(ClientProtocolTest, ResubscriptionCarriesTheKeyAndTheLatestPushExtra)
{
    ASSERT_EQ(send(A, CD_SUBSCRIBE, clientPacket(301, "TRN02001", "005930", SVC_SUBSCRIBE)), 200);
    ASSERT_EQ(send(A, CD_SUBSCRIBE, clientPacket(201, "TRN09999", "X", SVC_SUBSCRIBE)), 300);
    ASSERT_EQ(send(B, CD_SUBSCRIBE, clientPacket(301, "TRN02002", "000660", SVC_SUBSCRIBE)), 400);
    link.take();

    protocol.deliverPush(push(200, "a", 'Y', 41));
    protocol.deliverPush(push(200, "b", 'N', 99));  // 'N' leaves the kept values
    link.take();

    protocol.resubscribe(301);
    const auto routes = only(link.take(), Sent::Route);
    ASSERT_EQ(routes.size(), 2u);
    const PacketView first(routes[0].bytes), second(routes[1].bytes);
    EXPECT_EQ(first.requestKey(), 200);
    EXPECT_EQ(first.subjectFlag(), 'Y');
    EXPECT_EQ(first.clientWindow(), A);
    EXPECT_EQ(getInt32(routes[0].bytes, hdr::PushExtra), 41);
    EXPECT_EQ(getInt32(routes[0].bytes, hdr::PushExtra + 8), 43);
    EXPECT_EQ(second.requestKey(), 400);
    EXPECT_EQ(second.trId(), "TRN02002");
}

} // namespace

TEST_F(ClientProtocolTest, JoiningWindowGetsEachPushOnce)
{
    const Packet sb = clientPacket(301, "TRN02001", "005930", SVC_SUBSCRIBE, "005930");

    ASSERT_EQ(send(A, CD_SUBSCRIBE, sb), 200);
    deliver("P1");

    // A push arrives after B has joined but before it is handed the latest
    // one: the fan-out already gave B that push, so nothing more is sent
    // (before, B got "P2" twice).
    link.afterReply = [&] { deliver("P2"); };
    EXPECT_EQ(send(B, CD_SUBSCRIBE, sb), 200);
    EXPECT_EQ(pushesTo(B), std::vector<std::string>{"P2"});

    // Without a push in between the joining window gets the latest at once.
    EXPECT_EQ(send(C, CD_SUBSCRIBE, sb), 200);
    EXPECT_EQ(pushesTo(C), std::vector<std::string>{"P2"});

    deliver("P3");
    EXPECT_EQ(pushesTo(A), (std::vector<std::string>{"P1", "P2", "P3"}));
    EXPECT_EQ(pushesTo(B), (std::vector<std::string>{"P2", "P3"}));
    EXPECT_EQ(pushesTo(C), (std::vector<std::string>{"P2", "P3"}));
}

// A push that the server's thread delivers while a joining window is being
// handed the latest one reaches that window after the latest, not before.
TEST_F(ClientProtocolTest, PushComingWhileAJoiningWindowIsHandedTheLatestFollowsIt)
{
    const Packet sb = clientPacket(301, "TRN02001", "005930", SVC_SUBSCRIBE, "005930");
    ASSERT_EQ(send(A, CD_SUBSCRIBE, sb), 200);
    deliver("P1");

    // The push must wait for the hand-over to end; where it need not, it is
    // done long before this wait is up.
    std::thread server;
    link.whileQueuing = [&] {
        std::packaged_task<void()> next([&] { deliver("P2"); });
        auto done = next.get_future();
        server = std::thread(std::move(next));
        done.wait_for(std::chrono::milliseconds(200));
    };
    EXPECT_EQ(send(B, CD_SUBSCRIBE, sb), 200);
    if (server.joinable())
        server.join();
    EXPECT_EQ(pushesTo(B), (std::vector<std::string>{"P1", "P2"}));
}
