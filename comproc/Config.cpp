#include "Config.h"

#include <algorithm>
#include <optional>

#include <platform/ini.h>

#include "Trace.h"

namespace comproc {

namespace {

// Text values are read into buffers of 260 bytes.
constexpr std::size_t TextBuffer = 260;

// A thread count outside 1 .. MaxThreads, or none at all, is brought to the
// nearer end and traced: a typing error must neither start thousands of
// threads nor leave the receive or send task without one, which would
// leave every request, the login's included, without an answer.
int boundThreads(const char* key, std::optional<int> value)
{
    if (!value) {
        Trace("QZSERVER.INF %s is missing: 1 used", key);
        return 1;
    }
    const int bounded = std::clamp(*value, 1, MaxThreads);
    if (bounded != *value)
        Trace("QZSERVER.INF %s=%d is outside 1..%d: %d used", key, *value, MaxThreads, bounded);
    return bounded;
}

} // namespace

CConfig readConfig(const std::filesystem::path& file)
{
    const platform::ini::IniFile ini = platform::ini::IniFile::load(file);
    auto text = [&](std::string_view section, std::string_view key) {
        return ini.getString(section, key, "", TextBuffer);
    };
    // Integers: the leading integer of at most 15 characters, 0 without one;
    // nullopt without the key.
    auto number = [&](std::string_view section, std::string_view key) -> std::optional<int> {
        const auto value = ini.find(section, key);
        if (!value)
            return std::nullopt;
        const std::string v = value->substr(0, 15);
        std::size_t i = 0;
        while (i < v.size() && (v[i] == ' ' || v[i] == '\t'))
            ++i;
        bool negative = false;
        if (i < v.size() && (v[i] == '-' || v[i] == '+'))
            negative = v[i++] == '-';
        long long n = 0;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9' && n < 1000000000000LL)
            n = n * 10 + (v[i++] - '0');
        n = negative ? -n : n;
        if (n > 2147483647LL || n < -2147483648LL)
            return 0;
        return static_cast<int>(n);
    };
    auto integer = [&](std::string_view section, std::string_view key, int def) {
        return number(section, key).value_or(def);
    };
    CConfig config;
    config.serverIp = text("SERVER", "SERVER_IP");
    config.serverPort = integer("SERVER", "SERVER_PORT", 0);
    config.waitTime = integer("SERVER", "WAIT_TIME", 0);
    config.threadRecv = boundThreads("THREAD_RECV", number("SERVER", "THREAD_RECV"));
    config.threadSend = boundThreads("THREAD_SEND", number("SERVER", "THREAD_SEND"));
    config.shareName = text("MAIN", "SHARE_NAME");
    config.comProgram = text("MAIN", "COM_PROGRAM");
    config.systemName = text("MAIN", "SYSTEM_NAME");
    return config;
}

} // namespace comproc
