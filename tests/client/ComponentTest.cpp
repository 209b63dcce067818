// The base component's activation by its owner, and the small services.
#include <gtest/gtest.h>

#include <QWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "FakeWindows.h"
#include "UKivComponent.h"
#include "UKivExceptMgr.h"
#include "platform/fs.h"

// The spawned copies get this process's environment.
extern char** environ;

namespace {

// Logs "name activate" and "name deactivate" into a shared log, so the order across components can
// be checked; AutoActive false leaves it out.
class Recorder : public TKivComponent {
public:
    Recorder(QObject* owner, std::string name, std::vector<std::string>& log, bool autoActive = true)
        : TKivComponent(owner), name_(std::move(name)), log_(log)
    {
        AutoActive = autoActive;
    }
    void Activate() override { log_.push_back(name_ + " activate"); }
    void Deactivate() override { log_.push_back(name_ + " deactivate"); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

using Log = std::vector<std::string>;

} // namespace

TEST(KivComponent, DataModuleActivatesTheLastComponentFirstAndItsOwnHandlerLast)
{
    Log log;
    {
        TKivDataModule module;
        module.OnCreate = [&](QObject* sender) {
            EXPECT_EQ(sender, &module);
            log.push_back("module create");
        };
        module.OnDestroy = [&](QObject*) { log.push_back("module destroy"); };
        new Recorder(&module, "first", log);
        new Recorder(&module, "off", log, false);
        new Recorder(&module, "second", log);
        auto* gone = new Recorder(&module, "gone", log);
        delete gone;
        module.DoCreate();
        module.DoCreate(); // once only
    }
    EXPECT_EQ(log, (Log{"second activate", "first activate", "module create", "second deactivate",
                        "first deactivate", "module destroy"}));
}

TEST(KivComponent, FormActivatesOnItsFirstShowAndDeactivatesOnItsFirstClose)
{
    Log log;
    QWidget form;
    new Recorder(&form, "first", log);
    new Recorder(&form, "second", log);
    form.show();
    form.hide();
    form.show();
    EXPECT_EQ(log, (Log{"second activate", "first activate"}));
    form.close();
    form.show();
    form.close();
    EXPECT_EQ(log, (Log{"second activate", "first activate", "second deactivate", "first deactivate"}));
}

TEST(KivComponent, PathIsTheProgramFolderUntilSet)
{
    QObject owner;
    TKivComponent c(&owner);
    EXPECT_EQ(c.Path(), platform::fs::exeDir().string());
    // No trailing slash, so callers join names with their own separator.
    EXPECT_NE(c.Path().back(), '/');
    c.SetPath("/tmp/x");
    EXPECT_EQ(c.Path(), "/tmp/x");
}

TEST(SmallServices, FixedFieldsAndSplitting)
{
    struct FieldCase {
        std::string text;
        std::size_t width;
        std::string expected;
    };
    // The text is cut or padded with spaces to the width after conversion to code page 949; with
    // width 5 the field ends in a space after four bytes of converted text.
    for (const FieldCase& c : {FieldCase{"ABCDE", 4, "ABCD"}, FieldCase{"AB", 4, "AB  "},
                               FieldCase{"가나다", 5, "\xB0\xA1\xB3\xAA "}}) {
        std::string field(c.width, 'x');
        FillFixedField(field, c.text);
        EXPECT_EQ(field, c.expected) << c.text;
    }
    struct NumberCase {
        long long value;
        std::string expected;
    };
    // Zero-padded to the width, with a minus sign taking the first place; 12345 keeps only its
    // last four digits, "2345".
    for (const NumberCase& c : {NumberCase{12, "0012"}, NumberCase{-12, "-012"}, NumberCase{12345, "2345"}}) {
        std::string field(4, 'x');
        FillFixedNumber(field, c.value);
        EXPECT_EQ(field, c.expected) << c.value;
    }
    struct SplitCase {
        std::string delimiter, text;
        std::vector<std::string> pieces;
    };
    // Pieces are appended after what the list holds; empty pieces are kept, and empty text gives
    // one empty piece.
    const SplitCase splits[] = {
        {",", "a,,b", {"a", "", "b"}},
        {",", "", {""}},
        {",", "a,", {"a", ""}},
        {".", "1.005930.1.0", {"1", "005930", "1", "0"}},
        {"::", "a::b", {"a", ":b"}}, // the text goes on after the delimiter's first character
    };
    for (const SplitCase& c : splits) {
        std::vector<std::string> list{"kept"};
        SplitToList(c.delimiter, c.text, list);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(list, expected) << c.text;
    }
}

namespace {

// Copies of /bin/sleep under a name of their own, ended by their ids.
class SleepingChildren {
public:
    // Waits up to 200 × 10 ms for every spawned copy to appear under its new name; a failed spawn
    // is simply not recorded.
    explicit SleepingChildren(const std::string& name, int count)
    {
        dir_ = std::filesystem::temp_directory_path() / ("kivclient-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        program_ = dir_ / name;
        std::filesystem::copy_file("/bin/sleep", program_, std::filesystem::copy_options::overwrite_existing);
        for (int i = 0; i < count; ++i) {
            pid_t pid = 0;
            const std::string path = program_.string();
            char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("30"), nullptr};
            if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0)
                pids_.push_back(pid);
        }
        // Started once /proc names the copy.
        for (int i = 0; i < 200 && running() < static_cast<int>(pids_.size()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~SleepingChildren()
    {
        // Each child is reaped after the kill so none is left behind.
        for (pid_t pid : pids_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // The children's entries as ListProcesses gives them, for failure messages.
    std::string describe() const
    {
        std::vector<TProcessEntry> list;
        ListProcesses(list);
        std::string out;
        for (pid_t pid : pids_) {
            out += std::to_string(pid) + ":";
            for (const auto& e : list)
                if (e.Pid == pid)
                    out += e.Name;
            std::string stat;
            std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
            std::getline(in, stat);
            out += " [" + stat.substr(0, 60) + "] ";
        }
        return out;
    }
    // Counts the children whose listed name is the copy's file name.
    int running() const
    {
        std::vector<TProcessEntry> list;
        ListProcesses(list);
        int n = 0;
        for (const auto& e : list)
            n += std::find(pids_.begin(), pids_.end(), e.Pid) != pids_.end() &&
                 e.Name == program_.filename().string();
        return n;
    }
    const std::vector<pid_t>& pids() const { return pids_; }

private:
    std::filesystem::path dir_, program_;
    std::vector<pid_t> pids_;
};

} // namespace

TEST(SmallServices, KillProcessByNameEndsOneProcessOfThatName)
{
    SleepingChildren children("kivtestsleeper", 2);
    ASSERT_EQ(children.pids().size(), 2u);
    ASSERT_EQ(children.running(), 2);

    // Matching drops one ".exe" and ignores case, so a doubled suffix matches nothing and the
    // upper-case name matches; only one of the two children is ended.
    KillProcessByName("kivtestsleeper.exe.exe"); // not the same program
    KillProcessByName("nosuchprogram.exe");
    EXPECT_EQ(children.running(), 2) << children.describe();

    KillProcessByName("KIVTESTSLEEPER.exe");
    EXPECT_EQ(children.running(), 1) << children.describe(); // gone once the call returns
}

TEST(SmallServices, ListProcessesNamesThisProgram)
{
    // ListProcesses appends, so the entry already there stays first; this process is listed under
    // the file name of its executable.
    std::vector<TProcessEntry> list{{"kept", 1}};
    ListProcesses(list);
    ASSERT_GT(list.size(), 1u);
    EXPECT_EQ(list.front().Name, "kept");
    const auto self = std::find_if(list.begin(), list.end(), [](const auto& e) { return e.Pid == getpid(); });
    ASSERT_NE(self, list.end());
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(self->Name, std::filesystem::path(std::string(exe, n)).filename().string());
}

TEST(KivExceptMgr, SilencedExceptionsAreOnlyTraced)
{
    platform::MessageLoop loop;
    clienttest::FakeLogViewer viewer;
    TKivExceptMgr manager;
    EXPECT_FALSE(manager.Active());
    manager.SetActive(true);
    // A new manager reports the same switch, so it is turned off at the end for the tests that
    // follow.
    EXPECT_TRUE(TKivExceptMgr().Active()); // one switch for the program
    // Deliver catches what the call throws, returns false and traces the exception's text, or
    // "unknown exception" for a non-standard one; a call that does not throw passes on its result.
    EXPECT_FALSE(TKivApplication::Deliver([]() -> bool { throw std::runtime_error("잘못된 값"); }));
    EXPECT_FALSE(TKivApplication::Deliver([]() -> bool { throw 42; }));
    EXPECT_TRUE(TKivApplication::Deliver([] { return true; }));
    EXPECT_TRUE(viewer.waitForLine("EXCEPTION >> unknown exception"));
    EXPECT_EQ(viewer.lines(), (std::vector<std::string>{"EXCEPTION >> 잘못된 값", "EXCEPTION >> unknown exception"}));
    manager.SetActive(false);
}

TEST(SmallServices, LogViewerGetsCodePage949LinesAndItsAbsenceChangesNothing)
{
    // With no viewer window the call returns without effect.
    SendToLogViewer("nobody listens"); // no viewer: returns at once
    platform::MessageLoop loop;
    clienttest::FakeLogViewer viewer;
    SendToLogViewer(std::string("가A"));
    SendToLogViewer(QString::fromUtf8("나B"));
    EXPECT_TRUE(viewer.waitForLine("나B"));
    const auto got = viewer.window().received();
    ASSERT_EQ(got.size(), 2u);
    // Each line goes as copy-data with dwData and wParam 0 and the converted bytes without a
    // terminator; a QString is converted the same way.
    EXPECT_EQ(got[0].dwData, 0u);
    EXPECT_EQ(got[0].wParam, 0);
    EXPECT_EQ(std::string(got[0].bytes.begin(), got[0].bytes.end()), "\xB0\xA1" "A"); // no terminator
    EXPECT_EQ(viewer.lines()[1], "나B");
}
