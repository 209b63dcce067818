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

// The environment variable that names a login port for one run, in place of
// SERVER_PORT: the stand-in run puts its login server on a port of the run's
// own and leaves the installation's file as the user keeps it.
inline constexpr const char* ServerPortVariable = "KIV_SERVER_PORT";

// `value` is the variable's value (null when it is not set). A port of
// 1 .. 65535 takes the place of SERVER_PORT; anything else leaves SERVER_PORT
// as the file gives it. Either is traced.
void useServerPortFromEnvironment(CConfig& config, const char* value);

} // namespace comproc
