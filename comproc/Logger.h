#pragma once
// The logger of the communication process. Every trace line goes, stamped
// with the local date and time, in a 260-byte block to the log-viewer window
// that was looked up once when the logger was made (a viewer started later
// gets nothing). The logger also makes "<folder>/log/" and opens the day's
// file "<folder>/log/<YYYYMMDD>.log", which is kept open and stays empty.
#include <filesystem>
#include <string>
#include <string_view>

#include <platform/logview.h>

namespace comproc {

class CLogger {
public:
    // `folder` is the program's folder.
    explicit CLogger(const std::filesystem::path& folder);
    ~CLogger();
    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

    // "[%d %d]%s\n": the date as YYYYMMDD and the time as HHMMSS, both plain
    // integers (9:05:01 is 90501), then the text.
    static std::string format(std::string_view text);

    // Sends one stamped line to the viewer; from any thread.
    void write(std::string_view text) const;

    platform::Handle viewer() const { return m_viewer.target(); }
    const std::filesystem::path& dailyFile() const { return m_file; }
    bool dailyFileOpen() const { return m_fd >= 0; }

    // The block size of the viewer's messages.
    static constexpr std::size_t BlockSize = 260;

private:
    platform::logview::FixedBlockSender m_viewer;
    std::filesystem::path m_file;
    int m_fd = -1;
};

} // namespace comproc
