#include "Logger.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <platform/clock.h>

namespace comproc {

namespace {

constexpr std::string_view ViewerTitle = "KivLogView";

} // namespace

CLogger::CLogger(const std::filesystem::path& folder) : m_viewer(ViewerTitle, BlockSize)
{
    const std::filesystem::path logFolder = folder / "log";
    std::error_code ec;
    std::filesystem::create_directories(logFolder, ec);
    m_file = logFolder / (std::to_string(platform::todayYmd()) + ".log");
    // Opened for reading and writing without truncating an earlier file of
    // the same day; other processes may open it too.
    m_fd = ::open(m_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

CLogger::~CLogger()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string CLogger::format(std::string_view text)
{
    const platform::DateTime now = platform::localNow();
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "[%d %d]", now.year * 10000 + now.month * 100 + now.day,
                  now.hour * 10000 + now.minute * 100 + now.second);
    std::string line(stamp);
    line.append(text);
    line.push_back('\n');
    return line;
}

void CLogger::write(std::string_view text) const
{
    m_viewer.send(format(text));
}

} // namespace comproc
