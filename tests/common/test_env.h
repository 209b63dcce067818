#pragma once
// Environment shared by every test process.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace kivtest {

inline std::string& runtimeDir()
{
    static std::string dir;
    return dir;
}

// A private runtime folder per test process (mode 0700, made by mkdtemp), so
// that windows and kernel objects of parallel test runs never meet. Without a
// session's runtime folder it is Qt's as well, which would otherwise complain
// and leave a folder of its own in the temporary folder.
inline void prepareEnvironment()
{
    char tmpl[] = "/tmp/kivtest-XXXXXX";
    if (const char* dir = mkdtemp(tmpl)) {
        runtimeDir() = dir;
        setenv("KIV_RUNTIME_DIR", dir, 1);
        setenv("XDG_RUNTIME_DIR", dir, 0);
    }
    setenv("KIV_SOUND", "off", 0);
    // The communication process ignores SIGPIPE at start-up, so that a write
    // to a socket the peer closed fails instead of ending it; tests that run
    // its code in their own process start the same way.
    std::signal(SIGPIPE, SIG_IGN);
}

inline void cleanEnvironment()
{
    if (!runtimeDir().empty()) {
        std::error_code ec;
        std::filesystem::remove_all(runtimeDir(), ec);
    }
}

// Folder for artefacts a test leaves for people to look at (rendered PNGs).
inline std::filesystem::path outputDir()
{
#ifdef KIV_TEST_OUTPUT_DIR
    std::filesystem::path dir = KIV_TEST_OUTPUT_DIR;
#else
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "kiv-test-output";
#endif
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

} // namespace kivtest
