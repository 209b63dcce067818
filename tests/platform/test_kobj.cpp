// Named kernel objects: semantics inside one process, existence and crash
// behaviour across processes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "eventually.h"
#include "helper_process.h"
#include "plat_protocol.h"
#include "platform/errors.h"
#include "platform/kobj.h"
#include "platform/runtime.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "test_env.h"

using namespace platform;
using namespace platform::kobj;
using namespace std::chrono_literals;
using kivtest::eventually;
using plattest::HelperProcess;
using SteadyClock = std::chrono::steady_clock;

namespace {

std::size_t filesIn(const std::string& sub)
{
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(kivtest::runtimeDir() + "/" + sub))
        ++n;
    return n;
}

// Until `count` threads wait on kernel objects: each has found what it waits
// for taken and sleeps until that changes.
bool waitForWaiters(int count)
{
    return eventually([&] { return platform::testing::kernelObjectWaiters() >= count; });
}

} // namespace

// Each set of an auto-reset event with three threads waiting releases one of
// them: a set that released more would leave a later set without a waiter,
// and the event set at the end.
TEST(KernelObjects, AutoResetEventReleasesExactlyOneOfThreeWaiters)
{
    // Auto-reset and created unset, so nothing is released until the first set; each waiter thread
    // below reaches the same object through its own handle opened by name.
    auto e = Event::create("EVT_AUTO", Event::Reset::Auto, false);
    ASSERT_TRUE(e);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            // A handle from open shares the state of the created object, so a set on `e` can
            // release a thread that waits on `mine`.
            auto mine = Event::open("EVT_AUTO");
            // The 10 s limit only bounds a hung run; a waiter that times out never counts itself,
            // and the exact counts below then fail.
            if (mine.wait(10000ms) == WaitResult::Signalled)
                ++released;
        });
    // Sets only once all three threads sleep on the event: a set made before a thread waits would
    // leave the event signalled, a late waiter would take it without blocking, and a set that
    // released several could not be told apart.
    EXPECT_TRUE(waitForWaiters(3));
    for (int set = 1; set <= 3; ++set) {
        EXPECT_TRUE(e.set());
        // eventually gives the released thread time to bump the counter; the exact check after it
        // catches a set that woke more than one, e.g. released at 3 after the second set.
        EXPECT_TRUE(eventually([&] { return released.load() >= set; })) << "set " << set;
        EXPECT_EQ(released.load(), set) << "set " << set;
    }
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 3);
    // wait(0ms) only polls; Timeout means the third set was taken by a waiter and the event did
    // not stay set.
    EXPECT_EQ(e.wait(0ms), WaitResult::Timeout) << "every set was consumed";
}

TEST(KernelObjects, ManualEventReleasesAllAndStaysSet)
{
    // No wait for the waiters here: a manual event stays set, so a thread that opens and waits
    // only after the set still returns Signalled at once.
    auto e = Event::create("EVT_MANUAL", Event::Reset::Manual, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (Event::open("EVT_MANUAL").wait(5000ms) == WaitResult::Signalled)
                ++released;
        });
    e.set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 3);
    // Releasing every waiter left the event set; only reset clears it.
    EXPECT_EQ(e.wait(0ms), WaitResult::Signalled);
    e.reset();
    EXPECT_EQ(e.wait(0ms), WaitResult::Timeout);
}

TEST(KernelObjects, SemaphoreCountsAndRefusesOverflow)
{
    // Initial count 0, maximum 100.
    auto s = Semaphore::create("SMP_T", 0, 100);
    ASSERT_TRUE(s);
    // 0 + 101 passes the maximum of 100, so the whole release is refused, not clipped to 100.
    EXPECT_FALSE(s.release(101));
    EXPECT_EQ(s.wait(0ms), WaitResult::Timeout) << "a refused release changes nothing";
    int previous = -1;
    // The optional second argument receives the count before the release: 0 here, 2 after it.
    ASSERT_TRUE(s.release(2, &previous));
    EXPECT_EQ(previous, 0);
    ASSERT_TRUE(s.release(1, &previous));
    EXPECT_EQ(previous, 2);
    EXPECT_FALSE(s.release(98)) << "3 + 98 passes the maximum";
    // Takes one unit, leaving a count of 2, which the next release reports as its previous count.
    EXPECT_EQ(s.wait(0ms), WaitResult::Signalled);
    ASSERT_TRUE(s.release(1, &previous));
    EXPECT_EQ(previous, 2);
    // An initial count above the maximum is refused at creation.
    EXPECT_FALSE(Semaphore::create("SMP_BAD", 5, 4));
}

TEST(KernelObjects, MutexIsRecursivePerThreadAndOwnedByOne)
{
    auto m = Mutex::create("MTX_T");
    ASSERT_TRUE(m);
    EXPECT_FALSE(m.alreadyExisted());
    // The first wait takes ownership; the second, from the same owning thread, succeeds at once
    // and raises the recursion to two.
    EXPECT_EQ(m.wait(0ms), WaitResult::Signalled);
    EXPECT_EQ(m.wait(0ms), WaitResult::Signalled);
    // A thread that does not own the mutex can neither take it nor release it, even through its
    // own handle.
    std::thread([&] {
        auto other = Mutex::open("MTX_T");
        EXPECT_EQ(other.wait(50ms), WaitResult::Timeout);
        EXPECT_FALSE(other.release()) << "not the owner";
    }).join();
    // Two releases undo the two waits; only then is the mutex free for others.
    EXPECT_TRUE(m.release());
    EXPECT_TRUE(m.release());
    EXPECT_FALSE(m.release()) << "a third release has nothing to release";
    // Fully released, so another thread takes it without waiting.
    std::thread([&] { EXPECT_EQ(Mutex::open("MTX_T").wait(0ms), WaitResult::Signalled); }).join();
}

TEST(KernelObjects, NamesKeepTheirTypeAndExistenceFollowsTheHandles)
{
    auto m = Mutex::create("SHARED_NAME");
    // The name already belongs to a mutex, so creating an event under it fails rather than
    // returning the mutex.
    auto e = Event::create("SHARED_NAME", Event::Reset::Manual, false);
    EXPECT_FALSE(e);
    EXPECT_EQ(e.error(), errc::TypeMismatch);
    EXPECT_EQ(Event::open("NO_SUCH_EVENT").error(), errc::NotFound);
    EXPECT_EQ(Mutex::create("").error(), errc::InvalidName);

    // Creating an existing object of the same type succeeds and hands back a second handle to it,
    // flagged alreadyExisted.
    auto again = Mutex::create("SHARED_NAME");
    EXPECT_TRUE(again.alreadyExisted());
    // The object lives while any handle is open: after `m` closes, `again` still keeps the name.
    m.close();
    EXPECT_TRUE(Mutex::open("SHARED_NAME")) << "one handle still holds it";
    again.close();
    EXPECT_FALSE(Mutex::open("SHARED_NAME"));
    // With the last handle closed the name is free, so this create makes a new object.
    EXPECT_FALSE(Mutex::create("SHARED_NAME").alreadyExisted());
    EXPECT_FALSE(Mutex::create("shared_name").alreadyExisted()) << "object names are case-sensitive";
}

TEST(KernelObjects, MappingIsSharedZeroFilledAndFreedWithItsLastHandle)
{
    // 3 MiB; a fresh mapping reads as zeros.
    auto a = FileMapping::create("MAP_T", 3 * 1024 * 1024);
    ASSERT_TRUE(a);
    ASSERT_EQ(a.view().size(), 3u * 1024 * 1024);
    EXPECT_EQ(a.view()[12345], std::byte{0});
    // A write through one handle is seen through any other handle to the same name.
    a.view()[12345] = std::byte{0x77};
    auto b = FileMapping::open("MAP_T");
    ASSERT_TRUE(b);
    EXPECT_EQ(b.view().size(), a.view().size());
    EXPECT_EQ(b.view()[12345], std::byte{0x77});
    // The 16-byte size is ignored: the existing 3 MiB object is returned.
    auto c = FileMapping::create("MAP_T", 16);
    EXPECT_TRUE(c.alreadyExisted());
    EXPECT_EQ(c.view().size(), a.view().size()) << "creation arguments of an existing object are ignored";
    a.close();
    b.close();
    // `c` still holds the mapping, so its one entry under "m" remains until the last handle
    // closes.
    EXPECT_EQ(filesIn("m"), 1u);
    c.close();
    EXPECT_EQ(filesIn("m"), 0u);
}

TEST(KernelObjects, WaitAllTakesEverythingAtOnceOrNothing)
{
    // Creating the mutex does not take it, so the mutex is free from the start.
    auto m = Mutex::create("MTX_ALL");
    auto e = Event::create("EVT_ALL", Event::Reset::Auto, false);
    std::thread([&] {
        auto tm = Mutex::open("MTX_ALL");
        auto te = Event::open("EVT_ALL");
        Object* both[] = {&tm, &te};
        // The event is unset, so the wait-all cannot take both and times out after 100 ms.
        EXPECT_EQ(waitAll(both, 100ms), WaitResult::Timeout);
        // The mutex was free all along, yet the failed wait-all left it free.
        std::thread([&] {
            auto probe = Mutex::open("MTX_ALL");
            EXPECT_EQ(probe.wait(0ms), WaitResult::Signalled);
            EXPECT_TRUE(probe.release());
        }).join();
    }).join();

    Object* both[] = {&m, &e};
    // Set once the wait-all below waits.
    std::thread setter([] {
        if (waitForWaiters(1))
            Event::open("EVT_ALL").set();
    });
    // Takes the mutex and consumes the event in one step, so this thread now owns the mutex.
    EXPECT_EQ(waitAll(both, 5000ms), WaitResult::Signalled);
    setter.join();
    EXPECT_EQ(e.wait(0ms), WaitResult::Timeout) << "the auto-reset event was consumed";
    // Checked from another thread because this one owns the mutex and would take it again
    // recursively.
    std::thread([&] { EXPECT_EQ(Mutex::open("MTX_ALL").wait(0ms), WaitResult::Timeout); }).join();
    EXPECT_TRUE(m.release());

    auto s = Semaphore::create("SMP_ANY", 0, 5);
    auto e2 = Event::create("EVT_ANY", Event::Reset::Manual, true);
    // Now `e` is unset, `s` has one unit and `e2` is set manually, so indexes 1 and 2 are
    // signalled.
    s.release(1);
    Object* any[] = {&e, &s, &e2};
    const WaitAny r = waitAny(any, 0ms);
    EXPECT_EQ(r.result, WaitResult::Signalled);
    EXPECT_EQ(r.index, 1) << "the lowest signalled index";
    // The first waitAny took the semaphore's only unit, so index 1 is no longer signalled; the
    // manual event at index 2 stays set.
    EXPECT_EQ(waitAny(any, 0ms).index, 2);
    Object* map[] = {&m, nullptr};
    // A null entry makes the wait-all fail; the mutex was released above, so ownership plays no
    // part in the failure.
    EXPECT_EQ(waitAll(map, 0ms), WaitResult::Failed);
}

TEST(KernelObjectsProcess, EventExistenceAcrossProcesses)
{
    // Created here first, so the helper's create of the same name finds it and reports EXISTED 1.
    auto e = Event::create("EVENT_T", Event::Reset::Manual, false);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e.alreadyExisted());
    HelperProcess helper({"event-set", "EVENT_T"});
    EXPECT_EQ(helper.readLine(), "EXISTED 1");
    const auto t0 = SteadyClock::now();
    // The helper sets the event; the 5 s check shows the wait ended on that set and not near its
    // 10 s limit.
    EXPECT_EQ(e.wait(10000ms), WaitResult::Signalled);
    EXPECT_LT(SteadyClock::now() - t0, 5s);
    EXPECT_EQ(helper.wait(), 0);
    e.close();
    // The helper has exited and this handle is closed, so no handle keeps the name.
    EXPECT_FALSE(Event::create("EVENT_T", Event::Reset::Manual, false).alreadyExisted());
}

TEST(KernelObjectsProcess, KilledHolderLeavesNothingStaleAndAbandonsItsMutex)
{
    // The helper holds the mutex, event and mapping named with its CRASH argument, plus a window,
    // until it is killed.
    HelperProcess helper({"hold", "CRASH"});
    ASSERT_NE(helper.ready(), 0);
    EXPECT_NE(findWindow("Hold", "CRASH"), 0);
    // The helper's mapping is the only entry under "m".
    EXPECT_EQ(filesIn("m"), 1u);

    auto mutex = Mutex::open("CRASH_MTX");
    ASSERT_TRUE(mutex);
    WaitResult got = WaitResult::Failed;
    SteadyClock::time_point gotAt;
    // Blocks because the helper owns the mutex; the wait can end only through the helper's death
    // or the 10 s limit.
    std::thread waiter([&] {
        got = mutex.wait(10000ms);
        gotAt = SteadyClock::now();
    });
    // The kill comes only once the waiter sleeps, so Abandoned must reach a thread already
    // waiting, within the second checked below.
    EXPECT_TRUE(waitForWaiters(1));
    const auto killedAt = SteadyClock::now();
    helper.kill();
    waiter.join();
    EXPECT_EQ(got, WaitResult::Abandoned);
    EXPECT_LT(gotAt - killedAt, 1000ms);
    mutex.close();   // the waiter thread owned it; the handle goes with the process's hold

    // Every object of the dead helper is gone: mapping, window and the entries under "m" and "p".
    EXPECT_FALSE(FileMapping::open("CRASH_MAP"));
    EXPECT_EQ(findWindow("Hold", "CRASH"), 0);
    EXPECT_EQ(filesIn("m"), 0u);
    EXPECT_EQ(filesIn("p"), 0u);
    // Each name is free again, so these creates make fresh objects rather than opening leftovers.
    EXPECT_FALSE(Mutex::create("CRASH_MTX").alreadyExisted());
    EXPECT_FALSE(Event::create("CRASH_EVT", Event::Reset::Manual, false).alreadyExisted());
    auto map = FileMapping::create("CRASH_MAP", 3 * 1024 * 1024);
    EXPECT_FALSE(map.alreadyExisted());
    EXPECT_EQ(map.view()[0], std::byte{0}) << "a fresh, zero-filled block";
}

TEST(KernelObjectsProcess, DeathInsideTheTableLockIsRecovered)
{
    auto event = Event::create("LOCK_EVT", Event::Reset::Manual, false);
    // A second process is already blocked on the event before the lock holder dies.
    HelperProcess waiter({"event-wait", "LOCK_EVT"});
    ASSERT_EQ(waiter.readLine(), "READY");
    HelperProcess window({"window", "Keeper", "alive"});
    const int keeper = window.ready();
    ASSERT_NE(keeper, 0);
    // This helper is killed while holding the shared object table's lock.
    HelperProcess locker({"hold-lock", "doomed"});
    ASSERT_EQ(locker.readLine(), "READY");
    locker.kill();

    // Lookups still work after the death: the live window is found and the dead helper's window is
    // gone.
    EXPECT_EQ(findWindow("Keeper", "alive"), keeper);
    EXPECT_EQ(findWindow("HoldLock", "doomed"), 0);
    ASSERT_TRUE(event.set());
    // The blocked process is still woken across processes by a set made after the recovery.
    EXPECT_EQ(waiter.readLine(), "Signalled");
    // The keeper still answers: kAdd returns 2 + 3.
    EXPECT_EQ(sendMessage(keeper, plattest::kAdd, 2, 3), 5);

    // A process whose first use of the folder meets the dead helper's rows
    // sweeps them and starts normally.
    HelperProcess fresh({"window", "Fresh", "after"});
    EXPECT_NE(fresh.ready(), 0);
}

TEST(KernelObjectsProcess, SharedBlockReaderLockAcrossProcesses)
{
    auto mutex = Mutex::create("MTX_BLK");
    auto event = Event::create("EVT_BLK", Event::Reset::Manual, true);
    auto sem = Semaphore::create("SMP_BLK", 0, 100);
    auto go = Event::create("GO_BLK", Event::Reset::Manual, false);
    HelperProcess reader({"reader", "BLK"});
    // The reader has taken its read side, resetting the event, and now waits for the go event
    // before ending.
    ASSERT_EQ(reader.readLine(), "READY");
    EXPECT_EQ(event.wait(0ms), WaitResult::Timeout) << "the first reader resets the event";
    Object* writer[] = {&mutex, &event};
    // A writer needs the mutex and the set event together, so it is kept out while a reader is
    // inside.
    EXPECT_EQ(waitAll(writer, 100ms), WaitResult::Timeout);
    go.set();
    EXPECT_EQ(reader.readLine(), "ENDED");
    // The last reader sets the event again, letting the writer take both.
    EXPECT_EQ(waitAll(writer, 5000ms), WaitResult::Signalled) << "the last reader set it again";
    EXPECT_TRUE(mutex.release());
    // Count 0: each reader's unit on the semaphore was taken back.
    EXPECT_EQ(sem.wait(0ms), WaitResult::Timeout) << "no reader left on the semaphore";
}
