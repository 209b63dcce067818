#pragma once
// Whether a thread of this process sleeps in the kernel: in a lock, on a
// condition, in a wait. A test that must show that a thread is held (and has
// not gone on) waits for this, then checks, instead of waiting for a while.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace kivtest {

inline pid_t threadId()
{
    return ::gettid();
}

// The state letter of /proc/self/task/TID/stat ("S": sleeping); false once
// the thread has ended (its file then fails to open or to read).
inline bool threadAsleep(pid_t tid)
{
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0)
        return false;
    // The name in parentheses may hold spaces: the state follows the last ')'.
    const std::string_view stat(buffer, static_cast<std::size_t>(n));
    const std::size_t close = stat.rfind(')');
    return close != std::string_view::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

} // namespace kivtest
