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

#include "host_fixture.h"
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
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(HostProbe, EmbedsFeedsNotifiesReloadsAndDrawsTheGrid)
{
    const fs::path layout = WriteProbeLayout();
    const fs::path out = kivtest::outputDir();
    fs::remove(out / "host_grid_2x2.png");
    fs::remove(out / "host_grid_2x2_shared.png");
    EXPECT_EQ(RunProbe({ZELCHART_SO, layout.string(), out.string()}, std::chrono::seconds(240)), 0);
    EXPECT_TRUE(fs::exists(out / "host_grid_2x2.png"));
    EXPECT_TRUE(fs::exists(out / "host_grid_2x2_shared.png"));
}
