// The log viewer: a window titled "KivLogView" that prints every block it
// receives, decoded from CP949 and time-stamped, to stdout or to a file
// (appended to). Once the window can be found it says "kivlogview: ready" on
// standard error, so that a script starts the programs after it: a program
// may look the viewer up only once.
//
//   kivlogview [--out FILE]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/message_loop.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {

std::string stamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

} // namespace

int main(int argc, char** argv)
{
    std::FILE* out = stdout;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = std::fopen(argv[++i], "a");
            if (!out) {
                std::fprintf(stderr, "kivlogview: cannot open %s\n", argv[i]);
                return 1;
            }
        } else {
            std::fprintf(stderr, "usage: kivlogview [--out FILE]\n");
            return 64;
        }
    }
    platform::MessageLoop loop;
    platform::Window win = platform::Window::create(
        {"TKivLogView", "KivLogView"}, [out](const platform::Message& m) -> std::intptr_t {
            if (m.msg != platform::WM_COPYDATA || !m.copyData())
                return 0;
            const auto bytes = m.copyData()->bytes;
            // Fixed blocks end at their first NUL; plain lines have none.
            std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            if (const auto nul = raw.find('\0'); nul != std::string_view::npos)
                raw = raw.substr(0, nul);
            while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r'))
                raw.remove_suffix(1);
            const std::string line = platform::text::cp949ToUtf8(raw);
            std::fprintf(out, "%s %s\n", stamp().c_str(), line.c_str());
            std::fflush(out);
            return 1;
        });
    if (!win.valid()) {
        std::fprintf(stderr, "kivlogview: %s\n", win.error().message().c_str());
        return 1;
    }
    std::fprintf(stderr, "kivlogview: ready\n");
    return loop.run();
}
