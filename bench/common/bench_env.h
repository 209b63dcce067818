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
// own state (made after it) has gone.
inline void privateRuntime()
{
    static const bool done = [] {
        char tmpl[] = "/tmp/kivbench-XXXXXX";
        if (const char* dir = ::mkdtemp(tmpl)) {
            ::setenv("KIV_RUNTIME_DIR", dir, 1);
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
