// The logging library the launcher links: LOG takes one zero-terminated
// 8-bit text line. This build appends each line to the file that
// KIV_TESSMAR_LOG names, else to "log/Tessmar.log" beside the library.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string logFile()
{
    if (const char* file = std::getenv("KIV_TESSMAR_LOG"); file && *file)
        return file;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&logFile), &info) == 0 || !info.dli_fname)
        return {};
    std::string folder = info.dli_fname;
    const auto slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
    folder += "/log";
    mkdir(folder.c_str(), 0755);
    return folder + "/Tessmar.log";
}

} // namespace

extern "C" __attribute__((visibility("default"))) void LOG(const char* line)
{
    if (!line)
        return;
    const std::string file = logFile();
    if (file.empty())
        return;
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::string text(line);
    text += '\n';
    // One write per line, so lines of several processes never interleave.
    [[maybe_unused]] const ssize_t n = write(fd, text.data(), text.size());
    close(fd);
}
