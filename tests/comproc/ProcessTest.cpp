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
#include "ProcessHarness.h"
#include "StandIn.h"
#include "test_env.h"

using namespace comproc;
using namespace std::chrono_literals;
using clienttest::FakeLogViewer;
using clienttest::FakeWindow;
using clienttest::Received;

namespace {

constexpr auto kStartLimit = 30s;  // a sanitised Qt program starts slowly on a loaded machine
constexpr auto kLimit = 15s;

// "[YYYYMMDD HHMMSS]<text>\n" with the time unpadded (one to six digits).
bool isStamped(std::string_view line, std::string_view text)
{
    auto digits = [&](std::size_t at) {
        std::size_t n = 0;
        while (at + n < line.size() && line[at + n] >= '0' && line[at + n] <= '9')
            ++n;
        return n;
    };
    if (line.empty() || line[0] != '[' || digits(1) != 8 || line.size() < 10 || line[9] != ' ')
        return false;
    const std::size_t time = digits(10);
    if (time < 1 || time > 6 || line.size() <= 10 + time || line[10 + time] != ']')
        return false;
    return line.substr(11 + time) == std::string(text) + "\n";
}

// Each block ends at its first zero byte.
bool hasLine(const FakeLogViewer& viewer, std::string_view text)
{
    for (const std::string& line : viewer.lines())
        if (isStamped(std::string_view(line).substr(0, line.find('\0')), text))
            return true;
    return false;
}

// An installation of its own: the program from bin/ (hard-linked, else
// copied) beside a QZSERVER.INF written by the test. The libraries stay in
// bin/, found through LD_LIBRARY_PATH.
class Process : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kivcom-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_folder = tmpl;
        const std::filesystem::path program = std::filesystem::path(KIV_BIN_DIR) / "KIVCOM";
        ASSERT_TRUE(std::filesystem::is_regular_file(program)) << program;
        std::error_code ec;
        std::filesystem::create_hard_link(program, m_folder / "KIVCOM", ec);
        if (ec)
            std::filesystem::copy_file(program, m_folder / "KIVCOM", ec);
        ASSERT_FALSE(ec) << ec.message();
        setenv("LD_LIBRARY_PATH", KIV_BIN_DIR, 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("KIV_COM_TICK_MS", "20", 1);
        setenv("KIV_MESSAGEBOX", "yes", 1);
        setenv("KIV_MESSAGEBOX_LOG", (m_folder / "boxes.log").c_str(), 1);
    }
    void TearDown() override
    {
        for (const auto& key : m_started)
            if (!platform::proc::waitForExit(key, 0ms))
                kill(key.pid, SIGKILL);
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    void writeConfig(int loginPort)
    {
        std::ofstream out(m_folder / "QZSERVER.INF", std::ios::binary);
        out << "[SERVER]\r\nSERVER_IP=127.0.0.1\r\nSERVER_PORT=" << loginPort
            << "\r\nWAIT_TIME=5\r\nTHREAD_RECV=2\r\nTHREAD_SEND=2\r\n"
               "[MAIN]\r\nSHARE_NAME=KIVTEST\r\nCOM_PROGRAM=KIVCOM\r\nSYSTEM_NAME=KIVTEST\r\n";
    }

    platform::ProcessKey start()
    {
        const platform::proc::Started started = platform::proc::start({m_folder / "KIVCOM", {}, m_folder});
        EXPECT_FALSE(started.error) << started.error.message();
        m_started.push_back(started.key);
        return started.key;
    }

    std::string file(const std::string& name)
    {
        std::ifstream in(m_folder / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path m_folder;
    std::vector<platform::ProcessKey> m_started;
};

bool isStatusMessage(const Received& r, int server, int status)
{
    return r.msg == WM_COMM_STATUS && r.wParam == server && r.lParam == status;
}

Packet request(int server, std::string_view trId, std::string_view data)
{
    Packet packet = blankPacket(hdr::RequestSize + data.size());
    setDataLength(packet, static_cast<int>(data.size()));
    setServerNo(packet, server);
    setTrId(packet, trId);
    setSubject(packet, "005930");
    setSvcType(packet, SVC_REQUEST);
    std::copy(data.begin(), data.end(), packet.begin() + hdr::RequestSize);
    return packet;
}

std::intptr_t sendBlock(platform::Handle to, platform::Handle from, std::uintptr_t code, const Packet& block)
{
    return platform::sendCopyData(to, from, code, std::as_bytes(std::span<const std::uint8_t>(block)), {kLimit}).result;
}

TEST_F(Process, ClientLogsInGetsItsReplySeesTheHeartbeatAndShutsTheProcessDown)
{
    kivservers::DataServer version(201), market(301);
    ASSERT_TRUE(version.start(0));
    ASSERT_TRUE(market.start(0));
    kivservers::LoginServer login;
    kivservers::LoginServer::Settings settings;
    settings.servers = {{201, "127.0.0.1", version.port()}, {301, "127.0.0.1", market.port()}};
    settings.alreadyConnected = true;  // the forced-login question comes up
    login.configure(settings);
    ASSERT_TRUE(login.start(0));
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
    ASSERT_TRUE(client.waitFor(
        [&](const auto& got) {
            return std::any_of(got.begin(), got.end(), [&](const Received& r) {
                return r.msg == platform::WM_COPYDATA && r.dwData == CD_REPLY && r.wParam == serial;
            });
        },
        kLimit))
        << "no reply";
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
    EXPECT_TRUE(hasLine(viewer, "LOGIN CONNECT [127.0.0.1] [" + std::to_string(login.port()) + "] [trader]"));
    EXPECT_TRUE(hasLine(viewer, "TRAY NOT AVAILABLE"));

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
    EXPECT_TRUE(hasLine(viewer, "RenCom : Mutex already exist [VEZCOM]"));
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
// empty), no threads, a login that cannot connect. The exit command of the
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

// Logs the client in through the process and waits for (101, 1).
bool logIn(platform::Handle com, FakeWindow& client)
{
    platform::sendMessageEx(com, WM_COMM_CONTROL, client.handle(), 1, {kLimit});
    sendBlock(com, client.handle(), CD_LOGIN, test::loginBlock("trader"));
    return client.waitFor(
        [](const auto& got) {
            return std::any_of(got.begin(), got.end(), [](const Received& r) { return isStatusMessage(r, 101, 1); });
        },
        kLimit);
}

// The process started against a login server that lists one market-data
// server, with the log viewer running first.
class ProcessWithMarket : public Process {
protected:
    void SetUp() override
    {
        Process::SetUp();
        // These tests drop the connection themselves: the process keeps its
        // one-second tick, so a loaded machine's pause is not taken for a
        // silent server (fifteen ticks) and answered with a login of its own.
        unsetenv("KIV_COM_TICK_MS");
        ASSERT_TRUE(market.start(0));
        kivservers::LoginServer::Settings settings;
        settings.servers = {{market.number(), "127.0.0.1", market.port()}};
        login.configure(settings);
        ASSERT_TRUE(login.start(0));
        writeConfig(login.port());
        key = start();
        com = platform::proc::waitForWindow(key, "VEZCOM", "KIVCOM", kStartLimit);
        ASSERT_NE(com, 0);
    }

    void TearDown() override
    {
        // A failure shows what the process logged, which says where a
        // recovery stopped.
        if (HasFailure())
            for (const std::string& line : viewer.lines())
                std::fprintf(stderr, "KIVCOM: %s", line.substr(0, line.find('\0')).c_str());
        Process::TearDown();
    }

    kivservers::DataServer market{301};
    kivservers::LoginServer login;
    FakeLogViewer viewer;
    platform::ProcessKey key;
    platform::Handle com = 0;
};

// Requests sent without pause by one client window from a thread of its own.
class RequestStream {
public:
    RequestStream(platform::Handle com, platform::Handle client)
        : m_thread([this, com, client] {
              const Packet rq = request(301, "TRN03001", std::string(2000, 'x'));
              while (!m_stop) {
                  if (sendBlock(com, client, CD_REQUEST, rq) >= 200)
                      ++m_answered;
              }
          })
    {
    }
    ~RequestStream()
    {
        m_stop = true;
        m_thread.join();
    }
    long answered() const { return m_answered.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_answered{0};
    std::thread m_thread;
};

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
        // Every push after the recovery reaches its window, in order.
        for (int i = 0; i < PushesAfter; ++i)
            ASSERT_EQ(market.pushNow(), 2);
        for (auto [window, subscriptionKey] : {std::pair{&first, firstKey}, std::pair{&second, secondKey}}) {
            ASSERT_TRUE(window->waitFor(
                [&](const auto& got) { return test::pushNumbers(got, subscriptionKey).size() >= PushesAfter; }, kLimit));
            std::vector<long> expected(PushesAfter);
            std::iota(expected.begin(), expected.end(), 1L);
            EXPECT_EQ(test::pushNumbers(window->received(), subscriptionKey), expected);
        }
    }
    EXPECT_GT(streamFirst.answered(), 0);
    EXPECT_GT(streamSecond.answered(), 0);
    EXPECT_EQ(market.log().countTrId("TRN99102"), static_cast<std::size_t>(Drops + 1));
    EXPECT_TRUE(hasLine(viewer, "RELOGIN SERVER[301]"));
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
    for (int i = 0; i < 5; ++i) {
        EXPECT_GE(sendBlock(com, client.handle(), CD_REQUEST, request(301, "TRN03001", "A0059301")), 200);
        std::this_thread::sleep_for(50ms);
    }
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
