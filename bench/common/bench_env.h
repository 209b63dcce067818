#pragma once
// Environment shared by the benchmark programs.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace kivbench {

// A private runtime folder for the whole run, made once before the platform's
// first use, so a benchmark never meets the windows and kernel objects of
// another run. It is removed when the program exits, after the platform's
// own state (made after it) has gone. Without a session's runtime folder it
// is Qt's as well, which would otherwise complain and leave a folder of its
// own in the temporary folder.
inline void privateRuntime()
{
    static const bool done = [] {
        char tmpl[] = "/tmp/kivbench-XXXXXX";
        if (const char* dir = ::mkdtemp(tmpl)) {
            ::setenv("KIV_RUNTIME_DIR", dir, 1);
            ::setenv("XDG_RUNTIME_DIR", dir, 0);
            static const std::string folder = dir;
            std::atexit([] {
                std::error_code ec;
                std::filesystem::remove_all(folder, ec);
            });
        }
        return true;
    }();
    (void)done;
}

} // namespace kivbench
