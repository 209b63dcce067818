#pragma once
// Whether a thread of this process sleeps in the kernel: in a lock, on a
// condition, in a wait. A test that must show that a thread is held (and has
// not gone on) waits for this, then checks, instead of waiting for a while.
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace kivtest {

inline pid_t threadId()
{
    return ::gettid();
}

// The state letter of /proc/self/task/TID/stat ("S": sleeping); false once
// the thread has ended.
inline bool threadAsleep(pid_t tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The name in parentheses may hold spaces: the state follows the last ')'.
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

} // namespace kivtest
