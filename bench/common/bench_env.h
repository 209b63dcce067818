#pragma once
// Environment shared by the benchmark programs.
#include <cstdlib>
#include <unistd.h>

namespace kivbench {

// A private runtime folder for the whole run, made once before the platform's
// first use, so a benchmark never meets the windows and kernel objects of
// another run.
inline void privateRuntime()
{
    static const bool done = [] {
        char tmpl[] = "/tmp/kivbench-XXXXXX";
        if (const char* dir = ::mkdtemp(tmpl))
            ::setenv("KIV_RUNTIME_DIR", dir, 1);
        return true;
    }();
    (void)done;
}

} // namespace kivbench
