#pragma once
// [SERVER] and [MAIN] of the system's configuration file, as the
// communication process reads them.
#include <filesystem>

#include "LoginInfo.h"

namespace comproc {

// A missing file or key leaves the defaults (empty texts, 0).
CConfig readConfig(const std::filesystem::path& file);

} // namespace comproc
