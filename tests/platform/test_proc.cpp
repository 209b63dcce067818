// Processes, libraries from the program's folder, and the log-viewer sender.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "eventually.h"
#include "helper_process.h"
#include "platform/lib.h"
#include "platform/logview.h"
#include "platform/message_loop.h"
#include "platform/proc.h"
#include "platform/runtime.h"
#include "platform/window.h"
#include "test_env.h"

using namespace platform;
using namespace std::chrono_literals;
using plattest::HelperProcess;
using SteadyClock = std::chrono::steady_clock;

namespace {

const std::string kHelper = std::string(KIV_BIN_DIR) + "/plat_helper";

// plat_helper under a program name no other process on the machine has
// (parallel test runs end processes by name too). Its libraries come from
// bin/ through LD_LIBRARY_PATH.
std::string uniqueProgram()
{
    const std::string name = "kt" + std::to_string(::getpid());
    const std::string path = kivtest::runtimeDir() + "/" + name;
    std::filesystem::copy_file(kHelper, path, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return name;
}

HelperProcess startNamed(const std::string& name, std::vector<std::string> args)
{
    return HelperProcess(std::move(args), {"LD_LIBRARY_PATH=" KIV_BIN_DIR}, name.c_str(),
                         kivtest::runtimeDir());
}

// How many processes run under the program name.
int listedAs(const std::string& name)
{
    int n = 0;
    for (const auto& p : proc::list())
        n += p.name == name ? 1 : 0;
    return n;
}

std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(ProcessesProcess, StartPassesArgumentsFolderAndNoHandles)
{
    const std::string out = kivtest::runtimeDir() + "/argv.txt";
    const std::string work = kivtest::runtimeDir() + "/work";
    std::filesystem::create_directory(work);
    const int leaked = ::open("/dev/null", O_RDONLY);   // inheritable, yet must not reach the child
    ASSERT_GE(leaked, 3);
    const proc::Started s = proc::start({kHelper, {"argv-cwd", out, "two words", "한글 인자"}, work});
    ::close(leaked);
    ASSERT_FALSE(s.error) << s.error.message();
    EXPECT_GT(s.key.pid, 0);
    EXPECT_TRUE(proc::waitForExit(s.key, 10s));
    EXPECT_EQ(readLines(out),
              (std::vector<std::string>{"arg two words", "arg 한글 인자", "cwd " + work}));

    EXPECT_EQ(proc::start({kivtest::runtimeDir() + "/missing", {}, {}}).error, std::errc::no_such_file_or_directory);
    EXPECT_EQ(proc::start({"relative/program", {}, {}}).error, std::errc::invalid_argument);
}

TEST(ProcessesProcess, WaitForWindowSeesTheTitleOrTheExit)
{
    const proc::Started late = proc::start({kHelper, {"late-title", "300", "Ready now"}, {}});
    ASSERT_FALSE(late.error);
    auto t0 = SteadyClock::now();
    const Handle h = proc::waitForWindow(late.key, "late", "READY NOW", 10s);
    const auto took = SteadyClock::now() - t0;
    EXPECT_NE(h, 0);
    EXPECT_GE(took, 250ms);
    EXPECT_EQ(windowProcessId(h), late.key.pid);
    ::kill(late.key.pid, SIGKILL);
    EXPECT_TRUE(proc::waitForExit(late.key, 5s));

    const proc::Started quits = proc::start({kHelper, {"exit-now"}, {}});
    t0 = SteadyClock::now();
    EXPECT_EQ(proc::waitForWindow(quits.key, std::nullopt, std::nullopt, 60s), 0);
    EXPECT_LT(SteadyClock::now() - t0, 60s) << "the exit ends the wait, not its limit";

    const proc::Started silent = proc::start({kHelper, {"sleep"}, {}});
    t0 = SteadyClock::now();
    EXPECT_EQ(proc::waitForWindow(silent.key, std::nullopt, std::nullopt, 300ms), 0);
    EXPECT_GE(SteadyClock::now() - t0, 300ms);
    EXPECT_FALSE(proc::waitForExit(silent.key, 0ms));
    ::kill(silent.key.pid, SIGKILL);
    EXPECT_TRUE(proc::waitForExit(silent.key, 5s));
}

TEST(ProcessesProcess, KillByNameEndsOnlyTheLowestMatchingPid)
{
    const std::string name = uniqueProgram();
    HelperProcess a = startNamed(name, {"sleep"});
    HelperProcess b = startNamed(name, {"sleep"});
    const pid_t low = std::min(a.pid(), b.pid());
    const pid_t high = std::max(a.pid(), b.pid());
    // Both are listed under their program name once they run it.
    ASSERT_EQ(a.readLine(), "SLEEPING");
    ASSERT_EQ(b.readLine(), "SLEEPING");
    ASSERT_EQ(listedAs(name), 2);
    EXPECT_EQ(proc::killByName(name + ".exe.exe"), 0) << "not the same program";
    EXPECT_EQ(proc::killByName(" " + name + ".EXE"), 1);
    EXPECT_FALSE(processStartTime(low)) << "the lower pid is gone when the call returns";
    EXPECT_TRUE(processStartTime(high));

    // A process never ends itself by its own name: it ends the other one.
    HelperProcess self = startNamed(name, {"kill-own-name"});
    EXPECT_EQ(self.readLine(), "KILLED 1");
    EXPECT_EQ(self.wait(), 0);
    EXPECT_FALSE(processStartTime(high));
}

// A program of the same name started for another runtime folder (another
// session of the user, such as a test run beside the user's own programs) is
// not this session's to end.
TEST(ProcessesProcess, KillByNameLeavesOtherRuntimeFoldersAlone)
{
    const std::string name = uniqueProgram();
    const std::string other = kivtest::runtimeDir() + "/other-session";
    std::filesystem::create_directory(other);
    HelperProcess elsewhere(std::vector<std::string>{"sleep"},
                            {"LD_LIBRARY_PATH=" KIV_BIN_DIR, "KIV_RUNTIME_DIR=" + other}, name.c_str(),
                            kivtest::runtimeDir());
    HelperProcess here = startNamed(name, {"sleep"});
    // Both are listed under their program name once they run it.
    ASSERT_EQ(elsewhere.readLine(), "SLEEPING");
    ASSERT_EQ(here.readLine(), "SLEEPING");
    ASSERT_EQ(listedAs(name), 2);
    EXPECT_EQ(proc::killByName(name, 5), 1) << "only the one of this runtime folder";
    EXPECT_FALSE(processStartTime(here.pid()));
    EXPECT_TRUE(processStartTime(elsewhere.pid())) << "the other session's program still runs";
}

TEST(ProcessesProcess, HighPriorityReachesEveryThreadWhenPermitted)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "raising the priority needs root";
    const std::string name = uniqueProgram();
    HelperProcess helper = startNamed(name, {"window", "Prio", "p"});
    ASSERT_NE(helper.ready(), 0);
    EXPECT_EQ(proc::setPriority(name + ".exe", proc::Priority::High), 1);
    const std::string tasks = "/proc/" + std::to_string(helper.pid()) + "/task";
    int checked = 0;
    for (const auto& e : std::filesystem::directory_iterator(tasks)) {
        errno = 0;
        EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(std::stoi(e.path().filename().string()))), -10);
        ++checked;
    }
    EXPECT_GE(checked, 1);
    EXPECT_EQ(proc::setPriority(name, proc::Priority::Normal), 1);
}

TEST(Libraries, LoadOnlyBareNamesFromTheProgramFolder)
{
    auto probe = lib::Library::openFromExeDir("plat_probe.dll");
    ASSERT_TRUE(probe) << probe.errorText();
    auto* answer = probe.symbol<int()>("plat_probe_answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(probe.symbol<int()>("no_such_export"), nullptr);

    for (const char* refused : {"a/b.dll", "..\\x.dll", "", "x y.dll", ".."}) {
        auto l = lib::Library::openFromExeDir(refused);
        EXPECT_FALSE(l) << refused;
        EXPECT_EQ(l.error(), std::errc::invalid_argument) << refused;
    }
    EXPECT_EQ(lib::linuxName("ZELCHART.dll"), "libZELCHART.so");
    EXPECT_FALSE(lib::Library::openFromExeDir("NoSuchLibrary.dll"));
}

namespace {

// A fake viewer on its own thread: records what arrives. A hung one waits in
// its handler until let go (at most a minute).
struct FakeViewer {
    explicit FakeViewer(bool hung = false)
    {
        thread = std::thread([this, hung] {
            MessageLoop l;
            Window w = Window::create({"TKivLogView", "KivLogView"}, [this, hung](const Message& m) -> std::intptr_t {
                if (hung) {
                    letGo.wait_for(std::chrono::minutes(1));
                    returned = true;
                }
                if (m.copyData()) {
                    {
                        std::lock_guard lock(mutex);
                        blocks.emplace_back(reinterpret_cast<const char*>(m.copyData()->bytes.data()),
                                            m.copyData()->bytes.size());
                        dwData.push_back(m.copyData()->dwData);
                    }
                    arrived.notify_all();
                }
                return 1;
            });
            loop = &l;
            ready = true;
            l.run();
        });
        while (!ready)
            std::this_thread::yield();
    }
    ~FakeViewer()
    {
        release.set_value();
        loop->quit();
        thread.join();
    }
    std::vector<std::string> received()
    {
        std::lock_guard lock(mutex);
        return blocks;
    }
    // A send gives up on a viewer slow to answer and the block comes in
    // later: waits until `count` blocks are in; false at the time-out.
    bool waitForBlocks(std::size_t count, std::chrono::milliseconds timeout = 15s)
    {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, timeout, [&] { return blocks.size() >= count; });
    }
    std::thread thread;
    std::atomic<bool> ready{false};
    std::promise<void> release;
    std::shared_future<void> letGo = release.get_future().share();
    std::atomic<bool> returned{false};
    MessageLoop* loop = nullptr;
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> blocks;
    std::vector<std::uintptr_t> dwData;
};

} // namespace

// What a line costs without a viewer is bench_platform's (BM_FindWindow/0).
TEST(LogViewer, LinesArriveAsCp949AndAHungViewerHoldsUpNobodyForLong)
{
    logview::send("KivLogView", "nobody listens");
    EXPECT_EQ(logview::FixedBlockSender("KivLogView").target(), 0);

    {
        FakeViewer viewer;
        logview::send("KivLogView", "가A");
        logview::FixedBlockSender fixed("KivLogView");
        std::string longLine(258, 'x');
        longLine += "가";   // 258 + 2 bytes: the Hangul pair would straddle byte 259
        fixed.send(longLine);
        ASSERT_TRUE(viewer.waitForBlocks(2));
        const auto got = viewer.received();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0], "\xB0\xA1" "A") << "CP949 bytes, no terminator";
        ASSERT_EQ(got[1].size(), 260u);
        EXPECT_EQ(got[1].substr(0, 258), std::string(258, 'x'));
        EXPECT_EQ(got[1][258], '\0') << "cut before the pair, zero-filled";
        EXPECT_EQ(viewer.dwData, (std::vector<std::uintptr_t>{0, 0}));
    }
    {
        // The send gives up while the viewer is still inside its handler.
        FakeViewer hung(true);
        const auto t0 = SteadyClock::now();
        logview::send("KivLogView", "slow");
        EXPECT_GE(SteadyClock::now() - t0, 190ms);
        EXPECT_FALSE(hung.returned.load());
    }
}

TEST(LogViewerProcess, TheViewerProgramPrintsWhatItReceives)
{
    const std::string out = kivtest::runtimeDir() + "/traces.txt";
    const proc::Started viewer = proc::start({std::string(KIV_BIN_DIR) + "/kivlogview", {"--out", out}, {}});
    ASSERT_FALSE(viewer.error);
    ASSERT_NE(proc::waitForWindow(viewer.key, std::nullopt, "KivLogView", 10s), 0);
    logview::send("KivLogView", "[20261213 93015]주문 접수");
    logview::FixedBlockSender("KivLogView").send("block line");
    // The sends may return before the viewer has read them: the kill comes
    // once both lines are in the file, which is written line by line.
    kivtest::eventually([&] { return readLines(out).size() >= 2; }, 15s);
    ::kill(viewer.key.pid, SIGKILL);
    ASSERT_TRUE(proc::waitForExit(viewer.key, 5s));
    const auto lines = readLines(out);
    ASSERT_EQ(lines.size(), 2u);
    // "HH:MM:SS.mmm text"
    EXPECT_EQ(lines[0].substr(12), " [20261213 93015]주문 접수");
    EXPECT_EQ(lines[1].substr(12), " block line");
}
