#pragma once
// Entry points that only tests use.
#include <cstddef>
#include <filesystem>
#include <functional>

#include "platform/export.h"

namespace platform::testing {
// Takes the table lock of the shared segment, writes `readyLine` to stdout
// and never returns: the crash tests kill a process that sits inside the lock.
[[noreturn]] KIV_PLATFORM_API void holdTableLockForever(const char* readyLine);
// How many threads, of every process of the runtime folder, wait on named
// kernel objects now: each has found what it waits for taken and sleeps until
// that changes. A test that must show a thread is held waits for this rather
// than for a while.
KIV_PLATFORM_API int kernelObjectWaiters();

// Called by the file savers of platform/file.h with the file being written,
// before each piece they write (offset: the bytes it holds so far), once
// more before they sync it (offset: all of them) and, for a save, before the
// synced file is renamed over the old one (offset: kBeforeReplace). An errno
// value makes that step fail as the system would (ENOSPC: a full disk); 0
// lets it go on.
using FileWriteHook = std::function<int(const std::filesystem::path& file, std::size_t offset)>;
inline constexpr std::size_t kBeforeReplace = static_cast<std::size_t>(-1);
KIV_PLATFORM_API void setFileWriteHook(FileWriteHook hook);   // empty: remove
} // namespace platform::testing
