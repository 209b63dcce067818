#pragma once
// One rule for the file and program names that come from Windows-minded
// sources (INI values, server file lists, layouts): "\" becomes "/",
// programs carry no ".exe", "X.dll" is "libX.so" beside the program, and a
// name that is not found exactly is matched ignoring ASCII case.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/export.h"

namespace platform::fs {

// Trimmed, the part after the last "\" or "/", without one trailing ".exe"
// (any ASCII case): " Path\KIVCOM.EXE " gives "KIVCOM".
KIV_PLATFORM_API std::string programName(std::string_view s);
// Two program names are the same program when their programName()s are
// equal ignoring ASCII case.
KIV_PLATFORM_API bool sameProgram(std::string_view a, std::string_view b);
// "X.dll" (any case) and a bare "X" give "libX.so"; a name that is not bare
// (anything but [A-Za-z0-9_.-], or "..") gives nullopt.
KIV_PLATFORM_API std::optional<std::string> libraryFileName(std::string_view name);
// "\" becomes "/"; every component drops its trailing blanks and dots
// ("." and ".." stay as they are); repeated separators collapse.
KIV_PLATFORM_API std::string normalisePath(std::string_view path);
// The folder of the running program (from /proc/self/exe).
KIV_PLATFORM_API std::filesystem::path exeDir();
// base / rel, with rel normalised and each component looked up ignoring
// ASCII case: an exact match wins, else the first case-insensitive match in
// byte order, else the spelling given (for files about to be created).
// An absolute rel ignores base.
KIV_PLATFORM_API std::filesystem::path resolve(const std::filesystem::path& base, std::string_view rel);
// "*" and "?" wildcards, ASCII case ignored ("*.XMS" matches "a.xms").
// "*.*" matches every name, as on Windows.
KIV_PLATFORM_API bool matchMask(std::string_view name, std::string_view mask);
// Files (not folders) of folder whose names match mask, sorted by name, as
// full paths; with recurse, then those of each sub-folder that is neither a
// dot-entry nor a symbolic link.
KIV_PLATFORM_API std::vector<std::filesystem::path> findFiles(const std::filesystem::path& folder,
                                                              std::string_view mask, bool recurse);

// The whole file, or nullopt with the cause in ec (a missing file gives
// no_such_file_or_directory, a folder is_a_directory).
KIV_PLATFORM_API std::optional<std::string> readFile(const std::filesystem::path& file, std::error_code& ec);
// Sets a file that cannot be read aside in its folder, its bytes untouched:
// "자동저장_V2.XML" becomes "자동저장_V2.unreadable-20261215-093000.XML"
// (local time; "-2", "-3" ... follow when that name is taken). Never
// replaces an existing file. A symbolic link is followed, as a save does:
// the file it leads to is set aside beside itself, in its own folder, and
// the link stays, so that the next save through it writes a new file there.
// The new path, or an empty one with the cause in ec (no_such_file_or_
// directory for a link whose file does not exist).
KIV_PLATFORM_API std::filesystem::path setAside(const std::filesystem::path& file, std::error_code& ec);

} // namespace platform::fs
