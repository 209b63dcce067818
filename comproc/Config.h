#pragma once
// [SERVER] and [MAIN] of the system's configuration file, as the
// communication process reads them.
#include <filesystem>

#include "LoginInfo.h"

namespace comproc {

// The most threads the receive task and the send task each start.
inline constexpr int MaxThreads = 32;

// A missing file or key leaves the defaults (empty texts, 0); THREAD_RECV
// and THREAD_SEND are bounded to 1 .. MaxThreads, a missing one counting as
// 1; a WAIT_TIME that is missing or not a positive number counts as 10
// seconds; a number beyond its key's bounds (a port, a count) counts as the
// nearer bound. Each such value is traced with its key.
CConfig readConfig(const std::filesystem::path& file);

} // namespace comproc
