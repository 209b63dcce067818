#pragma once
// What the launcher tests share: a temporary installation folder, a wait
// for a condition while the Qt event loop runs, a secret store in memory,
// and reading a whole file.
#include <QCoreApplication>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "USecretStore.h"

namespace launchertest {

using namespace std::chrono_literals;

class TempFolder {
public:
    TempFolder()
    {
        char tmpl[] = "/tmp/kivlaunch-XXXXXX";
        if (mkdtemp(tmpl))
            m_path = tmpl;
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories((m_path / name).parent_path());
        std::ofstream(m_path / name, std::ios::binary) << bytes;
    }

private:
    std::filesystem::path m_path;
};

// The file the outside logging library writes in the tests.
inline std::filesystem::path kivtestRuntimeLog()
{
    const char* file = std::getenv("KIV_TESSMAR_LOG");
    return file ? file : "";
}

inline std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the event loop until pred holds or the time-out passes.
inline bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 15s)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class MemorySecretStore : public TSecretStore {
public:
    bool reachable = true;
    std::map<std::string, std::string> secrets;

    bool Write(const std::string& key, const std::string& secret) override
    {
        if (reachable)
            secrets[key] = secret;
        return reachable;
    }
    std::optional<std::string> Read(const std::string& key) override
    {
        const auto it = secrets.find(key);
        if (!reachable || it == secrets.end())
            return std::nullopt;
        return it->second;
    }
    bool Remove(const std::string& key) override
    {
        secrets.erase(key);
        return reachable;
    }
};

} // namespace launchertest
