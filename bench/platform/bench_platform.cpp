// Message-path speed: a WM_COPYDATA round trip of 200 bytes to another
// process, measured beside a bare blocking Unix-socket ping-pong of the same
// size (the machine's floor), plus the same-thread send and FindWindow.
#include <benchmark/benchmark.h>

#include "bench_env.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "plat_protocol.h"
#include "platform/message_loop.h"
#include "platform/proc.h"
#include "platform/window.h"

// Passed to posix_spawn so the helper inherits this process's environment, including
// QT_QPA_PLATFORM when it was set just before.
extern char** environ;

namespace {

using SteadyClock = std::chrono::steady_clock;
// One payload size for the copy-data and socket benchmarks, so their latencies compare like for
// like.
constexpr std::size_t kBytes = 200;

using kivbench::privateRuntime;

// Sorts the per-iteration samples and reports nearest-rank percentiles. With 1000 samples p50 is
// us[500] and p99 is us[990]; with one sample both are us[0]. Without samples no counters are set.
void reportLatency(benchmark::State& state, std::vector<double>& us)
{
    if (us.empty())
        return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// plat_helper's echo window in a child process.
struct EchoHelper {
    // Stays -1 when the spawn fails, and the destructor then kills nothing.
    pid_t pid = -1;
    // Stays 0 unless a READY line was read, which copyDataRoundTrips treats as the helper not
    // starting.
    platform::Handle handle = 0;

    explicit EchoHelper(const char* program = "plat_helper")
    {
        int fds[2];
        // O_CLOEXEC keeps the helper's own copies of both pipe ends closed across exec. Its only
        // write end is the stdout made by the dup2, so the read loop sees EOF if the helper exits.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        std::string prog = std::string(KIV_BIN_DIR) + "/" + program;
        // The Qt helper takes its arguments without the leading "window" word.
        const bool qt = std::string(program) == "plat_qt_helper";
        std::string a1 = "window", a2 = "BenchEcho", a3 = "echo";
        char* plain[] = {prog.data(), a1.data(), a2.data(), a3.data(), nullptr};
        char* withQt[] = {prog.data(), a2.data(), a3.data(), nullptr};
        char** argv = qt ? withQt : plain;
        // An overwrite flag of 0 keeps any value already set. The variable is set in this process,
        // so it stays for later spawns too.
        if (qt)
            ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        // The pid is forced back to -1 on failure so that the destructor does not act on whatever
        // posix_spawn left there.
        if (::posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv, environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(fds[1]);
        std::string line;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        // Reads one byte at a time up to the first newline, EOF or error. Each byte waits at most
        // 10 s, since the poll timeout restarts per byte.
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(fds[0]);
        // Expects "READY <number>". Text that does not parse as a number gives 0, which counts as
        // not started.
        if (line.rfind("READY ", 0) == 0)
            handle = std::atoi(line.c_str() + 6);
    }
    ~EchoHelper()
    {
        // SIGKILL, then waitpid to reap the child so no zombie remains.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// Times each sendCopyData on its own with the steady clock, so every round trip gives one sample.
// The run stops at the first status other than Ok.
void copyDataRoundTrips(benchmark::State& state, const char* receiver)
{
    privateRuntime();
    EchoHelper helper(receiver);
    if (!helper.handle) {
        state.SkipWithError("plat_helper did not start");
        return;
    }
    platform::MessageLoop loop;   // the sender also owns a window, as real clients do
    platform::Window self = platform::Window::create(
        {"BenchSender", "sender"}, [](const platform::Message&) -> std::intptr_t { return 0; });
    std::vector<std::byte> bytes(kBytes, std::byte{0x41});
    std::vector<double> us;
    // Room for 1,048,576 samples, so push_back does not reallocate inside the timed loop until
    // that count is passed.
    us.reserve(1 << 20);
    for (auto _ : state) {
        const auto t0 = SteadyClock::now();
        const platform::SendOutcome out = platform::sendCopyData(helper.handle, self.handle(), 7, bytes);
        us.push_back(std::chrono::duration<double, std::micro>(SteadyClock::now() - t0).count());
        // Checked after the sample is recorded, so the failed send still counts in the
        // percentiles.
        if (out.status != platform::SendStatus::Ok) {
            state.SkipWithError("send failed");
            break;
        }
        benchmark::DoNotOptimize(out.result);
    }
    reportLatency(state, us);
}

void BM_CopyDataRoundTrip(benchmark::State& state) { copyDataRoundTrips(state, "plat_helper"); }
// Real time is used because the round trip mostly waits on another process rather than using this
// thread's CPU.
BENCHMARK(BM_CopyDataRoundTrip)->UseRealTime()->MinTime(2.0);

// A round trip to a window served by the Qt event loop (the chart screen's
// and the launcher's windows), with the same block.
void BM_QtLoopRoundTrip(benchmark::State& state) { copyDataRoundTrips(state, "plat_qt_helper"); }
BENCHMARK(BM_QtLoopRoundTrip)->UseRealTime()->MinTime(2.0);

// The floor: a blocking AF_UNIX ping-pong of the same size with a child.
void BM_SocketPingPong(benchmark::State& state)
{
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
        state.SkipWithError("socketpair failed");
        return;
    }
    // The child echoes every 200-byte message back. When the parent closes sv[0], recv returns 0
    // and the child exits, which lets the waitpid below return.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(sv[0]);
        char buf[kBytes];
        for (;;) {
            std::size_t got = 0;
            // A stream socket may split a message, so the loop reads until all kBytes have
            // arrived.
            while (got < kBytes) {
                const ssize_t n = ::recv(sv[1], buf + got, kBytes - got, 0);
                if (n <= 0)
                    ::_exit(0);
                got += static_cast<std::size_t>(n);
            }
            // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
            if (::send(sv[1], buf, kBytes, MSG_NOSIGNAL) != static_cast<ssize_t>(kBytes))
                ::_exit(0);
        }
    }
    ::close(sv[1]);
    char buf[kBytes] = {};
    std::vector<double> us;
    us.reserve(1 << 20);
    for (auto _ : state) {
        const auto t0 = SteadyClock::now();
        ::send(sv[0], buf, kBytes, MSG_NOSIGNAL);
        std::size_t got = 0;
        // The same partial-read loop. On EOF or error it breaks, and the sample is still recorded.
        while (got < kBytes) {
            const ssize_t n = ::recv(sv[0], buf + got, kBytes - got, 0);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        us.push_back(std::chrono::duration<double, std::micro>(SteadyClock::now() - t0).count());
    }
    ::close(sv[0]);
    ::waitpid(child, nullptr, 0);
    reportLatency(state, us);
}
BENCHMARK(BM_SocketPingPong)->UseRealTime()->MinTime(2.0);

// The window procedure returns wParam + 1, so each sendMessage with wParam 1 returns 2. This
// measures dispatch on the sender's own thread.
void BM_SendSameThread(benchmark::State& state)
{
    privateRuntime();
    platform::MessageLoop loop;
    platform::Window w = platform::Window::create(
        {"BenchSelf", "self"}, [](const platform::Message& m) -> std::intptr_t { return m.wParam + 1; });
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::sendMessage(w.handle(), platform::WM_USER, 1, 0));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_SendSameThread);

// FindWindow over 64 rows, without and with a match.
void BM_FindWindow(benchmark::State& state)
{
    privateRuntime();
    platform::MessageLoop loop;
    std::vector<platform::Window> windows;
    // 64 windows share the class "BenchFind" and have the titles w0 to w63.
    for (int i = 0; i < 64; ++i)
        windows.push_back(platform::Window::create(
            {"BenchFind", std::string("w").append(std::to_string(i))}, [](const platform::Message&) -> std::intptr_t { return 0; }));
    // Arg 1 searches for w63, the last window created; Arg 0 searches for a title no window has.
    const bool match = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::findWindow("BenchFind", match ? "w63" : "absent"));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_FindWindow)->Arg(0)->Arg(1);

} // namespace

namespace {

// Start a helper and wait for its window, as the client component starts
// the communication process.
void BM_StartAndWaitForWindow(benchmark::State& state)
{
    privateRuntime();
    for (auto _ : state) {
        // Each iteration spawns plat_helper and waits up to 5 s for its window titled "w".
        const platform::proc::Started s =
            platform::proc::start({std::string(KIV_BIN_DIR) + "/plat_helper", {"window", "BenchStart", "w"}, {}});
        const platform::Handle h = platform::proc::waitForWindow(s.key, std::nullopt, "w", std::chrono::seconds(5));
        if (!h) {
            state.SkipWithError("no window");
            break;
        }
        // The kill and the wait for exit run with timing paused, so only the start-up and the
        // window wait are measured.
        state.PauseTiming();
        ::kill(s.key.pid, SIGKILL);
        platform::proc::waitForExit(s.key, std::chrono::seconds(5));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartAndWaitForWindow)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ListProcesses(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::proc::list());
}
BENCHMARK(BM_ListProcesses)->Unit(benchmark::kMillisecond);

} // namespace
