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
    std::vector<char> buffer(MaxLine);
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (n < 0)
        return;
    const std::string_view line(buffer.data(), std::min<std::size_t>(static_cast<std::size_t>(n), MaxLine - 1));
    TraceSink sink;
    {
        std::lock_guard guard(sinkLock());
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
