#pragma once
// Saving the files the programs keep so that none is ever cut: the bytes go
// to a temporary file beside the file, which is synced and renamed over it,
// and then the folder is synced. A save that fails leaves the old file as it
// was and says why. The temporary file of a save that a crash cut short is
// removed by the next save of the same file.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/export.h"

namespace platform::file {

// The outcome of a save: true when the file holds the new bytes; otherwise
// `error` (an errno value of the system category) says why it does not.
struct Saved {
    std::error_code error;
    explicit operator bool() const { return !error; }
};

// Replaces `file` with `bytes`. The new file keeps an existing file's mode
// (else it gets `mode`). On failure nothing of the save is left and the old
// file is untouched. A symbolic link stays: the file it leads to, through
// any number of links, is the one replaced, in its own folder.
KIV_PLATFORM_API Saved save(const std::filesystem::path& file, std::string_view bytes, unsigned mode = 0644);

// Turns `file` into the file it leads to: itself, or, when it is a symbolic
// link, the file the chain of links ends at (which need not exist). A save
// or a set-aside of the trader's link acts on that file, in its own folder,
// and the link stays a link. ELOOP for a chain of links without end.
KIV_PLATFORM_API std::error_code followLinks(std::filesystem::path& file);

// The name of a temporary file that a save of a file named `target` uses:
// "<target>.saving-" and six more characters.
KIV_PLATFORM_API bool isSaveTemporary(std::string_view name, std::string_view target);

// What the failed step did with the file: a save writes it, a check of a
// kept file reads it.
enum class Access { Write, Read };

// Why a save, or a read, failed, in the words the trader reads
// ("디스크 공간이 부족합니다" for a full disk); no full stop.
KIV_PLATFORM_API std::string causeText(const std::error_code& error, Access access = Access::Write);

// The line that reports a failed save in a trace: "SAVE FAILED >> <file>:
// <cause>".
KIV_PLATFORM_API std::string failureLine(const std::filesystem::path& file, const std::error_code& error);

// A file written piece by piece (a download) before it is put in place with
// replace(). Its writes fail as save()'s do; it is closed, not removed, when
// it goes.
class KIV_PLATFORM_API Part {
public:
    Part() = default;
    ~Part();
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    // Creates the file empty (an existing one is emptied).
    std::error_code create(const std::filesystem::path& file);
    std::error_code append(std::string_view bytes);
    // Syncs and closes the file: its bytes are on the disk.
    std::error_code finish();
    // Closes the file without syncing it (it is being given up).
    void close();
    bool isOpen() const { return fd_ >= 0; }
    const std::filesystem::path& path() const { return file_; }

private:
    int fd_ = -1;
    std::filesystem::path file_;
    std::size_t size_ = 0;
};

// Renames a finished part file over `target` and syncs the folder.
KIV_PLATFORM_API std::error_code replace(const std::filesystem::path& part, const std::filesystem::path& target);

} // namespace platform::file
