// Tick to pixel: the time from a price push leaving the stand-in market-data
// server to the end of the chart screen's first repaint after the push was
// fed to the chart, through KIVCOM and S9140 with the real chart library
// (offscreen), in an installation and runtime folder of their own.
//
// The chart screen opens on the installation's default layout: four charts
// of two stocks (005930 and 000660, day and 5-minute bars). A see-through
// chart library (tests/e2e/helpers/probe_zelchart.cpp) stamps each price push
// when the screen feeds it to the chart and when the window's repaint that
// follows has ended; both stamps and the server's are on the steady clock.
//
//   Latency:    pushes of 005930 at 100 per second (KIV_BENCH_E2E_PUSHES,
//               default 10,000); median and 99th percentile. A push that
//               never reached the chart fails the run (an error with what
//               may explain it, and a non-zero exit); the times are then 0.
//               KIV_BENCH_E2E_DUMP=<file> writes each push's server send,
//               feed and repaint-end times (ns, steady clock), one push a
//               line, to look at the slow ones.
//   Throughput: price pushes of both stocks at rising rates for 2 s each; a
//               rate is held when every push reached the chart and the last
//               one did so within 100 ms of leaving the server. The counter
//               is the highest rate held (pushes per second).
#include <benchmark/benchmark.h>

#include "bench_env.h"

#include <QCoreApplication>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MarketData.h"
#include "StandIn.h"
#include "UKivZUComMgr.h"
#include "platform/kobj.h"
#include "platform/proc.h"
#include "platform/qt.h"
#include "platform/window.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::int64_t nowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

struct Stamp {
    std::string key;
    std::int64_t fed = 0, painted = 0;
};

// The system on loopback: servers in this process, KIVCOM and S9140 started
// from a private installation, logged in as the launcher does.
class System {
public:
    bool start(std::string& error)
    {
        kivbench::privateRuntime();
        char tmpl[] = "/tmp/kivbench-e2e-XXXXXX";
        if (!::mkdtemp(tmpl))
            return fail(error, "no folder");
        m_folder = tmpl;
        const fs::path bin = KIV_BIN_DIR;
        std::error_code ec;
        fs::create_directories(m_folder / "INF");
        for (auto [from, to] : std::vector<std::pair<fs::path, fs::path>>{
                 {bin / "KIVCOM", "KIVCOM"}, {bin / "S9140", "S9140"}, {bin / "S9140_TR.xml", "S9140_TR.xml"},
                 {bin / "libZELCHART.so", "libZELCHART_real.so"}, {PROBE_ZELCHART, "libZELCHART.so"},
                 {bin / "INF" / "기본설정_V2.XML", "INF/기본설정_V2.XML"}}) {
            fs::create_hard_link(from, m_folder / to, ec);
            if (ec)
                fs::copy_file(from, m_folder / to, ec);
            if (ec)
                return fail(error, from.string() + ": " + ec.message());
        }
        ::setenv("LD_LIBRARY_PATH", KIV_BIN_DIR, 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("KIV_MESSAGEBOX", "yes", 1);
        if (!m_market.load(bin / "S9140_TR.xml", error))
            return false;
        m_market.install(m_server);
        if (!m_server.start(0))
            return fail(error, "server 301");
        kivservers::LoginServer::Settings settings;
        settings.servers.push_back({301, "127.0.0.1", m_server.port()});
        m_login.configure(settings);
        if (!m_login.start(0))
            return fail(error, "login server");
        std::ofstream(m_folder / "QZSERVER.INF", std::ios::binary)
            << "[SERVER]\r\nSERVER_IP=127.0.0.1\r\nSERVER_PORT=" << m_login.port()
            << "\r\nWAIT_TIME=5\r\nTHREAD_RECV=2\r\nTHREAD_SEND=2\r\n"
               "[MAIN]\r\nSHARE_NAME=KIVBENCH\r\nCOM_PROGRAM=KIVCOM\r\nSYSTEM_NAME=KIVBENCH\r\n";

        m_com = startProgram("KIVCOM", {});
        if (platform::proc::waitForWindow(m_com, std::nullopt, "KIVCOM", 60s) == 0)
            return fail(error, "KIVCOM did not start");
        m_launcher = std::make_unique<TKivZUComMgr>(nullptr);
        m_launcher->ComName = "KIVCOM";
        bool loggedIn = false;
        m_launcher->OnRecvStatus = [&](int server, int status, const std::string&) {
            loggedIn = loggedIn || (server == 101 && status == 1);
        };
        m_launcher->Initialize();
        if (!m_launcher->Start())
            return fail(error, "no connection to KIVCOM");
        m_launcher->Login("21", "demo", "demo", "");
        if (!pumpUntil([&] { return loggedIn; }, 60s))
            return fail(error, "no login");
        m_event = platform::kobj::Event::create("EVENT_KIVBENCH", platform::kobj::Event::Reset::Manual, false);
        m_screen = startProgram("S9140", {"999"});
        if (!pumpUntil([&] { return platform::findWindow("KivE2EProbe", std::nullopt) != 0; }, 60s))
            return fail(error, "the chart screen loaded no chart");
        // The four charts have their bars and the ticks of both stocks reach
        // the chart: a few of each, not a few of either, since a run whose
        // measured stock was never subscribed would lose every push.
        m_server.setPushInterval(100ms);
        std::map<std::string, int> fed;
        if (!pumpUntil(
                [&] {
                    for (const Stamp& s : stamps())
                        ++fed[s.key];
                    return fed["1.005930"] >= 3 && fed["1.000660"] >= 3;
                },
                60s))
            return fail(error, "the ticks of 005930 (" + std::to_string(fed["1.005930"]) + ") or 000660 (" +
                                   std::to_string(fed["1.000660"]) + ") do not reach the chart;" + diagnosis());
        m_server.setPushInterval(0ms);
        pumpUntil([] { return false; }, 300ms);   // the last timed pushes land
        stamps();
        return true;
    }
    ~System()
    {
        for (const auto& key : {m_screen, m_com})
            if (key.pid > 0 && !platform::proc::waitForExit(key, 0ms))
                ::kill(key.pid, SIGKILL);
        m_launcher.reset();
        m_login.stop();
        m_server.stop();
        std::error_code ec;
        if (!m_folder.empty())
            fs::remove_all(m_folder, ec);
    }

    kivservers::DataServer& server() { return m_server; }

    // What may explain pushes that never reached the chart.
    std::string diagnosis()
    {
        std::string why;
        if (platform::proc::waitForExit(m_screen, 0ms))
            why += " the chart screen has ended;";
        if (platform::proc::waitForExit(m_com, 0ms))
            why += " KIVCOM has ended;";
        if (!platform::findWindow("KivE2EProbe", std::nullopt))
            why += " the chart screen's probe window is gone;";
        why += " the server holds " + std::to_string(m_server.subscriptionCount()) + " subscriptions (";
        for (const kivservers::Packet& packet : m_server.log().all()) {
            const comproc::PacketView view(packet);
            if (view.svcType() == comproc::SVC_SUBSCRIBE || view.svcType() == comproc::SVC_UNSUBSCRIBE) {
                std::string subject = view.subjectText();
                subject.erase(subject.find_last_not_of(' ') + 1);
                why += std::string(view.svcType() == comproc::SVC_SUBSCRIBE ? " +" : " -") + std::string(view.trId()) +
                       "/" + subject;
            }
        }
        return why + " )";
    }

    // The stamps of the price pushes fed since the last call.
    std::vector<Stamp> stamps()
    {
        std::vector<Stamp> out;
        const platform::Handle probe = platform::findWindow("KivE2EProbe", std::nullopt);
        const std::string file = (m_folder / "times").string();
        if (!probe)
            return out;
        const auto sent = platform::sendCopyData(probe, 0, 6, std::as_bytes(std::span(file.data(), file.size())), {10s});
        if (sent.status != platform::SendStatus::Ok || sent.result != 1)
            return out;
        std::ifstream in(file);
        Stamp s;
        while (in >> s.key >> s.fed >> s.painted)
            out.push_back(s);
        return out;
    }

private:
    static bool fail(std::string& error, const std::string& why)
    {
        error = why;
        return false;
    }
    platform::ProcessKey startProgram(const char* name, std::vector<std::string> args)
    {
        const auto started = platform::proc::start({m_folder / name, std::move(args), m_folder});
        return started.key;
    }

    fs::path m_folder;
    kivservers::MarketData m_market;
    kivservers::DataServer m_server{301};
    kivservers::LoginServer m_login;
    std::unique_ptr<TKivZUComMgr> m_launcher;
    platform::kobj::Event m_event;
    platform::ProcessKey m_com, m_screen;
};

System* systemOnce(benchmark::State& state)
{
    static std::unique_ptr<System> system;
    static std::string error;
    if (!system && error.empty()) {
        platform::qt::install();
        // The system goes while the application still exists.
        qAddPostRoutine([] { system.reset(); });
        system = std::make_unique<System>();
        if (!system->start(error))
            system.reset();
    }
    if (!system)
        state.SkipWithError(("the system did not start: " + error).c_str());
    return system.get();
}

// Sends `count` pushes to every subscription at `perSecond` pushNow calls a
// second; the server-side send time of each call.
std::vector<std::int64_t> pace(kivservers::DataServer& server, int count, double perSecond, int* written = nullptr)
{
    std::vector<std::int64_t> sent;
    sent.reserve(count);
    const auto gap = std::chrono::nanoseconds(static_cast<std::int64_t>(1e9 / perSecond));
    auto next = Clock::now();
    for (int i = 0; i < count; ++i) {
        std::this_thread::sleep_until(next);
        sent.push_back(nowNs());
        const int n = server.pushNow();
        if (written)
            *written += n;
        next += gap;
        if ((i & 31) == 0)
            QCoreApplication::processEvents();
    }
    return sent;
}

std::vector<Stamp> collect(System& system, const std::string& key, std::size_t expected, std::size_t* others = nullptr)
{
    std::vector<Stamp> got;
    pumpUntil(
        [&] {
            for (Stamp& s : system.stamps())
                if (s.key == key)
                    got.push_back(s);
                else if (others)
                    ++*others;
            return got.size() >= expected &&
                   std::all_of(got.begin(), got.end(), [](const Stamp& s) { return s.painted != 0; });
        },
        10s);   // a push not there by then was dropped on the way
    return got;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
}

void BM_TickToPixelLatency(benchmark::State& state)
{
    System* system = systemOnce(state);
    if (!system)
        return;
    const char* env = std::getenv("KIV_BENCH_E2E_PUSHES");
    const int pushes = env ? std::max(1, std::atoi(env)) : 10000;
    std::vector<double> latencies, relay, screen;
    int unpainted = 0, lost = 0, written = 0;
    std::size_t otherCodes = 0;
    for (auto _ : state) {
        const std::vector<std::int64_t> sent = pace(system->server(), pushes, 100, &written);
        const std::vector<Stamp> got = collect(*system, "1.005930", sent.size(), &otherCodes);
        // Pushes are matched to their stamps by order: with one lost, the
        // times say nothing, and only the loss is reported. (The loop runs
        // to its end: leaving the benchmark's own loop early aborts the run.)
        lost += static_cast<int>(sent.size() - std::min(sent.size(), got.size()));
        if (const char* dump = std::getenv("KIV_BENCH_E2E_DUMP"); dump && lost == 0) {
            std::ofstream out(dump);
            for (std::size_t i = 0; i < sent.size(); ++i)
                out << sent[i] << ' ' << got[i].fed << ' ' << got[i].painted << '\n';
        }
        for (std::size_t i = 0; lost == 0 && i < sent.size(); ++i)
            if (got[i].painted != 0) {
                latencies.push_back((got[i].painted - sent[i]) / 1e6);
                relay.push_back((got[i].fed - sent[i]) / 1e6);
                screen.push_back((got[i].painted - got[i].fed) / 1e6);
            } else
                ++unpainted;
    }
    state.counters["lost"] = lost;
    state.counters["median_ms"] = percentile(latencies, 0.5);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
    // Where the time goes: server to the chart's feed (the relay and the
    // screen's decoding), and feed to the end of the repaint.
    state.counters["relay_median_ms"] = percentile(relay, 0.5);
    state.counters["paint_median_ms"] = percentile(screen, 0.5);
    state.counters["pushes"] = static_cast<double>(latencies.size());
    state.counters["unpainted"] = unpainted;
    if (lost > 0)
        state.SkipWithError((std::to_string(lost) + " pushes lost; " + std::to_string(written) +
                             " sent on the server's connections; " + std::to_string(otherCodes) +
                             " pushes of other codes reached the chart;" + system->diagnosis())
                                .c_str());
}
BENCHMARK(BM_TickToPixelLatency)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PushesHeldWithFourCharts(benchmark::State& state)
{
    System* system = systemOnce(state);
    if (!system)
        return;
    double held = 0;
    // The first rate not held, and why: pushes that did not reach the chart,
    // and how far behind the last one was.
    double notHeld = 0, missing = 0, lastLagMs = 0;
    for (auto _ : state) {
        // Each pushNow sends one price push of each of the two stocks.
        for (double rate : {250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0}) {
            const double calls = rate / 2;
            const int count = std::max(1, static_cast<int>(calls * 2));   // 2 s
            const std::vector<std::int64_t> sent = pace(system->server(), count, calls);
            const std::vector<Stamp> a = collect(*system, "1.005930", sent.size());
            // The fed stamps of the other stock were read and dropped by
            // collect(); the last push of this one tells how far behind the
            // chart was when the sending ended.
            const double lagMs = a.empty() ? 0 : (a.back().fed - sent.back()) / 1e6;
            if (a.size() != sent.size() || lagMs > 100) {
                notHeld = rate;
                missing = static_cast<double>(sent.size()) - static_cast<double>(a.size());
                lastLagMs = lagMs;
                break;
            }
            held = rate;
        }
    }
    state.counters["held_pushes_per_s"] = held;
    state.counters["not_held_per_s"] = notHeld;
    state.counters["not_held_missing"] = missing;
    state.counters["not_held_lag_ms"] = lastLagMs;
}
BENCHMARK(BM_PushesHeldWithFourCharts)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
