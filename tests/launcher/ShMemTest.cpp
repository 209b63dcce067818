// The shared block: its layout, its table directory and its reader/writer
// lock, in one process and across processes (writers and readers at once,
// a reader killed inside the lock, a process killed owning the mutex).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include <platform/kobj.h>
#include <platform/testing.h>

#include "LauncherTestEnv.h"
#include "UKivShMem.h"

using namespace std::chrono_literals;
using namespace launchertest;

namespace {

std::int32_t intAt(const std::byte* p, std::size_t at)
{
    std::int32_t v = 0;
    std::memcpy(&v, p + at, 4);
    return v;
}

std::unique_ptr<TKivShMem> block(const std::string& name, TAccessKind access, int size = 65536)
{
    auto b = std::make_unique<TKivShMem>(nullptr);
    b->ModeShareKey = skString;
    b->ShareName = name;
    b->ModeAccess = access;
    b->ShareSize = size;
    return b;
}

// A process of the test's own, ended by its pid.
class Child {
public:
    explicit Child(std::vector<std::string> args)
    {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = 0;
    }
    ~Child()
    {
        if (m_pid > 0 && !m_done) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t pid() const { return m_pid; }
    // The exit code, or -1 when it did not end within the time-out.
    int wait(std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_done = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(5ms);
        }
        return -1;
    }
    void killNow()
    {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_done = true;
    }

private:
    pid_t m_pid = 0;
    bool m_done = false;
};

bool waitForFile(const std::filesystem::path& file, std::chrono::milliseconds timeout)
{
    return eventually([&] { return std::filesystem::exists(file); }, timeout);
}

// Until `count` threads wait on the lock's kernel objects (each has found the
// lock taken and sleeps until it changes), or `gotIn` holds.
bool waitingOrIn(int count, const std::function<bool()>& gotIn)
{
    return eventually([&] { return platform::testing::kernelObjectWaiters() >= count || gotIn(); }, 10s);
}

} // namespace

// The launcher's block: its name from the INF, its five tables in order at
// the offsets the readers expect, and what a reader sees of it.
TEST(ShMem, LauncherLayoutNamesAndReader)
{
    TempFolder folder;
    folder.write("QZSERVER.INF", "[MAIN]\r\nSHARE_NAME=ABC\r\n");
    TKivShMem writer(nullptr);
    writer.ModeAccess = akWriter;
    writer.ShareName = "KIVSHARE";
    writer.ShareSize = 3145728;
    writer.SetPath(folder.path().string());
    bool changed = false;
    writer.OnChangeState = [&](QObject* sender, bool active) { changed = sender == &writer && active; };
    ASSERT_TRUE(writer.Initialize());
    EXPECT_TRUE(changed);
    EXPECT_EQ(writer.ShareName, "ABC_GLOBAL");
    EXPECT_TRUE(platform::kobj::Mutex::open("MTX_ABC_GLOBAL"));
    EXPECT_TRUE(platform::kobj::Event::open("EVT_ABC_GLOBAL"));
    EXPECT_TRUE(platform::kobj::Semaphore::open("SMP_ABC_GLOBAL"));
    EXPECT_TRUE(platform::kobj::FileMapping::open("MAP_ABC_GLOBAL"));

    const std::pair<const char*, int> tables[] = {
        {"OVKTS", 1376}, {"CONFIG", 656}, {"ACCNT", 7908}, {"FUTCODE", 912}, {"OPTCODE", 85816}};
    for (const auto& [name, size] : tables)
        ASSERT_TRUE(writer.AddTable(name, size, 1)) << name;
    const std::byte* base = writer.SharePtr();
    EXPECT_EQ(intAt(base, 0), 3145728);
    EXPECT_EQ(intAt(base, 4), 0);
    EXPECT_EQ(intAt(base, 8), 5);
    const int offsets[] = {5676, 7052, 7708, 15616, 16528};
    for (int k = 0; k < 5; ++k) {
        const std::byte* entry = base + 20 + 56 * k;
        EXPECT_STREQ(reinterpret_cast<const char*>(entry), tables[k].first);
        EXPECT_EQ(intAt(entry, 40), offsets[k]);
        EXPECT_EQ(intAt(entry, 44), tables[k].second);
        EXPECT_EQ(intAt(entry, 48), 1);
        EXPECT_EQ(writer.GetSharePtr(tables[k].first), base + offsets[k]);
    }
    EXPECT_EQ(writer.GetSharePtr("NOPE"), nullptr);

    // A duplicate changes nothing.
    EXPECT_FALSE(writer.AddTable("CONFIG", 10, 1));
    EXPECT_EQ(writer.TableCnt(), 5);

    TKivShMem reader(nullptr);
    reader.SetPath(folder.path().string());
    ASSERT_TRUE(reader.Initialize());
    EXPECT_EQ(reader.ShareSize, 3145728);
    EXPECT_EQ(reader.TableCnt(), 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(reader.GetSharePtr(tables[k].first) - reader.SharePtr(), offsets[k]);

    // A value written by one is read by the other; Clear empties the block.
    std::memcpy(writer.GetSharePtr("OVKTS"), "KIV", 3);
    EXPECT_EQ(std::memcmp(reader.GetSharePtr("OVKTS"), "KIV", 3), 0);
    writer.Clear();
    EXPECT_EQ(reader.TableCnt(), 0);
    EXPECT_EQ(reader.GetSharePtr("OVKTS"), nullptr);
}

TEST(ShMem, DirectoryLimitsAndOverflow)
{
    auto writer = block("LIMITS", akWriter, 65536);
    EXPECT_FALSE(writer->AddTable("EARLY", 4, 1)) << "inactive";
    ASSERT_TRUE(writer->Initialize());
    // A table past the end of the block is refused.
    EXPECT_FALSE(writer->AddTable("HUGE", 65536, 1));
    EXPECT_FALSE(writer->AddTable("NEG", -1, 1));
    for (int k = 0; k < 100; ++k)
        ASSERT_TRUE(writer->AddTable(std::string("T") + std::to_string(k), 8, 2)) << k;
    EXPECT_FALSE(writer->AddTable("T100", 8, 2));
    EXPECT_EQ(writer->TableCnt(), 100);
    EXPECT_EQ(writer->GetSharePtr("T99") - writer->SharePtr(), 5676 + 99 * 16);
    // The last byte of the block still fits.
    auto exact = block("EXACT", akWriter, 8192);
    ASSERT_TRUE(exact->Initialize());
    EXPECT_TRUE(exact->AddTable("FULL", 8192 - 5676, 1));
    EXPECT_FALSE(exact->AddTable("MORE", 1, 1));
    // A reader finds no block that was never made.
    EXPECT_FALSE(block("NOBLOCK", akReader)->Initialize());
}

// The first reader shuts writers out until the last reader leaves: a writer
// waiting then, and one that comes after the first reader has left, wait
// until the second leaves too.
TEST(ShMem, WriterWaitsForTheLastReader)
{
    auto writer = block("RW", akWriter);
    auto later = block("RW", akWriter);
    auto reader1 = block("RW", akReader);
    auto reader2 = block("RW", akReader);
    ASSERT_TRUE(writer->Initialize());
    ASSERT_TRUE(later->Initialize());
    ASSERT_TRUE(reader1->Initialize());
    ASSERT_TRUE(reader2->Initialize());
    platform::kobj::Event event = platform::kobj::Event::open("EVT_RW");
    ASSERT_TRUE(event);
    EXPECT_EQ(event.wait(0ms), platform::kobj::WaitResult::Signalled);
    reader1->BeginRead();
    EXPECT_EQ(event.wait(0ms), platform::kobj::WaitResult::Timeout) << "the first reader resets the event";
    reader2->BeginRead();

    std::atomic<int> inside{0};
    const auto writes = [&](TKivShMem& block) {
        return std::thread([&] {
            block.BeginWrite();
            ++inside;
            block.EndWrite();
        });
    };
    std::thread first = writes(*writer);
    EXPECT_TRUE(waitingOrIn(1, [&] { return inside.load() > 0; }));
    EXPECT_EQ(inside.load(), 0);
    reader1->EndRead();
    std::thread second = writes(*later);
    EXPECT_TRUE(waitingOrIn(2, [&] { return inside.load() > 0; }));
    EXPECT_EQ(inside.load(), 0) << "one reader is still inside";
    reader2->EndRead();
    EXPECT_TRUE(eventually([&] { return inside.load() == 2; }, 5s));
    first.join();
    second.join();
    EXPECT_EQ(event.wait(0ms), platform::kobj::WaitResult::Signalled);
}

// No wait for the lock is without a limit: a writer facing a reader, and a
// reader facing the hundred readers the lock admits, give up at the limit
// and hold nothing; once the way is free they get in.
TEST(ShMem, LockWaitsEndAtTheirLimit)
{
    auto writer = block("LIMIT", akWriter);
    auto readers = block("LIMIT", akReader);
    ASSERT_TRUE(writer->Initialize());
    ASSERT_TRUE(readers->Initialize());
    writer->LockTimeout = 200ms;
    readers->LockTimeout = 200ms;
    for (int i = 0; i < shmem::MaxReaders; ++i)
        ASSERT_TRUE(readers->BeginRead()) << i;

    std::atomic<int> write{-1}, read{-1};
    std::thread waiting([&] {
        write = writer->BeginWrite() ? 1 : 0;
        if (write == 1)
            writer->EndWrite();
        read = readers->BeginRead() ? 1 : 0;
    });
    const bool gaveUp = eventually([&] { return read.load() >= 0; }, 10s);
    // Without a limit the waits would go on: free the way so the thread ends.
    if (!gaveUp)
        for (int i = 0; i < shmem::MaxReaders; ++i)
            readers->EndRead();
    waiting.join();
    ASSERT_TRUE(gaveUp);
    EXPECT_EQ(write.load(), 0);
    EXPECT_EQ(read.load(), 0);

    EXPECT_TRUE(readers->EndRead());
    EXPECT_TRUE(readers->BeginRead()) << "a place is free";
    for (int i = 0; i < shmem::MaxReaders; ++i)
        ASSERT_TRUE(readers->EndRead()) << i;
    EXPECT_TRUE(writer->BeginWrite());
    writer->EndWrite();
}

// Several writer and reader processes at once: no reader sees a half-made
// update, no increment is lost, and everybody gets through.
TEST(ProcessShMem, WritersAndReadersAcrossProcesses)
{
    auto owner = block("STRESS", akWriter);
    ASSERT_TRUE(owner->Initialize());
    ASSERT_TRUE(owner->AddTable("PAIR", 8, 1));
    constexpr int Rounds = 300;
    std::vector<std::unique_ptr<Child>> children;
    for (int i = 0; i < 3; ++i) {
        children.push_back(std::make_unique<Child>(
            std::vector<std::string>{SHM_HELPER, "write", "STRESS", std::to_string(Rounds)}));
        children.push_back(std::make_unique<Child>(
            std::vector<std::string>{SHM_HELPER, "read", "STRESS", std::to_string(Rounds)}));
    }
    // Meanwhile this process reads as well.
    auto reader = block("STRESS", akReader);
    ASSERT_TRUE(reader->Initialize());
    const auto* pair = reinterpret_cast<const volatile std::int32_t*>(reader->GetSharePtr("PAIR"));
    for (int i = 0; i < 200; ++i) {
        reader->BeginRead();
        const std::int32_t a = pair[0], b = pair[1];
        reader->EndRead();
        ASSERT_EQ(a, b);
    }
    for (auto& child : children) {
        ASSERT_GT(child->pid(), 0);
        EXPECT_EQ(child->wait(120s), 0);
    }
    EXPECT_EQ(pair[0], 3 * Rounds);
    EXPECT_EQ(pair[1], 3 * Rounds);
}

// A reader killed between BeginRead and EndRead leaves no lock behind: the
// writer waiting for it gets in, and the lock works on as before.
TEST(ProcessShMem, KilledReaderLeavesNoStaleLock)
{
    TempFolder folder;
    auto writer = block("CRASH", akWriter);
    ASSERT_TRUE(writer->Initialize());
    ASSERT_TRUE(writer->AddTable("PAIR", 8, 1));
    Child reader({SHM_HELPER, "hold-read", "CRASH", (folder.path() / "ready").string()});
    ASSERT_TRUE(waitForFile(folder.path() / "ready", 30s));

    std::atomic<bool> inside{false};
    std::thread writing([&] {
        writer->BeginWrite();
        inside = true;
        writer->EndWrite();
    });
    EXPECT_TRUE(waitingOrIn(1, [&] { return inside.load(); }));
    EXPECT_FALSE(inside) << "the reader holds the lock";
    reader.killNow();
    EXPECT_TRUE(eventually([&] { return inside.load(); }, 5s));
    writing.join();

    // Read and write cycles go on as before.
    auto other = block("CRASH", akReader);
    ASSERT_TRUE(other->Initialize());
    other->BeginRead();
    other->EndRead();
    writer->BeginWrite();
    writer->EndWrite();
    platform::kobj::Event event = platform::kobj::Event::open("EVT_CRASH");
    EXPECT_EQ(event.wait(0ms), platform::kobj::WaitResult::Signalled);
}

// A process killed while it owns the block's mutex: the next writer and
// reader take the abandoned mutex and go on.
TEST(ProcessShMem, KilledMutexOwnerLeavesNoStaleLock)
{
    TempFolder folder;
    auto writer = block("ABANDON", akWriter);
    ASSERT_TRUE(writer->Initialize());
    Child holder({SHM_HELPER, "hold-mutex", "ABANDON", (folder.path() / "ready").string()});
    ASSERT_TRUE(waitForFile(folder.path() / "ready", 30s));
    std::atomic<int> done{0};
    std::thread work([&] {
        writer->BeginWrite();
        writer->EndWrite();
        writer->BeginRead();
        writer->EndRead();
        done = 1;
    });
    EXPECT_TRUE(waitingOrIn(1, [&] { return done.load() != 0; }));
    EXPECT_EQ(done.load(), 0);
    holder.killNow();
    EXPECT_TRUE(eventually([&] { return done.load() == 1; }, 5s));
    work.join();
}
