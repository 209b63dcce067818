#pragma once
// Entry points that only the platform's own crash tests use.
#include "platform/export.h"

namespace platform::testing {
// Takes the table lock of the shared segment, writes `readyLine` to stdout
// and never returns: the crash tests kill a process that sits inside the lock.
[[noreturn]] KIV_PLATFORM_API void holdTableLockForever(const char* readyLine);
} // namespace platform::testing
