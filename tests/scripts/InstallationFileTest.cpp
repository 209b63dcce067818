// The files of the installation that the user edits or the updater replaces
// (QZSERVER.INF, S9140_TR.xml): a small project built with the build's own
// helper, as the real build puts them into bin/, rebuilt after the user or
// the source has changed them.
//
// The tests run as root here, and root reads every file. Where a build step
// has to meet a file it cannot read, it runs through capsh without the
// capabilities that let root pass over a file's mode (cap_dac_override,
// cap_dac_read_search): a root so bound reads a file only as its mode lets
// its owner or others, like any user. Run by another user, the step runs as
// that user, and the rows that need a file of another owner are left out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

    // Builds the project, by a user that may not read what its mode keeps
    // from it when `bound`.
    kivtest::CommandOutput tryBuild(bool bound = false)
    {
        const std::string command = "\"" KIV_CMAKE "\" --build " + (folder / "build").string() + " 2>&1";
        if (bound && geteuid() == 0)
            return kivtest::commandOutput("capsh --drop=cap_dac_override,cap_dac_read_search -- -c '" + command +
                                          "' 2>&1");
        return kivtest::commandOutput(command);
    }

    // Builds the project; its output.
    std::string build(bool bound = false)
    {
        const kivtest::CommandOutput built = tryBuild(bound);
        EXPECT_TRUE(built.ok) << built.text;
        return built.text;
    }

    // Adds a key to the build's default.
    void changeDefault(const std::string& line) { writeAll(defaultFile(), readAll(defaultFile()) + line + "\r\n"); }

    fs::path defaultFile() const { return folder / "data" / "QZSERVER.INF"; }
    fs::path installed() const { return folder / "build" / "bin" / "QZSERVER.INF"; }
    fs::path record() const { return folder / "build" / "installation-defaults" / "QZSERVER.INF"; }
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

// An installation built before the build knew its defaults (or beside a new
// build folder) holds a file that may be the user's edit or an older
// default: it is kept, and the one line says that the build cannot tell
// which, not that the default changed. A record that cannot be read tells
// no more than none.
TEST_F(InstallationFile, WithoutARecordAFileThatDiffersIsKeptAndTheLineSaysTheBuildCannotTell)
{
    const std::string noRecordLine = "build: " + installed().string() + " differs from the build's default " +
                                     defaultFile().string() +
                                     " and is kept as it is; the build has no record of what it put there last, "
                                     "so it cannot tell an edit from an older default\n";
    fs::create_directories(installed().parent_path());
    const std::string users = "[SERVER]\r\nSERVER_PORT=4000\r\n";
    writeAll(installed(), users);
    std::string out = build();
    EXPECT_EQ(readAll(installed()), users) << out;
    EXPECT_EQ(countOf(out, noRecordLine), 1u) << out;
    EXPECT_EQ(out.find(keptLine()), std::string::npos) << out;
    out = build();
    EXPECT_EQ(out.find("build: " + installed().string()), std::string::npos) << "said once\n" << out;

    // The record cannot be read, the installation's file is the default it
    // held: the build cannot know that it is untouched.
    writeAll(installed(), readAll(defaultFile()));
    build();
    fs::permissions(record(), fs::perms::none);
    changeDefault("THREAD_RECV=4");
    out = build(true);
    EXPECT_EQ(countOf(out, noRecordLine), 1u) << out;
    EXPECT_EQ(out.find(keptLine()), std::string::npos) << out;
    EXPECT_EQ(readAll(record()), readAll(defaultFile())) << "the record is written again";
}

// A file the build has put in place and nobody has edited takes a changed
// default with the mode (and owner) it was given: a file kept from other
// users stays so, one made read-only stays read-only.
TEST_F(InstallationFile, AnUntouchedFileTakesAChangedDefaultKeepingItsModeAndOwner)
{
    build();
    const bool root = geteuid() == 0;
    int n = 0;
    for (const auto mode : {fs::perms(0600), fs::perms(0444), fs::perms(0640), fs::perms(0750)}) {
        fs::permissions(installed(), mode);
        if (root) {
            ASSERT_EQ(chown(installed().c_str(), 65534, 65534), 0);
        }
        changeDefault("KEY" + std::to_string(++n) + "=1");
        const std::string out = build();
        EXPECT_EQ(readAll(installed()), readAll(defaultFile())) << out;
        EXPECT_EQ(fs::status(installed()).permissions(), mode) << std::oct << int(mode) << "\n" << out;
        struct stat st {};
        ASSERT_EQ(stat(installed().c_str(), &st), 0);
        if (root) {
            EXPECT_EQ(st.st_uid, 65534u) << std::oct << int(mode);
            EXPECT_EQ(st.st_gid, 65534u) << std::oct << int(mode);
        }
        EXPECT_EQ(out.find("build: " + installed().string()), std::string::npos) << out;
    }
}

// Whatever stands at the installation's file that the build cannot read is
// kept as it is, with its owner and mode, and every build says so: the
// programs may not read it either.
TEST_F(InstallationFile, WhatTheBuildCannotReadIsKeptAsItIs)
{
    enum class Kind { OwnFileWithoutRights, OthersFile, LinkToNothing, Folder, LinkToAFolder };
    struct Row {
        Kind kind;
        const char* what;
        const char* cause; // how the line ends
    };
    const std::string users = "[SERVER]\r\nSERVER_PORT=4000\r\n";
    const Row rows[] = {
        {Kind::OwnFileWithoutRights, "own file, mode 0000", "may not read it"},
        {Kind::OthersFile, "another user's file, mode 0600", "may not read it (owner nobody, mode 600)"},
        {Kind::LinkToNothing, "link to nothing", "which does not exist"},
        {Kind::Folder, "folder", "it is a folder"},
        {Kind::LinkToAFolder, "link to a folder", "which is not a file"},
    };
    build();
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Only root can give a file to another user.
        if (row.kind == Kind::OthersFile && geteuid() != 0)
            continue;
        fs::remove_all(installed());
        fs::remove_all(folder / "elsewhere");
        fs::create_directories(folder / "elsewhere");
        switch (row.kind) {
        case Kind::OwnFileWithoutRights:
            writeAll(installed(), users);
            fs::permissions(installed(), fs::perms::none);
            break;
        case Kind::OthersFile:
            writeAll(installed(), users);
            ASSERT_EQ(chown(installed().c_str(), 65534, 65534), 0);
            fs::permissions(installed(), fs::perms(0600));
            break;
        case Kind::LinkToNothing:
            fs::create_symlink(folder / "elsewhere" / "QZSERVER.INF", installed());
            break;
        case Kind::Folder:
            fs::create_directory(installed());
            writeAll(installed() / "inside", users);
            break;
        case Kind::LinkToAFolder:
            fs::create_directory_symlink(folder / "elsewhere", installed());
            break;
        }
        struct stat before {};
        ASSERT_EQ(lstat(installed().c_str(), &before), 0);

        changeDefault("KEY" + std::to_string(++n) + "=1");
        for (int again = 0; again < 2; ++again) {
            const std::string out = build(true);
            const std::string line =
                "build: " + installed().string() + " cannot be read by the build and is kept as it is: ";
            EXPECT_EQ(countOf(out, line), 1u) << out;
            EXPECT_NE(out.find(row.cause), std::string::npos) << out;
            EXPECT_EQ(out.find(keptLine()), std::string::npos) << out;
        }
        struct stat after {};
        ASSERT_EQ(lstat(installed().c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        if (S_ISREG(after.st_mode)) {
            fs::permissions(installed(), fs::perms::owner_read, fs::perm_options::add);
            EXPECT_EQ(readAll(installed()), users);
        } else if (row.kind == Kind::Folder) {
            EXPECT_EQ(readAll(installed() / "inside"), users);
        }
        EXPECT_FALSE(fs::exists(folder / "elsewhere" / "QZSERVER.INF")) << "nothing is written through a link";
        EXPECT_EQ(readAll(record()), readAll(defaultFile()));
    }
}

// The build stops with one clear error where it cannot go on: a record that
// is a folder (which no later build could replace) or cannot be written, a
// default that is missing (named alone, with no kept-file line). What an interrupted build
// left is removed, also when nothing is written.
TEST_F(InstallationFile, ABuildThatCannotGoOnSaysWhyOnceAndLeavesNoPart)
{
    build();
    const std::string untouched = readAll(installed());
    const fs::path part = installed().string() + ".part";
    const fs::path recordPart = record().string() + ".part";
    writeAll(part, "[SERVER]\r\nSERVER_PORT=1\r\n");
    writeAll(recordPart, "[SERVER]\r\n");
    std::string out = build();
    EXPECT_FALSE(fs::exists(part)) << out;
    EXPECT_FALSE(fs::exists(recordPart)) << out;
    EXPECT_EQ(readAll(installed()), untouched);

    fs::remove(record());
    fs::create_directories(record() / "inside");
    changeDefault("THREAD_SEND=2");
    kivtest::CommandOutput failed = tryBuild();
    EXPECT_FALSE(failed.ok) << failed.text;
    EXPECT_EQ(countOf(failed.text, "build: the record of the default last put into the installation, " +
                                       record().string() + ", is a folder; remove it and build again\n"),
              1u)
        << failed.text;
    EXPECT_EQ(failed.text.find("build: " + installed().string()), std::string::npos) << failed.text;
    EXPECT_EQ(readAll(installed()), untouched);
    fs::remove_all(record());
    out = build();
    EXPECT_EQ(readAll(record()), readAll(defaultFile())) << out;

    // A record that cannot be written: the build stops, naming it.
    const fs::path records = record().parent_path();
    fs::permissions(records, fs::perms(0500));
    changeDefault("THREAD_RECV=2");
    failed = tryBuild(true);
    fs::permissions(records, fs::perms(0700));
    EXPECT_FALSE(failed.ok) << failed.text;
    EXPECT_EQ(countOf(failed.text, "build: cannot write " + record().string() + ": "), 1u) << failed.text;
    EXPECT_FALSE(fs::exists(recordPart)) << failed.text;

    const std::string edited = readAll(installed()) + "BOARD_HOST=board.example\r\n";
    writeAll(installed(), edited);
    fs::remove(defaultFile());
    failed = tryBuild();
    EXPECT_FALSE(failed.ok) << failed.text;
    EXPECT_EQ(countOf(failed.text, "build: the default " + defaultFile().string() + " is missing\n"), 1u)
        << failed.text;
    EXPECT_EQ(failed.text.find("build: " + installed().string()), std::string::npos) << failed.text;
    EXPECT_EQ(readAll(installed()), edited);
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
