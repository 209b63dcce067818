#include "Config.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <platform/ini.h>

#include "Trace.h"

namespace comproc {

namespace {

// Text values are read into buffers of 260 bytes.
constexpr std::size_t TextBuffer = 260;

// The connect time-out of the login when WAIT_TIME gives none: as long as
// the login's send may take.
constexpr int DefaultWaitTime = 10;

// An integer value as the file holds it: `value` is the leading integer of
// its first 15 characters (0 without one), `text` the value as written, for
// a trace.
struct Number {
    long long value = 0;
    std::string text;
};

// The leading integer of at most 15 characters, 0 without one. A number
// too long for an int keeps its size and sign, so that a bound brings it to
// the nearer end rather than to 0.
Number parseNumber(std::string_view written)
{
    Number number;
    const std::size_t first = written.find_first_not_of(" \t"), last = written.find_last_not_of(" \t");
    number.text = first == std::string_view::npos ? std::string() : std::string(written.substr(first, last - first + 1));
    const std::string_view v = written.substr(0, 15);
    std::size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+'))
        negative = v[i++] == '-';
    long long n = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9' && n < 1000000000000LL)
        n = n * 10 + (v[i++] - '0');
    number.value = negative ? -n : n;
    return number;
}

// A value brought within `low` .. `high`, traced when it was not: a value
// too long for an int counts as the nearer end, never as 0.
int bound(const char* key, const Number& number, int low, int high)
{
    const int bounded = static_cast<int>(std::clamp<long long>(number.value, low, high));
    if (bounded != number.value)
        Trace("QZSERVER.INF %s=%s is outside %d..%d: %d used", key, number.text.c_str(), low, high, bounded);
    return bounded;
}

// A thread count outside 1 .. MaxThreads, or none at all, is brought to the
// nearer end and traced: a typing error must neither start thousands of
// threads nor leave the receive or send task without one, which would
// leave every request, the login's included, without an answer.
int boundThreads(const char* key, const std::optional<Number>& number)
{
    if (!number) {
        Trace("QZSERVER.INF %s is missing: 1 used", key);
        return 1;
    }
    return bound(key, *number, 1, MaxThreads);
}

// The login's connect time-out: a connect given 0 seconds fails at once,
// and the login form would blame a login server that is up. Anything but a
// positive number of seconds counts as DefaultWaitTime, traced.
int waitTime(const std::optional<Number>& number)
{
    if (!number) {
        Trace("QZSERVER.INF WAIT_TIME is missing: %d seconds used", DefaultWaitTime);
        return DefaultWaitTime;
    }
    if (number->value <= 0) {
        Trace("QZSERVER.INF WAIT_TIME=%s is not a positive number of seconds: %d seconds used",
              number->text.c_str(), DefaultWaitTime);
        return DefaultWaitTime;
    }
    return bound("WAIT_TIME", *number, 1, std::numeric_limits<int>::max());
}

} // namespace

CConfig readConfig(const std::filesystem::path& file)
{
    const platform::ini::IniFile ini = platform::ini::IniFile::load(file);
    auto text = [&](std::string_view section, std::string_view key) {
        return ini.getString(section, key, "", TextBuffer);
    };
    auto number = [&](std::string_view key) -> std::optional<Number> {
        const auto value = ini.find("SERVER", key);
        if (!value)
            return std::nullopt;
        return parseNumber(*value);
    };
    CConfig config;
    config.serverIp = text("SERVER", "SERVER_IP");
    // A missing port stays 0, which no connect reaches.
    config.serverPort = bound("SERVER_PORT", number("SERVER_PORT").value_or(Number{}), 0, 65535);
    config.waitTime = waitTime(number("WAIT_TIME"));
    config.threadRecv = boundThreads("THREAD_RECV", number("THREAD_RECV"));
    config.threadSend = boundThreads("THREAD_SEND", number("THREAD_SEND"));
    config.shareName = text("MAIN", "SHARE_NAME");
    config.comProgram = text("MAIN", "COM_PROGRAM");
    config.systemName = text("MAIN", "SYSTEM_NAME");
    return config;
}

void useServerPortFromEnvironment(CConfig& config, const char* value)
{
    if (!value)
        return;
    const std::string_view written(value);
    const bool digits = !written.empty() && written.size() <= 5 &&
                        written.find_first_not_of("0123456789") == std::string_view::npos;
    const int port = digits ? std::stoi(std::string(written)) : 0;
    if (port < 1 || port > 65535) {
        Trace("%s=%s is not a port: QZSERVER.INF SERVER_PORT=%d used", ServerPortVariable, value, config.serverPort);
        return;
    }
    Trace("%s=%d used in place of QZSERVER.INF SERVER_PORT=%d", ServerPortVariable, port, config.serverPort);
    config.serverPort = port;
}

} // namespace comproc
