// Shared libraries by bare name from the program's folder.
#include "platform/lib.h"

#include <utility>

#include <dlfcn.h>

#include "platform/fs.h"

namespace platform::lib {

// Delegates to fs::libraryFileName; an empty result means windowsName was not accepted as a bare
// name, which openFromDir reports as invalid_argument without touching the file system.
std::optional<std::string> linuxName(std::string_view windowsName) { return fs::libraryFileName(windowsName); }

Library Library::openFromExeDir(std::string_view windowsName, bool noDelete)
{
    return openFromDir(fs::exeDir(), windowsName, noDelete);
}

Library Library::openFromDir(const std::filesystem::path& folder, std::string_view windowsName, bool noDelete)
{
    Library lib;
    const auto file = linuxName(windowsName);
    if (!file) {
        lib.error_ = std::make_error_code(std::errc::invalid_argument);
        lib.errorText_ = "not a bare library name: " + std::string(windowsName);
        return lib;
    }
    // Always an absolute path, so no search path ever applies.
    std::error_code ec;
    // If making the folder absolute fails, the folder is joined exactly as given.
    const std::filesystem::path base = std::filesystem::absolute(folder, ec);
    const std::string path = ((ec ? folder : base) / *file).string();
    // RTLD_NOW resolves every symbol here, so a missing one fails the open rather than a later
    // call. RTLD_LOCAL keeps its symbols out of later libraries' lookups. RTLD_NODELETE keeps the
    // code mapped after close.
    lib.handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | (noDelete ? RTLD_NODELETE : 0));
    if (!lib.handle_) {
        lib.error_ = std::make_error_code(std::errc::no_such_file_or_directory);
        const char* why = ::dlerror();
        // dlerror's own text is preferred; the attempted path stands in only when it gives none.
        lib.errorText_ = why ? why : path;
    }
    return lib;
}

Library::Library(Library&& other) noexcept { *this = std::move(other); }

// Our own handle is closed first, and other is left with a null handle so its destructor cannot
// dlclose the library a second time.
Library& Library::operator=(Library&& other) noexcept
{
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::exchange(other.error_, {});
        errorText_ = std::move(other.errorText_);
    }
    return *this;
}

Library::~Library() { close(); }

// Null both when nothing is open and when the symbol is absent; neither case sets error_.
void* Library::rawSymbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

void Library::close()
{
    if (handle_) {
        ::dlclose(handle_);
        // Reset so a repeated close or the destructor does nothing.
        handle_ = nullptr;
    }
}

} // namespace platform::lib
