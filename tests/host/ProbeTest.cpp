// The chart library as a host program uses it: a probe program loads
// libZELCHART.so by path, binds the 30 exports by name, embeds a form, feeds
// it history and real-time bars, checks the notices byte for byte, unloads
// and reloads the library in the same process, and leaves pictures of its
// 2x2 grid of live charts.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>

#include "host_fixture.h"
#include "platform/qt.h"
#include "platform/text.h"
#include "platform/window.h"
#include "test_env.h"

using namespace hosttest;
namespace fs = std::filesystem;

namespace {

// The layout the probe loads: two codes, each by day and by 5 minutes.
fs::path WriteProbeLayout()
{
    pugi::xml_document xml;
    WriteGrid2x2(xml);
    const fs::path file = fs::path(kivtest::runtimeDir()) / "probe_layout.xml";
    xml.save_file(file.c_str());
    return file;
}

int RunProbe(const std::vector<std::string>& args, std::chrono::seconds limit)
{
    std::vector<char*> argv;
    std::string program = HOST_PROBE;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // The test's own windows are served meanwhile.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(HostProbe, EmbedsFeedsNotifiesReloadsAndDrawsTheGrid)
{
    // A log viewer of this process: the library's traces reach it from the
    // probe's process as WM_COPYDATA.
    platform::qt::install();
    QWidget viewer;
    std::vector<std::string> traces;
    platform::Window logView = platform::qt::createWindowFor(
        &viewer, {"TfrmLogView", "KivLogView", true}, [&traces](const platform::Message& m) {
            if (const platform::CopyData* data = m.copyData(); m.msg == platform::WM_COPYDATA && data)
                traces.push_back(platform::text::cp949ToUtf8(
                    std::string_view(reinterpret_cast<const char*>(data->bytes.data()), data->bytes.size())));
            return std::intptr_t{0};
        });
    const fs::path layout = WriteProbeLayout();
    const fs::path out = kivtest::outputDir();
    fs::remove(out / "host_grid_2x2.png");
    fs::remove(out / "host_grid_2x2_shared.png");
    EXPECT_EQ(RunProbe({ZELCHART_SO, layout.string(), out.string()}, std::chrono::seconds(240)), 0);
    EXPECT_TRUE(fs::exists(out / "host_grid_2x2.png"));
    EXPECT_TRUE(fs::exists(out / "host_grid_2x2_shared.png"));
    auto traced = [&traces](const std::string& Start) {
        return std::any_of(traces.begin(), traces.end(), [&](const std::string& t) { return t.rfind(Start, 0) == 0; });
    };
    const std::vector<std::string> expected = {"Not Found Value !! >>1/999999/1/0",
                                               "SetSubPath FAILED >> no folder can be made at ",
                                               "SetFileSave FAILED >> empty name: lpDefault"};
    // A trace waits only briefly for the viewer's answer: the probe may have
    // ended with traces this thread has not read yet.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::all_of(expected.begin(), expected.end(), traced); }, 15000));
    for (const std::string& start : expected)
        EXPECT_TRUE(traced(start)) << start;
}
