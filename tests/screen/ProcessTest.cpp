// The screen program as a user runs it: the stand-in servers, the
// communication process and S9140 (offscreen) in an installation of their
// own, logged in the way the launcher does it. A chart library stand-in
// asks for a stock's day bars and price group; the test watches the bars
// arrive, the pushes reach the last bar, and the shut-down end both
// programs.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "MarketData.h"
#include "StandIn.h"
#include "U9140.h"
#include "UKivZUComMgr.h"
#include "platform/kobj.h"
#include "platform/proc.h"
#include "platform/qt.h"

using namespace std::chrono_literals;

namespace {

// Serves this thread's windows until `pred` holds or the time-out passes.
bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

struct State {
    int bars = 0, ticks = 0, freed = 0;
    double close = 0, price = 0;
};

class Process : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::qt::install();
        char tmpl[] = "/tmp/kivscreen-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_folder = tmpl;
        const std::filesystem::path bin = KIV_BIN_DIR;
        // No TR definitions file: the screen program carries its catalogue.
        for (const char* name : {"S9140", "KIVCOM"})
            link(bin / name, m_folder / name);
        link(FAKE_ZELCHART, m_folder / "libZELCHART.so");
        setenv("LD_LIBRARY_PATH", KIV_BIN_DIR, 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("KIV_MESSAGEBOX", "yes", 1);

        ASSERT_TRUE(m_market.load(bin / "S9140_TR.xml", m_error)) << m_error;
        m_market.install(m_server);
        ASSERT_TRUE(m_server.start(0));
        m_server.setPushInterval(100ms);
        kivservers::LoginServer::Settings settings;
        settings.servers.push_back({301, "127.0.0.1", m_server.port()});
        m_login.configure(settings);
        ASSERT_TRUE(m_login.start(0));
        std::ofstream out(m_folder / "QZSERVER.INF", std::ios::binary);
        out << "[SERVER]\r\nSERVER_IP=127.0.0.1\r\nSERVER_PORT=" << m_login.port()
            << "\r\nWAIT_TIME=5\r\nTHREAD_RECV=2\r\nTHREAD_SEND=2\r\n"
               "[MAIN]\r\nSHARE_NAME=KIVTEST\r\nCOM_PROGRAM=KIVCOM\r\nSYSTEM_NAME=KIVTEST\r\n";
    }
    void TearDown() override
    {
        for (const auto& key : m_started)
            if (!platform::proc::waitForExit(key, 0ms))
                kill(key.pid, SIGKILL);
        m_login.stop();
        m_server.stop();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    void link(const std::filesystem::path& from, const std::filesystem::path& to)
    {
        std::error_code ec;
        std::filesystem::create_hard_link(from, to, ec);
        if (ec)
            std::filesystem::copy_file(from, to, ec);
        ASSERT_FALSE(ec) << from << ": " << ec.message();
    }
    platform::ProcessKey start(const char* program, std::vector<std::string> args = {})
    {
        const platform::proc::Started started = platform::proc::start({m_folder / program, std::move(args), m_folder});
        EXPECT_FALSE(started.error) << started.error.message();
        m_started.push_back(started.key);
        return started.key;
    }
    // The communication process up, the launcher's event made (kept in
    // m_event), then the chart screen started as the launcher starts it.
    platform::ProcessKey startComAndScreen()
    {
        const platform::ProcessKey com = start("KIVCOM");
        EXPECT_NE(platform::proc::waitForWindow(com, std::nullopt, "KIVCOM", 10s), 0);
        m_event = platform::kobj::Event::create("EVENT_KIVTEST", platform::kobj::Event::Reset::Manual, false);
        EXPECT_TRUE(m_event);
        return start("S9140", {"999"});
    }
    // The installation's TR definitions file, cut in half.
    void cutDefinitionsFile()
    {
        std::ifstream in(std::filesystem::path(KIV_BIN_DIR) / "S9140_TR.xml", std::ios::binary);
        const std::string definitions((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(m_folder / "S9140_TR.xml", std::ios::binary) << definitions.substr(0, definitions.size() / 2);
    }
    State state()
    {
        State s;
        std::ifstream in(m_folder / "fakechart.state");
        std::string line;
        std::getline(in, line);
        std::sscanf(line.c_str(), "bars=%d close=%lf ticks=%d price=%lf freed=%d", &s.bars, &s.close, &s.ticks,
                    &s.price, &s.freed);
        return s;
    }

    std::filesystem::path m_folder;
    std::vector<platform::ProcessKey> m_started;
    std::string m_error;
    kivservers::MarketData m_market;
    kivservers::DataServer m_server{301};
    kivservers::LoginServer m_login;
    platform::kobj::Event m_event; // the launcher's, from startComAndScreen()
};

} // namespace

TEST_F(Process, ChartDataArriveTicksReachTheLastBarAndShutDownEndsBothPrograms)
{
    // The launcher's part: the communication process, the login, the event.
    const platform::ProcessKey com = start("KIVCOM");
    ASSERT_NE(platform::proc::waitForWindow(com, std::nullopt, "KIVCOM", 10s), 0);
    TKivZUComMgr launcher(nullptr);
    launcher.ComName = "KIVCOM";
    bool loggedIn = false;
    launcher.OnRecvStatus = [&](int server, int status, const std::string&) {
        loggedIn = loggedIn || (server == 101 && status == 1);
    };
    launcher.Initialize();
    ASSERT_TRUE(launcher.Start());
    launcher.Login("21", "demo", "demo", "");
    ASSERT_TRUE(pumpUntil([&] { return loggedIn; }, 15s));
    platform::kobj::Event event =
        platform::kobj::Event::create("EVENT_KIVTEST", platform::kobj::Event::Reset::Manual, false);
    ASSERT_TRUE(event);

    const platform::ProcessKey screen = start("S9140", {"999"});
    ASSERT_TRUE(pumpUntil([&] { return event.wait(0ms) == platform::kobj::WaitResult::Signalled; }, 20s));
    EXPECT_TRUE(platform::kobj::Mutex::open("MUTEX_KIVTEST"));

    // The chart asked for 100 day bars: they arrive, today's so far the
    // last; then the pushes move that bar.
    State history;
    ASSERT_TRUE(pumpUntil([&] { return (history = state()).bars >= 100; }, 30s)) << "bars=" << history.bars;
    // The chart counts ticks before the bars come as well: only one counted
    // after them has moved the last bar.
    const int ticksAfter = std::max(3, history.ticks + 1);
    ASSERT_TRUE(pumpUntil([&] { return state().ticks >= ticksAfter; }, 30s)) << "ticks=" << state().ticks;
    const State live = state();
    EXPECT_EQ(live.bars, 100); // no bar opened by a tick: today's came with the history
    EXPECT_EQ(live.close, live.price);
    EXPECT_EQ(std::fmod(live.price, double(kivservers::tickSize(1, std::int64_t(live.price)))), 0);
    EXPECT_GE(m_server.log().countTrId("TRN03001"), 1u);

    // Shut-down from the frame: the communication process told to quit, the
    // chart freed, both programs gone. Whether the unsubscriptions sent just
    // before the quit reach the server depends on the communication
    // process's send queue at its close; their order is pinned by the form
    // test.
    const platform::Handle form = platform::findWindow("Tfrm9140", std::nullopt);
    ASSERT_NE(form, 0);
    platform::sendMessageEx(form, WM_SCREEN_FREE, 0, 0, {5s});
    EXPECT_TRUE(pumpUntil([&] { return platform::proc::waitForExit(screen, 0ms); }, 20s));
    EXPECT_TRUE(pumpUntil([&] { return platform::proc::waitForExit(com, 0ms); }, 20s));
    EXPECT_EQ(state().freed, 1);

    // The shared tables were saved beside the program under the system
    // name: the configuration table, never the account table.
    std::ifstream saved(m_folder / "KIVTEST.XML");
    ASSERT_TRUE(saved) << "no KIVTEST.XML";
    const std::string xml((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find("CONFIG_SYSTEM"), std::string::npos) << xml;
    EXPECT_NE(xml.find("FormTranspRate"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("ACCOUNT"), std::string::npos) << xml;
}

// Files of the installation that cannot be read: the TR definitions file
// is named in one message once the screen is up; the shared tables' file
// is set aside unchanged and the exit saves the tables anew.
TEST_F(Process, UnreadableFilesAreNamedOrSetAside)
{
    cutDefinitionsFile();
    const std::string tables = "<?xml version=\"1.0\"?>\n<root><TABLE COUNT=\"1\"><TABLE0 NAME=\"CONF";
    std::ofstream(m_folder / "KIVTEST.XML", std::ios::binary) << tables;
    const std::filesystem::path boxes = m_folder / "boxes.log";
    setenv("KIV_MESSAGEBOX_LOG", boxes.c_str(), 1);
    const platform::ProcessKey screen = startComAndScreen();
    ASSERT_FALSE(HasFailure());
    const auto read = [](const std::filesystem::path& file) {
        std::ifstream log(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    };
    EXPECT_TRUE(pumpUntil([&] { return !read(boxes).empty(); }, 30s)) << "no message";
    const platform::Handle form = platform::findWindow("Tfrm9140", std::nullopt);
    ASSERT_NE(form, 0);
    platform::sendMessageEx(form, WM_SCREEN_FREE, 0, 0, {5s});
    EXPECT_TRUE(pumpUntil([&] { return platform::proc::waitForExit(screen, 0ms); }, 20s));
    unsetenv("KIV_MESSAGEBOX_LOG");
    const std::string said = read(boxes);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("TR 정의 파일을 읽을 수 없습니다"), std::string::npos) << said;
    EXPECT_NE(said.find((m_folder / "S9140_TR.xml").string()), std::string::npos) << said;

    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        if (entry.path().filename().string().starts_with("KIVTEST.unreadable-"))
            aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read(aside[0]), tables);
    EXPECT_NE(read(m_folder / "KIVTEST.XML").find("FormTranspRate"), std::string::npos);
}

// A request to end the program (the run script's Ctrl-C) while a message
// waits for an answer that nobody gives: the message is put away, the
// closing saves run and the program ends at once, not when the script gives
// up on it and kills it.
TEST_F(Process, AnEndRequestWhileAMessageWaitsEndsTheProgramAtOnce)
{
    cutDefinitionsFile();
    const std::filesystem::path boxes = m_folder / "boxes.log";
    setenv("KIV_MESSAGEBOX_LOG", boxes.c_str(), 1);
    unsetenv("KIV_MESSAGEBOX");   // the message really shows and waits
    const platform::ProcessKey screen = startComAndScreen();
    ASSERT_FALSE(HasFailure());
    unsetenv("KIV_MESSAGEBOX_LOG");
    setenv("KIV_MESSAGEBOX", "yes", 1);
    ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(boxes); }, 30s)) << "no message";
    // The box is noted just before it shows; the screen's thread serves its
    // windows again only in the loop after that, the box's own while it
    // waits: the form answering a send marks the box up.
    const platform::Handle form = platform::findWindow("Tfrm9140", std::nullopt);
    ASSERT_NE(form, 0);
    ASSERT_EQ(platform::sendMessageEx(form, platform::WM_USER, 0, 0, {20s}).status, platform::SendStatus::Ok);
    // The program does not end by itself while its message waits.
    std::this_thread::sleep_for(200ms);
    ASSERT_FALSE(platform::proc::waitForExit(screen, 0ms)) << "the message did not wait";

    ::kill(screen.pid, SIGTERM);
    EXPECT_TRUE(pumpUntil([&] { return platform::proc::waitForExit(screen, 0ms); }, 10s))
        << "the program still waits on its message";
    // The closing saves ran: the shared tables are saved beside the program.
    EXPECT_TRUE(std::filesystem::exists(m_folder / "KIVTEST.XML"));
}
