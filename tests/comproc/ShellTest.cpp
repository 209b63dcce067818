// The configuration file and the heartbeat of the communication process.
#include <gtest/gtest.h>

#include <fstream>

#include "ComProcess.h"
#include "Config.h"
#include "FakeClientLink.h"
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
    EXPECT_EQ(c.waitTime, 0);
    EXPECT_EQ(c.threadRecv, 0);  // only 15 characters are read: out of range
    EXPECT_EQ(c.threadSend, 2);
    EXPECT_EQ(c.shareName, "KIVTS");
    EXPECT_EQ(c.comProgram, "KIVCOM");
    EXPECT_EQ(c.systemName, "");

    const CConfig none = readConfig(file.parent_path() / "missing.INF");
    EXPECT_EQ(none.serverIp, "");
    EXPECT_EQ(none.serverPort, 0);
    EXPECT_EQ(none.threadRecv, 0);
    EXPECT_EQ(none.shareName, "");
}

TEST(Shell, HeartbeatGoesToIdleLoggedInServersEveryFiveSeconds)
{
    FakeClientLink link;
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
        process.servers().markActivity(302);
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

} // namespace
