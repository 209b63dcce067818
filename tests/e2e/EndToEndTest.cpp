// The whole system on one road, as a trader meets it: the stand-in servers
// (in this process), the launcher's login form, the communication process
// KIVCOM and the chart screen S9140 with the real chart library, in an
// installation and runtime folder of their own, offscreen.
//
// The chart library is reached through a see-through library (helpers/
// probe_zelchart.cpp) that counts what the screen program feeds the chart
// and the signal marks on its charts, and carries out the test's steps
// inside the screen program as a user does them: pictures of the chart
// screen, a code typed into the control bar's code box, a click on a period
// button, the screen's save/load-setup messages. Each step leaves a PNG in
// build-test/test-output/e2e_*.png.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "LauncherTestEnv.h"
#include "MarketData.h"
#include "StandIn.h"
#include "UMain.h"
#include "UVersion.h"
#include "VersionServer.h"
#include "platform/kobj.h"
#include "platform/proc.h"
#include "platform/window.h"
#include "test_env.h"

using namespace launchertest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Sanitised programs start slowly on a loaded machine: every wait is on a
// condition, with a generous limit.
constexpr auto kLimit = 60s;
constexpr std::uint32_t kScreenFree = 2024;   // the screen program's close message

const char* const UserId = "demo";
const char* const PassWd = "demo1234";
const char* const Cert = "demo1234";

void link(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::create_hard_link(from, to, ec);
    if (ec)
        fs::copy_file(from, to, ec);
    ASSERT_FALSE(ec) << ec.message() << " " << from;
}

// What the see-through library counted in the screen program.
struct ChartState {
    std::map<std::string, int> bars;        // series key -> bars fed
    std::map<std::string, int> pushes;      // market.code -> price pushes fed
    std::map<std::string, double> price;    // market.code -> last price fed
    int marks = -1;                         // signal marks on the charts (-1: unknown)
    int barsOf(const std::string& key) const { auto it = bars.find(key); return it == bars.end() ? 0 : it->second; }
    int pushesOf(const std::string& key) const { auto it = pushes.find(key); return it == pushes.end() ? 0 : it->second; }
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        share = "E2E" + std::to_string(getpid());
        const fs::path bin = KIV_BIN_DIR;
        for (const char* name : {"KIVCOM", "S9140", "S9140_TR.xml"})
            link(bin / name, folder.path() / name);
        link(bin / "libZELCHART.so", folder.path() / "libZELCHART_real.so");
        link(PROBE_ZELCHART, folder.path() / "libZELCHART.so");
        fs::create_directories(folder.path() / "INF");
        link(bin / "INF" / "기본설정_V2.XML", folder.path() / "INF" / "기본설정_V2.XML");
        fs::create_directories(folder.path() / "user");
        setenv("LD_LIBRARY_PATH", KIV_BIN_DIR, 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("KIV_MESSAGEBOX", "yes", 1);
        // The one-second heartbeat: a loaded machine's pause is not taken
        // for a silent server.
        unsetenv("KIV_COM_TICK_MS");

        std::string error;
        ASSERT_TRUE(market.load(bin / "S9140_TR.xml", error)) << error;
        market.install(s301);
        // Every push leaving the server is counted per TR and subject.
        s301.setPushMaker([this](const std::string& trId, const std::string& subject, long sequence) {
            {
                std::lock_guard guard(sentLock);
                ++sent[trId + "/" + subject.substr(0, subject.find(' '))];
            }
            return market.push(trId, subject, sequence);
        });
        // The version server offers the TR definitions as the installation's
        // one updatable file, so the login runs the whole version check; the
        // master lists come from server 301.
        version.addFile({1, "S9140_TR.xml", "", "", "", "", "1", "20261214", readAll(bin / "S9140_TR.xml")});
        version.install(s201);
        for (const char* trId : {"TRN01001", "TRN01004"})
            s301.setPacketHandler(trId, [futures = std::string(trId) == "TRN01004"](const comproc::Packet& p) {
                return std::optional(kivservers::MarketData::masterReply(p, futures));
            });
        ASSERT_TRUE(s201.start(0));
        ASSERT_TRUE(s301.start(0));
        s301.setPushInterval(100ms);
        kivservers::LoginServer::Settings settings;
        settings.servers = {{201, "127.0.0.1", s201.port()}, {301, "127.0.0.1", s301.port()}};
        settings.account = kivservers::LoginServer::Account{UserId, PassWd, Cert};
        login.configure(settings);
        ASSERT_TRUE(login.start(0));
        folder.write("QZSERVER.INF", "[SERVER]\r\nSERVER_IP=127.0.0.1\r\nSERVER_PORT=" + std::to_string(login.port()) +
                                         "\r\nWAIT_TIME=5\r\nTHREAD_RECV=2\r\nTHREAD_SEND=2\r\n[MAIN]\r\n"
                                         "SHARE_NAME=" + share + "\r\nGROUP_ID=21\r\nCOM_PROGRAM=KIVCOM\r\n"
                                         "SYSTEM_NAME=KIVTS\r\nMAIN_PROGRAM=S9140\r\nLOGIN_PROGRAM=ZUBLogin\r\n");
    }
    void TearDown() override
    {
        form.reset();
        for (pid_t pid : started)
            if (pid > 0 && kill(pid, 0) == 0)
                kill(pid, SIGKILL);
        login.stop();
        s301.stop();
        s201.stop();
    }

    TLauncherHooks hooks()
    {
        TLauncherHooks h;
        // The cleaner would end the user's other communication processes
        // (other tests' among them): here it ends nothing.
        h.KillProcess = [](std::string_view) {};
        h.Secrets = std::make_shared<MemorySecretStore>();
        h.ExeName = "ZUBLogin";
        h.Terminate = [this] { ++terminated; };
        h.MainWait = kLimit;
        return h;
    }

    // One command to the see-through library inside the screen program.
    bool probe(std::uintptr_t command, const std::string& argument)
    {
        const platform::Handle window = platform::findWindow("KivE2EProbe", std::nullopt);
        if (!window)
            return false;
        const platform::SendOutcome out =
            platform::sendCopyData(window, 0, command,
                                   std::as_bytes(std::span(argument.data(), argument.size())), {kLimit});
        return out.status == platform::SendStatus::Ok && out.result == 1;
    }
    bool shot(const std::string& name) { return probe(1, (kivtest::outputDir() / name).string()); }
    ChartState chart()
    {
        ChartState s;
        const fs::path file = folder.path() / "probe.state";
        if (!probe(3, file.string()))
            return s;
        std::ifstream in(file);
        std::string kind, key;
        while (in >> kind) {
            if (kind == "marks") {
                in >> s.marks;
                continue;
            }
            int n = 0;
            in >> key >> n;
            if (kind == "bars") {
                s.bars[key] = n;
            } else {
                double price = 0;
                in >> price;
                s.pushes[key] = n;
                s.price[key] = price;
            }
        }
        return s;
    }
    long sentCount(const std::string& key)
    {
        std::lock_guard guard(sentLock);
        const auto it = sent.find(key);
        return it == sent.end() ? 0 : it->second;
    }
    std::string sentText()
    {
        std::lock_guard guard(sentLock);
        std::string text;
        for (const auto& [key, n] : sent)
            text += key + "=" + std::to_string(n) + " ";
        return text;
    }
    std::string layout(const std::string& name) { return readAll(folder.path() / "INF" / (name + ".GSV")); }

    TempFolder folder;
    std::string share;
    kivservers::MarketData market;
    kivservers::VersionServer version;
    kivservers::DataServer s201{201};
    kivservers::DataServer s301{301};
    kivservers::LoginServer login;
    std::mutex sentLock;
    std::map<std::string, long> sent;
    std::unique_ptr<TfrmMain> form;
    int terminated = 0;
    std::vector<pid_t> started;
};

} // namespace

TEST_F(EndToEnd, LoginChartCodePeriodIndicatorTicksLayoutRelayFaultAndShutDown)
{
    // Login: the launcher's form, filled in and sent as the user does; it
    // starts KIVCOM, logs in and starts the chart screen.
    form = std::make_unique<TfrmMain>(TLoginConfig::Read(folder.path()), hooks());
    form->show();
    ASSERT_TRUE(eventually([&] { return form->ComMgr.ServerActive(); }, kLimit));
    const platform::Handle comWindow = form->ComMgr.ComWindow();
    const pid_t comPid = platform::windowProcessId(comWindow);
    ASSERT_GT(comPid, 0);
    started.push_back(comPid);
    form->edt_UserID.setText(UserId);
    form->edt_PassWd.setText(PassWd);
    form->edt_PrivateKey.setText(Cert);
    EXPECT_TRUE(form->grab().toImage().save(QString::fromStdString((kivtest::outputDir() / "e2e_1_login.png").string())));
    form->btn_Connect.click();
    ASSERT_TRUE(eventually([&] { return terminated > 0; }, kLimit)) << form->lb_RecvMsg.text().toStdString();
    EXPECT_EQ(LoadVersionFile(folder.path() / "VERSION.INF").size(), 1u) << "the version check ran";
    const platform::ProcessKey screenKey = form->dmMain()->MainProcess();
    ASSERT_GT(screenKey.pid, 0);
    started.push_back(screenKey.pid);
    ASSERT_TRUE(eventually([&] { return platform::findWindow("KivE2EProbe", std::nullopt) != 0; }, kLimit))
        << "the chart screen loaded no chart form";

    // The chart screen opens on the default layout: four charts get their
    // bars, and the ticks of both stocks arrive.
    for (const char* key : {"1.005930.1.0", "1.005930.5.5", "1.000660.1.0", "1.000660.5.5"})
        ASSERT_TRUE(eventually([&] { return chart().barsOf(key) > 0; }, kLimit)) << key;
    ASSERT_TRUE(eventually([&] { return chart().pushesOf("1.005930") >= 3 && chart().pushesOf("1.000660") >= 3; },
                           kLimit));
    {
        const ChartState s = chart();
        for (const char* code : {"1.005930", "1.000660"}) {
            const double price = s.price.at(code);
            EXPECT_GT(price, 0) << code;
            EXPECT_EQ(std::fmod(price, double(kivservers::tickSize(1, std::int64_t(price)))), 0) << code;
        }
    }
    EXPECT_TRUE(shot("e2e_2_chart_screen.png"));
    // The chart library's form fills the screen's chart panel, also after
    // the window is resized.
    for (const auto& [size, windowWidth] : {std::pair{"", 1024}, {"1280 860", 1280}}) {
        if (*size) {
            ASSERT_TRUE(probe(10, size));
        }
        ASSERT_TRUE(probe(9, (folder.path() / "geometry").string()));
        std::istringstream in(readAll(folder.path() / "geometry"));
        int panelWidth = 0, panelHeight = 0, x = -1, y = -1, width = 0, height = 0;
        ASSERT_TRUE(in >> panelWidth >> panelHeight >> x >> y >> width >> height) << size;
        EXPECT_EQ(panelWidth, windowWidth) << size;
        EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({0, 0, panelWidth, panelHeight})) << size;
    }
    EXPECT_TRUE(shot("e2e_2_chart_screen_resized.png"));

    // The default layout's signal system (golden and dead crosses of the 20-
    // and 60-bar averages) marks the crosses of the histories.
    ASSERT_TRUE(eventually([&] { return chart().marks > 0; }, kLimit)) << chart().marks;
    EXPECT_TRUE(shot("e2e_3_signal_mark.png"));

    // A code typed into the control bar's code box: the active chart asks
    // for NAVER's day bars and they arrive, with its ticks.
    const std::size_t historyRequests = s301.log().countTrId("TRN03001");
    ASSERT_TRUE(probe(7, "035420"));
    ASSERT_TRUE(eventually([&] { return chart().barsOf("1.035420.1.0") >= 100; }, kLimit))
        << chart().barsOf("1.035420.1.0");
    EXPECT_GT(s301.log().countTrId("TRN03001"), historyRequests);
    ASSERT_TRUE(eventually([&] { return chart().pushesOf("1.035420") >= 2; }, kLimit));
    EXPECT_TRUE(shot("e2e_4_code_change.png"));

    // A period change: the week button of the period bar.
    ASSERT_TRUE(probe(8, "주"));
    ASSERT_TRUE(eventually([&] { return chart().barsOf("1.035420.2.0") > 0; }, kLimit));
    EXPECT_TRUE(shot("e2e_5_period_change.png"));

    // An indicator added as a user does: a double click on the volume
    // moving average in the chart's left panel adds it to the active chart
    // (NAVER's week chart). Layouts are saved to INF/ and loaded from user/.
    const std::string vma = "STRATEGY=\"VMA\"";
    ASSERT_TRUE(probe(4, "before"));
    EXPECT_EQ(layout("before").find(vma), std::string::npos);
    ASSERT_TRUE(probe(11, "VMA"));
    ASSERT_TRUE(probe(4, "e2e"));
    EXPECT_NE(layout("e2e").find(vma), std::string::npos);
    EXPECT_NE(layout("e2e").find("035420"), std::string::npos);
    auto load = [&](const std::string& name) {
        fs::copy_file(folder.path() / "INF" / (name + ".GSV"), folder.path() / "user" / (name + ".GSV"),
                      fs::copy_options::overwrite_existing);
        return probe(5, name);
    };
    // Each layout loaded back replaces what the charts hold: saved again, the
    // earlier one lacks the indicator, the later one has it and the code.
    ASSERT_TRUE(load("before"));
    ASSERT_TRUE(probe(4, "reloaded"));
    EXPECT_EQ(layout("reloaded").find(vma), std::string::npos);
    ASSERT_TRUE(load("e2e"));
    ASSERT_TRUE(probe(4, "reloaded"));
    EXPECT_NE(layout("reloaded").find(vma), std::string::npos);
    EXPECT_NE(layout("reloaded").find("035420"), std::string::npos);
    const long ticksReloaded = chart().pushesOf("1.005930");
    ASSERT_TRUE(eventually([&] { return chart().pushesOf("1.005930") >= ticksReloaded + 3; }, kLimit));
    EXPECT_TRUE(shot("e2e_6_indicator_added_layout_reloaded.png"));

    // The relay fault: the market-data server goes down while the charts
    // are live and comes back on its port; KIVCOM logs in again and sends
    // every subscription again.
    const int port = s301.port();
    const std::size_t subscriptions = s301.subscriptionCount();
    ASSERT_GT(subscriptions, 0u);
    s301.setPushInterval(0ms);
    s301.stop();
    const std::size_t loggedBeforeOutage = s301.log().all().size();
    std::this_thread::sleep_for(500ms);   // the outage itself, not a wait for something: the reconnection is retried
    ASSERT_TRUE(s301.start(port));
    // The ticks below go to both stocks' subscriptions: each is sent again
    // on the new connection, among all the others.
    ASSERT_TRUE(s301.log().waitFor(
        [&](const std::vector<kivservers::Packet>& log) {
            std::set<std::string> again;
            for (std::size_t k = loggedBeforeOutage; k < log.size(); ++k)
                if (const comproc::PacketView v(log[k]); v.svcType() == comproc::SVC_SUBSCRIBE && v.trId() == "TRN02001")
                    again.insert(v.subjectText().substr(0, 6));
            return again.count("005930") > 0 && again.count("000660") > 0;
        },
        kLimit));
    ASSERT_TRUE(eventually([&] { return s301.subscriptionCount() >= subscriptions; }, kLimit))
        << s301.subscriptionCount() << " of " << subscriptions;
    // Every tick after the recovery reaches the chart: pushes counted at the
    // server and in the chart. The relay gives a window that falls behind
    // only the newest push of each subscription, so the ticks go out at the
    // pace the chart screen takes them (each after the last one arrived):
    // then none may be missing and none doubled.
    const ChartState before = chart();
    std::map<std::string, long> sentBefore;
    for (const char* code : {"005930", "000660"})
        sentBefore[code] = sentCount(std::string("TRN02001/") + code);
    auto arrived = [&](const ChartState& now, const char* code) {
        return now.pushesOf(std::string("1.") + code) - before.pushesOf(std::string("1.") + code);
    };
    auto sentSince = [&](const char* code) { return sentCount(std::string("TRN02001/") + code) - sentBefore[code]; };
    constexpr int Pushes = 50;
    for (int i = 0; i < Pushes; ++i) {
        s301.pushNow();
        ASSERT_TRUE(eventually(
            [&] {
                const ChartState now = chart();
                return arrived(now, "005930") >= sentSince("005930") && arrived(now, "000660") >= sentSince("000660");
            },
            kLimit))
            << "push " << i << ": " << sentText();
    }
    const ChartState after = chart();
    for (const char* code : {"005930", "000660"}) {
        EXPECT_GE(sentSince(code), Pushes) << code << " " << sentText();
        EXPECT_EQ(arrived(after, code), sentSince(code)) << code << ": no tick lost or doubled";
    }
    EXPECT_TRUE(shot("e2e_7_after_relay_fault.png"));

    // Shut-down from the frame: the chart screen and KIVCOM end.
    const platform::Handle screen = platform::findWindow("Tfrm9140", std::nullopt);
    ASSERT_NE(screen, 0);
    platform::sendMessageEx(screen, kScreenFree, 0, 0, {5s});
    EXPECT_TRUE(eventually([&] { return platform::proc::waitForExit(screenKey, 0ms); }, kLimit));
    EXPECT_TRUE(eventually([&] { return !platform::isWindow(comWindow); }, kLimit));
}
