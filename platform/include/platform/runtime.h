#pragma once
// The per-user runtime folder that holds the shared segment, the message
// ports of window-owning threads and the backing files of named mappings,
// and the process keys that decide whether a recorded process still lives.
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include <sys/types.h>

#include "platform/export.h"

namespace platform {

// A process is identified by its pid and its start time (clock ticks since
// boot), so a reused pid is never taken for the process that had it before.
struct ProcessKey {
    pid_t pid = 0;
    std::uint64_t start = 0;
    friend bool operator==(const ProcessKey&, const ProcessKey&) = default;
};

// Start time of a running process; nullopt when it does not exist or is a
// zombie (a zombie has released nothing and will never serve).
KIV_PLATFORM_API std::optional<std::uint64_t> processStartTime(pid_t pid);
KIV_PLATFORM_API ProcessKey selfKey();
KIV_PLATFORM_API bool isAlive(const ProcessKey& key);

struct RuntimeFolderCheck {
    std::error_code error;   // empty when the folder may be used
    std::string message;     // names the folder when it is refused (for the log)
    std::string folder;      // the folder refused
    std::string cause;       // why, in the user's words; no full stop
};

// The folder this process uses: $KIV_RUNTIME_DIR, $XDG_RUNTIME_DIR/kiv or
// /tmp/kiv-<uid>, whichever is set first.
KIV_PLATFORM_API std::string runtimeFolderPath();

// Creates the folder with mode 0700 when missing, then accepts it only when
// it is a real directory (no symlink) of this user with mode exactly 0700 and
// short enough for every socket path in it.
KIV_PLATFORM_API RuntimeFolderCheck prepareRuntimeFolder(const std::string& path);

// The result of opening this process's runtime folder and shared segment
// (done once, on first use). An empty error means the layer is usable.
KIV_PLATFORM_API RuntimeFolderCheck runtimeStatus();

} // namespace platform
