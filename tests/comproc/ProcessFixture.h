#pragma once
// The communication process as a program in an installation folder of its
// own, for the process tests: the program from bin/ beside a QZSERVER.INF
// written by the test, started offscreen; a fixture that also runs the
// stand-in login and market-data servers and the log viewer, and prints
// what the process logged when a test fails.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <atomic>
#include <vector>

#include <platform/proc.h>

#include "../client/FakeWindows.h"
#include "ClientWindows.h"
#include "ProcessHarness.h"
#include "StandIn.h"

namespace comproc::test {

using namespace std::chrono_literals;
using clienttest::FakeLogViewer;
using clienttest::FakeWindow;
using clienttest::Received;

inline constexpr auto kStartLimit = 30s;  // a sanitised Qt program starts slowly on a loaded machine
inline constexpr auto kLimit = 15s;

// "[YYYYMMDD HHMMSS]<text>\n" with the time unpadded (one to six digits).
inline bool isStamped(std::string_view line, std::string_view text)
{
    auto digits = [&](std::size_t at) {
        std::size_t n = 0;
        while (at + n < line.size() && line[at + n] >= '0' && line[at + n] <= '9')
            ++n;
        return n;
    };
    if (line.empty() || line[0] != '[' || digits(1) != 8 || line.size() < 10 || line[9] != ' ')
        return false;
    const std::size_t time = digits(10);
    if (time < 1 || time > 6 || line.size() <= 10 + time || line[10 + time] != ']')
        return false;
    return line.substr(11 + time) == std::string(text) + "\n";
}

// Each block ends at its first zero byte.
inline bool hasLine(const FakeLogViewer::Lines& lines, std::string_view text)
{
    for (const std::string& line : lines)
        if (isStamped(std::string_view(line).substr(0, line.find('\0')), text))
            return true;
    return false;
}
inline bool hasLine(const FakeLogViewer& viewer, std::string_view text)
{
    return hasLine(viewer.lines(), text);
}
// The process goes on once a trace's send gives up on a slow viewer, so a
// line it traced may come in after the step that traced it.
inline bool waitForLine(const FakeLogViewer& viewer, std::string_view text, std::chrono::milliseconds limit = kLimit)
{
    return viewer.waitFor([&](const FakeLogViewer::Lines& lines) { return hasLine(lines, text); }, limit);
}

// An installation of its own: the program from bin/ (hard-linked, else
// copied) beside a QZSERVER.INF written by the test. The libraries stay in
// bin/, found through LD_LIBRARY_PATH.
class Process : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kivcom-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_folder = tmpl;
        const std::filesystem::path program = std::filesystem::path(KIV_BIN_DIR) / "KIVCOM";
        ASSERT_TRUE(std::filesystem::is_regular_file(program)) << program;
        std::error_code ec;
        std::filesystem::create_hard_link(program, m_folder / "KIVCOM", ec);
        if (ec)
            std::filesystem::copy_file(program, m_folder / "KIVCOM", ec);
        ASSERT_FALSE(ec) << ec.message();
        setenv("LD_LIBRARY_PATH", KIV_BIN_DIR, 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("KIV_COM_TICK_MS", "20", 1);
        setenv("KIV_MESSAGEBOX", "yes", 1);
        setenv("KIV_MESSAGEBOX_LOG", (m_folder / "boxes.log").c_str(), 1);
    }
    void TearDown() override
    {
        for (const auto& key : m_started)
            if (!platform::proc::waitForExit(key, 0ms))
                kill(key.pid, SIGKILL);
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    // `threads`: the thread count lines of [SERVER].
    // `timing`: the [SERVER] keys after the login server's address.
    void writeConfig(int loginPort, const char* timing = "WAIT_TIME=5\r\nTHREAD_RECV=2\r\nTHREAD_SEND=2\r\n")
    {
        std::ofstream out(m_folder / "QZSERVER.INF", std::ios::binary);
        out << "[SERVER]\r\nSERVER_IP=127.0.0.1\r\nSERVER_PORT=" << loginPort << "\r\n" << timing
            << "[MAIN]\r\nSHARE_NAME=KIVTEST\r\nCOM_PROGRAM=KIVCOM\r\nSYSTEM_NAME=KIVTEST\r\n";
    }

    platform::ProcessKey start()
    {
        const platform::proc::Started started = platform::proc::start({m_folder / "KIVCOM", {}, m_folder});
        EXPECT_FALSE(started.error) << started.error.message();
        m_started.push_back(started.key);
        return started.key;
    }

    std::string file(const std::string& name)
    {
        std::ifstream in(m_folder / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path m_folder;
    std::vector<platform::ProcessKey> m_started;
};

inline bool isStatusMessage(const Received& r, int server, int status)
{
    return r.msg == WM_COMM_STATUS && r.wParam == server && r.lParam == status;
}

inline Packet request(int server, std::string_view trId, std::string_view data)
{
    Packet packet = blankPacket(hdr::RequestSize + data.size());
    setDataLength(packet, static_cast<int>(data.size()));
    setServerNo(packet, server);
    setTrId(packet, trId);
    setSubject(packet, "005930");
    setSvcType(packet, SVC_REQUEST);
    std::copy(data.begin(), data.end(), packet.begin() + hdr::RequestSize);
    return packet;
}

inline std::intptr_t sendBlock(platform::Handle to, platform::Handle from, std::uintptr_t code, const Packet& block)
{
    return platform::sendCopyData(to, from, code, std::as_bytes(std::span<const std::uint8_t>(block)), {kLimit}).result;
}


// Logs the client in through the process and waits for (101, 1).
inline bool logIn(platform::Handle com, FakeWindow& client)
{
    platform::sendMessageEx(com, WM_COMM_CONTROL, client.handle(), 1, {kLimit});
    sendBlock(com, client.handle(), CD_LOGIN, test::loginBlock("trader"));
    return client.waitFor(
        [](const auto& got) {
            return std::any_of(got.begin(), got.end(), [](const Received& r) { return isStatusMessage(r, 101, 1); });
        },
        kLimit);
}

// The process started against a login server that lists one market-data
// server, with the log viewer running first.
class ProcessWithMarket : public Process {
protected:
    void SetUp() override
    {
        Process::SetUp();
        // These tests drop the connection themselves: the process keeps its
        // one-second tick, so a loaded machine's pause is not taken for a
        // silent server (fifteen ticks) and answered with a login of its own.
        unsetenv("KIV_COM_TICK_MS");
        ASSERT_TRUE(market.start(0));
        kivservers::LoginServer::Settings settings;
        settings.servers = {{market.number(), "127.0.0.1", market.port()}};
        login.configure(settings);
        ASSERT_TRUE(login.start(0));
        writeConfig(login.port());
        key = start();
        com = platform::proc::waitForWindow(key, "VEZCOM", "KIVCOM", kStartLimit);
        ASSERT_NE(com, 0);
    }

    void TearDown() override
    {
        // A failure shows what the process logged, which says where a
        // recovery stopped.
        if (HasFailure())
            for (const std::string& line : viewer.lines())
                std::fprintf(stderr, "KIVCOM: %s", line.substr(0, line.find('\0')).c_str());
        Process::TearDown();
    }

    kivservers::DataServer market{301};
    kivservers::LoginServer login;
    FakeLogViewer viewer;
    platform::ProcessKey key;
    platform::Handle com = 0;
};


// Requests sent without pause by one client window from a thread of its own.
class RequestStream {
public:
    RequestStream(platform::Handle com, platform::Handle client)
        : m_thread([this, com, client] {
              const Packet rq = request(301, "TRN03001", std::string(2000, 'x'));
              while (!m_stop) {
                  if (sendBlock(com, client, CD_REQUEST, rq) >= 200)
                      ++m_answered;
              }
          })
    {
    }
    ~RequestStream()
    {
        m_stop = true;
        m_thread.join();
    }
    long answered() const { return m_answered.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_answered{0};
    std::thread m_thread;
};

} // namespace comproc::test
