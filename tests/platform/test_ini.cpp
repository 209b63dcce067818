// INI files with Windows semantics, and the registry stand-in.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/ini.h"
#include "platform/reg.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

// Written in binary mode, so CRLF line ends and non-UTF-8 bytes reach the file unchanged; an
// existing file of that name is overwritten.
fs::path writeFixture(const std::string& name, const std::string& bytes)
{
    const fs::path file = fs::path(kivtest::runtimeDir()) / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

// "<missing>" cannot be confused with an empty file, so a test tells a missing file from an
// emptied one.
std::string contents(const fs::path& file)
{
    return ini::readFile(file).value_or("<missing>");
}

// Each line tests one rule: a key before any section cannot be reached, the first of two
// same-named keys or sections wins, a semicolon starts a comment only at the line's start, and a
// header loses its padding and any trailing text.
const std::string kFixture =
    "; leading comment\r\n"
    "orphan=before any section\r\n"
    "[Server]\r\n"
    "IP = 127.0.0.1 \r\n"
    "Port=\t9001\r\n"
    "Name=\xC7\xD1\xB1\xDB\xC1\xF5\xB1\xC7\r\n" // 한글증권
    "  ; indented comment=not a key\r\n"
    "Quoted=\"  padded  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Semi=a;b\r\n"
    "bare\r\n"
    "port=second wins never\r\n"
    "  [ Common ]  trailing text\r\n"
    "Count=12abc\r\n"
    "Big=12345678901234567890\r\n"
    "Neg=-42\r\n"
    "[SERVER]\r\n"
    "Extra=from the duplicate section\r\n";

TEST(Ini, ReadsAsWindowsProfileFunctionsDo)
{
    const fs::path file = writeFixture("read.ini", kFixture);
    const struct {
        const char* section;
        const char* key;
        const char* def;
        // Counts the terminating null as Windows does, so at most bufSize-1 bytes come back:
        // "default" with 4 gives "def", 0 gives "" and kNoLimit cuts nothing.
        std::size_t bufSize;
        std::string expected;
    } cases[] = {
        {"Server", "IP", "", ini::kNoLimit, "127.0.0.1"},
        {"server", "PORT", "", ini::kNoLimit, "9001"},
        {"Server", "Name", "", ini::kNoLimit, "\xC7\xD1\xB1\xDB\xC1\xF5\xB1\xC7"},
        {"Server", "Name", "", 4, "\xC7\xD1"},   // 3 bytes allowed: cut before the half character
        {"Server", "Name", "", 5, "\xC7\xD1\xB1\xDB"},
        {"Server", "Name", "", 0, ""},
        {"Server", "Quoted", "", ini::kNoLimit, "  padded  "},
        {"Server", "Single", "", ini::kNoLimit, "x"},
        {"Server", "Half", "", ini::kNoLimit, "\"open"},
        {"Server", "Semi", "", ini::kNoLimit, "a;b"},
        {"Server", "bare", "dflt", ini::kNoLimit, ""},
        {"Server", "; indented comment", "none", ini::kNoLimit, "none"},
        {"Server", "Extra", "none  ", ini::kNoLimit, "none"}, // only the first section counts
        {"Server", "Missing", "default  ", ini::kNoLimit, "default"},
        {"Server", "Missing", "default", 4, "def"},
        {"Common", "Count", "", ini::kNoLimit, "12abc"},
        {"Nowhere", "IP", "", ini::kNoLimit, ""},
        {"", "orphan", "none", ini::kNoLimit, "none"},
    };
    // Values lose surrounding blanks and one pair of matching quotes, while an unmatched quote
    // stays; defaults lose trailing spaces; a bare name without '=' is a key with an empty value,
    // not a missing one.
    for (const auto& c : cases)
        EXPECT_EQ(ini::getString(file, c.section, c.key, c.def, c.bufSize), c.expected) << c.section << "/" << c.key;

    // getText turns the file's two-byte characters into UTF-8, unlike getString, which returns the
    // raw bytes.
    EXPECT_EQ(ini::getText(file, "Server", "Name", ""), "한글증권");
    EXPECT_EQ(ini::getInteger(file, "Common", "Count", 7), 12);
    EXPECT_EQ(ini::getInteger(file, "Common", "Neg", 7), -42);
    EXPECT_EQ(ini::getInteger(file, "Common", "Big", 7), 2147483647); // 15 digits read, then saturated
    EXPECT_EQ(ini::getInteger(file, "Server", "IP", 7), 127);
    EXPECT_EQ(ini::getInteger(file, "Server", "Missing", 7), 7);
    // A missing file answers like a missing key, with the default.
    EXPECT_EQ(ini::getString(fs::path(kivtest::runtimeDir()) / "none.ini", "S", "K", "d"), "d");

    const ini::IniFile snapshot = ini::IniFile::load(file);
    // Each section is listed once in first-seen order, so the duplicate [SERVER] adds nothing, and
    // the key before any section is not listed.
    EXPECT_EQ(snapshot.sections(), (std::vector<std::string>{"Server", "Common"}));
    // keys() finds the section regardless of case and keeps the file's own spelling and order of
    // keys.
    EXPECT_EQ(snapshot.keys("common"), (std::vector<std::string>{"Count", "Big", "Neg"}));
}

TEST(Ini, WritesChangeOnlyTheLineTheyTouch)
{
    // The blank line and the comment before [B] show that a write leaves every other line where it
    // was.
    const fs::path file = writeFixture("write.ini", "; top\r\n[A]\r\nx=1\r\n\r\n; note\r\n[B]\r\ny=2\r\n");
    const struct {
        const char* section;
        const char* key;
        std::optional<std::string> value;
        // Steps run in order; each after is the whole file once that step and all earlier ones are
        // done.
        std::string after;
    } steps[] = {
        {"a", "X", "10", "; top\r\n[A]\r\nX=10\r\n\r\n; note\r\n[B]\r\ny=2\r\n"},
        {"A", "z", "3", "; top\r\n[A]\r\nX=10\r\nz=3\r\n\r\n; note\r\n[B]\r\ny=2\r\n"},
        {"C", "k", "v", "; top\r\n[A]\r\nX=10\r\nz=3\r\n\r\n; note\r\n[B]\r\ny=2\r\n[C]\r\nk=v\r\n"},
        {"A", "x", std::nullopt, "; top\r\n[A]\r\nz=3\r\n\r\n; note\r\n[B]\r\ny=2\r\n[C]\r\nk=v\r\n"},
        {"B", "gone", std::nullopt, "; top\r\n[A]\r\nz=3\r\n\r\n; note\r\n[B]\r\ny=2\r\n[C]\r\nk=v\r\n"},
        {"B", "name", "한글", "; top\r\n[A]\r\nz=3\r\n\r\n; note\r\n[B]\r\ny=2\r\nname=\xC7\xD1\xB1\xDB\r\n[C]\r\nk=v\r\n"},
    };
    for (const auto& s : steps) {
        // nullopt deletes the key. Writing "X" replaces the line "x=1" and takes the new spelling;
        // a new key goes after the section's last key, before the blank line; a new section goes
        // at the end; deleting a missing key leaves the file unchanged.
        ASSERT_TRUE(ini::writeString(file, s.section, s.key,
                                     s.value ? std::optional<std::string_view>(*s.value) : std::nullopt));
        EXPECT_EQ(contents(file), s.after) << s.section << "/" << s.key;
    }
    // The value was stored in the file's two-byte encoding and comes back as the same UTF-8.
    EXPECT_EQ(ini::getText(file, "B", "name", ""), "한글");
}

TEST(Ini, LineEndsOfNewAndExistingFiles)
{
    const fs::path fresh = fs::path(kivtest::runtimeDir()) / "fresh.ini";
    ASSERT_TRUE(ini::writeString(fresh, "S", "k", "v"));
    // A new file has no line ends to copy, so it gets CRLF.
    EXPECT_EQ(contents(fresh), "[S]\r\nk=v\r\n");

    const fs::path unix = writeFixture("unix.ini", "[S]\nk=v");
    ASSERT_TRUE(ini::writeString(unix, "S", "n", "w"));
    // An existing LF file keeps LF, and a key added to a last line without a line end leaves the
    // file still without one; a new section, by contrast, ends with a line end.
    EXPECT_EQ(contents(unix), "[S]\nk=v\nn=w");
    ASSERT_TRUE(ini::writeString(unix, "T", "a", "b"));
    EXPECT_EQ(contents(unix), "[S]\nk=v\nn=w\n[T]\na=b\n");

    const fs::path headerOnly = writeFixture("header.ini", "[S]");
    ASSERT_TRUE(ini::writeString(headerOnly, "s", "k", "v"));
    // A file with no line end at all gets CRLF between its lines, and its last line again stays
    // without one.
    EXPECT_EQ(contents(headerOnly), "[S]\r\nk=v");

    // A section made without a key follows the same line-end rules; one
    // that is there already (case ignored) leaves the text alone.
    EXPECT_EQ(ini::ensureSection("[S]\nk=v", " T "), "[S]\nk=v\n[T]\n");
    // Empty text has no line end to copy, so CRLF is used, as for a new file.
    EXPECT_EQ(ini::ensureSection("", "T"), "[T]\r\n");
    EXPECT_EQ(ini::ensureSection("[S]\r\n[t]", "T"), "[S]\r\n[t]");

    // A folder that does not exist: the write fails and creates nothing.
    EXPECT_FALSE(ini::writeString(fs::path(kivtest::runtimeDir()) / "no" / "x.ini", "S", "k", "v"));
}

TEST(Ini, WritesAreAtomicAndKeepTheFileMode)
{
    const fs::path file = writeFixture("mode.ini", "[S]\r\nk=v\r\n");
    // The mode is narrowed first so that a write that kept the default mode would show here.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    ASSERT_TRUE(ini::writeString(file, "S", "k", "w"));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        files += e.path().filename().string().rfind("mode.ini", 0) == 0;
    EXPECT_EQ(files, 1);
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        config_ = fs::path(kivtest::runtimeDir()) / "config";
        // Pointing XDG_CONFIG_HOME into the runtime folder puts the registry store beside the
        // other test files, away from the user's own configuration.
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
    fs::path config_;
};

TEST_F(Registry, KeysAndValuesIgnoreCaseAndPersist)
{
    // The store is one INI file under $XDG_CONFIG_HOME/kiv.
    EXPECT_EQ(reg::storePath(), config_ / "kiv" / "registry.ini");
    // With create false, opening a key that is not there fails.
    EXPECT_FALSE(reg::Key::openCurrentUser("\\Software\\WQT\\Settings", false));

    auto key = reg::Key::openCurrentUser("\\Software\\WQT\\Settings", true);
    ASSERT_TRUE(key);
    // The leading backslash is dropped and "HKCU\" put in front, giving the INI section the key
    // lives in.
    EXPECT_EQ(key->section(), "HKCU\\Software\\WQT\\Settings");
    EXPECT_EQ(key->readString("PathTRMgr"), std::nullopt);
    ASSERT_TRUE(key->writeString("PathTRMgr", "/opt/kiv/INF/트랜"));
    EXPECT_EQ(key->readString("pathtrmgr"), "/opt/kiv/INF/트랜"); // UTF-8 stays UTF-8

    // Forward slashes, doubled separators, a trailing backslash and other letter case all name the
    // same key.
    auto again = reg::Key::openCurrentUser("software//wqt/SETTINGS\\", false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->readString("PATHTRMGR"), "/opt/kiv/INF/트랜");
    ASSERT_TRUE(again->deleteValue("PathTRMgr"));
    // A value deleted through one handle is gone when read through the other.
    EXPECT_EQ(key->readString("PathTRMgr"), std::nullopt);

    struct stat st{};
    ASSERT_EQ(::stat(reg::storePath().c_str(), &st), 0);
    // Only the owner may read or write the store.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Registry, ConcurrentWritersLoseNothing)
{
    auto key = reg::Key::openCurrentUser("Software\\WQT\\Settings", true);
    ASSERT_TRUE(key);
    std::vector<std::thread> writers;
    // Four threads with a handle each write ten distinct names, forty in all; a write that saved a
    // stale copy of the store would drop another thread's values.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            auto k = reg::Key::openCurrentUser("Software\\WQT\\Settings", true);
            for (int i = 0; i < 10; ++i)
                k->writeString(std::string("V") + std::to_string(t) + "_" + std::to_string(i), std::to_string(i));
        });
    for (auto& w : writers)
        w.join();
    // Every one of the forty values must be there with its number, read through the first handle.
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(key->readString(std::string("V") + std::to_string(t) + "_" + std::to_string(i)), std::to_string(i));
}

} // namespace
