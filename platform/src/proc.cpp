// Processes: start, wait for a window or the exit, list, kill by name and
// priority. Every process is named by its key (pid and start time), so a
// reused pid is never taken for the process that had it before.
#include "platform/proc.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fs.h"
#include "platform/runtime.h"
#include "segment.h"

extern char** environ;

namespace platform::proc {

using namespace platform::detail;
using SteadyClock = std::chrono::steady_clock;

namespace {

int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

bool pidfdKill(int pidfd)
{
    return ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) == 0;
}

// Opens a pidfd that pins the process of `key`; -1 when it has ended.
int pinProcess(const ProcessKey& key)
{
    const int fd = pidfdOpen(key.pid);
    if (fd < 0)
        return -1;
    // The pidfd names whatever process has that pid now: it must be ours.
    const auto start = readStartTime(key.pid, true);
    if (!start || *start != key.start) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool waitPidfd(int pidfd, std::chrono::milliseconds timeout)
{
    const auto deadline = SteadyClock::now() + timeout;
    for (;;) {
        pollfd p{pidfd, POLLIN, 0};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        const int rc = ::poll(&p, 1, timeout.count() < 0 ? -1 : static_cast<int>(std::max<long long>(left, 0)));
        if (rc > 0)
            return true;
        if (rc == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

std::string readLink(const std::string& path)
{
    char buf[4096];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string baseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool asciiEqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// The runtime folder a process was started with, worked out from its
// environment as runtimeFolderPath() does for this one; empty when the
// environment cannot be read (the process ended, or is not the user's).
std::string runtimeFolderOf(pid_t pid)
{
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/environ").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string env;
    char buf[8192];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        env.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    if (env.empty())
        return {};
    std::string kiv, xdg;
    for (std::size_t at = 0; at < env.size();) {
        std::size_t end = env.find('\0', at);
        if (end == std::string::npos)
            end = env.size();
        const std::string_view entry(env.data() + at, end - at);
        if (entry.starts_with("KIV_RUNTIME_DIR="))
            kiv = entry.substr(16);
        else if (entry.starts_with("XDG_RUNTIME_DIR="))
            xdg = entry.substr(16);
        at = end + 1;
    }
    if (!kiv.empty())
        return kiv;
    if (!xdg.empty())
        return xdg + "/kiv";
    return "/tmp/kiv-" + std::to_string(::getuid());
}

bool sameFolder(const std::string& a, const std::string& b)
{
    return !a.empty() && std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

// The user's other processes running `name` in this process's runtime
// folder. The folder is the session the programs share (their named objects
// and windows live there), so a program started for another session, such
// as a test's private run beside the user's own, is never touched.
std::vector<ProcessInfo> matching(std::string_view name)
{
    std::vector<ProcessInfo> found;
    const pid_t self = ::getpid();
    const std::string folder = runtimeFolderPath();
    for (auto& p : list())
        if (p.key.pid != self && fs::sameProgram(p.name, name) && sameFolder(runtimeFolderOf(p.key.pid), folder))
            found.push_back(std::move(p));
    std::sort(found.begin(), found.end(),
              [](const ProcessInfo& a, const ProcessInfo& b) { return a.key.pid < b.key.pid; });
    return found;
}

} // namespace

Started start(const StartOptions& options)
{
    Started result;
    if (!options.program.is_absolute()) {
        result.error = std::make_error_code(std::errc::invalid_argument);
        return result;
    }
    const std::string program = options.program.string();
    std::vector<std::string> args;
    args.push_back(program);
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string workDir =
        options.workDir.empty() ? options.program.parent_path().string() : options.workDir.string();

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, workDir.c_str());
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &fa, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        result.error = std::error_code(rc, std::generic_category());
        return result;
    }
    // The key is read before anything reaps the child; then the child is
    // reaped as soon as it ends.
    result.key = {pid, readStartTime(pid, true).value_or(0)};
    std::thread([pid] {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return result;
}

Handle waitForWindow(const ProcessKey& key, std::optional<std::string_view> className,
                     std::optional<std::string_view> title, std::chrono::milliseconds timeout)
{
    Segment* s = segment();
    if (!s)
        return 0;
    const auto deadline = SteadyClock::now() + timeout;
    TableLock lock(s);
    for (;;) {
        for (int i = 0; i < kWindowRows; ++i) {
            const WindowRow& r = s->windows[i];
            if (r.state.load() == 0 || r.pid != key.pid || r.pidStart != key.start)
                continue;
            if (className && !asciiEqualNoCase(fieldView(r.className, kClassBytes), *className))
                continue;
            if (title && !asciiEqualNoCase(fieldView(r.title, kTitleBytes), *title))
                continue;
            return r.handle;
        }
        if (!isAlive(key))
            return 0;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
        if (left.count() <= 0)
            return 0;
        // Every new row and title bumps winSeq; the 50 ms slices notice an
        // exit that changes no row.
        s->header.winWaiters.fetch_add(1);
        const std::uint32_t seen = s->header.winSeq.load();
        lock.unlock();
        futexWait(s->header.winSeq, seen, std::min(left, std::chrono::milliseconds(50)));
        lock.relock();
        s->header.winWaiters.fetch_sub(1);
    }
}

bool waitForExit(const ProcessKey& key, std::chrono::milliseconds timeout)
{
    const int fd = pinProcess(key);
    if (fd < 0)
        return true;
    // A zombie has ended: pinProcess accepted it, so look at the state too.
    if (!isAlive(key)) {
        ::close(fd);
        return true;
    }
    const bool ended = waitPidfd(fd, timeout);
    ::close(fd);
    return ended;
}

std::vector<ProcessInfo> list()
{
    std::vector<ProcessInfo> out;
    DIR* d = ::opendir("/proc");
    if (!d)
        return out;
    const uid_t uid = ::getuid();
    while (dirent* e = ::readdir(d)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        const std::string dir = std::string("/proc/") + e->d_name;
        struct stat st {};
        if (::stat(dir.c_str(), &st) != 0 || st.st_uid != uid)
            continue;
        const auto start = processStartTime(static_cast<pid_t>(pid));   // nullopt for zombies
        if (!start)
            continue;
        ProcessInfo info;
        info.key = {static_cast<pid_t>(pid), *start};
        std::string exe = readLink(dir + "/exe");
        if (const auto del = exe.rfind(" (deleted)"); del != std::string::npos && del + 10 == exe.size())
            exe.erase(del);
        if (!exe.empty()) {
            info.exe = exe;
            info.name = baseName(exe);
        } else {
            // No exe link (another user's binary, or a kernel thread, which
            // has no command line either).
            const int fd = ::open((dir + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            char buf[4096];
            const ssize_t n = ::read(fd, buf, sizeof buf - 1);
            ::close(fd);
            if (n <= 0)
                continue;
            buf[n] = '\0';
            info.name = baseName(buf);
        }
        out.push_back(std::move(info));
    }
    ::closedir(d);
    return out;
}

int killByName(std::string_view name, int max)
{
    int ended = 0;
    for (const ProcessInfo& p : matching(name)) {
        if (ended >= max)
            break;
        const int fd = pinProcess(p.key);
        if (fd < 0)
            continue;
        if (pidfdKill(fd)) {
            waitPidfd(fd, std::chrono::milliseconds(1000));
            ++ended;
        }
        ::close(fd);
    }
    return ended;
}

int setPriority(std::string_view name, Priority priority)
{
    const int nice = priority == Priority::High ? -10 : 0;
    int done = 0;
    for (const ProcessInfo& p : matching(name)) {
        bool ok = true;
        bool any = false;
        if (DIR* d = ::opendir(("/proc/" + std::to_string(p.key.pid) + "/task").c_str())) {
            while (dirent* e = ::readdir(d)) {
                char* end = nullptr;
                const long tid = std::strtol(e->d_name, &end, 10);
                if (tid <= 0 || *end != '\0')
                    continue;
                any = true;
                // Nice values are per thread on Linux.
                ok = ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0 && ok;
            }
            ::closedir(d);
        }
        if (any && ok)
            ++done;
    }
    return done;
}

std::filesystem::path resolveProgram(const std::filesystem::path& folder, std::string_view windowsName)
{
    const std::string name = fs::programName(windowsName);
    return fs::resolve(folder, name);
}

} // namespace platform::proc
