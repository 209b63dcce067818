#pragma once
// Error codes of the platform layer. Calls answer with results; these codes
// say why a call failed.
#include <system_error>

#include "platform/export.h"

namespace platform {

enum class errc {
    TypeMismatch = 1,   // a named object of another type holds the name
    TooManyHolders,     // the object is already held by the most processes it can record
    NotFound,           // no live object or window of that name or handle
    TableFull,          // the shared table has no free row
    InvalidName,        // empty or too long a name
    RuntimeFolder,      // the runtime folder is missing, unsafe or unusable
    NotOwner,           // the object belongs to another thread
    SystemError,        // an operating-system call failed
};

KIV_PLATFORM_API const std::error_category& platformCategory() noexcept;

inline std::error_code make_error_code(errc e) noexcept
{
    return {static_cast<int>(e), platformCategory()};
}

} // namespace platform

template <>
struct std::is_error_code_enum<platform::errc> : std::true_type {};
