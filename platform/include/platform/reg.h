#pragma once
// The registry stand-in: keys under HKEY_CURRENT_USER live as sections of
// one INI-format file, $XDG_CONFIG_HOME/kiv/registry.ini (default
// ~/.config/kiv/registry.ini), mode 0600, UTF-8. Key paths and value names
// ignore ASCII case; writes are read-modify-write under a file lock and
// replace the file atomically.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/export.h"

namespace platform::reg {

// The store file in use.
KIV_PLATFORM_API std::filesystem::path storePath();

class KIV_PLATFORM_API Key {
public:
    // The key at path ("\Software\WQT\Settings"); create makes it when it is
    // missing. nullopt when it is missing (and not created) or cannot be made.
    static std::optional<Key> openCurrentUser(std::string_view path, bool create);

    std::optional<std::string> readString(std::string_view name) const;
    bool writeString(std::string_view name, std::string_view value);
    bool deleteValue(std::string_view name);

    // The section name of this key in the store ("HKCU\Software\WQT\Settings").
    const std::string& section() const { return section_; }

private:
    explicit Key(std::string section) : section_(std::move(section)) {}
    std::string section_;
};

// "\Software\\WQT/Settings\" -> "Software\WQT\Settings".
KIV_PLATFORM_API std::string normaliseKeyPath(std::string_view path);

} // namespace platform::reg
