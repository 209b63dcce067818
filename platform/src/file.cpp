#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <mutex>

#include "platform/testing.h"

namespace platform::file {

namespace {

constexpr std::string_view kTemporaryMark = ".saving-";
constexpr std::size_t kRandomLength = 6;    // what mkstemp fills in
constexpr std::size_t kPiece = 64 * 1024;   // bytes per write call

std::mutex& hookMutex()
{
    static std::mutex mutex;
    return mutex;
}

testing::FileWriteHook& writeHook()
{
    static testing::FileWriteHook hook;
    return hook;
}

// The error a test makes the next step of writing `file` fail with, or 0.
int injectedError(const std::filesystem::path& file, std::size_t offset)
{
    testing::FileWriteHook hook;
    {
        std::lock_guard lock(hookMutex());
        hook = writeHook();
    }
    return hook ? hook(file, offset) : 0;
}

std::error_code systemError(int code)
{
    return {code, std::system_category()};
}

std::error_code lastError()
{
    return systemError(errno);
}

std::filesystem::path folderOf(const std::filesystem::path& file)
{
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// Writes every byte at the end of the file; `offset` counts what the file
// holds so far.
std::error_code writeAll(int fd, const std::filesystem::path& file, std::size_t& offset, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (const int injected = injectedError(file, offset))
            return systemError(injected);
        const std::size_t n = std::min(kPiece, bytes.size() - done);
        const ssize_t written = ::write(fd, bytes.data() + done, n);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        if (written == 0)
            return systemError(EIO);
        done += static_cast<std::size_t>(written);
        offset += static_cast<std::size_t>(written);
    }
    return {};
}

// Puts the file's bytes on the disk.
std::error_code syncFile(int fd, const std::filesystem::path& file, std::size_t size)
{
    if (const int injected = injectedError(file, size))
        return systemError(injected);
    if (::fsync(fd) != 0)
        return lastError();
    return {};
}

// Syncs and closes the file; the first error of the two.
std::error_code syncAndClose(int& fd, const std::filesystem::path& file, std::size_t size)
{
    std::error_code error = syncFile(fd, file, size);
    if (::close(fd) != 0 && !error)
        error = lastError();
    fd = -1;
    return error;
}

// A renamed file is only sure to stay renamed once its folder is synced.
// Some file systems cannot sync a folder (EINVAL): their rename is all
// there is.
std::error_code syncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    std::error_code error;
    if (::fsync(fd) != 0 && errno != EINVAL)
        error = lastError();
    ::close(fd);
    return error;
}

// Removes the temporary files of `name` that no save holds any more: a
// save holds a lock on its temporary file until it is renamed or removed,
// and the lock goes with the process, so a file that can be locked was left
// by a save that a crash cut short.
void removeLeftTemporaries(const std::filesystem::path& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isSaveTemporary(entry->d_name, name))
            continue;
        const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// Creates and locks a new temporary file for a save of `name`.
std::error_code createTemporary(const std::filesystem::path& folder, const std::string& name, int& fd,
                                std::filesystem::path& temporary)
{
    for (;;) {
        std::string pattern = (folder / (name + std::string(kTemporaryMark) + "XXXXXX")).string();
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return lastError();
        if (::flock(fd, LOCK_EX) != 0) {
            const std::error_code error = lastError();
            ::unlink(pattern.c_str());
            ::close(fd);
            fd = -1;
            return error;
        }
        // Another save's clean-up may have taken the file for a left one
        // in the moment before it was locked; then it is gone, and a new
        // one is made.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            ::close(fd);
            fd = -1;
            continue;
        }
        temporary = std::move(pattern);
        return {};
    }
}

} // namespace

std::error_code followLinks(std::filesystem::path& file)
{
    constexpr int MostLinks = 40; // as the kernel allows in one path
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return {};
        if (links == MostLinks)
            return systemError(ELOOP);
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(file, error);
        if (error)
            return systemError(error.value());
        file = target.is_absolute() ? target : folderOf(file) / target;
    }
}

bool isSaveTemporary(std::string_view name, std::string_view target)
{
    return name.size() == target.size() + kTemporaryMark.size() + kRandomLength && name.substr(0, target.size()) == target &&
           name.substr(target.size(), kTemporaryMark.size()) == kTemporaryMark;
}

Saved save(const std::filesystem::path& path, std::string_view bytes, unsigned mode)
{
    std::filesystem::path file = path;
    if (const std::error_code error = followLinks(file))
        return {error};
    const std::filesystem::path folder = folderOf(file);
    const std::string name = file.filename().string();
    if (name.empty())
        return {systemError(EISDIR)};
    removeLeftTemporaries(folder, name);
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0)
        mode = st.st_mode & 07777;

    int fd = -1;
    std::filesystem::path temporary;
    if (const std::error_code error = createTemporary(folder, name, fd, temporary))
        return {error};
    std::error_code error;
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0)
        error = lastError();
    std::size_t size = 0;
    if (!error)
        error = writeAll(fd, temporary, size, bytes);
    if (!error)
        error = syncFile(fd, temporary, size);
    // The file stays open, and so locked, until it is renamed: another
    // save of the same file in between must not take it for a left one.
    if (!error) {
        if (const int injected = injectedError(temporary, testing::kBeforeReplace))
            error = systemError(injected);
        else if (::rename(temporary.c_str(), file.c_str()) != 0)
            error = lastError();
    }
    if (error)
        ::unlink(temporary.c_str());
    // The bytes were synced before the rename: closing cannot lose them.
    ::close(fd);
    if (error)
        return {error};
    return {syncFolder(folder)};
}

std::string causeText(const std::error_code& error, Access access)
{
    const bool reading = access == Access::Read;
    if (error.category() == std::system_category() || error.category() == std::generic_category()) {
        switch (error.value()) {
        case ENOSPC: return "디스크 공간이 부족합니다";
        case EDQUOT: return "디스크 사용 한도를 넘었습니다";
        case EACCES:
        case EPERM: return reading ? "파일을 읽을 권한이 없습니다" : "파일을 쓸 권한이 없습니다";
        case EROFS: return "읽기 전용 디스크라 쓸 수 없습니다";
        case EIO: return "디스크를 읽고 쓰는 중에 오류가 났습니다";
        case ENOENT: return reading ? "파일이 없습니다" : "폴더가 없습니다";
        case ENOTDIR: return "폴더가 없습니다";
        case EISDIR: return "같은 이름의 폴더가 있습니다";
        case EEXIST: return "그 자리의 파일을 바꿀 수 없어 그대로 두었습니다";
        case ENAMETOOLONG: return "파일 이름이 너무 깁니다";
        case EFBIG: return "파일이 너무 큽니다";
        case EMFILE:
        case ENFILE: return "열린 파일이 너무 많습니다";
        case EBUSY:
        case ETXTBSY: return "다른 프로그램이 파일을 쓰고 있습니다";
        case ELOOP: return "바로 가기 링크가 끝없이 이어집니다";
        case ENOMEM: return "메모리가 부족합니다";
        default: break;
        }
    }
    // The number lets the support desk look the cause up.
    return std::string(reading ? "파일을 읽을 수 없습니다" : "파일을 쓸 수 없습니다") + " (오류 번호 " +
           std::to_string(error.value()) + ")";
}

std::string failureLine(const std::filesystem::path& file, const std::error_code& error)
{
    return "SAVE FAILED >> " + file.string() + ": " + causeText(error);
}

// ---- Part ----------------------------------------------------------------------

Part::~Part()
{
    close();
}

std::error_code Part::create(const std::filesystem::path& file)
{
    close();
    file_ = file;
    size_ = 0;
    fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd_ < 0 ? lastError() : std::error_code();
}

std::error_code Part::append(std::string_view bytes)
{
    if (fd_ < 0)
        return systemError(EBADF);
    return writeAll(fd_, file_, size_, bytes);
}

std::error_code Part::finish()
{
    if (fd_ < 0)
        return systemError(EBADF);
    return syncAndClose(fd_, file_, size_);
}

void Part::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::error_code replace(const std::filesystem::path& part, const std::filesystem::path& target)
{
    if (::rename(part.c_str(), target.c_str()) != 0)
        return lastError();
    return syncFolder(folderOf(target));
}

} // namespace platform::file

namespace platform::testing {

void setFileWriteHook(FileWriteHook hook)
{
    std::lock_guard lock(file::hookMutex());
    file::writeHook() = std::move(hook);
}

} // namespace platform::testing
