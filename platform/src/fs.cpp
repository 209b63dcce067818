/*
 * Maps Windows-style names and paths onto a POSIX file system. Program names compare without case
 * or a trailing ".exe", and DLL names become "lib….so" files. Paths using either separator are
 * normalised and then resolved part by part, falling back to a case-insensitive match on disk.
 * Wildcard searches return name-sorted results. Whole files are read in one call, and a file that
 * cannot be read can be renamed aside under a timestamped name. resolve builds on normalisePath,
 * and findFiles on collect and matchMask.
 */
#include "platform/fs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>

#include "platform/file.h"

namespace platform::fs {

namespace {

// ASCII only: bytes outside 'A'..'Z', including every byte of a multibyte character, compare
// exactly.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}

bool endsWithIgnoreCase(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && equalsIgnoreCase(s.substr(s.size() - suffix.size()), suffix);
}

// Strips spaces, tabs, CR and LF from both ends. An all-blank input becomes empty.
std::string_view trimBlanks(std::string_view s)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// '?' matches any one character, and letters match without case. On a mismatch the last '*' takes
// one more character and matching resumes after it. Example: "a.txt" against "*.t?t": the star
// first takes nothing, '.' fails against 'a', the star takes "a", then ".t?t" matches ".txt".
bool matchFrom(std::string_view name, std::string_view mask)
{
    // Iterative wildcard match with one backtrack point for the last "*".
    std::size_t n = 0, m = 0, starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || lowerAscii(mask[m]) == lowerAscii(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over at the end of the mask match the empty rest of the name.
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

// An unreadable folder or an iteration error just ends that folder's listing. Entries are sorted
// by file name, so the output lists this folder's matching files in name order, then each
// subfolder's results in name order. Only files are matched against the mask. Recursion skips
// dot-named folders and symlinks.
void collect(const std::filesystem::path& folder, std::string_view mask, bool recurse,
             std::vector<std::filesystem::path>& out)
{
    std::error_code ec;
    std::vector<std::filesystem::directory_entry> entries;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const auto& e : entries) {
        std::error_code ignored;
        if (!e.is_directory(ignored) && matchMask(e.path().filename().string(), mask))
            out.push_back(e.path());
    }
    if (!recurse)
        return;
    for (const auto& e : entries) {
        std::error_code ignored;
        const std::string name = e.path().filename().string();
        if (name.empty() || name[0] == '.' || e.is_symlink(ignored) || !e.is_directory(ignored))
            continue;
        collect(e.path(), mask, true, out);
    }
}

} // namespace

// Trims blanks, keeps what follows the last '\' or '/', and drops a ".exe" suffix in any case.
// Example: "  C:\Apps\Tool.EXE " gives "Tool".
std::string programName(std::string_view s)
{
    s = trimBlanks(s);
    const auto sep = s.find_last_of("\\/");
    if (sep != std::string_view::npos)
        s = s.substr(sep + 1);
    if (endsWithIgnoreCase(s, ".exe"))
        s.remove_suffix(4);
    return std::string(s);
}

bool sameProgram(std::string_view a, std::string_view b)
{
    return equalsIgnoreCase(programName(a), programName(b));
}

// Drops a ".dll" suffix in any case and turns the rest into "lib<name>.so". Example: "zlib.dll"
// gives "libzlib.so". An empty name, one containing "..", or one with any character outside
// letters, digits, '_', '.' and '-' (separators included) gives nullopt.
std::optional<std::string> libraryFileName(std::string_view name)
{
    name = trimBlanks(name);
    if (endsWithIgnoreCase(name, ".dll"))
        name.remove_suffix(4);
    if (name.empty() || name.find("..") != std::string_view::npos)
        return std::nullopt;
    const bool bare = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
    });
    if (!bare)
        return std::nullopt;
    std::string file = "lib";
    file.append(name);
    file.append(".so");
    return file;
}

// Splits on either separator, drops empty parts, strips trailing spaces and dots from every part
// except "." and "..", and joins the parts with '/'. A part of only dots and spaces, such as
// "...", vanishes. Example: "\a\b. \..\c\" gives "/a/b/../c/".
std::string normalisePath(std::string_view path)
{
    std::string out;
    if (!path.empty() && (path.front() == '/' || path.front() == '\\'))
        out.push_back('/');
    std::size_t i = 0;
    bool first = true;
    // Using <= lets the part after the last separator, or the whole path when there is none, go
    // through the same loop. The break ends it.
    while (i <= path.size()) {
        const auto next = path.find_first_of("\\/", i);
        const std::size_t end = next == std::string_view::npos ? path.size() : next;
        std::string_view part = path.substr(i, end - i);
        if (part != "." && part != "..") {
            while (!part.empty() && (part.back() == ' ' || part.back() == '.'))
                part.remove_suffix(1);
        }
        if (!part.empty()) {
            // No '/' before the first part, and none after the leading "/" of an absolute path.
            if (!first && out.back() != '/')
                out += '/';
            out += part;
            first = false;
        }
        if (next == std::string_view::npos)
            break;
        i = next + 1;
    }
    // A trailing separator is kept: callers that name folders rely on it.
    if (!path.empty() && (path.back() == '/' || path.back() == '\\') && !out.empty() && out.back() != '/')
        out += '/';
    return out;
}

std::filesystem::path exeDir()
{
    char buffer[PATH_MAX];
    // readlink does not NUL-terminate, so only the n bytes it returns are used. On failure the
    // current directory stands in.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::filesystem::current_path();
    return std::filesystem::path(std::string(buffer, static_cast<std::size_t>(n))).parent_path();
}

// Walks the normalised path from "/" or base, one part at a time. ".." takes the lexical parent. A
// part that exists exactly is used as written, and symlink_status lets a dangling link count as
// existing. Otherwise the folder is scanned for names equal without case, and the smallest in byte
// order is taken. With no match, the part is kept as written so later parts still append. Example:
// base "/data" and "Config\App.INI" with "config/app.ini" on disk gives "/data/config/app.ini".
std::filesystem::path resolve(const std::filesystem::path& base, std::string_view rel)
{
    const std::string norm = normalisePath(rel);
    std::filesystem::path current = (!norm.empty() && norm.front() == '/') ? std::filesystem::path("/") : base;
    std::size_t i = 0;
    while (i < norm.size()) {
        auto next = norm.find('/', i);
        if (next == std::string::npos)
            next = norm.size();
        const std::string part = norm.substr(i, next - i);
        i = next + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            current = current.parent_path();
            continue;
        }
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(current / part, ec))) {
            current /= part;
            continue;
        }
        std::string found;
        for (std::filesystem::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (equalsIgnoreCase(name, part) && (found.empty() || name < found))
                found = name;
        }
        current /= found.empty() ? part : found;
    }
    return current;
}

bool matchMask(std::string_view name, std::string_view mask)
{
    if (mask == "*.*" || mask == "*")
        return true;
    return matchFrom(name, mask);
}

std::vector<std::filesystem::path> findFiles(const std::filesystem::path& folder, std::string_view mask, bool recurse)
{
    std::vector<std::filesystem::path> out;
    collect(folder, mask, recurse, out);
    return out;
}

// Reads in 64 KiB chunks and retries on EINTR. A read error discards what was read and returns
// nullopt with ec set. An empty file gives an empty string, not nullopt.
std::optional<std::string> readFile(const std::filesystem::path& file, std::error_code& ec)
{
    ec.clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ec.assign(errno, std::generic_category());
        return std::nullopt;
    }
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ec.assign(errno, std::generic_category());
        if (n <= 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (ec)
        return std::nullopt;
    return bytes;
}

std::filesystem::path setAside(const std::filesystem::path& path, std::error_code& ec)
{
    std::filesystem::path file = path;
    // Links are followed first, so the file they lead to is the one renamed.
    if (const std::error_code error = file::followLinks(file)) {
        ec = error;
        return {};
    }
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string stem = file.stem().string(), ext = file.extension().string();
    // The new name is stem + ".unreadable-" + local time as YYYYMMDD-HHMMSS + extension. From the
    // second try on, "-n" is added before the extension, for example
    // "config.unreadable-<stamp>-2.ini". After 1000 taken names the result is file_exists.
    for (int n = 1; n <= 1000; ++n) {
        const std::string suffix = n == 1 ? std::string() : "-" + std::to_string(n);
        const std::filesystem::path target = file.parent_path() / (stem + ".unreadable-" + stamp + suffix + ext);
        // A rename that refuses an existing target; where the file system
        // cannot do that, a new link beside the old name does the same.
        int rc = ::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        // Only errors that mean the flag is unsupported fall back to link. If the old name cannot
        // then be removed, the new link is removed again and the error is returned.
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            rc = ::link(file.c_str(), target.c_str());
            if (rc == 0 && ::unlink(file.c_str()) != 0) {
                ec.assign(errno, std::generic_category());
                ::unlink(target.c_str());
                return {};
            }
        }
        if (rc == 0) {
            ec.clear();
            // Named as the trader finds it: a relative link's "INF/../kept"
            // reads as the folder itself.
            std::error_code unnamed;
            const std::filesystem::path folder = std::filesystem::canonical(target.parent_path(), unnamed);
            // When links were followed, the name is rebuilt on the canonical form of its folder.
            // If that fails, or no link was followed, the target as built is returned.
            return unnamed || file == path ? target : folder / target.filename();
        }
        // A taken name moves on to the next suffix. Any other error stops at once with ec set.
        if (errno != EEXIST) {
            ec.assign(errno, std::generic_category());
            return {};
        }
    }
    ec = std::make_error_code(std::errc::file_exists);
    return {};
}

} // namespace platform::fs
