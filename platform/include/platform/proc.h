#pragma once
// Processes: start a program, wait for its main window or its exit, list the
// user's processes, end them by program name, change their priority.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/export.h"
#include "platform/runtime.h"
#include "platform/window.h"

namespace platform::proc {

struct StartOptions {
    std::filesystem::path program;   // absolute; never searched for on PATH
    std::vector<std::string> args;   // without argv[0]
    std::filesystem::path workDir;   // empty: the program's own folder
};

struct Started {
    ProcessKey key;
    std::error_code error;
};

// Starts the program in a session of its own, with default signal handling,
// an empty signal mask and no inherited fd above 2. The child outlives its
// starter and is reaped when it ends, so it never lingers as a zombie.
KIV_PLATFORM_API Started start(const StartOptions& options);

// The handle of the first live top-level window of that process matching
// class and title (an absent argument matches anything); 0 at the time-out
// or as soon as the process has ended.
KIV_PLATFORM_API Handle waitForWindow(const ProcessKey& key, std::optional<std::string_view> className,
                                      std::optional<std::string_view> title, std::chrono::milliseconds timeout);

// True when the process has ended (or never was) within the time-out.
KIV_PLATFORM_API bool waitForExit(const ProcessKey& key, std::chrono::milliseconds timeout);

struct ProcessInfo {
    ProcessKey key;
    std::string name;            // the executable's file name
    std::filesystem::path exe;   // empty when unreadable
};

// The current user's processes, without zombies and kernel threads.
KIV_PLATFORM_API std::vector<ProcessInfo> list();

// Ends (SIGKILL) up to `max` of the user's processes whose program is `name`
// (compared as fs::sameProgram does) and whose runtime folder is the
// caller's, lowest pid first, never the caller, and waits up to 1 s for each
// to be gone. Returns how many were ended.
KIV_PLATFORM_API int killByName(std::string_view name, int max = 1);

enum class Priority { Normal, High };
// Sets the nice value of every thread of each matching process (High -10,
// Normal 0); returns the number of processes for which every change worked.
KIV_PLATFORM_API int setPriority(std::string_view name, Priority priority);

// The program "X.exe" (or "Path\X.exe") of a folder: folder/X, with each
// component looked up ignoring ASCII case.
KIV_PLATFORM_API std::filesystem::path resolveProgram(const std::filesystem::path& folder,
                                                      std::string_view windowsName);

} // namespace platform::proc
