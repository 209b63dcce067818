#pragma once
// Entry points that only tests use.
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
} // namespace platform::testing
