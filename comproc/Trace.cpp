/*
 * Formats printf-style trace lines and passes each to one process-wide sink, which setTraceSink
 * swaps under a mutex. Trace copies the sink out under that lock and calls it after releasing it.
 * With no sink, a line goes to the log viewer's debug output only when that copies to stderr.
 */
#include "Trace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include <platform/logview.h>

namespace comproc {

namespace {

std::mutex& sinkLock()
{
    static std::mutex lock;
    return lock;
}

TraceSink& sinkSlot()
{
    static TraceSink sink;
    return sink;
}

} // namespace

void Trace(const char* format, ...)
{
    constexpr std::size_t MaxLine = 64 * 1024;
    // Lines are short: they are formatted on the stack, and only a longer
    // one is formatted again into a buffer of its size (at most 64 KB).
    char small[512];
    std::vector<char> large;
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    const char* text = small;
    if (n >= static_cast<int>(sizeof small)) {
        // For n = 1000 the buffer is 1001 bytes; for n = 100000 it is capped at 65536, and the
        // line is cut to 65535 characters.
        large.resize(std::min<std::size_t>(static_cast<std::size_t>(n) + 1, MaxLine));
        std::vsnprintf(large.data(), large.size(), format, again);
        text = large.data();
    }
    va_end(again);
    if (n < 0)
        return;
    const std::string_view line(text, std::min<std::size_t>(static_cast<std::size_t>(n), MaxLine - 1));
    TraceSink sink;
    {
        std::lock_guard guard(sinkLock());
        // The sink runs on a copy outside the lock, so a sink that traces or replaces the sink
        // does not deadlock.
        sink = sinkSlot();
    }
    if (sink)
        sink(line);
    else if (platform::logview::copiesToStderr())
        platform::logview::debugOutput(line);
}

TraceSink setTraceSink(TraceSink sink)
{
    std::lock_guard guard(sinkLock());
    TraceSink previous = std::move(sinkSlot());
    sinkSlot() = std::move(sink);
    return previous;
}

} // namespace comproc
