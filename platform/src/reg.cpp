/*
 * Keeps per-user string values in one INI file, with each key a section named "HKCU\" followed by
 * the normalised key path. Reads load the file afresh and take no lock. Every change goes through
 * updateStore: it takes an exclusive flock on a sibling ".lock" file, reads the current text,
 * applies an edit function to it and saves the result only when the text changed. A Key holds
 * nothing but its section name, so each call sees the store as it is on disk at that moment.
 */
#include "platform/reg.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>

#include "platform/file.h"
#include "platform/ini.h"

namespace platform::reg {

namespace {

// Holds an exclusive lock on the store's lock file while it lives.
class StoreLock {
public:
    explicit StoreLock(const std::filesystem::path& lockFile)
        : fd_(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        // The lock is retried only when a signal interrupts flock.
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~StoreLock()
    {
        if (fd_ >= 0)
            ::close(fd_); // releases the lock
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool locked() const { return fd_ >= 0; }

private:
    int fd_;
};

// Runs one read-modify-write of the store under its lock.
bool updateStore(const std::function<std::string(const std::string&)>& edit)
{
    const std::filesystem::path file = storePath();
    std::error_code ec;
    // Failures here are not checked (ec is ignored). Any failure surfaces later, when the lock
    // file is opened or the store is saved. The folder's permissions are replaced with owner-only
    // access.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    StoreLock lock(file.string() + ".lock");
    if (!lock.locked())
        return false;
    const auto old = ini::readFile(file);
    // An existing file that cannot be read fails the update rather than being overwritten with an
    // edit of empty text. A missing file counts as empty.
    if (!old && std::filesystem::exists(file, ec))
        return false;
    const std::string current = old ? *old : std::string();
    const std::string edited = edit(current);
    // Unchanged text is not saved, so the file's contents and modification time stay as they were.
    if (old && edited == *old)
        return true;
    return static_cast<bool>(file::save(file, edited, 0600));
}

} // namespace

std::filesystem::path storePath()
{
    std::filesystem::path base;
    // XDG_CONFIG_HOME counts only when it is an absolute path. For example, "cfg" is skipped, and
    // HOME=/home/u gives /home/u/.config/kiv/registry.ini.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".config";
    else
        base = "/tmp";
    return base / "kiv" / "registry.ini";
}

// Either slash becomes a single backslash, with runs collapsed and leading and trailing ones
// dropped. For example, "/Software//kiv\\" becomes "Software\kiv".
std::string normaliseKeyPath(std::string_view path)
{
    std::string out;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!out.empty() && out.back() != '\\')
                out += '\\';
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

std::optional<Key> Key::openCurrentUser(std::string_view path, bool create)
{
    const std::string section = "HKCU\\" + normaliseKeyPath(path);
    // The existence check reads the file without the lock. If the section appears in between,
    // ensureSection runs on text that already has it.
    if (ini::IniFile::load(storePath()).hasSection(section))
        return Key(section);
    if (!create)
        return std::nullopt;
    if (!updateStore([&](const std::string& text) { return ini::ensureSection(text, section); }))
        return std::nullopt;
    return Key(section);
}

std::optional<std::string> Key::readString(std::string_view name) const
{
    return ini::IniFile::load(storePath()).find(section_, name);
}

bool Key::writeString(std::string_view name, std::string_view value)
{
    return updateStore([&](const std::string& text) { return ini::editText(text, section_, name, value); });
}

bool Key::deleteValue(std::string_view name)
{
    return updateStore([&](const std::string& text) { return ini::editText(text, section_, name, std::nullopt); });
}

} // namespace platform::reg
