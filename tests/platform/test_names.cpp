// The one rule for file and program names.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/fs.h"
#include "test_env.h"

namespace {

using namespace platform::fs;

// Drops the folder part after either slash kind, trims blanks, and removes one ".exe" suffix in
// any case, so "QZCOM.exe.exe" keeps one ".exe".
TEST(Names, ProgramNames)
{
    const struct {
        const char* in;
        const char* name;
    } cases[] = {{"KIVCOM.exe", "KIVCOM"},      {"QZUpdate.exe   ", "QZUpdate"}, {" Path\\ComName.EXE", "ComName"},
                 {"/opt/kiv/S9140", "S9140"},   {"QZCOM.exe.exe", "QZCOM.exe"}, {"ZUBLogin", "ZUBLogin"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(programName(c.in), c.name) << c.in;
    // Both sides go through programName and are compared ignoring case.
    EXPECT_TRUE(sameProgram("kivcom", "C:\\Kiv\\KIVCOM.EXE"));
    EXPECT_TRUE(sameProgram("QZUpdate.exe   ", "qzupdate"));
    // programName gives "QZCOM.exe" on the left and "QZCOM" on the right, so they differ.
    EXPECT_FALSE(sameProgram("QZCOM.exe.exe", "QZCOM")); // the doubled suffix stays wrong
}

TEST(Names, LibraryNames)
{
    // A ".dll" suffix in any case becomes "lib" + base + ".so"; a bare name gets the same prefix
    // and suffix.
    EXPECT_EQ(libraryFileName("ZELCHART.dll"), "libZELCHART.so");
    EXPECT_EQ(libraryFileName("KivTarvok.DLL"), "libKivTarvok.so");
    EXPECT_EQ(libraryFileName("Tessmar"), "libTessmar.so");
    // Separators, "..", blanks, an empty name or one that is only the suffix give nullopt.
    for (const char* bad : {"..\\evil.dll", "/lib/x.dll", "a/b", "", ".dll", "a b.dll", "x..y"})
        EXPECT_EQ(libraryFileName(bad), std::nullopt) << bad;
}

TEST(Names, PathsUseSlashesAndDropTrailingBlanksAndDots)
{
    EXPECT_EQ(normalisePath("INF\\ZOLCHART.XML"), "INF/ZOLCHART.XML");
    // Each part loses its trailing blanks and dots: "data. " becomes "data" and "file.txt. "
    // becomes "file.txt".
    EXPECT_EQ(normalisePath("data. \\file.txt. "), "data/file.txt");
    // Doubled separators collapse to one, while ".." and a trailing separator are kept.
    EXPECT_EQ(normalisePath("..\\a\\\\b\\"), "../a/b/");
    // "." parts are kept as they stand.
    EXPECT_EQ(normalisePath("/abs/./x"), "/abs/./x");
}

TEST(Names, ResolvePrefersTheExactNameThenIgnoresCase)
{
    namespace fs = std::filesystem;
    const fs::path base = fs::path(kivtest::runtimeDir()) / "names";
    fs::create_directories(base / "mst");
    fs::create_directories(base / "INF");
    std::ofstream(base / "VERSION.INF") << "v";
    // Two files differing only in case, so an exact match has to win over a case-blind one.
    std::ofstream(base / "Both.txt") << "1";
    std::ofstream(base / "both.txt") << "2";
    std::ofstream(base / "INF" / "QZSERVER.INF") << "q";

    const struct {
        const char* rel;
        const char* resolved;
    } cases[] = {
        {"Mst\\ksp.mst", "mst/ksp.mst"},     {"version.inf", "VERSION.INF"}, {"inf/qzserver.inf", "INF/QZSERVER.INF"},
        {"both.txt", "both.txt"},            {"BOTH.TXT", "Both.txt"},       {"new\\File.txt", "new/File.txt"},
        {"INF\\..\\VERSION.INF", "VERSION.INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolve(base, c.rel), base / c.resolved) << c.rel;
    // An absolute path is returned as given, not joined to the base.
    EXPECT_EQ(resolve(base, "/tmp"), fs::path("/tmp"));
}

TEST(Names, MasksIgnoreCase)
{
    const struct {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {{"a.xms", "*.XMS", true},   {"a.xmsx", "*.xms", false}, {"layout1.dms", "layout?.DMS", true},
                 {"noext", "*.*", true},     {"abc", "a*c", true},       {"abd", "a*c", false},
                 {"aXbXc", "a*b*c", true},  {"", "*", true},            {"x", "", false}};
    for (const auto& c : cases)
        EXPECT_EQ(matchMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(Names, FindFilesSkipsDotFoldersAndLinks)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(kivtest::runtimeDir()) / "findfiles";
    fs::create_directories(root / "b");
    fs::create_directories(root / ".git");
    std::ofstream(root / "z.XMS") << "";
    std::ofstream(root / "a.xms") << "";
    std::ofstream(root / "b" / "c.xms") << "";
    std::ofstream(root / ".git" / "d.xms") << "";
    // A link back into "b": the recursive search does not follow it, so c.xms is listed once.
    fs::create_directory_symlink(root / "b", root / "loop");
    // Top-level files come first, ordered ignoring case (a before z), then the subfolder's files;
    // ".git" is skipped.
    EXPECT_EQ(findFiles(root, "*.xms", true),
              (std::vector<fs::path>{root / "a.xms", root / "z.XMS", root / "b" / "c.xms"}));
    EXPECT_EQ(findFiles(root, "*.xms", false), (std::vector<fs::path>{root / "a.xms", root / "z.XMS"}));
}

// A file set aside keeps its bytes under a name that says so and never
// takes the place of a file already there (one set aside the same second).
TEST(Names, SetAsideKeepsTheBytesAndNeverReplacesAFile)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(kivtest::runtimeDir()) / "setaside";
    fs::create_directories(root);
    // Reads the whole file as bytes, embedded NULs included.
    const auto read = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Every name the next seconds would take is held by an earlier file.
    std::vector<fs::path> earlier;
    for (int s = 0; s < 3; ++s) {
        // Stamps for this second and the next two, in the format setAside gives its names, so
        // whichever second it runs in, its name is already taken.
        const std::time_t t = std::time(nullptr) + s;
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        earlier.push_back(root / (std::string("자동저장_V2.unreadable-") + stamp + ".XML"));
        std::ofstream(earlier.back(), std::ios::binary) << "earlier " << s;
    }
    const fs::path file = root / "자동저장_V2.XML";
    // Nine bytes with a NUL inside; the length argument keeps the bytes after the NUL.
    std::ofstream(file, std::ios::binary) << std::string("cut\0<root", 9);
    std::error_code ec;
    const fs::path aside = setAside(file, ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(read(aside), std::string("cut\0<root", 9));
    EXPECT_EQ(aside.parent_path(), root);
    EXPECT_TRUE(aside.filename().string().starts_with("자동저장_V2.unreadable-")) << aside;
    EXPECT_EQ(aside.extension(), ".XML");
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(read(earlier[s]), "earlier " + std::to_string(s));

    // A missing file gives an empty path and sets the error code.
    EXPECT_TRUE(setAside(root / "missing.XML", ec).empty());
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

TEST(Names, ExeDirIsTheTestProgramsFolder)
{
    // exeDir names a folder that exists.
    EXPECT_TRUE(std::filesystem::exists(exeDir()));
    EXPECT_FALSE(exeDir().empty());
}

} // namespace
