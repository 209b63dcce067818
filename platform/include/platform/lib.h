#pragma once
// Shared libraries loaded by bare file name from the program's own folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/export.h"

namespace platform::lib {

// "ZELCHART.dll" -> "libZELCHART.so"; nullopt unless the name is bare.
KIV_PLATFORM_API std::optional<std::string> linuxName(std::string_view windowsName);

class KIV_PLATFORM_API Library {
public:
    Library() = default;
    // Loads exeDir/linuxName(name) with every symbol bound now, its symbols
    // kept local, and (by default) never unmapped again, so late callbacks
    // and Qt objects of the library never reach unmapped code.
    static Library openFromExeDir(std::string_view windowsName, bool noDelete = true);
    // The same from another folder (a test's stand-in installation).
    static Library openFromDir(const std::filesystem::path& folder, std::string_view windowsName,
                               bool noDelete = true);

    Library(Library&& other) noexcept;
    Library& operator=(Library&& other) noexcept;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library();

    explicit operator bool() const { return handle_ != nullptr; }
    std::error_code error() const { return error_; }
    const std::string& errorText() const { return errorText_; }

    // nullptr when the library has no such export.
    template <class F>
    F* symbol(const char* name) const
    {
        return reinterpret_cast<F*>(rawSymbol(name));
    }
    void* rawSymbol(const char* name) const;
    void close();

private:
    void* handle_ = nullptr;
    std::error_code error_;
    std::string errorText_;
};

} // namespace platform::lib
