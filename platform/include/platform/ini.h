#pragma once
// INI files read and written as Windows' profile functions do: section and
// key names ignore ASCII case, the first section and key of a name win,
// values are 8-bit bytes (CP949 in the installation's files), defaults come
// back without trailing blanks, and writes change only the line they touch.
// Every write goes to a temporary file that is renamed over the old one.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/export.h"

namespace platform::ini {

// "No limit" for the bufSize arguments.
inline constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

// A parsed INI text: a snapshot for bulk reads by the same rules.
class KIV_PLATFORM_API IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::string bytes);
    // The file's snapshot; a missing or unreadable file reads as empty.
    static IniFile load(const std::filesystem::path& file);

    // The raw value bytes, or nullopt when the section or key is missing.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;
    // The value, or the default minus its trailing blanks; cut to at most
    // bufSize - 1 bytes on a CP949 character boundary.
    std::string getString(std::string_view section, std::string_view key, std::string_view def,
                          std::size_t bufSize = kNoLimit) const;
    // Section names in file order (duplicates once), and a section's keys.
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;
    bool hasSection(std::string_view section) const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const Section* findSection(std::string_view name) const;
    std::vector<Section> sections_;
};

// Reads the file afresh: the value bytes, or the default (see IniFile).
KIV_PLATFORM_API std::string getString(const std::filesystem::path& file, std::string_view section,
                                       std::string_view key, std::string_view def, std::size_t bufSize = kNoLimit);
// getString decoded from CP949 to UTF-8 (the default is UTF-8 already).
KIV_PLATFORM_API std::string getText(const std::filesystem::path& file, std::string_view section,
                                     std::string_view key, std::string_view def, std::size_t bufSize = kNoLimit);
// An integer value: the default when the key is missing, else the leading
// integer of the value's first 15 characters (0 when there is none).
KIV_PLATFORM_API int getInteger(const std::filesystem::path& file, std::string_view section, std::string_view key,
                                int def);

// Writes key=value (value UTF-8, stored as CP949) into the section: an
// existing key's line is replaced, a new key goes after the last key line of
// its section, a new section is appended with its key, a missing file is
// created. nullopt deletes the key. Other bytes stay as they were; new lines
// take the file's line end (CRLF in a new file). False when the file cannot
// be written (the old file is then unchanged).
KIV_PLATFORM_API bool writeString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                                  std::optional<std::string_view> value);
// The same with the value's bytes written as they are.
KIV_PLATFORM_API bool writeBytes(const std::filesystem::path& file, std::string_view section, std::string_view key,
                                 std::optional<std::string_view> bytes);

// The edits above on INI text in memory (names and values as bytes).
KIV_PLATFORM_API std::string editText(std::string_view text, std::string_view section, std::string_view key,
                                      std::optional<std::string_view> bytes);
// Appends an empty section when the text has none of that name.
KIV_PLATFORM_API std::string ensureSection(std::string_view text, std::string_view section);

// The whole file, or nullopt when it cannot be read.
KIV_PLATFORM_API std::optional<std::string> readFile(const std::filesystem::path& file);

} // namespace platform::ini
