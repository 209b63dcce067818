// The configuration file and the heartbeat of the communication process.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>

#include <platform/clock.h>

#include "../client/FakeWindows.h"
#include "ComProcess.h"
#include "Config.h"
#include "FakeClientWindows.h"
#include "Logger.h"
#include "test_env.h"

using namespace comproc;
using namespace comproc::test;

namespace {

class NoWindow : public IProcessWindow {
public:
    bool post(std::uint32_t, std::intptr_t, std::intptr_t) override { return true; }
    std::intptr_t send(std::uint32_t, std::intptr_t, std::intptr_t) override { return 0; }
};

TEST(Shell, ConfigurationValuesAndDefaults)
{
    const auto file = std::filesystem::path(kivtest::runtimeDir()) / "QZSERVER.INF";
    {
        std::ofstream out(file);
        out << "[SERVER]\r\nSERVER_IP=127.0.0.1\r\nSERVER_PORT=12abc\r\nWAIT_TIME=abc\r\n"
               "THREAD_RECV=1234567890123456789\r\nTHREAD_SEND=2\r\n[MAIN]\r\nSHARE_NAME=KIVTS\r\n"
               "COM_PROGRAM=KIVCOM\r\n";
    }
    const CConfig c = readConfig(file);
    EXPECT_EQ(c.serverIp, "127.0.0.1");
    EXPECT_EQ(c.serverPort, 12);
    EXPECT_EQ(c.waitTime, 10) << "not a number of seconds";
    EXPECT_EQ(c.threadRecv, 32) << "too long to read: the nearer bound";
    EXPECT_EQ(c.threadSend, 2);
    EXPECT_EQ(c.shareName, "KIVTS");
    EXPECT_EQ(c.comProgram, "KIVCOM");
    EXPECT_EQ(c.systemName, "");

    // Numbers too long for an integer count as the nearer bound of their key.
    {
        std::ofstream out(file);
        out << "[SERVER]\r\nSERVER_PORT=99999999999\r\nWAIT_TIME=99999999999\r\nTHREAD_RECV=-99999999999\r\n"
               "THREAD_SEND= 99999999999 \r\n";
    }
    const CConfig huge = readConfig(file);
    EXPECT_EQ(huge.serverPort, 65535);
    EXPECT_EQ(huge.waitTime, std::numeric_limits<int>::max());
    EXPECT_EQ(huge.threadRecv, 1);
    EXPECT_EQ(huge.threadSend, 32);

    const CConfig none = readConfig(file.parent_path() / "missing.INF");
    EXPECT_EQ(none.serverIp, "");
    EXPECT_EQ(none.serverPort, 0);
    EXPECT_EQ(none.threadRecv, 1) << "no thread count: one thread";
    EXPECT_EQ(none.waitTime, 10) << "no time-out: 10 seconds";
    EXPECT_EQ(none.shareName, "");
}

// A run on a port of its own names it in the environment; the file's
// SERVER_PORT stays where the variable is unset or names no port.
TEST(Shell, AServerPortFromTheEnvironmentTakesThePlaceOfTheFilesOnlyWhenItIsAPort)
{
    struct Case {
        const char* value;
        int port;
        const char* trace; // null: nothing traced
    };
    const Case cases[] = {
        {"35923", 35923, "KIV_SERVER_PORT=35923 used in place of QZSERVER.INF SERVER_PORT=29100"},
        {"65535", 65535, "KIV_SERVER_PORT=65535 used in place of"},
        {"1", 1, "KIV_SERVER_PORT=1 used in place of"},
        {nullptr, 29100, nullptr},
        {"", 29100, "KIV_SERVER_PORT= is not a port: QZSERVER.INF SERVER_PORT=29100 used"},
        {"0", 29100, "KIV_SERVER_PORT=0 is not a port"},
        {"65536", 29100, "KIV_SERVER_PORT=65536 is not a port"},
        {"123456789012", 29100, "KIV_SERVER_PORT=123456789012 is not a port"},
        {"-1", 29100, "KIV_SERVER_PORT=-1 is not a port"},
        {"35923x", 29100, "KIV_SERVER_PORT=35923x is not a port"},
        {" 35923", 29100, "is not a port"},
    };
    for (const Case& c : cases) {
        TraceRecorder traces;
        CConfig config;
        config.serverPort = 29100;
        useServerPortFromEnvironment(config, c.value);
        EXPECT_EQ(config.serverPort, c.port) << (c.value ? c.value : "(unset)");
        if (c.trace) {
            EXPECT_TRUE(traces.contains(c.trace)) << c.value;
        } else {
            EXPECT_FALSE(traces.contains("KIV_SERVER_PORT")) << "nothing traced when unset";
        }
    }
}

TEST(Shell, HeartbeatGoesToIdleLoggedInServersEveryFiveSeconds)
{
    FakeClientWindows link;
    NoWindow window;
    CComProcess process(CConfig{}, link, window);
    process.info().setServers({{SERVER_LOGGED_IN, 0, 101, 0, ""},
                               {SERVER_LOGGED_IN, 0, 201, 0, ""},
                               {SERVER_LOGGED_IN, 0, 301, 0, ""},
                               {SERVER_LOGGED_IN, 0, 302, 0, ""},
                               {SERVER_RELOGIN, 0, 303, 0, ""},
                               {SERVER_LOGGED_IN, 0, 901, 0, ""}});
    // Ticks with traffic on 302 every second, none on 301.
    std::vector<int> due;
    for (int second = 1; second <= 10; ++second) {
        process.servers().markSent(302, false, 0);
        for (const int server : process.info().tickIdle())
            due.push_back(server * 100 + second);
    }
    EXPECT_EQ(due, (std::vector<int>{30105, 30110}));

    const Packet hb = CComProcess::heartbeatPacket(301);
    ASSERT_EQ(hb.size(), 112u);
    EXPECT_EQ(std::string(hb.begin(), hb.begin() + 16), "00024301TRN99999");
    EXPECT_EQ(hb[54], '1');
    EXPECT_EQ(std::count(hb.begin(), hb.end(), ' '), 112 - 16 - 1);
}

// Only a server that owes a byte back for a request or subscription is
// judged, and only after it has owed it for the whole wait: a quiet one
// that owes nothing, or one that answered meanwhile, is never taken as lost.
// What comes back while a request is being written (its answer handled
// before the writing thread marks it sent) settles that request.
TEST(Shell, OnlyAServerThatOwesAnAnswerIsTakenAsLost)
{
    CLoginInfo info;
    info.setServers({{SERVER_LOGGED_IN, 0, 301, 0, ""},
                     {SERVER_LOGGED_IN, 0, 302, 0, ""},
                     {SERVER_LOGGED_IN, 0, 303, 0, ""},
                     {SERVER_LOGGED_IN, 0, 304, 0, ""},
                     {SERVER_RELOGIN, 0, 305, 0, ""},
                     {SERVER_LOGGED_IN, 0, 306, 0, ""},
                     {SERVER_LOGGED_IN, 0, 307, 0, ""},
                     {SERVER_LOGGED_IN, 0, 308, 0, ""},
                     {SERVER_LOGGED_IN, 0, 901, 0, ""}});
    const int wait = CComProcess::AnswerWait;
    std::vector<int> lost;
    // A write with nothing from the server while it goes; `during` happens
    // between the write and its mark.
    const auto send = [&](int server, bool owesAnswer, const std::function<void()>& during = {}) {
        const std::uint64_t before = info.clearedCount(server);
        if (during)
            during();
        info.markSent(server, owesAnswer, before);
    };
    // 301 owes from the first second; 302 is quiet and owes nothing; 303 is
    // sent a request, answers something, and is sent another later; 304 is
    // sent only what has no answer; 305 is being logged in again; 306
    // answers its request before the request is marked sent; 307 owes for a
    // first request and answers it while a second one is being written; 308
    // is logged in again while a request is being written; 901 is a broker
    // module.
    send(301, true);
    send(303, true);
    send(304, false);
    send(305, true);
    send(306, true, [&] { info.markReceived(306); });
    send(307, true);
    send(308, true, [&] {
        info.setServerState(308, SERVER_RELOGIN);
        info.setServerState(308, SERVER_LOGGED_IN);
    });
    send(901, true);
    for (int second = 1; second <= 300; ++second) {
        if (second == 5)
            send(307, true, [&] { info.markReceived(307); });
        if (second == 10)
            info.markReceived(303);
        if (second == 20)
            send(303, true);
        if (second == 25)
            send(303, true);  // still owed from second 20
        for (const int server : info.tickOwed(wait))
            lost.push_back(server * 1000 + second);
    }
    EXPECT_EQ(lost, (std::vector<int>{301000 + wait, 303000 + 19 + wait}));
}

// The logger stamps each line "[YYYYMMDD HHMMSS]" with unpadded integers,
// cuts it to 259 bytes in a zero-terminated 260-byte block, sends it only to
// a viewer that existed when the logger was made, and leaves the day's file
// empty.
TEST(Shell, LoggerSendsStampedBlocksToTheViewerFoundAtCreation)
{
    platform::FakeClock clock;
    clock.setLocal({2024, 1, 5, 9, 5, 1, 0});
    platform::setClock(&clock);
    const std::filesystem::path folder = std::filesystem::path(kivtest::runtimeDir()) / "program";

    CLogger early(folder);  // no viewer yet
    EXPECT_EQ(early.viewer(), 0);
    clienttest::FakeWindow viewer("KivLogView");
    CLogger logger(folder);
    EXPECT_EQ(logger.viewer(), viewer.handle());

    early.write("never seen");
    logger.write(std::string(300, 'x'));
    logger.write("로그인 [7]");
    platform::setClock(nullptr);

    // A send waits only briefly for the viewer's answer: the blocks may come
    // in after write has returned.
    ASSERT_TRUE(viewer.waitFor([](const auto& got) { return got.size() >= 2; }, std::chrono::seconds(15)));
    const auto got = viewer.received();
    ASSERT_EQ(got.size(), 2u);
    for (const auto& r : got) {
        EXPECT_EQ(r.msg, platform::WM_COPYDATA);
        EXPECT_EQ(r.dwData, 0u);
        ASSERT_EQ(r.bytes.size(), 260u);
    }
    const std::string first(got[0].bytes.begin(), got[0].bytes.end());
    EXPECT_EQ(first.substr(0, 259), "[20240105 90501]" + std::string(259 - 16, 'x'));
    EXPECT_EQ(first[259], '\0');
    const std::string second(got[1].bytes.begin(), got[1].bytes.end());
    EXPECT_EQ(platform::text::cp949ToUtf8(second.substr(0, second.find('\0'))), "[20240105 90501]로그인 [7]\n");

    const auto daily = folder / "log" / "20240105.log";
    EXPECT_TRUE(logger.dailyFileOpen());
    EXPECT_EQ(logger.dailyFile(), daily);
    ASSERT_TRUE(std::filesystem::is_regular_file(daily));
    EXPECT_EQ(std::filesystem::file_size(daily), 0u);
}

} // namespace
