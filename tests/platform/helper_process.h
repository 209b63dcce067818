/*
 * A test helper that owns one spawned child. The constructor builds the argument list and an
 * environment merged with the extra entries, spawns the child with its stdout sent into a pipe,
 * and keeps the pipe's read end in out_. readLine gathers pipe bytes in buf_ and hands them out a
 * line at a time, and ready is built on it. kill and wait reap the child and store its exit status
 * in status_, then set pid_ to -1 so later calls only return that status. The destructor kills a
 * child still running, so no test leaves one behind.
 */
#pragma once
// Starts plat_helper as a child process, reads its stdout lines with a
// time-out, and ends it by its pid.
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plattest {

class HelperProcess {
public:
    // extraEnv: "NAME=value" entries that replace or add to the environment.
    // program: a file name in bin/, or in `folder` when one is given.
    explicit HelperProcess(std::vector<std::string> args, std::vector<std::string> extraEnv = {},
                           const char* program = "plat_helper", const std::string& folder = KIV_BIN_DIR)
    {
        int fds[2];
        // Both ends are close-on-exec; the dup2 copy onto fd 1 is not, so the child holds only its
        // stdout. If pipe2 fails, pid_ and out_ stay -1, readLine returns "" and kill does
        // nothing.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> argv{folder + "/" + program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> av;
        for (auto& a : argv)
            av.push_back(a.data());
        av.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            bool replaced = false;
            for (auto& x : extraEnv)
                replaced = replaced || entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
            if (!replaced)
                env.push_back(entry);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> ev;
        for (auto& e : env)
            ev.push_back(e.data());
        ev.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        // posix_spawn does not search PATH, so av[0] must be the full path built from folder and
        // program.
        if (::posix_spawn(&pid_, av[0], &fa, nullptr, av.data(), ev.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~HelperProcess()
    {
        kill();
        if (out_ >= 0)
            ::close(out_);
    }
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;
    // The source is left with -1 in pid_ and out_, so its destructor neither kills nor closes
    // anything.
    HelperProcess(HelperProcess&& o) noexcept
        : pid_(std::exchange(o.pid_, -1)), out_(std::exchange(o.out_, -1)), status_(o.status_), buf_(std::move(o.buf_))
    {
    }

    pid_t pid() const { return pid_; }

    // The next line of the helper's stdout, or "" on time-out or end.
    std::string readLine(std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            // A whole line already buffered is returned without polling; bytes after its newline
            // stay for the next call.
            if (auto nl = buf_.find('\n'); nl != std::string::npos) {
                std::string line = buf_.substr(0, nl);
                buf_.erase(0, nl + 1);
                return line;
            }
            // The time left is recomputed on each pass, so several partial reads together still
            // end at one deadline.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || out_ < 0)
                return {};
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return {};
            char chunk[256];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            // n == 0 is end of file. A last line without a newline stays in buf_ and is never
            // returned.
            if (n <= 0)
                return {};
            buf_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Reads "READY <handle>" and returns the handle (0 when it never came).
    int ready()
    {
        const std::string line = readLine();
        if (line.rfind("READY", 0) != 0)
            return 0;
        // "READY 42" gives 42; a bare "READY" gives 1, so a signal without a handle still counts
        // as true.
        return line.size() > 6 ? std::atoi(line.c_str() + 6) : 1;
    }

    void kill()
    {
        // pid_ <= 0 means the spawn failed or the child was already reaped.
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        wait();
    }

    // Waits for the exit (killing after the time-out); the exit status.
    int wait(std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        if (pid_ <= 0)
            return status_;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        int st = 0;
        for (;;) {
            const pid_t r = ::waitpid(pid_, &st, WNOHANG);
            if (r == pid_ || r < 0)
                break;
            // Past the deadline the child is killed and reaped with a blocking waitpid, so wait
            // never returns with it still running.
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &st, 0);
                break;
            }
            ::usleep(1000);
        }
        pid_ = -1;
        // As shells report it: the exit code, or 128 plus the signal, so a child ended by kill()
        // gives 137.
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return status_;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = -1;
    // Bytes read from the pipe but not yet returned as lines.
    std::string buf_;
};

} // namespace plattest
