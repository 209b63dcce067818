// Saving a file: the old file stays whole whatever goes wrong, and the
// failure says why.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "full_disk.h"
#include "helper_process.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/testing.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using platform::file::Saved;

struct SaveFixture : ::testing::Test {
    void SetUp() override
    {
        folder = fs::path(kivtest::runtimeDir()) / ("save-" + std::to_string(counter++));
        fs::create_directories(folder);
        file = folder / "자동저장_V2.XML";
    }
    void TearDown() override
    {
        platform::testing::setFileWriteHook({});
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    void write(const std::string& bytes, fs::perms mode = fs::perms::owner_read | fs::perms::owner_write)
    {
        std::ofstream(file, std::ios::binary) << bytes;
        fs::permissions(file, mode, fs::perm_options::replace);
    }
    std::string contents() const { return platform::ini::readFile(file).value_or("<missing>"); }
    // The names in the folder besides the file itself.
    std::vector<std::string> others() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path() != file && e.path().filename() != ".full")
                names.push_back(e.path().filename().string());
        return names;
    }

    // The names in a folder, sorted (the full-disk marker left out).
    static std::vector<std::string> names(const fs::path& dir)
    {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename() != ".full")
                found.push_back(e.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    // Each link and what it holds, in order.
    using Links = std::vector<std::pair<fs::path, fs::path>>;
    // The folders INF (where the program looks) and kept (the trader's own),
    // empty but for the links.
    void makeLinks(const Links& links) const
    {
        std::error_code ec;
        fs::remove_all(inf(), ec);
        fs::remove_all(kept(), ec);
        fs::create_directories(inf());
        fs::create_directories(kept());
        for (const auto& [from, to] : links)
            fs::create_symlink(to, from);
    }
    static void expectLinksKept(const Links& links)
    {
        for (const auto& [from, to] : links) {
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(from))) << from;
            EXPECT_EQ(fs::read_symlink(from), to) << from;
        }
    }
    fs::path inf() const { return folder / "INF"; }
    fs::path kept() const { return folder / "kept"; }

    static inline int counter = 0;
    fs::path folder, file;
};

const std::string kOld = "<root><ChartMgr ColCount=\"2\" RowCount=\"1\"/></root>";

// A fault at any step of a save leaves the old file as it was, mode
// included, leaves nothing beside it, and names its cause.
TEST_F(SaveFixture, AFaultAtAnyStepKeepsTheOldFileAndNamesTheCause)
{
    const std::string big(300 * 1024, 'x');   // written in several pieces
    const struct {
        const char* step;
        int error;
        std::size_t at;   // offset at which the step fails
        const char* cause;
    } cases[] = {
        {"the first write, full disk", ENOSPC, 0, "디스크 공간이 부족합니다"},
        {"a later write, full disk", ENOSPC, 128 * 1024, "디스크 공간이 부족합니다"},
        {"a later write, over quota", EDQUOT, 64 * 1024, "디스크 사용 한도를 넘었습니다"},
        {"the sync, disk error", EIO, big.size(), "디스크를 읽고 쓰는 중에 오류가 났습니다"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        write(kOld, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        platform::testing::setFileWriteHook([&](const fs::path&, std::size_t offset) {
            return offset >= c.at ? c.error : 0;
        });
        const Saved saved = platform::file::save(file, big);
        platform::testing::setFileWriteHook({});
        EXPECT_FALSE(saved);
        EXPECT_EQ(saved.error.value(), c.error);
        EXPECT_EQ(platform::file::causeText(saved.error), c.cause);
        EXPECT_EQ(contents(), kOld);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_EQ(others(), std::vector<std::string>{});
    }
    // Without a fault the whole new content is there, with the old mode.
    ASSERT_TRUE(platform::file::save(file, big));
    EXPECT_EQ(contents(), big);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(others(), std::vector<std::string>{});
    // A missing folder, and a folder in the file's place, left alone.
    EXPECT_EQ(platform::file::causeText(platform::file::save(folder / "no" / "x.XML", "x").error), "폴더가 없습니다");
    fs::create_directory(folder / "INF");
    EXPECT_EQ(platform::file::causeText(platform::file::save(folder / "INF", "x").error), "같은 이름의 폴더가 있습니다");
    EXPECT_TRUE(fs::is_directory(folder / "INF"));
}

// A real file system with no room left: the kernel's own ENOSPC, partway
// through the file, is reported and the old file stays.
TEST_F(SaveFixture, AFullFileSystemKeepsTheOldFile)
{
    write(kOld);
    kivtest::FullDisk disk(folder);
    if (!disk.real())
        GTEST_SKIP() << "no file system can be mounted here (needs root with CAP_SYS_ADMIN); "
                        "the injected full disk of the other tests stands in for it";
    const Saved saved = platform::file::save(file, std::string(256 * 1024, 'y'));
    EXPECT_EQ(saved.error, std::error_code(ENOSPC, std::system_category()));
    EXPECT_EQ(platform::file::failureLine(file, saved.error),
              "SAVE FAILED >> " + file.string() + ": 디스크 공간이 부족합니다");
    EXPECT_EQ(contents(), kOld);
    EXPECT_EQ(others(), std::vector<std::string>{});
}

// A process killed in the middle of a save: the file is the old one, whole.
// Its temporary file stays while the save's process lives, and the next
// save of that file removes it.
TEST_F(SaveFixture, AKilledSaveLeavesTheOldFileAndTheNextSaveClearsWhatItLeft)
{
    const std::size_t size = 300 * 1024;
    const struct {
        const char* when;
        std::size_t at;
    } cases[] = {{"while it writes", 64 * 1024}, {"before it syncs and renames", size}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        write(kOld);
        plattest::HelperProcess saver({"save-hold", file.string(), std::to_string(size), std::to_string(c.at)});
        ASSERT_TRUE(saver.ready()) << "the helper did not reach its stop";
        ASSERT_EQ(others().size(), 1u);
        const std::string left = others().front();
        EXPECT_TRUE(platform::file::isSaveTemporary(left, file.filename().string())) << left;
        // A save while the other one is still under way leaves its file alone.
        ASSERT_TRUE(platform::file::save(file, kOld + " "));
        EXPECT_EQ(others(), std::vector<std::string>{left});
        write(kOld);

        saver.kill();
        EXPECT_EQ(contents(), kOld);
        EXPECT_EQ(others(), std::vector<std::string>{left});
        ASSERT_TRUE(platform::file::save(file, "new"));
        EXPECT_EQ(contents(), "new");
        EXPECT_EQ(others(), std::vector<std::string>{});
    }
}

// Two saves of one file at once (two programs writing the same settings
// file): one that runs while the other has synced its file but not yet
// renamed it leaves that file alone, and both succeed, the later rename
// winning.
TEST_F(SaveFixture, ASaveBetweenAnothersSyncAndRenameLeavesItsFileAlone)
{
    write(kOld);
    bool inner = false;
    Saved overtaking;
    platform::testing::setFileWriteHook([&](const fs::path&, std::size_t offset) {
        if (offset == platform::testing::kBeforeReplace && !inner) {
            inner = true;
            overtaking = platform::file::save(file, "overtaking");
        }
        return 0;
    });
    const Saved first = platform::file::save(file, "first");
    platform::testing::setFileWriteHook({});
    EXPECT_TRUE(inner);
    EXPECT_TRUE(overtaking) << overtaking.error.message();
    EXPECT_TRUE(first) << first.error.message();
    EXPECT_EQ(contents(), "first");
    EXPECT_EQ(others(), std::vector<std::string>{});
}

// A file the trader keeps in another folder and links into the program's
// folder: a save replaces the file the links lead to, in that file's own
// folder, and every link stays as it was. A full disk there keeps that file
// whole, a chain of links without end is refused, and nothing is left in
// either folder.
TEST_F(SaveFixture, ASaveThroughALinkReplacesTheFileItLeadsTo)
{
    const fs::path inf = this->inf(), kept = this->kept();
    const fs::path link = inf / "자동저장_V2.XML", target = kept / "layout.XML";
    const std::string newer(200 * 1024, 'n');
    const struct {
        const char* what;
        Links links;
        bool targetExists;
        bool full;
        int error;
    } cases[] = {
        {"a link to a file in another folder", {{link, "../kept/layout.XML"}}, true, false, 0},
        {"a link to a link", {{link, inf / "middle.XML"}, {inf / "middle.XML", target}}, true, false, 0},
        {"a link to a file not made yet", {{link, target}}, false, false, 0},
        {"a link whose file's folder is full", {{link, target}}, true, true, ENOSPC},
        {"a link that leads back to itself", {{link, inf / "loop.XML"}, {inf / "loop.XML", link}}, false, false, ELOOP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeLinks(c.links);
        if (c.targetExists) {
            std::ofstream(target, std::ios::binary) << kOld;
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                            fs::perm_options::replace);
        }
        const std::vector<std::string> infBefore = names(inf), keptBefore = names(kept);
        std::optional<kivtest::FullDisk> disk;
        if (c.full)
            disk.emplace(kept);

        const Saved saved = platform::file::save(link, newer);
        EXPECT_EQ(saved.error.value(), c.error) << saved.error.message();
        expectLinksKept(c.links);
        EXPECT_EQ(names(inf), infBefore);
        if (c.error == 0) {
            EXPECT_EQ(platform::ini::readFile(target).value_or("<missing>"), newer);
            EXPECT_EQ(names(kept), std::vector<std::string>{"layout.XML"});
            if (c.targetExists) {
                EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
                          fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
            }
        } else {
            EXPECT_EQ(names(kept), keptBefore);
            if (c.targetExists) {
                EXPECT_EQ(platform::ini::readFile(target).value_or("<missing>"), kOld);
            }
        }
    }
    EXPECT_EQ(platform::file::causeText(std::error_code(ELOOP, std::system_category())),
              "바로 가기 링크가 끝없이 이어집니다");
}

// A file set aside through the trader's link is the file the link leads to:
// it is renamed beside itself with its bytes, every link stays as it was,
// and the next save through the link makes a new file where the old one
// was. A link whose file does not exist sets nothing aside.
TEST_F(SaveFixture, SettingAsideThroughALinkRenamesTheFileItLeadsToBesideItself)
{
    const fs::path inf = this->inf(), kept = this->kept();
    const fs::path link = inf / "자동저장_V2.XML", target = kept / "my-layout.xml";
    const std::string cut = "<root><ChartMgr ColCount=\"2\"";
    const struct {
        const char* what;
        Links links;
        bool targetExists;
    } cases[] = {
        {"a link to a file in another folder", {{link, target}}, true},
        {"a link to a link", {{link, inf / "middle.XML"}, {inf / "middle.XML", target}}, true},
        {"a relative link", {{link, "../kept/my-layout.xml"}}, true},
        {"a link whose file does not exist", {{link, target}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeLinks(c.links);
        if (c.targetExists)
            std::ofstream(target, std::ios::binary) << cut;
        const std::vector<std::string> infBefore = names(inf);

        std::error_code ec;
        const fs::path aside = platform::fs::setAside(link, ec);
        expectLinksKept(c.links);
        EXPECT_EQ(names(inf), infBefore);
        if (!c.targetExists) {
            EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
            EXPECT_TRUE(aside.empty()) << aside;
            EXPECT_EQ(names(kept), std::vector<std::string>{});
            continue;
        }
        ASSERT_FALSE(ec) << ec.message();
        EXPECT_EQ(aside.parent_path(), kept);
        EXPECT_TRUE(aside.filename().string().starts_with("my-layout.unreadable-")) << aside;
        EXPECT_EQ(aside.extension(), ".xml");
        EXPECT_EQ(platform::ini::readFile(aside).value_or("<missing>"), cut);
        EXPECT_FALSE(fs::exists(target));

        ASSERT_TRUE(platform::file::save(link, kOld));
        EXPECT_EQ(platform::ini::readFile(target).value_or("<missing>"), kOld);
        EXPECT_EQ(platform::ini::readFile(aside).value_or("<missing>"), cut);
        EXPECT_EQ(names(kept), (std::vector<std::string>{aside.filename().string(), "my-layout.xml"}));
        EXPECT_EQ(names(inf), infBefore);
    }
}

} // namespace
