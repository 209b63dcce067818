// The communication process as a program: started from its installation
// folder (offscreen, a fast timer), found by its title, driven by a client
// window through a login, a request and a shut-down, against the stand-in
// servers of this test process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <thread>
#include <sstream>

#include <platform/fs.h>
#include <platform/proc.h>

#include "../client/FakeWindows.h"
#include "ClientWindows.h"
#include "ProcessFixture.h"
#include "ProcessHarness.h"
#include "StandIn.h"
#include "test_env.h"

using namespace comproc;
using namespace std::chrono_literals;
using clienttest::FakeLogViewer;
using clienttest::FakeWindow;
using clienttest::Received;
using namespace comproc::test;

namespace {

// The version server 201 and the market server 301 on loopback, and the
// login server that names them.
testing::AssertionResult startStandIns(kivservers::DataServer& version, kivservers::DataServer& market,
                                       kivservers::LoginServer& login, bool alreadyConnected)
{
    if (!version.start(0) || !market.start(0))
        return testing::AssertionFailure() << "a data server did not start";
    kivservers::LoginServer::Settings settings;
    settings.servers = {{201, "127.0.0.1", version.port()}, {301, "127.0.0.1", market.port()}};
    settings.alreadyConnected = alreadyConnected;
    login.configure(settings);
    if (!login.start(0))
        return testing::AssertionFailure() << "the login server did not start";
    return testing::AssertionSuccess();
}

// Waits until the client window has the reply to its request `serial`.
bool waitForReply(FakeWindow& client, std::intptr_t serial)
{
    return client.waitFor(
        [&](const auto& got) {
            return std::any_of(got.begin(), got.end(), [&](const Received& r) {
                return r.msg == platform::WM_COPYDATA && r.dwData == CD_REPLY && r.wParam == serial;
            });
        },
        kLimit);
}

TEST_F(Process, ClientLogsInGetsItsReplySeesTheHeartbeatAndShutsTheProcessDown)
{
    kivservers::DataServer version(201), market(301);
    kivservers::LoginServer login;
    // The forced-login question comes up.
    ASSERT_TRUE(startStandIns(version, market, login, /*alreadyConnected=*/true));
    writeConfig(login.port());

    FakeLogViewer viewer;
    const platform::ProcessKey key = start();
    const platform::Handle com = platform::proc::waitForWindow(key, "VEZCOM", "KIVCOM", kStartLimit);
    ASSERT_NE(com, 0) << "the process's window never got its title";

    FakeWindow client("TestClient");
    EXPECT_EQ(platform::sendMessageEx(com, WM_COMM_CONTROL, client.handle(), 1, {kLimit}).status,
              platform::SendStatus::Ok);
    // The login is answered 0 at once; its outcome comes as the status.
    EXPECT_EQ(sendBlock(com, client.handle(), CD_LOGIN, test::loginBlock("trader")), 0);
    ASSERT_TRUE(client.waitFor(
        [](const auto& got) {
            return std::any_of(got.begin(), got.end(), [](const Received& r) { return isStatusMessage(r, 101, 1); });
        },
        kLimit))
        << "no status (101, 1)";
    // The server's 9111 was answered Yes through the message box: the login
    // was sent again as a forced one.
    EXPECT_EQ(file("boxes.log"), "강제접속\t이미접속중입니다. 강제 접속하시겠습니까?\n");
    const auto logins = login.log().all();
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1][hdr::RequestSize + 80], 'F');

    // A request to 301 and its reply (the stand-in echoes the data).
    const std::intptr_t serial = sendBlock(com, client.handle(), CD_REQUEST, request(301, "TRN03001", "A0059301"));
    EXPECT_GE(serial, 200);
    ASSERT_TRUE(waitForReply(client, serial)) << "no reply";
    for (const Received& r : client.received()) {
        if (r.msg == platform::WM_COPYDATA && r.dwData == CD_REPLY) {
            ASSERT_EQ(r.bytes.size(), hdr::ReplySize + 8);
            EXPECT_EQ(std::string(r.bytes.begin() + hdr::ReplySize, r.bytes.end()), "A0059301");
        }
    }

    // Idle for five ticks, 301 gets the heartbeat; 201 never does.
    ASSERT_TRUE(market.log().waitFor(
        [](const std::vector<Packet>& packets) {
            return std::any_of(packets.begin(), packets.end(),
                               [](const Packet& p) { return PacketView(p).trId() == "TRN99999"; });
        },
        kLimit))
        << "no heartbeat";
    for (const Packet& p : market.log().all()) {
        if (PacketView(p).trId() == "TRN99999") {
            EXPECT_EQ(p, CComProcess::heartbeatPacket(301));
        }
    }
    EXPECT_EQ(version.log().countTrId("TRN99999"), 0u);

    // The traces reached the viewer that ran when the process started.
    EXPECT_TRUE(waitForLine(viewer, "LOGIN CONNECT [127.0.0.1] [" + std::to_string(login.port()) + "] [trader]"));
    EXPECT_TRUE(waitForLine(viewer, "TRAY NOT AVAILABLE"));

    // Shut-down: the connections close, the window goes, the process ends.
    EXPECT_EQ(platform::sendMessageEx(com, WM_COMM_CONTROL, client.handle(), 2, {kLimit}).status,
              platform::SendStatus::Ok);
    EXPECT_TRUE(platform::proc::waitForExit(key, kLimit));
    EXPECT_EQ(platform::findWindow(std::nullopt, "KIVCOM"), 0);
    EXPECT_TRUE(test::eventually([&] { return market.connectionCount() == 0 && version.connectionCount() == 0; }, kLimit));

    // The day's log file was made beside the program and stays empty.
    const auto logs = platform::fs::findFiles(m_folder / "log", "*.log", false);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(logs[0]), 0u);
}

TEST_F(Process, SecondStartEndsAtOnceAndTheFirstStaysUp)
{
    // No login server is needed: nothing logs in.
    writeConfig(1);
    FakeLogViewer viewer;
    const platform::ProcessKey first = start();
    const platform::Handle com = platform::proc::waitForWindow(first, "VEZCOM", "KIVCOM", kStartLimit);
    ASSERT_NE(com, 0);

    const platform::ProcessKey second = start();
    EXPECT_TRUE(platform::proc::waitForExit(second, kStartLimit)) << "the second process is still running";
    // The second one may have ended before the viewer read its trace.
    EXPECT_TRUE(waitForLine(viewer, "RenCom : Mutex already exist [VEZCOM]"));
    EXPECT_EQ(platform::findWindow(std::nullopt, "KIVCOM"), com);
    EXPECT_FALSE(platform::proc::waitForExit(first, 0ms));

    // The first still answers its clients, and ends on lParam 2.
    FakeWindow client("TestClient");
    EXPECT_EQ(platform::sendMessageEx(com, WM_COMM_CONTROL, client.handle(), 1, {kLimit}).status,
              platform::SendStatus::Ok);
    EXPECT_EQ(platform::sendMessageEx(com, WM_COMM_CONTROL, client.handle(), 2, {kLimit}).status,
              platform::SendStatus::Ok);
    EXPECT_TRUE(platform::proc::waitForExit(first, kLimit));
    EXPECT_EQ(platform::findWindow(std::nullopt, "KIVCOM"), 0);
}

// Without QZSERVER.INF every value is its default: no title (COM_PROGRAM is
// empty), one thread each to receive and send, a login that cannot
// connect. The exit command of the
// tray menu ends the process.
TEST_F(Process, WithoutConfigurationEveryLoginFailsAndTheExitCommandEndsIt)
{
    FakeLogViewer viewer;
    const platform::ProcessKey key = start();
    // The last trace of the start-up comes just before the title is set.
    ASSERT_TRUE(test::eventually([&] { return hasLine(viewer, "TRAY NOT AVAILABLE"); }, kStartLimit));
    const platform::Handle com = platform::proc::waitForWindow(key, "VEZCOM", std::nullopt, kLimit);
    ASSERT_NE(com, 0);
    EXPECT_EQ(platform::findWindow(std::nullopt, "KIVCOM"), 0);

    FakeWindow client("TestClient");
    platform::sendMessageEx(com, WM_COMM_CONTROL, client.handle(), 1, {kLimit});
    EXPECT_EQ(sendBlock(com, client.handle(), CD_LOGIN, test::loginBlock("trader")), 0);
    ASSERT_TRUE(client.waitFor(
        [](const auto& got) {
            return std::any_of(got.begin(), got.end(),
                               [](const Received& r) { return r.msg == platform::WM_COPYDATA && r.dwData == CD_STATUS; });
        },
        kLimit));
    const Received status = client.received().back();
    ASSERT_EQ(status.bytes.size(), StatusBlockSize);
    EXPECT_EQ(getInt32(status.bytes, 0), 101);
    EXPECT_EQ(getInt32(status.bytes, 4), -1);
    const std::string text(status.bytes.begin() + 12, status.bytes.end());
    EXPECT_EQ(platform::text::cp949ToUtf8(text.substr(0, text.find('\0'))), "로그인서버에 접속할수 없습니다.");

    constexpr std::uint32_t WM_COMMAND = 0x0111;
    constexpr int ExitCommand = 32773;
    EXPECT_EQ(platform::sendMessageEx(com, WM_COMMAND, ExitCommand, 0, {kLimit}).status, platform::SendStatus::Ok);
    EXPECT_TRUE(platform::proc::waitForExit(key, kLimit));
    EXPECT_FALSE(platform::isWindow(com));
}

// Every TCP send of the process returns 20 ms late, so the servers' answers
// are mostly handled before the send task has marked their requests sent:
// those answers still settle them. Server 201, which gets no heartbeat,
// answers five requests and then stays quiet for more than the fifteen
// ticks a server may owe an answer; its line is kept.
TEST_F(Process, AnswersHandledWhileTheirRequestsAreStillBeingSentSettleThem)
{
    kivservers::DataServer version(201), market(301);
    kivservers::LoginServer login;
    ASSERT_TRUE(startStandIns(version, market, login, /*alreadyConnected=*/false));
    writeConfig(login.port());

    // Fifteen ticks are three seconds: a loaded machine's pause is not
    // taken for a silent server.
    setenv("KIV_COM_TICK_MS", "200", 1);
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string sanitizerOptions = sanitizer ? sanitizer : "";
    setenv("LD_PRELOAD", LATE_SEND, 1);
    // The preloaded library comes before the sanitizer's runtime.
    setenv("ASAN_OPTIONS", (sanitizerOptions + ":verify_asan_link_order=0").c_str(), 1);
    FakeLogViewer viewer;
    const platform::ProcessKey key = start();
    unsetenv("LD_PRELOAD");
    if (sanitizer)
        setenv("ASAN_OPTIONS", sanitizerOptions.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    const platform::Handle com = platform::proc::waitForWindow(key, "VEZCOM", "KIVCOM", kStartLimit);
    ASSERT_NE(com, 0);
    FakeWindow client("TestClient");
    ASSERT_TRUE(logIn(com, client));

    for (int i = 0; i < 5; ++i) {
        const std::intptr_t serial = sendBlock(com, client.handle(), CD_REQUEST, request(201, "TRN03001", "A0059301"));
        ASSERT_GE(serial, 200);
        ASSERT_TRUE(waitForReply(client, serial));
    }
    // 301, idle as well, gets a heartbeat every five ticks: five of them
    // are more than fifteen ticks of quiet on 201.
    const std::size_t heartbeats = market.log().countTrId(HeartbeatTrId);
    ASSERT_TRUE(market.log().waitFor(
        [&](const std::vector<Packet>& packets) {
            return static_cast<std::size_t>(std::count_if(packets.begin(), packets.end(), [](const Packet& p) {
                       return PacketView(p).trId() == HeartbeatTrId;
                   })) >= heartbeats + 5;
        },
        30s));
    // A block too short to be a request is refused with a trace from the
    // window's thread, which also runs the ticks: once that trace is in,
    // whatever the ticks so far traced is in too.
    const Packet shortBlock(8, ' ');
    EXPECT_EQ(sendBlock(com, client.handle(), CD_REQUEST, shortBlock), 0);
    const std::string refused = "[ERROR] CLIENT BLOCK REFUSED [CODE:" + std::to_string(CD_REQUEST) + "] [SIZE:8] [HWND:"
                                + std::to_string(client.handle()) + "]";
    ASSERT_TRUE(waitForLine(viewer, refused));
    EXPECT_FALSE(hasLine(viewer, "SERVER NOT ANSWERING [201] [15]"));
    EXPECT_EQ(version.log().countTrId("TRN99102"), 1u);
}

// Thread counts outside 1..32 are brought into that range and traced with
// the key and the count used: THREAD_RECV=2000 no longer starts 2,000
// receive threads.
TEST_F(Process, ThreadCountsOutOfRangeAreBoundedAndTraced)
{
    {
        std::ofstream out(m_folder / "QZSERVER.INF", std::ios::binary);
        out << "[SERVER]\r\nSERVER_IP=127.0.0.1\r\nSERVER_PORT=1\r\nTHREAD_RECV=2000\r\nTHREAD_SEND=-5\r\n"
               "[MAIN]\r\nSHARE_NAME=KIVTEST\r\nCOM_PROGRAM=KIVCOM\r\n";
    }
    FakeLogViewer viewer;
    const platform::ProcessKey key = start();
    const platform::Handle com = platform::proc::waitForWindow(key, "VEZCOM", "KIVCOM", kStartLimit);
    ASSERT_NE(com, 0);
    EXPECT_TRUE(waitForLine(viewer, "QZSERVER.INF THREAD_RECV=2000 is outside 1..32: 32 used"));
    EXPECT_TRUE(waitForLine(viewer, "QZSERVER.INF THREAD_SEND=-5 is outside 1..32: 1 used"));
    std::ifstream status("/proc/" + std::to_string(key.pid) + "/status");
    int threads = 0;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0)
            threads = std::stoi(line.substr(8));
    EXPECT_GT(threads, 32);
    EXPECT_LT(threads, 32 + 16) << "the receive task's 32 and the process's own few";

    constexpr std::uint32_t WM_COMMAND = 0x0111;
    constexpr int ExitCommand = 32773;
    EXPECT_EQ(platform::sendMessageEx(com, WM_COMMAND, ExitCommand, 0, {kLimit}).status, platform::SendStatus::Ok);
    EXPECT_TRUE(platform::proc::waitForExit(key, kLimit));
}

// A thread count that is missing, 0 or negative counts as 1, and one too
// long to read as the most; a connect time-out that is missing or 0 counts
// as 10 seconds. Each is traced with the key: the process still has a
// thread to receive and one to send with, and time to connect, so the login
// completes and a request is answered.
TEST_F(Process, AMissingOrBadThreadCountOrWaitTimeStillLogsIn)
{
    const struct {
        const char* timing;
        const char* trace;
    } cases[] = {
        {"WAIT_TIME=5\r\nTHREAD_RECV=2\r\n", "QZSERVER.INF THREAD_SEND is missing: 1 used"},
        {"WAIT_TIME=5\r\nTHREAD_RECV=2\r\nTHREAD_SEND=0\r\n", "QZSERVER.INF THREAD_SEND=0 is outside 1..32: 1 used"},
        {"WAIT_TIME=5\r\nTHREAD_RECV=-1\r\nTHREAD_SEND=2\r\n", "QZSERVER.INF THREAD_RECV=-1 is outside 1..32: 1 used"},
        {"WAIT_TIME=5\r\nTHREAD_RECV=99999999999\r\nTHREAD_SEND=2\r\n",
         "QZSERVER.INF THREAD_RECV=99999999999 is outside 1..32: 32 used"},
        {"THREAD_RECV=2\r\nTHREAD_SEND=2\r\n", "QZSERVER.INF WAIT_TIME is missing: 10 seconds used"},
        {"WAIT_TIME=0\r\nTHREAD_RECV=2\r\nTHREAD_SEND=2\r\n",
         "QZSERVER.INF WAIT_TIME=0 is not a positive number of seconds: 10 seconds used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timing);
        kivservers::DataServer version(201), market(301);
        kivservers::LoginServer login;
        ASSERT_TRUE(startStandIns(version, market, login, /*alreadyConnected=*/false));
        writeConfig(login.port(), c.timing);
        FakeLogViewer viewer;
        const platform::ProcessKey key = start();
        const platform::Handle com = platform::proc::waitForWindow(key, "VEZCOM", "KIVCOM", kStartLimit);
        ASSERT_NE(com, 0);
        FakeWindow client("TestClient");
        ASSERT_TRUE(logIn(com, client)) << "no status (101, 1)";
        const std::intptr_t serial = sendBlock(com, client.handle(), CD_REQUEST, request(301, "TRN03001", "A0059301"));
        ASSERT_GE(serial, 200);
        EXPECT_TRUE(waitForReply(client, serial)) << "no reply";
        EXPECT_TRUE(waitForLine(viewer, c.trace));

        EXPECT_EQ(platform::sendMessageEx(com, WM_COMM_CONTROL, client.handle(), 2, {kLimit}).status,
                  platform::SendStatus::Ok);
        EXPECT_TRUE(platform::proc::waitForExit(key, kLimit));
    }
}

// A server's refusal of the login, in CP949 as servers send their texts,
// reaches the log viewer's trace as the same Hangul.
TEST_F(Process, AServersKoreanRefusalIsTracedReadably)
{
    kivservers::LoginServer login;
    kivservers::LoginServer::Settings settings;
    settings.resultCode = kivservers::LoginServer::BadLoginCode;
    settings.resultMessage = platform::text::utf8ToCp949(kivservers::LoginServer::BadLoginMessage);
    login.configure(settings);
    ASSERT_TRUE(login.start(0));
    writeConfig(login.port());
    FakeLogViewer viewer;
    const platform::ProcessKey key = start();
    const platform::Handle com = platform::proc::waitForWindow(key, "VEZCOM", "KIVCOM", kStartLimit);
    ASSERT_NE(com, 0);
    FakeWindow client("TestClient");
    platform::sendMessageEx(com, WM_COMM_CONTROL, client.handle(), 1, {kLimit});
    sendBlock(com, client.handle(), CD_LOGIN, test::loginBlock("trader"));
    ASSERT_TRUE(client.waitFor(
        [](const auto& got) {
            return std::any_of(got.begin(), got.end(),
                               [](const Received& r) { return r.msg == platform::WM_COPYDATA && r.dwData == CD_STATUS; });
        },
        kLimit))
        << "no status";
    EXPECT_TRUE(test::eventually(
        [&] {
            return hasLine(viewer, std::string("SERVER STATUS  [8001] [") + kivservers::LoginServer::BadLoginMessage + "]");
        },
        kLimit));

    constexpr std::uint32_t WM_COMMAND = 0x0111;
    constexpr int ExitCommand = 32773;
    EXPECT_EQ(platform::sendMessageEx(com, WM_COMMAND, ExitCommand, 0, {kLimit}).status, platform::SendStatus::Ok);
    EXPECT_TRUE(platform::proc::waitForExit(key, kLimit));
}

TEST_F(ProcessWithMarket, ServerDroppingEveryConnectionWhileClientsSendIsLoggedInAgainEachTime)
{
    FakeWindow first("First"), second("Second");
    ASSERT_TRUE(logIn(com, first));
    platform::sendMessageEx(com, WM_COMM_CONTROL, second.handle(), 1, {kLimit});
    const std::intptr_t firstKey = sendBlock(com, first.handle(), CD_SUBSCRIBE, test::subscriptionPacket(301, "TRN02001", "005930"));
    const std::intptr_t secondKey = sendBlock(com, second.handle(), CD_SUBSCRIBE, test::subscriptionPacket(301, "TRN02001", "000660"));
    ASSERT_GE(firstKey, 200);
    ASSERT_GE(secondKey, 200);
    ASSERT_TRUE(test::eventually([&] { return market.subscriptionCount() == 2; }, kLimit));

    RequestStream streamFirst(com, first.handle()), streamSecond(com, second.handle());
    constexpr int Drops = 5;
    constexpr int PushesAfter = 20;
    for (int drop = 1; drop <= Drops; ++drop) {
        SCOPED_TRACE(drop);
        first.clear();
        second.clear();
        market.dropConnections();
        // Each time: (301, 4), the re-login, the subscriptions sent again, (301, 1).
        ASSERT_TRUE(first.waitFor(
            [](const auto& got) {
                return std::any_of(got.begin(), got.end(), [](const Received& r) { return isStatusMessage(r, 301, 1); });
            },
            kLimit))
            << "no re-login";
        ASSERT_TRUE(test::eventually([&] { return market.subscriptionCount() == 2; }, kLimit));
        ASSERT_FALSE(platform::proc::waitForExit(key, 0ms)) << "the process ended";
        // The pushes after the recovery reach their windows in order, none
        // twice, up to the last one. A window that the loaded machine makes
        // fall behind may be given only the latest of them (the relay keeps
        // the newest push of a subscription for a slow window), so earlier
        // numbers can be missing but never out of order.
        for (int i = 0; i < PushesAfter; ++i)
            ASSERT_EQ(market.pushNow(), 2);
        for (auto [window, subscriptionKey] : {std::pair{&first, firstKey}, std::pair{&second, secondKey}}) {
            ASSERT_TRUE(window->waitFor(
                [&](const auto& got) {
                    const std::vector<long> numbers = test::pushNumbers(got, subscriptionKey);
                    return !numbers.empty() && numbers.back() == PushesAfter;
                },
                kLimit));
            const std::vector<long> numbers = test::pushNumbers(window->received(), subscriptionKey);
            EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end())
                        && std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end())
                << ::testing::PrintToString(numbers);
            EXPECT_GE(numbers.front(), 1);
        }
    }
    EXPECT_GT(streamFirst.answered(), 0);
    EXPECT_GT(streamSecond.answered(), 0);
    EXPECT_EQ(market.log().countTrId("TRN99102"), static_cast<std::size_t>(Drops + 1));
    EXPECT_TRUE(waitForLine(viewer, "RELOGIN SERVER[301]"));
    EXPECT_FALSE(platform::proc::waitForExit(key, 0ms));
    EXPECT_EQ(platform::sendMessageEx(com, WM_COMM_CONTROL, first.handle(), 2, {kLimit}).status,
              platform::SendStatus::Ok);
    EXPECT_TRUE(platform::proc::waitForExit(key, kLimit));
}

TEST_F(ProcessWithMarket, DisconnectNoticeThenDropLeavesTheProcessUpWithoutRelogin)
{
    FakeWindow client("Client");
    ASSERT_TRUE(logIn(com, client));

    market.sendDisconnectNotice();
    ASSERT_TRUE(client.waitFor(
        [](const auto& got) {
            return std::any_of(got.begin(), got.end(), [](const Received& r) { return isStatusMessage(r, 101, 0); });
        },
        kLimit));
    market.dropConnections();
    ASSERT_TRUE(test::eventually([&] { return hasLine(viewer, "Relogin Error not Found !! [301]"); }, kLimit));
    // Requests after the drop are answered with their serials; their sends
    // fail on the dead connection and are traced, and the process stays up.
    for (int i = 0; i < 5; ++i)
        EXPECT_GE(sendBlock(com, client.handle(), CD_REQUEST, request(301, "TRN03001", "A0059301")), 200);
    EXPECT_TRUE(test::eventually(
        [&] {
            for (const std::string& line : viewer.lines())
                if (line.find("[ERROR] SEND PACKET !!") != std::string::npos)
                    return true;
            return false;
        },
        kLimit));
    EXPECT_FALSE(platform::proc::waitForExit(key, 0ms)) << "the process ended";
    EXPECT_EQ(market.log().countTrId("TRN99102"), 1u);  // no re-login
    EXPECT_EQ(platform::sendMessageEx(com, WM_COMM_CONTROL, client.handle(), 2, {kLimit}).status,
              platform::SendStatus::Ok);
    EXPECT_TRUE(platform::proc::waitForExit(key, kLimit));
}

} // namespace

namespace {

// A server numbered 900 and above served by the stand-in broker module that
// lies beside the program: its answer to a request and its pushes reach the
// client window as notices.
TEST_F(Process, BrokerModuleBesideTheProgramAnswersAndAnnouncesItsPushes)
{
    kivservers::DataServer market(301);
    ASSERT_TRUE(market.start(0));
    kivservers::LoginServer login;
    kivservers::LoginServer::Settings settings;
    settings.servers = {{301, "127.0.0.1", market.port()}, {901, "KivBroker.dll", 0}};
    login.configure(settings);
    ASSERT_TRUE(login.start(0));
    writeConfig(login.port());
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(KIV_BIN_DIR) / "libKivBroker.so", m_folder / "libKivBroker.so", ec);
    ASSERT_FALSE(ec) << ec.message();
    setenv("KIV_BROKER_PUSH_MS", "20", 1);

    const platform::ProcessKey key = start();
    const platform::Handle com = platform::proc::waitForWindow(key, "VEZCOM", "KIVCOM", kStartLimit);
    ASSERT_NE(com, 0);
    FakeWindow client("TestClient");
    platform::sendMessageEx(com, WM_COMM_CONTROL, client.handle(), 1, {kLimit});
    EXPECT_EQ(sendBlock(com, client.handle(), CD_LOGIN, test::loginBlock("trader")), 0);
    ASSERT_TRUE(client.waitFor(
        [](const auto& got) {
            return std::any_of(got.begin(), got.end(), [](const Received& r) { return isStatusMessage(r, 101, 1); });
        },
        kLimit));

    Packet subscription = request(901, "TRN02001", "");
    subscription[hdr::SvcType] = SVC_SUBSCRIBE;
    const std::intptr_t subscriptionKey = sendBlock(com, client.handle(), CD_SUBSCRIBE, subscription);
    ASSERT_GE(subscriptionKey, 200);
    const std::intptr_t serial = sendBlock(com, client.handle(), CD_REQUEST, request(901, "TRN05001", "HELLO"));
    ASSERT_GE(serial, 200);
    auto pushNotices = [&](const std::vector<Received>& got) {
        return std::count_if(got.begin(), got.end(), [&](const Received& r) {
            return r.msg == WM_COMM_MODULE_PUSH && r.wParam >= subscriptionKey
                   && r.wParam < subscriptionKey + CPacketData::RingSize
                   && r.lParam > static_cast<std::intptr_t>(hdr::RequestSize);
        });
    };
    ASSERT_TRUE(client.waitFor(
        [&](const auto& got) {
            return pushNotices(got) >= 2 && std::any_of(got.begin(), got.end(), [&](const Received& r) {
                       return r.msg == WM_COMM_MODULE_REPLY && r.wParam == serial && r.lParam == 5;
                   });
        },
        kLimit))
        << "no reply or push notices from the module";
    for (const Received& r : client.received())
        EXPECT_FALSE(r.msg == platform::WM_COPYDATA && (r.dwData == CD_PUSH || r.dwData == CD_REPLY));

    // Shut-down with the module still pushing.
    EXPECT_EQ(platform::sendMessageEx(com, WM_COMM_CONTROL, client.handle(), 2, {kLimit}).status,
              platform::SendStatus::Ok);
    EXPECT_TRUE(platform::proc::waitForExit(key, kLimit));
}

} // namespace
