// The files of the installation that the user edits or the updater replaces
// (QZSERVER.INF, S9140_TR.xml): a small project built with the build's own
// helper, as the real build puts them into bin/, rebuilt after the user or
// the source has changed them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "command_output.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeAll(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::size_t countOf(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A project whose build puts its default file into bin/ as the real build
// does, in a folder of its own.
class InstallationFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kivinstfile-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
        fs::create_directories(folder / "src");
        fs::create_directories(folder / "data");
        writeAll(folder / "src" / "CMakeLists.txt",
                 "cmake_minimum_required(VERSION 3.25)\n"
                 "project(installation_file NONE)\n"
                 "set(KIV_BIN_DIR ${CMAKE_BINARY_DIR}/bin)\n"
                 "include(" KIV_SOURCE_DIR "/cmake/Kiv.cmake)\n"
                 "kiv_installation_file(" + defaultFile().string() + " QZSERVER.INF)\n");
        writeAll(defaultFile(), "[SERVER]\r\nSERVER_PORT=29100\r\nWAIT_TIME=5\r\n");
        const kivtest::CommandOutput configured =
            kivtest::commandOutput("\"" KIV_CMAKE "\" -S " + (folder / "src").string() + " -B " +
                                   (folder / "build").string() + " -G \"" KIV_CMAKE_GENERATOR "\" 2>&1");
        ASSERT_TRUE(configured.ok) << configured.text;
    }

    void TearDown() override
    {
        std::error_code ec;
        if (!HasFailure())
            fs::remove_all(folder, ec);
    }

    // Builds the project; its output.
    std::string build()
    {
        const kivtest::CommandOutput built =
            kivtest::commandOutput("\"" KIV_CMAKE "\" --build " + (folder / "build").string() + " 2>&1");
        EXPECT_TRUE(built.ok) << built.text;
        return built.text;
    }

    fs::path defaultFile() const { return folder / "data" / "QZSERVER.INF"; }
    fs::path installed() const { return folder / "build" / "bin" / "QZSERVER.INF"; }
    // What the one line of a kept file says.
    std::string keptLine() const
    {
        return "build: " + installed().string() + " was changed in the installation and is kept";
    }

    fs::path folder;
};

} // namespace

TEST_F(InstallationFile, TheBuildKeepsWhatTheInstallationChangedAndFollowsTheDefaultElsewhere)
{
    const std::string first = readAll(defaultFile());
    const std::string keptLine = this->keptLine();

    // No file in the installation: the build puts the default there, and
    // does so again when the user deletes it.
    std::string out = build();
    EXPECT_EQ(readAll(installed()), first) << out;
    fs::remove(installed());
    out = build();
    EXPECT_EQ(readAll(installed()), first) << out;

    // Untouched, it takes a changed default, without a word.
    const std::string second = first + "THREAD_RECV=4\r\n";
    writeAll(defaultFile(), second);
    out = build();
    EXPECT_EQ(readAll(installed()), second) << out;
    EXPECT_EQ(out.find(keptLine), std::string::npos) << out;

    // The user edits it: rebuilds keep the edit, also once the default has
    // changed, which the build says once, naming where the new default is.
    const std::string edited = second + "[MAIN]\r\nBOARD_HOST=board.example\r\n";
    writeAll(installed(), edited);
    out = build();
    EXPECT_EQ(readAll(installed()), edited) << out;
    EXPECT_EQ(out.find(keptLine), std::string::npos) << "the default did not change\n" << out;
    const std::string third = second + "THREAD_SEND=4\r\n";
    writeAll(defaultFile(), third);
    out = build();
    EXPECT_EQ(readAll(installed()), edited) << out;
    EXPECT_EQ(countOf(out, keptLine), 1u) << out;
    EXPECT_NE(out.find(keptLine + " as it is; the build's new default is " + defaultFile().string() + "\n"),
              std::string::npos)
        << out;
    out = build();
    EXPECT_EQ(readAll(installed()), edited) << out;
    EXPECT_EQ(out.find(keptLine), std::string::npos) << "said once\n" << out;

    // The user takes the new default: the installation is untouched again,
    // and a later default reaches it.
    writeAll(installed(), third);
    build();
    const std::string fourth = third + "POLL_TIME=20\r\n";
    writeAll(defaultFile(), fourth);
    out = build();
    EXPECT_EQ(readAll(installed()), fourth) << out;
    EXPECT_EQ(out.find(keptLine), std::string::npos) << out;
}

// An installation built before the build knew its defaults holds a file that
// may be the user's: it is kept, with the one line.
TEST_F(InstallationFile, AFileFromBeforeTheBuildKeptRecordsIsKept)
{
    fs::create_directories(installed().parent_path());
    const std::string users = "[SERVER]\r\nSERVER_PORT=4000\r\n";
    writeAll(installed(), users);
    const std::string out = build();
    EXPECT_EQ(readAll(installed()), users) << out;
    EXPECT_EQ(countOf(out, keptLine()), 1u) << out;
}

// The real build puts its two such files into bin/ the same way.
TEST(InstallationFiles, TheInstallationsEditableFilesAreKeptByTheBuild)
{
    const fs::path records = fs::path(KIV_BIN_DIR).parent_path() / "installation-defaults";
    for (const char* name : {"QZSERVER.INF", "S9140_TR.xml"}) {
        EXPECT_TRUE(fs::exists(fs::path(KIV_BIN_DIR) / name)) << name;
        EXPECT_TRUE(fs::exists(records / name)) << name;
    }
}
