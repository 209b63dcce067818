// scripts/run.sh as a user runs it, without a desktop (on its own Xvfb
// display, named before the login), from a private copy of the
// installation: a Ctrl-C at the login form left to the user, once the chart
// screen is up, or after the market-data server has dropped its connection
// and KIVCOM has connected again, says "run: stopping ..." at once, asks the
// chart screen to close (its charts save their setup), ends every process the
// run started (its log viewer too, which has written the programs' traces,
// a key missing from QZSERVER.INF among them, into the run's trace file),
// removes the run's runtime folder, prints no error and exits 0 or 130. The
// run up to the chart screen also goes through symbolic links to
// the checkout and to the installation, as from a home folder that is a link;
// the run at the login form also has a program of the installation start
// while the clean-up is ending the others. The run through links logs in on
// a port of its own (KIV_LOGIN_PORT=0) while the installation's
// QZSERVER.INF, a link, names a port that something else holds: the link
// and its file stay as they were during the run and after it, and a re-run
// on that port fails at once, says where the port comes from, and leaves the
// last run's traces readable. On a display that shows another
// login form, with a launcher that ends at once, the script types into no
// window, says that the launcher ended and leaves nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "command_output.h"
#include "test_env.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kLimit = 180s;

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A process as /proc shows it: parent, state and start time (which tells a
// process from a later one with the same number).
struct ProcStat {
    pid_t ppid = 0;
    char state = 0;
    unsigned long long start = 0;
};

bool readStat(pid_t pid, ProcStat& out)
{
    const std::string stat = readAll("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream in(stat.substr(close + 2));
    std::string field;
    in >> out.state >> out.ppid;
    for (int i = 5; i < 22 && in >> field; ++i) {
    }
    return static_cast<bool>(in >> out.start);
}

// Every process below this one (the test is the subreaper of what the run
// leaves behind, so nothing escapes the tree).
std::map<pid_t, unsigned long long> descendants()
{
    std::map<pid_t, ProcStat> all;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        ProcStat s;
        if (readStat(std::stoi(name), s))
            all[std::stoi(name)] = s;
    }
    std::map<pid_t, unsigned long long> below;
    std::set<pid_t> parents = {getpid()};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, s] : all)
            if (parents.count(s.ppid) && !parents.count(pid)) {
                parents.insert(pid);
                below[pid] = s.start;
                grew = true;
            }
    }
    return below;
}

bool running(pid_t pid, unsigned long long start)
{
    ProcStat s;
    return readStat(pid, s) && s.start == start && s.state != 'Z';
}

// The client ports of the connections to a local server port.
std::set<int> peersOf(int port)
{
    std::set<int> peers;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::istringstream in(readAll(table));
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream f(line);
            std::string slot, local, remote, state;
            f >> slot >> local >> remote >> state;
            const auto localPort = std::stoi(local.substr(local.find(':') + 1), nullptr, 16);
            if (localPort == port && state == "01")
                peers.insert(std::stoi(remote.substr(remote.find(':') + 1), nullptr, 16));
        }
    }
    return peers;
}

void linkOrCopy(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    if (fs::is_symlink(from)) {
        fs::copy_symlink(from, to, ec);
    } else if (fs::is_directory(from)) {
        fs::copy(from, to, fs::copy_options::recursive, ec);
    } else if ((fs::status(from).permissions() & fs::perms::owner_exec) != fs::perms::none) {
        // Programs and libraries are shared; the files a run writes are
        // copies.
        fs::create_hard_link(from, to, ec);
        if (ec)
            fs::copy_file(from, to, ec);
    } else {
        fs::copy_file(from, to, ec);
    }
    ASSERT_FALSE(ec) << ec.message() << " " << from;
}

// The signals waiting for a process, as /proc shows them.
unsigned long long pendingSignals(pid_t pid)
{
    unsigned long long pending = 0;
    std::istringstream in(readAll("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
            pending |= std::stoull(line.substr(7), nullptr, 16);
    return pending;
}

enum class Stop { AtLogin, ScreenUpThroughLinks, AfterReconnection };

class RunScriptFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kivrunsh-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
        bin = folder / "inst" / "bin";
        fs::create_directories(bin);
        fs::create_directories(folder / "tmp");
        fs::create_directories(folder / "home");
        for (const auto& entry : fs::directory_iterator(KIV_BIN_DIR))
            linkOrCopy(entry.path(), bin / entry.path().filename());
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }

    void TearDown() override
    {
        if (heldPort >= 0)
            close(heldPort);
        // Whatever a failed run left: ended by its number, then reaped.
        for (const auto& [pid, start] : seen)
            if (running(pid, start))
                kill(pid, SIGKILL);
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        std::error_code ec;
        if (!HasFailure())
            fs::remove_all(folder, ec);
    }

    void start()
    {
        script_ended = false;
        script_status = 0;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            for (const char* drop :
                 {"DISPLAY=", "KIV_AUTO_LOGIN=", "KIV_LOGIN_PORT=", "TMPDIR=", "KIV_BIN=", "XDG_", "ASAN_OPTIONS="})
                if (v.rfind(drop, 0) == 0)
                    goto skip;
            env.push_back(v);
        skip:;
        }
        // The X keyboard library reads atom names with strndup over buffers
        // that end without a zero, which the strict string checks take for
        // an overflow; the programs on a real display are checked without
        // them.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":strict_string_checks=0");
        // Through links, the paths the script is given are not the ones the
        // kernel shows for its programs.
        fs::path script = fs::path(KIV_SOURCE_DIR) / "scripts" / "run.sh";
        fs::path installation = bin;
        if (throughLinks) {
            if (!fs::is_symlink(folder / "checkout")) {
                fs::create_directory_symlink(KIV_SOURCE_DIR, folder / "checkout");
                fs::create_directory_symlink(folder / "inst", folder / "linked");
            }
            script = folder / "checkout" / "scripts" / "run.sh";
            installation = folder / "linked" / "bin";
        }
        env.push_back("KIV_BIN=" + installation.string());
        if (!autoLogin)
            env.push_back("KIV_AUTO_LOGIN=0");
        if (!display.empty())
            env.push_back("DISPLAY=" + display);
        if (!loginPort.empty())
            env.push_back("KIV_LOGIN_PORT=" + loginPort);
        env.push_back("TMPDIR=" + (folder / "tmp").string());
        env.push_back("XDG_CONFIG_HOME=" + (folder / "home").string());
        env.push_back("XDG_DATA_HOME=" + (folder / "home").string());
        env.push_back("XDG_CACHE_HOME=" + (folder / "home").string());
        std::vector<char*> envp;
        for (std::string& v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);

        // The script leads a process group of its own, as a terminal's
        // foreground job does; a Ctrl-C is a SIGINT to that group. It starts
        // with the signal's default handling, as from a terminal, also when
        // the test runs where SIGINT is ignored (a background job).
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, (folder / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (folder / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t interrupt;
        sigemptyset(&interrupt);
        sigaddset(&interrupt, SIGINT);
        posix_spawnattr_setsigdefault(&attr, &interrupt);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
        posix_spawnattr_setpgroup(&attr, 0);
        char* argv[] = {const_cast<char*>("bash"), const_cast<char*>(script.c_str()), nullptr};
        ASSERT_EQ(posix_spawn(&script_pid, "/bin/bash", &actions, &attr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }

    std::string output() const { return readAll(folder / "out.txt"); }

    // A program of the installation in the run: a copy of sleep in bin/,
    // started with the run's runtime folder, as the launcher starts its
    // programs. A slow one holds a TERM waiting until it is killed.
    pid_t startProgramOfTheRun(const fs::path& runtime, bool slow)
    {
        const fs::path program = bin / "KIVWAIT";
        std::error_code ec;
        if (!fs::exists(program))
            fs::copy_file("/usr/bin/sleep", program, ec);
        EXPECT_FALSE(ec) << ec.message();
        std::vector<std::string> env = {"KIV_RUNTIME_DIR=" + runtime.string()};
        std::vector<char*> envp = {env[0].data(), nullptr};
        char* argv[] = {const_cast<char*>("KIVWAIT"), const_cast<char*>("600"), nullptr};
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t term;
        sigemptyset(&term);
        if (slow)
            sigaddset(&term, SIGTERM);
        posix_spawnattr_setsigmask(&attr, &term);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, &attr, argv, envp.data()), 0);
        posix_spawnattr_destroy(&attr);
        return pid;
    }

    // Reaps what has ended; true once the script itself has.
    bool reap()
    {
        int status = 0;
        for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;)
            if (pid == script_pid) {
                script_status = status;
                script_ended = true;
            }
        return script_ended;
    }

    // Polls until `done` holds (or the script ends), noting every process of
    // the run on the way.
    template <class Done>
    bool until(Done done)
    {
        const auto end = std::chrono::steady_clock::now() + kLimit;
        while (std::chrono::steady_clock::now() < end) {
            for (const auto& [pid, start] : descendants())
                seen.emplace(pid, start);
            if (done())
                return true;
            if (reap())
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    bool said(const std::string& text) const { return output().find(text) != std::string::npos; }

    fs::path runtimeFolder() const
    {
        for (const auto& entry : fs::directory_iterator(folder / "tmp"))
            if (entry.path().filename().string().rfind("kivrun-", 0) == 0)
                return entry.path();
        return {};
    }

    // What xwininfo says of a window of the run's display.
    std::string windowInfo(const std::string& which) const
    {
        const std::string out = output();
        const auto at = out.find("Xvfb display, :");
        if (at == std::string::npos)
            return {};
        const std::string display = out.substr(at + 14, out.find('\n', at) - at - 14);
        return kivtest::commandOutput("xwininfo -display " + display + " " + which + " 2>/dev/null").text;
    }

    // The chart screen centres its window once the chart library's form and
    // its charts are loaded.
    bool chartsLoaded() const
    {
        const auto value = [](const std::string& info, const std::string& key) {
            const auto k = info.find(key);
            return k == std::string::npos ? -1 : std::atoi(info.c_str() + k + key.size());
        };
        const std::string window = windowInfo("-name 종합차트");
        const int width = value(window, "Width:");
        return width > 0 && value(window, "Absolute upper-left X:") == (value(windowInfo("-root"), "Width:") - width) / 2;
    }

    int marketPort() const { return numberAfter(" 301="); }

    // The number the script's output shows after `key`, 0 if none.
    int numberAfter(const std::string& key) const
    {
        const std::string out = output();
        const auto at = out.find(key);
        return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + key.size());
    }

    // How the script runs: through symbolic links, logging in itself, on
    // this display (none: on its own Xvfb display), with this KIV_LOGIN_PORT
    // (none when empty).
    bool throughLinks = false;
    bool autoLogin = true;
    std::string display;
    std::string loginPort = "0";

    // A port that something else listens on, and never answers; its
    // number.
    int holdAPort()
    {
        heldPort = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_GE(heldPort, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        socklen_t size = sizeof address;
        EXPECT_EQ(bind(heldPort, reinterpret_cast<sockaddr*>(&address), size), 0);
        EXPECT_EQ(listen(heldPort, 4), 0);
        EXPECT_EQ(getsockname(heldPort, reinterpret_cast<sockaddr*>(&address), &size), 0);
        return ntohs(address.sin_port);
    }

    int heldPort = -1;
    fs::path folder, bin;
    pid_t script_pid = 0;
    int script_status = 0;
    bool script_ended = false;
    std::map<pid_t, unsigned long long> seen;
};

class RunScript : public RunScriptFixture, public ::testing::WithParamInterface<Stop> {
protected:
    void SetUp() override
    {
        throughLinks = GetParam() == Stop::ScreenUpThroughLinks;
        autoLogin = GetParam() != Stop::AtLogin;
        RunScriptFixture::SetUp();
    }
};

// The script on a display that already shows a window titled as the login
// form, of another program: xev, which notes each key it receives. The
// fixture's clean-up ends the display and xev with what a failed run left.
class RunScriptOnADesktop : public RunScriptFixture {
protected:
    pid_t spawn(const std::vector<std::string>& args, const std::vector<std::pair<int, fs::path>>& files)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (const auto& [fd, file] : files)
            posix_spawn_file_actions_addopen(&actions, fd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0) << args[0];
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // A display of the test's own, with the other program's window shown.
    void showOtherLoginForm()
    {
        const fs::path number = folder / "display";
        xvfb = spawn({"Xvfb", "-displayfd", "5", "-screen", "0", "800x600x24", "-nolisten", "tcp"},
                     {{5, number}, {1, folder / "xvfb.log"}, {2, folder / "xvfb.log"}});
        ASSERT_TRUE(until([&] { return readAll(number).find('\n') != std::string::npos; })) << readAll(folder / "xvfb.log");
        display = ":" + readAll(number).substr(0, readAll(number).find('\n'));
        xev = spawn({"xev", "-display", display, "-name", "CorvidHTS", "-event", "keyboard"},
                    {{1, folder / "xev.txt"}, {2, folder / "xev.err"}});
        ASSERT_TRUE(until([&] {
            return kivtest::commandOutput("xwininfo -display " + display + " -name CorvidHTS 2>/dev/null")
                       .text.find("IsViewable") != std::string::npos;
        })) << readAll(folder / "xev.err");
    }

    pid_t xvfb = 0, xev = 0;
};

} // namespace

// Another installation's login form is on the display, and the launcher the
// script starts ends at once: the script types nothing into the other form,
// stops waiting for its own form, says that the launcher ended, and leaves
// nothing of the run.
TEST_F(RunScriptOnADesktop, TypesIntoItsOwnLaunchersFormOnly)
{
    showOtherLoginForm();
    fs::remove(bin / "ZUBLogin");
    fs::copy_file("/bin/true", bin / "ZUBLogin");
    start();
    ASSERT_TRUE(until([&] { return said("run: ZUBLogin started"); })) << output() << readAll(folder / "err.txt");
    const auto launched = std::chrono::steady_clock::now();
    until([] { return false; });
    ASSERT_TRUE(script_ended) << "the script ended within the limit";
    // It waits up to 30 seconds for a login form that shows.
    EXPECT_LT(std::chrono::steady_clock::now() - launched, 15s) << "the script stopped waiting";
    ASSERT_TRUE(WIFEXITED(script_status)) << script_status;
    EXPECT_EQ(WEXITSTATUS(script_status), 1);
    EXPECT_NE(readAll(folder / "err.txt").find("run: ZUBLogin ended before the chart screen started"), std::string::npos)
        << readAll(folder / "err.txt");
    EXPECT_TRUE(said("run: stopped; nothing of the run is left")) << output();
    EXPECT_TRUE(runtimeFolder().empty()) << runtimeFolder();
    reap();
    std::string left;
    for (const auto& [pid, start] : seen)
        if (pid != xvfb && pid != xev && running(pid, start))
            left += std::to_string(pid) + " " + readAll("/proc/" + std::to_string(pid) + "/comm");
    EXPECT_EQ(left, "") << "processes of the run left";
    ASSERT_TRUE(running(xev, seen[xev])) << "the other form is still there";
    EXPECT_EQ(readAll(folder / "xev.txt").find("KeyPress"), std::string::npos) << readAll(folder / "xev.txt");
}

// A log viewer that ends at once without a word: the run says how it ended,
// and goes on without the traces (here to a launcher that ends at once).
TEST_F(RunScriptFixture, ALogViewerThatEndsSilentlyIsToldByItsExitStatus)
{
    for (const char* program : {"kivlogview", "ZUBLogin"})
        fs::remove(bin / program);
    std::ofstream(bin / "kivlogview") << "#!/bin/sh\nexit 3\n";
    fs::permissions(bin / "kivlogview", fs::perms::owner_all);
    fs::copy_file("/bin/true", bin / "ZUBLogin");
    start();
    until([] { return false; });
    ASSERT_TRUE(script_ended) << "the script ended within the limit";
    const std::string errors = readAll(folder / "err.txt");
    EXPECT_NE(errors.find("run: the log viewer did not start, the programs' traces are not kept: "
                          "it ended with exit status 3 without a word\n"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("run: ZUBLogin ended before the chart screen started"), std::string::npos) << errors;
    EXPECT_TRUE(said("run: stopped; nothing of the run is left")) << output();
    EXPECT_TRUE(runtimeFolder().empty()) << runtimeFolder();
}

TEST_P(RunScript, CtrlCClosesTheChartsAndLeavesNothing)
{
    // The installation's QZSERVER.INF without WAIT_TIME: KIVCOM traces it.
    // Through links, it is the user's link to a file of theirs, which names
    // a login port that something else holds.
    const fs::path inf = bin / "QZSERVER.INF";
    const fs::path usersInf = folder / "mine" / "QZSERVER.INF";
    const int takenPort = GetParam() == Stop::ScreenUpThroughLinks ? holdAPort() : 0;
    {
        std::istringstream in(readAll(inf));
        std::string kept;
        for (std::string line; std::getline(in, line);) {
            if (takenPort && line.rfind("SERVER_PORT=", 0) == 0)
                kept += "SERVER_PORT=" + std::to_string(takenPort) + "\r\n";
            else if (line.rfind("WAIT_TIME=", 0) != 0)
                kept += line + "\n";
        }
        ASSERT_NE(kept, readAll(inf));
        if (takenPort) {
            fs::create_directories(usersInf.parent_path());
            std::ofstream(usersInf, std::ios::binary) << kept;
            fs::remove(inf);
            fs::create_symlink(usersInf, inf);
        } else {
            std::ofstream(inf, std::ios::binary | std::ios::trunc) << kept;
        }
    }
    // The installation's QZSERVER.INF (the link and its file) as the run
    // must leave it.
    struct stat linkBefore {}, fileBefore {};
    ASSERT_EQ(lstat(inf.c_str(), &linkBefore), 0);
    ASSERT_EQ(stat(inf.c_str(), &fileBefore), 0);
    const std::string infBefore = readAll(inf);
    const auto expectInfUnchanged = [&](const char* when) {
        struct stat linkNow {}, fileNow {};
        ASSERT_EQ(lstat(inf.c_str(), &linkNow), 0) << when;
        ASSERT_EQ(stat(inf.c_str(), &fileNow), 0) << when;
        EXPECT_EQ(linkNow.st_ino, linkBefore.st_ino) << when;
        EXPECT_EQ(linkNow.st_mode, linkBefore.st_mode) << when;
        EXPECT_EQ(fileNow.st_ino, fileBefore.st_ino) << when;
        EXPECT_EQ(fileNow.st_mtim.tv_sec, fileBefore.st_mtim.tv_sec) << when;
        EXPECT_EQ(fileNow.st_mtim.tv_nsec, fileBefore.st_mtim.tv_nsec) << when;
        EXPECT_EQ(readAll(inf), infBefore) << when;
        if (takenPort) {
            EXPECT_EQ(fs::read_symlink(inf), usersInf) << when;
        }
    };
    start();
    // The display is named before the login, also when the user logs in.
    ASSERT_TRUE(until([&] { return said(GetParam() == Stop::AtLogin ? "the login form waits for you" : "the chart screen is up"); }))
        << output() << readAll(folder / "err.txt");
    expectInfUnchanged("during the run");
    EXPECT_TRUE(said("Xvfb display, :")) << output();
    EXPECT_LT(output().find("Xvfb display, :"), output().find("run: ZUBLogin started"));
    if (GetParam() != Stop::AtLogin) {
        ASSERT_TRUE(until([&] { return chartsLoaded(); }));
    }
    if (GetParam() == Stop::AfterReconnection) {
        const int port = marketPort();
        ASSERT_GT(port, 0) << output();
        std::set<int> before;
        ASSERT_TRUE(until([&] { return !(before = peersOf(port)).empty(); }));
        {
            std::ofstream command(runtimeFolder() / "servers");
            command << "drop 301" << std::endl;
        }
        ASSERT_TRUE(until([&] {
            for (const int peer : peersOf(port))
                if (!before.count(peer))
                    return true;
            return false;
        })) << "KIVCOM connected again";
    }
    const fs::path runtime = runtimeFolder();
    ASSERT_FALSE(runtime.empty());
    for (const auto& [pid, start] : descendants())
        seen.emplace(pid, start);
    // The chart screen is held still across the Ctrl-C: the script says it
    // is stopping before it asks the screen to close, not once that is done.
    const pid_t screen = GetParam() == Stop::AtLogin ? 0 : numberAfter("S9140 pid ");
    if (screen) {
        ASSERT_EQ(kill(screen, SIGSTOP), 0) << output();
    }
    // At the login, a program of the run is slow to end, and once the
    // clean-up has asked it to end, another one starts: the clean-up has to
    // find that one too.
    const pid_t held = GetParam() == Stop::AtLogin ? startProgramOfTheRun(runtime, true) : 0;
    if (held) {
        ASSERT_GT(held, 0);
    }
    ASSERT_EQ(kill(-script_pid, SIGINT), 0);
    if (screen) {
        const bool stopping = until([&] { return said("run: stopping ..."); });
        EXPECT_TRUE(stopping) << output();
        EXPECT_TRUE(seen.count(screen) && running(screen, seen[screen])) << "the chart screen still there";
        kill(screen, SIGCONT);
    }
    if (held) {
        const bool asked = until([&] { return (pendingSignals(held) & (1ULL << (SIGTERM - 1))) != 0; });
        EXPECT_TRUE(asked) << "the clean-up asked the held program to end";
        const pid_t late = startProgramOfTheRun(runtime, false);
        EXPECT_GT(late, 0);
        for (const auto& [pid, start] : descendants())
            seen.emplace(pid, start);
        EXPECT_TRUE(seen.count(late)) << "the late program started";
        kill(held, SIGKILL);
    }
    until([] { return false; });
    ASSERT_TRUE(script_ended) << "the script ended within the limit";

    ASSERT_TRUE(WIFEXITED(script_status)) << script_status;
    EXPECT_TRUE(WEXITSTATUS(script_status) == 0 || WEXITSTATUS(script_status) == 130) << WEXITSTATUS(script_status);
    EXPECT_EQ(readAll(folder / "err.txt"), "") << "no error printed";
    EXPECT_TRUE(said("run: stopping ...\n")) << output();
    EXPECT_LT(output().find("run: stopping ..."), output().find("run: stopped; nothing of the run is left")) << output();
    EXPECT_FALSE(fs::exists(runtime)) << runtime;
    reap();
    std::string left;
    for (const auto& [pid, start] : seen)
        if (running(pid, start))
            left += std::to_string(pid) + " " + readAll("/proc/" + std::to_string(pid) + "/comm");
    EXPECT_EQ(left, "") << "processes of the run left";
    const fs::path traces = folder / "inst" / "run" / "traces.log";
    EXPECT_TRUE(said("run: the programs' traces go to " + traces.string() + "\n")) << output();
    if (GetParam() != Stop::AtLogin) {
        EXPECT_TRUE(fs::exists(bin / "INF" / "자동저장_V2.XML")) << "the charts saved their setup";
        EXPECT_NE(readAll(traces).find("]QZSERVER.INF WAIT_TIME is missing: 10 seconds used\n"), std::string::npos)
            << readAll(traces);
    }
    // The run's last picture of its display, for people.
    std::error_code ec;
    fs::copy_file(folder / "inst" / "run" / "screen.png",
                  kivtest::outputDir() / ("scripts_run_" + std::to_string(int(GetParam())) + ".png"),
                  fs::copy_options::overwrite_existing, ec);
    expectInfUnchanged("after the run");
    if (takenPort) {
        // KIVCOM logged in on the run's port, not on the one the file names.
        EXPECT_NE(readAll(traces).find("used in place of QZSERVER.INF SERVER_PORT=" + std::to_string(takenPort) + "\n"),
                  std::string::npos)
            << readAll(traces);

        // A plain re-run takes the file's port, which is held: it fails at
        // once, says where the port comes from and how to run on another,
        // and keeps the last run's traces beside its own.
        const std::string lastTraces = readAll(traces);
        ASSERT_NE(lastTraces, "");
        loginPort.clear();
        start();
        until([] { return false; });
        ASSERT_TRUE(script_ended) << "the re-run ended within the limit";
        ASSERT_TRUE(WIFEXITED(script_status)) << script_status;
        EXPECT_EQ(WEXITSTATUS(script_status), 1);
        const std::string port = std::to_string(takenPort);
        EXPECT_NE(readAll(folder / "err.txt")
                      .find("run: the stand-in servers did not start: kivservers: cannot listen for the login server "
                            "on port " +
                            port + " (port " + port + " is SERVER_PORT of " + inf.string() +
                            "; KIV_LOGIN_PORT=0 runs on any free port)\n"),
                  std::string::npos)
            << readAll(folder / "err.txt");
        EXPECT_EQ(readAll(traces.string() + ".1"), lastTraces);
        EXPECT_TRUE(fs::exists(traces));
        EXPECT_TRUE(said("run: stopped; nothing of the run is left")) << output();
        EXPECT_TRUE(runtimeFolder().empty()) << runtimeFolder();
        expectInfUnchanged("after the re-run");
    }
}

INSTANTIATE_TEST_SUITE_P(, RunScript, ::testing::Values(Stop::AtLogin, Stop::ScreenUpThroughLinks, Stop::AfterReconnection),
                         [](const ::testing::TestParamInfo<Stop>& info) {
                             switch (info.param) {
                             case Stop::AtLogin: return "AtLogin";
                             case Stop::ScreenUpThroughLinks: return "ScreenUpThroughLinks";
                             case Stop::AfterReconnection: return "AfterReconnection";
                             }
                             return "";
                         });
