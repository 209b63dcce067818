// The communication process against the stand-in servers on loopback: the
// login, the relay of requests and pushes, the re-login of a lost server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ProcessHarness.h"
#include "StandIn.h"

using namespace comproc;
using namespace comproc::test;
using kivservers::DataServer;
using kivservers::LoginServer;

namespace {

constexpr Handle A = 0x1001, B = 0x1002;

std::string wire(std::string_view utf8)
{
    return platform::text::utf8ToCp949(utf8);
}

class ServerSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data201.start());
        ASSERT_TRUE(data301.start());
        ASSERT_TRUE(loginServer.start());
        settings.servers = {{201, "127.0.0.1", data201.port()}, {301, "127.0.0.1", data301.port()}};
        loginServer.configure(settings);
    }

    void startProcess(int answerTimeout = 10)
    {
        const CConfig config = loopbackConfig(loginServer.port());
        ProcessHooks hooks = wireTextHooks();
        hooks.askForcedLogin = [this] {
            ++asked;
            return answerYes;
        };
        process = std::make_unique<CComProcess>(config, window, window, hooks);
        process->login().setAnswerTimeout(answerTimeout);
        window.attach(process.get());
        ASSERT_EQ(process->Initialize(), 0);
    }

    void TearDown() override
    {
        if (process)
            process->servers().Finalize();
        window.stop();
        process.reset();
    }

    // Registers A for status, logs in and waits for (101, 1).
    void loginToBoth()
    {
        startProcess();
        window.control(A, 1);
        ASSERT_EQ(window.clientSend(A, CD_LOGIN, loginBlock("kim")), 0);
        ASSERT_TRUE(window.waitFor([](const auto& in) {
            return has(in, [](const Sent& s) { return isStatus(s, A, 101, 1); });
        }));
    }

    // A subscribes to TRN02001 005930 at 301 and receives its first push.
    void subscribeAndSeeAPush(std::intptr_t& key)
    {
        key = window.clientSend(A, CD_SUBSCRIBE, clientPacket(301, "TRN02001", "005930", SVC_SUBSCRIBE, "005930"));
        ASSERT_TRUE(eventually([&] { return data301.subscriptionCount() == 1; }));
        data301.pushNow();
        ASSERT_TRUE(window.waitFor([](const auto& in) {
            return has(in, [](const Sent& s) { return s.code == CD_PUSH && s.to == A; });
        }));
    }

    // Logs in with every send to a server bounded by `sendTimeout`; then
    // server 301 stops reading, and A sends it large requests (each answered
    // with its serial at once) until `done` says so. `paced`: each request
    // only once the send task has taken the one before, so its queue never
    // fills.
    void floodStoppedServer(std::chrono::milliseconds sendTimeout, bool paced, const std::function<bool()>& done)
    {
        startProcess();
        process->servers().setTimeouts(sendTimeout, 10s);
        window.control(A, 1);
        ASSERT_EQ(window.clientSend(A, CD_LOGIN, loginBlock("kim")), 0);
        ASSERT_TRUE(window.waitFor([](const auto& in) {
            return has(in, [](const Sent& s) { return isStatus(s, A, 101, 1); });
        }));
        data301.stopReadingConnections();
        window.clearInbox();
        const Packet big = clientPacket(301, "TRN03001", "", SVC_REQUEST, std::string(90000, 'x'));
        bool finished = false;
        for (int i = 0; i < 1000 && !finished; ++i) {
            ASSERT_GE(window.clientSend(A, CD_REQUEST, big), 200);
            if (paced)
                process->servers().sender().drain(10s);
            finished = done();
        }
        ASSERT_TRUE(finished);
    }

    bool waitForStatusText(Handle to, int server, int status)
    {
        return window.waitFor([&](const auto& in) {
            return has(in, [&](const Sent& s) { return isStatusText(s, to, server, status); });
        });
    }

    DataServer data201{201};
    DataServer data301{301};
    LoginServer loginServer;
    LoginServer::Settings settings;
    WindowThread window;
    std::unique_ptr<CComProcess> process;
    int asked = 0;
    bool answerYes = false;
};

TEST_F(ServerSessionTest, LoginWithTwoListedServersReachesStatusOne)
{
    data301.setAnnouncementAnswer(0, SVC_CONTROL);  // an answer may come as a control packet
    startProcess();
    window.control(A, 1);
    EXPECT_EQ(window.clientSend(A, CD_LOGIN, loginBlock("averyveryverylonguserid", "pa ss")), 0);
    ASSERT_TRUE(window.waitFor([](const auto& in) {
        return has(in, [](const Sent& s) { return isStatus(s, A, 101, 1); });
    }));
    EXPECT_EQ(data201.log().countTrId("TRN99102"), 1u);
    EXPECT_EQ(data301.log().countTrId("TRN99102"), 1u);
    // The login ends on the window's thread after it started the servers,
    // which may have answered already.
    EXPECT_TRUE(eventually([&] { return process->info().overall() == OverallState::LoggedIn; }));

    // The login request: values up to their first blank, cut at their widths.
    const Packet rq = loginServer.log().all().at(0);
    ASSERT_EQ(rq.size(), 170u);
    const std::string d(reinterpret_cast<const char*>(rq.data()) + 88, 82);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rq.data()), 16), "00082101TRN99101");
    EXPECT_EQ(d, "21  \x1C" "averyveryverylongus" "e\x1C" "pa                  \x1C"
                 "CERT                            \x1C" "C\x1C");

    // The announcement carries the issued code and key.
    const Packet an = data301.log().all().at(0);
    ASSERT_EQ(an.size(), 177u);
    const std::string a(reinterpret_cast<const char*>(an.data()) + 88, 89);
    EXPECT_EQ(a.substr(47, 8), "LC000001");
    EXPECT_EQ(a.substr(56, 32), settings.loginKey);
    for (const std::size_t fs : {4, 25, 46, 55, 88})
        EXPECT_EQ(a[fs], '\x1C') << fs;

    // A second login while logged in is refused without a status.
    EXPECT_EQ(process->login().Login(LoginBlock{}), -1);
    EXPECT_EQ(loginServer.log().all().size(), 1u);
}

TEST_F(ServerSessionTest, StatusOneWaitsForEveryServer)
{
    data301.setAnnouncementAnswer(7);
    startProcess();
    window.control(A, 1);
    window.clientSend(A, CD_LOGIN, loginBlock("kim"));
    ASSERT_TRUE(eventually([&] { return process->info().serverState(301) == SERVER_RELOGIN; }));
    ASSERT_TRUE(eventually([&] { return process->info().serverState(201) == SERVER_LOGGED_IN; }));
    EXPECT_FALSE(has(window.inbox(), [](const Sent& s) { return s.code == WM_COMM_STATUS; }));
}

TEST_F(ServerSessionTest, ForcedLoginIsAskedAndFollowsTheAnswer)
{
    settings.alreadyConnected = true;
    settings.resultMessage = wire("다른 곳에서 접속중");
    loginServer.configure(settings);
    startProcess();
    window.control(A, 1);

    // No: the clients get the server's own message, and the login may be tried again.
    window.clientSend(A, CD_LOGIN, loginBlock("kim"));
    ASSERT_TRUE(waitForStatusText(A, 101, -1));
    EXPECT_EQ(asked, 1);
    const auto refused = window.inbox();
    EXPECT_EQ(statusText(refused[static_cast<std::size_t>(
                  indexOf(refused, [](const Sent& s) { return isStatusText(s, A, 101, -1); }))]),
              wire("다른 곳에서 접속중"));
    EXPECT_TRUE(eventually([&] { return process->info().overall() == OverallState::Idle; }));

    // Yes: the same request goes again in the forced mode and the login completes.
    answerYes = true;
    window.clientSend(A, CD_LOGIN, loginBlock("kim"));
    ASSERT_TRUE(window.waitFor([](const auto& in) {
        return has(in, [](const Sent& s) { return isStatus(s, A, 101, 1); });
    }));
    const auto requests = loginServer.log().all();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1][88 + 80], 'C');
    EXPECT_EQ(requests[2][88 + 80], 'F');
}

TEST_F(ServerSessionTest, LoginFailuresReachTheClientsAsText)
{
    startProcess();
    window.control(A, 1);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string text;
        std::intptr_t loginResult;
    };
    LoginServer::Settings refused = settings;
    refused.resultCode = 3;
    refused.resultMessage = wire("비밀번호 오류");
    LoginServer::Settings empty = settings;
    empty.servers.clear();
    const Case cases[] = {
        {"server code", [&] { loginServer.configure(refused); }, wire("비밀번호 오류"), 0},
        {"empty list", [&] { loginServer.configure(empty); }, wire("접속할 서버가 없습니다."), -1},
        {"no login server", [&] { loginServer.stop(); }, wire("로그인서버에 접속할수 없습니다."), -1},
    };
    for (const Case& c : cases) {
        window.clearInbox();
        c.arrange();
        window.clientSend(A, CD_LOGIN, loginBlock("kim"));
        ASSERT_TRUE(waitForStatusText(A, 101, -1)) << c.name;
        const auto in = window.inbox();
        EXPECT_EQ(statusText(in[static_cast<std::size_t>(
                      indexOf(in, [](const Sent& s) { return isStatusText(s, A, 101, -1); }))]),
                  c.text)
            << c.name;
        EXPECT_TRUE(eventually([&] { return process->info().overall() == OverallState::Idle; })) << c.name;
    }
}

TEST_F(ServerSessionTest, LoginServerThatNeverAnswersTimesOut)
{
    settings.silent = true;
    loginServer.configure(settings);
    startProcess(1);
    window.control(A, 1);
    const auto started = std::chrono::steady_clock::now();
    window.clientSend(A, CD_LOGIN, loginBlock("kim"));
    ASSERT_TRUE(waitForStatusText(A, 101, -1));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    const auto in = window.inbox();
    EXPECT_EQ(statusText(in.back()), wire("B로그인서버에 접속중 에러가 발생했습니다."));
    EXPECT_TRUE(eventually([&] { return process->info().overall() == OverallState::Idle; }));
}

TEST_F(ServerSessionTest, RequestIsRelayedAndItsReplyReachesTheAskingWindow)
{
    loginToBoth();
    data301.setDefaultReply("REPLYDATA");
    window.control(B, 1);
    Packet rq = clientPacket(301, "TRN03001", "", SVC_REQUEST, "1.005930.1.0");
    const std::intptr_t serialA = window.clientSend(A, CD_REQUEST, rq);
    EXPECT_EQ(serialA, 200);
    ASSERT_TRUE(window.waitFor([&](const auto& in) {
        return has(in, [&](const Sent& s) { return s.code == CD_REPLY && s.to == A; });
    }));
    const auto in = window.inbox();
    const Sent& reply = in[static_cast<std::size_t>(indexOf(in, [](const Sent& s) { return s.code == CD_REPLY; }))];
    EXPECT_EQ(reply.wParam, serialA);
    const PacketView view(reply.bytes);
    EXPECT_EQ(view.requestKey(), serialA);
    EXPECT_EQ(view.clientUse(), 7);
    EXPECT_EQ(view.resultCode(), 0);
    EXPECT_EQ(std::string(reply.bytes.begin() + 172, reply.bytes.end()), "REPLYDATA");
    EXPECT_FALSE(has(in, [](const Sent& s) { return s.code == CD_REPLY && s.to == B; }));
    // The server got the request as the client built it, with window and serial.
    const auto got = data301.log().all().back();
    EXPECT_EQ(PacketView(got).clientWindow(), A);
    EXPECT_EQ(std::string(got.begin() + 88, got.end()), "1.005930.1.0");
}

TEST_F(ServerSessionTest, LostConnectionIsLoggedInAgainWithItsSubscriptions)
{
    loginToBoth();
    std::intptr_t key = 0;
    ASSERT_NO_FATAL_FAILURE(subscribeAndSeeAPush(key));
    ASSERT_EQ(key, 300);
    window.clearInbox();

    data301.dropConnections();
    ASSERT_TRUE(window.waitFor([](const auto& in) {
        return has(in, [](const Sent& s) { return isStatus(s, A, 301, 1); });
    }));
    const auto in = window.inbox();
    const auto lost = indexOf(in, [](const Sent& s) { return isStatusText(s, A, 301, 4); });
    const auto back = indexOf(in, [](const Sent& s) { return isStatusText(s, A, 301, 1); });
    const auto ready = indexOf(in, [](const Sent& s) { return isStatus(s, A, 301, 1); });
    ASSERT_GE(lost, 0);
    EXPECT_LT(lost, back);
    EXPECT_EQ(back + 1, ready);
    EXPECT_EQ(statusText(in[static_cast<std::size_t>(lost)]), "");

    // The server sees the announcement and then the subscription again, under
    // its old key.
    ASSERT_TRUE(data301.log().waitFor([](const auto& log) { return log.size() >= 4; }, 10s));
    const auto log = data301.log().all();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(PacketView(log[log.size() - 2]).trId(), "TRN99102");
    const PacketView again(log.back());
    EXPECT_EQ(again.trId(), "TRN02001");
    EXPECT_EQ(again.requestKey(), key);
    EXPECT_EQ(data201.log().countTrId("TRN99102"), 1u);  // the other server is untouched

    // Pushes flow again under the same key.
    ASSERT_TRUE(eventually([&] { return data301.subscriptionCount() == 1; }));
    window.clearInbox();
    data301.pushNow();
    ASSERT_TRUE(window.waitFor([&](const auto& in) {
        return has(in, [&](const Sent& s) { return s.code == CD_PUSH && s.to == A && s.wParam == key; });
    }));
}

TEST_F(ServerSessionTest, FailedSendIsALostConnection)
{
    loginToBoth();
    const std::intptr_t key =
        window.clientSend(A, CD_SUBSCRIBE, clientPacket(301, "TRN02001", "005930", SVC_SUBSCRIBE, "005930"));
    ASSERT_TRUE(eventually([&] { return data301.subscriptionCount() == 1; }));
    window.clearInbox();

    // The request's send fails: the connection is replaced as after a read
    // failure, once, and the subscription goes to the new one.
    auto connection = process->servers().find(301);
    ASSERT_TRUE(connection);
    connection->failNextSend();
    window.clientSend(A, CD_REQUEST, clientPacket(301, "TRN03001", "", SVC_REQUEST, "lost"));
    ASSERT_TRUE(window.waitFor([](const auto& in) {
        return has(in, [](const Sent& s) { return isStatus(s, A, 301, 1); });
    }));
    const auto in = window.inbox();
    const auto lost = indexOf(in, [](const Sent& s) { return isStatusText(s, A, 301, 4); });
    const auto back = indexOf(in, [](const Sent& s) { return isStatusText(s, A, 301, 1); });
    ASSERT_GE(lost, 0);
    EXPECT_LT(lost, back);
    EXPECT_EQ(std::count_if(in.begin(), in.end(), [](const Sent& s) { return isStatusText(s, A, 301, 4); }), 1);
    EXPECT_NE(process->servers().find(301), connection);
    EXPECT_EQ(data301.log().countTrId("TRN99102"), 2u);
    EXPECT_EQ(data301.log().countTrId("TRN03001"), 0u);
    ASSERT_TRUE(data301.log().waitFor([](const auto& log) { return log.size() >= 4; }, 10s));
    const Packet last = data301.log().all().back();
    EXPECT_EQ(PacketView(last).trId(), "TRN02001");
    EXPECT_EQ(PacketView(last).requestKey(), key);
}

TEST_F(ServerSessionTest, MalformedLengthPrefixIsALostConnection)
{
    loginToBoth();
    window.clearInbox();
    const std::string garbage = "12a45" + std::string(83, ' ');
    data301.sendRaw(Bytes(reinterpret_cast<const std::uint8_t*>(garbage.data()), garbage.size()));
    ASSERT_TRUE(waitForStatusText(A, 301, 4));
    ASSERT_TRUE(window.waitFor([](const auto& in) {
        return has(in, [](const Sent& s) { return isStatus(s, A, 301, 1); });
    }));
    EXPECT_EQ(data301.log().countTrId("TRN99102"), 2u);
}

TEST_F(ServerSessionTest, ControlPacketsFromAServer)
{
    loginToBoth();
    window.clearInbox();

    // The disconnect notice: (101, 0) to the clients, the server back to state 0.
    data301.sendDisconnectNotice();
    ASSERT_TRUE(window.waitFor([](const auto& in) {
        return has(in, [](const Sent& s) { return isStatus(s, A, 101, 0); });
    }));
    EXPECT_TRUE(eventually([&] { return process->info().serverState(301) == SERVER_LISTED; }));

    // An unknown service type logs in again every server above 201 not
    // already doing so.
    window.clearInbox();
    Packet odd = clientPacket(201, "TRN00000", "", '7');
    data201.sendRaw(odd);
    ASSERT_TRUE(waitForStatusText(A, 301, 4));
    EXPECT_FALSE(has(window.inbox(), [](const Sent& s) { return isStatusText(s, A, 201, 4); }));
    ASSERT_TRUE(eventually([&] { return data301.log().countTrId("TRN99102") == 2; }));
}

// A server that owes nothing stays up however long it is quiet: five
// minutes of the timer with the server answering nothing, not even the
// heartbeats, bring no login of its own and no status to the windows.
TEST_F(ServerSessionTest, QuietServerThatOwesNothingIsNeverLoggedInAgain)
{
    loginToBoth();
    std::intptr_t key = 0;
    ASSERT_NO_FATAL_FAILURE(subscribeAndSeeAPush(key));
    data301.muteConnections();
    window.clearInbox();
    constexpr int FiveMinutes = 300;
    for (int second = 1; second <= FiveMinutes; ++second)
        window.tick();
    // The heartbeats went, and nothing came back.
    ASSERT_TRUE(data301.log().waitFor(
        [](const auto& log) { return PacketView(log.back()).trId() == HeartbeatTrId; }, 10s));
    EXPECT_EQ(data301.log().countTrId("TRN99102"), 1u);
    EXPECT_TRUE(window.inbox().empty());
    EXPECT_EQ(process->info().serverState(301), SERVER_LOGGED_IN);
}

// A server that owes the answer to a request and sends nothing more is
// taken as lost once it has owed it for fifteen seconds of the timer: it is
// logged in again, its subscriptions go to the new connection and pushes
// reach the window again.
TEST_F(ServerSessionTest, ServerThatOwesAnAnswerAndGoesSilentIsLoggedInAgain)
{
    loginToBoth();
    std::intptr_t key = 0;
    ASSERT_NO_FATAL_FAILURE(subscribeAndSeeAPush(key));
    data301.muteConnections();
    ASSERT_GE(window.clientSend(A, CD_REQUEST, clientPacket(301, "TRN03001", "", SVC_REQUEST, "owed")), 200);
    // Owed from the moment the send task has sent it: once the window
    // thread has routed it (a message after it is handled after it), and the
    // send task has taken what it was given.
    window.control(A, 0);
    ASSERT_TRUE(process->servers().sender().drain(10s));
    window.clearInbox();

    for (int second = 1; second < CComProcess::AnswerWait; ++second)
        window.tick();
    EXPECT_FALSE(has(window.inbox(), [](const Sent& s) { return isStatusText(s, A, 301, 4); }));
    window.tick();
    ASSERT_TRUE(waitForStatusText(A, 301, 4));
    ASSERT_TRUE(window.waitFor([](const auto& in) {
        return has(in, [](const Sent& s) { return isStatus(s, A, 301, 1); });
    }));
    EXPECT_EQ(data301.log().countTrId("TRN99102"), 2u);
    // The new connection carries the subscription and its pushes.
    ASSERT_TRUE(eventually([&] { return data301.log().countTrId("TRN02001") == 2; }));
    ASSERT_TRUE(eventually([&] { return data301.subscriptionCount() == 1; }));
    window.clearInbox();
    data301.pushNow();
    ASSERT_TRUE(window.waitFor([&](const auto& in) {
        return has(in, [&](const Sent& s) { return s.code == CD_PUSH && s.to == A && s.wParam == key; });
    }));
    // The other server, which owed nothing, was never judged.
    EXPECT_EQ(data201.log().countTrId("TRN99102"), 1u);
}

// A server may answer a request, and the answer be handled, before the
// send task has marked the request sent: that answer still settles it. The
// send task is held after writing a request to 201 until the reply has
// reached the window; 201 then stays quiet (it gets no heartbeat) and owes
// nothing, so it is never taken as lost.
TEST_F(ServerSessionTest, AnswerHandledBeforeItsRequestIsMarkedSentSettlesIt)
{
    loginToBoth();
    window.clearInbox();
    bool repliedFirst = false;
    process->servers().sender().setAfterWrite([&](Bytes packet) {
        if (PacketView(packet).trId() != "TRN03001")
            return;
        repliedFirst = window.waitFor([](const auto& in) {
            return has(in, [](const Sent& s) { return s.code == CD_REPLY && s.to == A; });
        });
    });
    ASSERT_GE(window.clientSend(A, CD_REQUEST, clientPacket(201, "TRN03001", "", SVC_REQUEST, "answered")), 200);
    window.control(A, 0);  // the request has been routed
    ASSERT_TRUE(process->servers().sender().drain(10s));
    ASSERT_TRUE(repliedFirst);

    for (int second = 1; second <= 2 * CComProcess::AnswerWait; ++second)
        window.tick();
    EXPECT_FALSE(has(window.inbox(), [](const Sent& s) { return isStatusText(s, A, 201, 4); }));
    EXPECT_EQ(process->info().serverState(201), SERVER_LOGGED_IN);
    EXPECT_EQ(data201.log().countTrId("TRN99102"), 1u);
}

// Every server connection probes a peer that vanished without closing.
TEST_F(ServerSessionTest, ServerConnectionsKeepAlive)
{
    loginToBoth();
    for (const int server : {201, 301}) {
        const auto connection = process->servers().find(server);
        ASSERT_TRUE(connection);
        const CTCPClient::KeepAlive k = connection->keepAlive();
        EXPECT_EQ(k.idle, 30) << server;
        EXPECT_EQ(k.interval, 5) << server;
        EXPECT_EQ(k.probes, 3) << server;
    }
}

// A server that stops reading while a window floods it with requests: the
// message thread never waits for room in the server's full send queue. A
// request that finds no room is dropped alone and the connection stays (a
// full queue is no sign of a lost server); a subscription still finds room,
// another window's request to another server is answered meanwhile, and
// once the server reads again, what was queued reaches it on the same
// connection.
TEST_F(ServerSessionTest, FullSendQueueNeverHoldsUpTheMessageThread)
{
    TraceRecorder traces;
    // The send to the server that stopped reading stays blocked for the
    // whole test: only a wrong judgement could end the connection.
    ASSERT_NO_FATAL_FAILURE(
        floodStoppedServer(60s, false, [&] { return traces.contains("[ERROR] SEND NOT QUEUED [301] [TRN03001]"); }));
    // The subscription finds the room that requests may not take.
    const std::intptr_t key =
        window.clientSend(A, CD_SUBSCRIBE, clientPacket(301, "TRN02001", "005930", SVC_SUBSCRIBE, "005930"));
    ASSERT_GT(key, 0);
    // Another window's request to the other server goes through.
    const std::intptr_t serial = window.clientSend(B, CD_REQUEST, clientPacket(201, "TRN05001", "", SVC_REQUEST, "fine"));
    ASSERT_GE(serial, 200);
    EXPECT_TRUE(window.waitFor([&](const auto& in) {
        return has(in, [&](const Sent& s) { return s.code == CD_REPLY && s.to == B && s.wParam == serial; });
    }));
    // The server reads again: the subscription reaches it and its pushes
    // come, and the server was never logged in again.
    data301.resumeReadingConnections();
    ASSERT_TRUE(eventually([&] { return data301.subscriptionCount() == 1; }));
    data301.pushNow();
    ASSERT_TRUE(window.waitFor([&](const auto& in) {
        return has(in, [&](const Sent& s) { return s.code == CD_PUSH && s.to == A && s.wParam == key; });
    }));
    EXPECT_FALSE(has(window.inbox(), [](const Sent& s) { return isStatusText(s, A, 301, 4) || isStatus(s, A, 301, 4); }));
    EXPECT_EQ(data301.log().countTrId("TRN99102"), 1u);
    EXPECT_FALSE(traces.contains("SEND NOT QUEUED [301] [TRN02001]"));
    EXPECT_FALSE(traces.contains("SEND TIME OUT"));
}

// A server that stops reading: the sends to it time out, and the connection
// is replaced through the re-login.
TEST_F(ServerSessionTest, ServerThatStopsReadingMakesTheSendsTimeOut)
{
    TraceRecorder traces;
    // Only the send's time-out can end the connection.
    ASSERT_NO_FATAL_FAILURE(floodStoppedServer(300ms, true, [&] {
        return has(window.inbox(), [](const Sent& s) { return isStatusText(s, A, 301, 4); });
    }));
    EXPECT_TRUE(traces.contains("SEND TIME OUT"));
    ASSERT_TRUE(window.waitFor([](const auto& in) {
        return has(in, [](const Sent& s) { return isStatus(s, A, 301, 1); });
    }));
    EXPECT_EQ(data301.log().countTrId("TRN99102"), 2u);
}

} // namespace

TEST_F(ServerSessionTest, ShutDownSendsWhatTheClientsQueuedBeforeItCloses)
{
    loginToBoth();
    std::intptr_t key = 0;
    ASSERT_NO_FATAL_FAILURE(subscribeAndSeeAPush(key));
    // A burst of requests and the cancelled subscription are still queued
    // for the send task when the quit comes.
    constexpr std::size_t Requests = 30;
    const Packet rq = clientPacket(301, "TRN03001", "", SVC_REQUEST, std::string(4000, 'r'));
    for (std::size_t i = 0; i < Requests; ++i)
        ASSERT_GE(window.clientSend(A, CD_REQUEST, rq), 200);
    window.clientSend(A, CD_UNSUBSCRIBE, clientPacket(301, "TRN02001", "005930", SVC_UNSUBSCRIBE, "005930"));
    window.control(A, 2);

    EXPECT_TRUE(data301.log().waitFor(
        [](const auto& log) {
            return std::any_of(log.begin(), log.end(), [](const Packet& p) {
                return PacketView(p).svcType() == SVC_UNSUBSCRIBE && PacketView(p).trId() == "TRN02001";
            });
        },
        10s))
        << "the cancelled subscription never reached the server";
    EXPECT_EQ(data301.log().countTrId("TRN03001"), Requests);
}
