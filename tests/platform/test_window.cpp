// Windows and messages: sends, copies, nesting, replies, posts and dead
// windows, between threads of this process and with plat_helper processes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "helper_process.h"
#include "plat_protocol.h"
#include "platform/message_loop.h"
#include "platform/window.h"
#include "test_env.h"
#include "window_thread.h"

using namespace platform;
using namespace plattest;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

namespace {

// A thread with its own loop and one echo-like window, for sends between
// threads of this process.
class WindowThread : public kivtest::WindowThread {
public:
    explicit WindowThread(Handler handler) : kivtest::WindowThread({"ThreadWin", "worker"}, std::move(handler)) {}
};

// The asynchronous sends are checked with each answer taken as it comes and
// with the answers collected after a delay.
constexpr std::chrono::milliseconds kAnswerDelays[] = {0ms, 5ms};

std::string answerDelayTrace(std::chrono::milliseconds delay)
{
    return "answer delay " + std::to_string(delay.count()) + " ms";
}

} // namespace

TEST(Windows, SameThreadSendIsADirectCallWithPointers)
{
    MessageLoop loop;
    const char* text = "notice";
    Origin origin = Origin::OtherProcess;
    Window w = Window::create({"Direct", "self"}, [&](const Message& m) -> std::intptr_t {
        origin = m.origin;
        EXPECT_FALSE(replyMessage(1)) << "no reply in a direct call";
        EXPECT_FALSE(inSendMessage());
        if (m.msg == WM_COPYDATA)
            return static_cast<std::intptr_t>(m.copyData()->bytes.size() + m.copyData()->dwData);
        return m.pointer<const char>() == text ? 11 : 0;
    });
    ASSERT_TRUE(w.valid());
    EXPECT_GE(w.handle(), 0x1000);
    EXPECT_EQ(sendMessage(w.handle(), WM_USER, 0, reinterpret_cast<std::intptr_t>(text)), 11);
    EXPECT_EQ(origin, Origin::SameThread);
    const auto bytes = pattern(10);
    EXPECT_EQ(sendCopyData(w.handle(), 0, 5, bytes).result, 15);
    EXPECT_FALSE(replyMessage(1)) << "outside any handler";
    EXPECT_EQ(sendCopyData(w.handle(), 0, 0, pattern(kMaxCopyData + 1)).status, SendStatus::TooLarge);
    EXPECT_EQ(windowProcessId(w.handle()), getpid());
}

TEST(Windows, FindWindowMatchesClassAndTitleIgnoringAsciiCase)
{
    MessageLoop loop;
    auto h = [](const Message&) -> std::intptr_t { return 0; };
    Window a = Window::create({"KivClass", "First"}, h);
    Window b = Window::create({"KivClass", "Second"}, h);
    Window child = Window::create({"KivClass", "Child", false}, h);
    EXPECT_EQ(findWindow("kivclass", "SECOND"), b.handle());
    EXPECT_EQ(findWindow(std::nullopt, "first"), a.handle());
    EXPECT_NE(findWindow("KIVCLASS", std::nullopt), 0);
    EXPECT_EQ(findWindow("KivClass", "Child"), 0) << "child windows are not in the table";
    EXPECT_TRUE(isWindow(child.handle()));
    EXPECT_EQ(findWindow("KivClass", "Third"), 0);
    ASSERT_TRUE(a.setTitle("Third"));
    EXPECT_EQ(findWindow("KivClass", "Third"), a.handle());
    const Handle gone = b.handle();
    b.destroy();
    EXPECT_EQ(findWindow(std::nullopt, "Second"), 0);
    EXPECT_FALSE(isWindow(gone));
    EXPECT_NE(a.handle(), child.handle());
}

TEST(Windows, SendsBetweenThreadsCarryIntegersAndCopies)
{
    std::atomic<Origin> origin{Origin::SameThread};
    std::atomic<bool> pointerWasNull{false};
    WindowThread worker([&](const Message& m) -> std::intptr_t {
        origin = m.origin;
        pointerWasNull = m.pointer<char>() == nullptr;
        if (m.msg == WM_COPYDATA)
            return copyDataDigest(m.copyData()->dwData, m.copyData()->bytes);
        return m.wParam * m.lParam;
    });
    EXPECT_EQ(sendMessage(worker.handle(), WM_USER, 6, 7), 42);
    EXPECT_EQ(origin.load(), Origin::OtherThread);
    EXPECT_TRUE(pointerWasNull.load());
    const auto bytes = pattern(1000);
    EXPECT_EQ(sendCopyData(worker.handle(), 0, 9, bytes).result, copyDataDigest(9, bytes));
    EXPECT_EQ(windowProcessId(worker.handle()), getpid());
}

// Sends that came in together are handled one after another: a handler
// sees that others wait after it, and the last one sees none (outside a
// handler, none waits either).
TEST(Windows, SendsWaitingTellsAHandlerWhetherMoreCameInWithIt)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> holding{false};
    std::mutex lock;
    std::vector<bool> waiting;
    WindowThread worker([&](const Message& m) -> std::intptr_t {
        if (m.wParam == 0) {
            holding = true;
            released.wait_for(60s);
            return 0;
        }
        std::lock_guard guard(lock);
        waiting.push_back(sendsWaiting());
        return m.wParam;
    });
    AsyncSender sender;
    sender.start(worker.handle(), WM_USER, 0, 0);
    const auto limit = SteadyClock::now() + 60s;
    while (!holding.load() && SteadyClock::now() < limit)
        std::this_thread::sleep_for(1ms);
    // Both are in the worker's socket before it reads again.
    sender.start(worker.handle(), WM_USER, 1, 0);
    sender.start(worker.handle(), WM_USER, 2, 0);
    release.set_value();
    std::vector<AsyncSender::Finished> done;
    while (done.size() < 3 && SteadyClock::now() < limit)
        sender.wait(done, limit);
    ASSERT_EQ(done.size(), 3u);
    std::lock_guard guard(lock);
    EXPECT_EQ(waiting, (std::vector<bool>{true, false}));
    EXPECT_FALSE(sendsWaiting());
}

TEST(Windows, HandlerExceptionsBecomeHandlerFailed)
{
    // WM_USER throws; anything else answers 5
    std::promise<void> posted;
    std::future<void> postSeen = posted.get_future();
    const auto throwing = [&](const Message& m) -> std::intptr_t {
        if (m.msg != WM_USER)
            return 5;
        if (m.origin != Origin::SameThread && m.lParam == 1)
            posted.set_value();
        throw std::runtime_error("boom");
    };
    WindowThread worker(throwing);
    const SendOutcome out = sendMessageEx(worker.handle(), WM_USER, 0, 0);
    EXPECT_EQ(out.status, SendStatus::HandlerFailed);
    EXPECT_EQ(out.result, 0);

    // a posted message that throws leaves the loop serving
    ASSERT_TRUE(postMessage(worker.handle(), WM_USER, 0, 1));
    ASSERT_EQ(postSeen.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(sendMessageEx(worker.handle(), WM_USER + 1, 0, 0).result, 5);

    // so does a direct call on the sender's own thread
    MessageLoop loop;
    Window own = Window::create({"Throws", "self"}, throwing);
    const SendOutcome direct = sendMessageEx(own.handle(), WM_USER, 0, 0);
    EXPECT_EQ(direct.status, SendStatus::HandlerFailed);
    EXPECT_EQ(direct.result, 0);
    EXPECT_EQ(sendMessage(own.handle(), WM_USER + 1, 0, 0), 5);
}

TEST(Windows, DestroyedWindowFailsFast)
{
    Handle gone = 0;
    std::thread([&] {
        MessageLoop loop;
        Window w = Window::create({"Gone", "soon"}, [](const Message&) -> std::intptr_t { return 1; });
        gone = w.handle();
    }).join();
    EXPECT_EQ(sendMessageEx(gone, WM_USER, 0, 0).status, SendStatus::InvalidWindow);
    EXPECT_FALSE(postMessage(gone, WM_USER, 0, 0));
    EXPECT_EQ(sendMessageEx(0, WM_USER, 0, 0).status, SendStatus::InvalidWindow);
}

// The same table runs for every size with three dwData values.
TEST(WindowsProcess, CopyDataRoundTripsToAnotherProcess)
{
    HelperProcess helper({"window", "Echo", "echo"});
    const Handle echo = helper.ready();
    ASSERT_NE(echo, 0);
    EXPECT_EQ(findWindow("echo", "ECHO"), echo);
    EXPECT_EQ(windowProcessId(echo), helper.pid());
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{200}, std::size_t{65540},
                             std::size_t{100087}, kMaxCopyData}) {
        const auto bytes = pattern(size);
        for (std::uint64_t dw : {std::uint64_t{0}, std::uint64_t{109}, UINT64_MAX}) {
            const SendOutcome out = sendCopyData(echo, 0, dw, bytes);
            EXPECT_EQ(out.status, SendStatus::Ok) << size;
            EXPECT_EQ(out.result, copyDataDigest(dw, bytes)) << "size " << size << " dwData " << dw;
        }
    }
    EXPECT_EQ(sendCopyData(echo, 0, 0, pattern(kMaxCopyData + 1)).status, SendStatus::TooLarge);
    EXPECT_EQ(sendMessage(echo, kAdd, 40, 2), 42);
}

// Sends started together and collected later: the answers of windows of
// another process and of two other threads (three connections) come back,
// each to its own send, and each thread's window sees its blocks in the
// order started. Blocks large enough to fill a socket make start() keep the
// rest for later waits; the order holds through that too. Failures known at
// once (no such window, a block too large) come out of the next wait. The
// same holds for sends on the way whose answers are collected after a delay.
TEST(WindowsProcess, AsyncSendsCollectAnswersAcrossConnectionsInOrder)
{
    // Each answer as it comes, and answers collected after a delay.
    for (const std::chrono::milliseconds delay : kAnswerDelays) {
        SCOPED_TRACE(answerDelayTrace(delay));
        HelperProcess helper({"window", "Many", "async"});
        const Handle other = helper.ready();
        ASSERT_NE(other, 0);
        std::mutex lock;
        std::vector<std::uintptr_t> seenA, seenB;
        const auto recorder = [&](std::vector<std::uintptr_t>& seen) {
            return [&](const Message& m) -> std::intptr_t {
                std::lock_guard guard(lock);
                seen.push_back(m.copyData()->dwData);
                return copyDataDigest(m.copyData()->dwData, m.copyData()->bytes);
            };
        };
        WindowThread a(recorder(seenA));
        WindowThread b(recorder(seenB));
        const Handle targets[] = {a.handle(), other, b.handle()};

        AsyncSender sender(delay);
        const auto limit = SteadyClock::now() + 60s;
        std::vector<std::vector<std::byte>> blocks;
        std::map<AsyncSender::Id, int> sendOf;
        constexpr int kBlocks = 240;
        for (int i = 0; i < kBlocks; ++i)
            blocks.push_back(pattern(i % 10 == 0 ? 200000 : 1 + (i * 977) % 9000));
        // With the delay, each connection is opened by a first send, and the
        // rest go on the way (their answers wait for the delay).
        for (int i = 0; i < kBlocks; ++i) {
            const auto dw = static_cast<std::uintptr_t>(i);
            sendOf[i < 3 || delay == 0ms ? sender.startCopyData(targets[i % 3], i, dw, blocks[i])
                                         : sender.startOnOpen(targets[i % 3], WM_COPYDATA, i, 0, dw, blocks[i])] = i;
        }
        const AsyncSender::Id unknown = sender.startCopyData(0x7FFFFF00, 0, 1, blocks[1]);
        const AsyncSender::Id tooLarge = sender.startCopyData(other, 0, 1, pattern(kMaxCopyData + 1));
        EXPECT_EQ(sender.unfinished(), static_cast<std::size_t>(kBlocks + 2));

        std::map<AsyncSender::Id, SendOutcome> outcomes;
        std::vector<AsyncSender::Finished> done;
        while (outcomes.size() < static_cast<std::size_t>(kBlocks + 2) && SteadyClock::now() < limit) {
            done.clear();
            sender.wait(done, limit);
            for (const auto& f : done)
                EXPECT_TRUE(outcomes.emplace(f.id, f.outcome).second) << "handed out twice: " << f.id;
        }
        ASSERT_EQ(outcomes.size(), static_cast<std::size_t>(kBlocks + 2));
        EXPECT_EQ(sender.unfinished(), 0u);
        EXPECT_EQ(outcomes[unknown].status, SendStatus::InvalidWindow);
        EXPECT_EQ(outcomes[tooLarge].status, SendStatus::TooLarge);
        std::vector<std::uintptr_t> orderA, orderB;
        for (const auto& [id, i] : sendOf) {
            EXPECT_EQ(outcomes[id].status, SendStatus::Ok) << i;
            EXPECT_EQ(outcomes[id].result, copyDataDigest(i, blocks[i])) << i;
            if (i % 3 == 0)
                orderA.push_back(i);
            if (i % 3 == 2)
                orderB.push_back(i);
        }
        std::lock_guard guard(lock);
        EXPECT_EQ(seenA, orderA);
        EXPECT_EQ(seenB, orderB);
    }
}

// What the windows of the asynchronous send tests answer: a block's digest,
// or a plain message's wParam + 1.
static std::intptr_t asyncAnswer(const Message& m)
{
    return m.msg == WM_COPYDATA ? copyDataDigest(m.copyData()->dwData, m.copyData()->bytes) : m.wParam + 1;
}

// A window whose thread has stopped serving: sends to it, even far more than
// its socket takes, neither block start() nor hold up the answers of another
// window; they stay on their way (a send has no time-out of its own) and
// are all answered, in order, once the window serves again. A plain message
// goes the same way, and a wake() given before a wait ends it at once.
TEST(Windows, AsyncSendToAStuckWindowHoldsUpNoOther)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> asleep{false};
    std::mutex lock;
    std::vector<std::intptr_t> stuckOrder;
    AsyncSender sender;
    WindowThread stuck([&](const Message& m) -> std::intptr_t {
        if (m.msg == WM_COPYDATA && m.copyData()->dwData == 1 && !asleep.exchange(true)) {
            // The test thread waits on the sender until this thread is stuck.
            sender.wake();
            released.wait_for(60s);
        }
        std::lock_guard guard(lock);
        stuckOrder.push_back(m.wParam);
        return asyncAnswer(m);
    });
    std::atomic<bool> answeredWhileStuck{false};
    WindowThread quick([&](const Message& m) -> std::intptr_t {
        answeredWhileStuck = asleep.load() && released.wait_for(0s) != std::future_status::ready;
        return asyncAnswer(m);
    });

    const auto limit = SteadyClock::now() + 60s;
    const auto block = pattern(200000);
    std::vector<AsyncSender::Id> toStuck{sender.startCopyData(stuck.handle(), 0, 1, block)};
    // About 8 MB: far beyond what a socket holds.
    for (int i = 1; i <= 40; ++i)
        toStuck.push_back(sender.startCopyData(stuck.handle(), i, 2, block));
    toStuck.push_back(sender.start(stuck.handle(), WM_USER + 5, 41, 0));

    // The first block goes out as the waits write it; the other window is
    // sent to only once the stuck one's thread has stopped in its handler.
    std::map<AsyncSender::Id, SendOutcome> outcomes;
    std::vector<AsyncSender::Finished> done;
    while (!asleep.load() && SteadyClock::now() < limit) {
        done.clear();
        sender.wait(done, limit);
        for (const auto& f : done)
            outcomes.emplace(f.id, f.outcome);
    }
    ASSERT_TRUE(asleep.load()) << "the stuck window never took its first block";
    const AsyncSender::Id plain = sender.start(quick.handle(), WM_USER + 5, 41, 0);
    const AsyncSender::Id copy = sender.startCopyData(quick.handle(), 0, 3, block);
    while (!(outcomes.contains(plain) && outcomes.contains(copy)) && SteadyClock::now() < limit) {
        done.clear();
        sender.wait(done, limit);
        for (const auto& f : done)
            outcomes.emplace(f.id, f.outcome);
    }
    ASSERT_TRUE(outcomes.contains(plain) && outcomes.contains(copy));
    EXPECT_TRUE(answeredWhileStuck.load()) << "the other window waited for the stuck one";
    EXPECT_EQ(outcomes[plain].status, SendStatus::Ok);
    EXPECT_EQ(outcomes[plain].result, 42);
    EXPECT_EQ(outcomes[copy].result, copyDataDigest(3, block));
    for (const AsyncSender::Id id : toStuck)
        EXPECT_FALSE(outcomes.contains(id)) << "a send to the stuck window finished while it was stuck";
    EXPECT_EQ(sender.unfinished(), toStuck.size());

    release.set_value();
    while (outcomes.size() < toStuck.size() + 2 && SteadyClock::now() < limit) {
        done.clear();
        sender.wait(done, limit);
        for (const auto& f : done)
            outcomes.emplace(f.id, f.outcome);
    }
    for (const AsyncSender::Id id : toStuck)
        EXPECT_EQ(outcomes[id].status, SendStatus::Ok);
    EXPECT_EQ(outcomes[toStuck.back()].result, 42);
    {
        std::lock_guard guard(lock);
        std::vector<std::intptr_t> inOrder(41);
        std::iota(inOrder.begin(), inOrder.end(), 0);
        inOrder.push_back(41);
        EXPECT_EQ(stuckOrder, inOrder);
    }

    sender.wake();
    const auto before = SteadyClock::now();
    done.clear();
    sender.wait(done, before + 60s);
    EXPECT_TRUE(done.empty());
    EXPECT_LT(SteadyClock::now(), before + 60s) << "the wake-up given before the wait did not end it";
}

// With an answer delay, the answer to the owner's own send comes as it is
// given; answers to sends on the way wait for the delay and come out of one
// wait together, each with its own result; a wake-up ends a wait without
// collecting them early. The delay is far longer than any stall of a busy
// machine, so the work done before it is over stays well inside it.
TEST(Windows, AsyncSendsWithAnAnswerDelayAreCollectedTogether)
{
    constexpr std::chrono::milliseconds delay = 5s;
    std::mutex lock;
    std::condition_variable changed;
    int handled = 0;
    WindowThread quick([&](const Message& m) -> std::intptr_t {
        {
            std::lock_guard guard(lock);
            ++handled;
        }
        changed.notify_all();
        return asyncAnswer(m);
    });
    // Once the window has taken its n-th message, the answer to it is
    // written when a later send of this thread is answered.
    const auto answeredUpTo = [&](int n) {
        std::unique_lock guard(lock);
        if (!changed.wait_for(guard, 60s, [&] { return handled >= n; }))
            return false;
        guard.unlock();
        return sendMessageEx(quick.handle(), WM_USER + 5, 50, 0, {60s}).result == 51;
    };
    AsyncSender sender(delay);
    const auto first = SteadyClock::now();
    const AsyncSender::Id opening = sender.start(quick.handle(), WM_USER + 5, 9, 0);
    std::vector<AsyncSender::Finished> done;
    sender.wait(done, first + 60s);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].id, opening);
    EXPECT_EQ(done[0].outcome.result, 10);
    EXPECT_LT(SteadyClock::now() - first, delay) << "the owner's own send waited for the delay";

    const auto started = SteadyClock::now();
    std::vector<AsyncSender::Id> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(sender.startOnOpen(quick.handle(), WM_USER + 5, i, 0, 0, {}));
    // All five answers are there before the wait, which still hands them
    // out only once the delay is over.
    ASSERT_TRUE(answeredUpTo(6));
    done.clear();
    sender.wait(done, started + 60s);
    EXPECT_GE(SteadyClock::now() - started, delay);
    ASSERT_EQ(done.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(done[i].id, ids[i]);
        EXPECT_EQ(done[i].outcome.status, SendStatus::Ok);
        EXPECT_EQ(done[i].outcome.result, static_cast<std::intptr_t>(i) + 1);
    }

    // The next send on the way starts the delay afresh; its answer is
    // written before the woken wait, which leaves it.
    const auto again = SteadyClock::now();
    const AsyncSender::Id late = sender.startOnOpen(quick.handle(), WM_USER + 5, 41, 0, 0, {});
    ASSERT_TRUE(answeredUpTo(8));
    sender.wake();
    done.clear();
    sender.wait(done, again + 60s);
    EXPECT_TRUE(done.empty()) << "the answer was collected before the delay";
    EXPECT_LT(SteadyClock::now() - again, delay) << "the wake-up did not end the wait";
    sender.wait(done, again + 60s);
    EXPECT_GE(SteadyClock::now() - again, delay);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].id, late);
    EXPECT_EQ(done[0].outcome.result, 42);
}

// A window whose program ends while sends to it are on their way: the ones
// it answered before are answered, every one after fails, and a later send
// to it fails at once; also when answers are collected after a delay (the
// broken connection is seen without waiting for the delay).
TEST(WindowsProcess, AsyncSendsToAWindowWhoseProgramEndsFail)
{
    for (const std::chrono::milliseconds delay : kAnswerDelays) {
        SCOPED_TRACE(answerDelayTrace(delay));
        // The program ends only once every send is on its way.
        const std::string barrier = kivtest::runtimeDir() + "/dead-barrier";
        std::filesystem::remove(barrier);
        HelperProcess helper({"window", "Dead", "async", barrier});
        const Handle target = helper.ready();
        ASSERT_NE(target, 0);
        AsyncSender sender(delay);
        // With the delay, all but the first go on the way.
        const auto onTheWay = [&](std::uint32_t msg, std::intptr_t w, std::intptr_t l, std::uintptr_t dw,
                                  std::span<const std::byte> bytes) {
            return delay == 0ms ? (msg == WM_COPYDATA ? sender.startCopyData(target, w, dw, bytes)
                                                      : sender.start(target, msg, w, l))
                                : sender.startOnOpen(target, msg, w, l, dw, bytes);
        };
        const auto block = pattern(1000);
        const std::vector<AsyncSender::Id> ids{
            sender.start(target, kAdd, 1, 2),
            onTheWay(kExitInHandler, 0, 1, 0, {}),
            onTheWay(kAdd, 3, 4, 0, {}),
            onTheWay(WM_COPYDATA, 0, 0, 1, block),
        };
        std::ofstream(barrier).put('x');
        std::map<AsyncSender::Id, SendOutcome> outcomes;
        std::vector<AsyncSender::Finished> done;
        const auto limit = SteadyClock::now() + 60s;
        while (outcomes.size() < ids.size() && SteadyClock::now() < limit) {
            done.clear();
            sender.wait(done, limit);
            for (const auto& f : done)
                outcomes.emplace(f.id, f.outcome);
        }
        ASSERT_EQ(outcomes.size(), ids.size());
        EXPECT_EQ(outcomes[ids[0]].status, SendStatus::Ok);
        EXPECT_EQ(outcomes[ids[0]].result, 3);
        for (std::size_t i = 1; i < ids.size(); ++i)
            EXPECT_EQ(outcomes[ids[i]].status, SendStatus::TargetDied) << i;
        EXPECT_EQ(helper.wait(), 3);
        const AsyncSender::Id late = sender.start(target, kAdd, 0, 0);
        done.clear();
        sender.wait(done, SteadyClock::now() + 60s);
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].id, late);
        EXPECT_EQ(done[0].outcome.status, SendStatus::InvalidWindow);
    }
}

TEST(WindowsProcess, CopyDataBothWaysAtOnceDoesNotDeadlock)
{
    const std::string barrier = kivtest::runtimeDir() + "/barrier";
    HelperProcess helper({"window", "Echo", "blast", barrier});
    const Handle other = helper.ready();
    ASSERT_NE(other, 0);
    MessageLoop loop;
    std::intptr_t received = 0;
    Window self = Window::create({"Echo", "me"}, [&](const Message& m) -> std::intptr_t {
        if (m.msg == WM_COPYDATA)
            received = copyDataDigest(m.copyData()->dwData, m.copyData()->bytes);
        return received;
    });
    ASSERT_TRUE(postMessage(other, kBlast, self.handle(), 0));
    std::ofstream(barrier).put('x');
    const auto bytes = pattern(kBlastBytes);
    const SendOutcome out = sendCopyData(other, 0, 3, bytes);
    EXPECT_EQ(out.status, SendStatus::Ok);
    EXPECT_EQ(out.result, copyDataDigest(3, bytes));
    ASSERT_TRUE(loop.runUntil([&] { return received != 0; }, 20s));
    EXPECT_EQ(received, copyDataDigest(5, bytes));
    EXPECT_EQ(sendMessage(other, kQueryLast, 0, 0), copyDataDigest(5, bytes))
        << "the helper's own send completed too";
}

TEST(WindowsProcess, NestedSendsServeTheWaitingThread)
{
    HelperProcess helper({"window", "Nest", "b"});
    const Handle b = helper.ready();
    ASSERT_NE(b, 0);
    MessageLoop loop;
    Handle a = 0;
    int servedInside = 0;
    Window win = Window::create({"Nest", "a"}, [&](const Message& m) -> std::intptr_t {
        if (m.msg != kNest)
            return 0;
        ++servedInside;
        EXPECT_TRUE(inSendMessage());
        EXPECT_EQ(m.origin, Origin::OtherProcess);
        if (m.lParam <= 0)
            return 1;
        return sendMessage(static_cast<Handle>(m.wParam), kNest, a, m.lParam - 1) + 1;
    });
    a = win.handle();
    // a -> b -> a -> b -> a: each level adds one.
    EXPECT_EQ(sendMessage(b, kNest, a, 4), 5);
    EXPECT_EQ(servedInside, 2);
}

TEST(WindowsProcess, ReplyMessageReleasesTheSenderEarly)
{
    // The helper's handler answers, then waits for the barrier file, which
    // this thread makes only once its send has returned.
    const std::string barrier = kivtest::runtimeDir() + "/reply-barrier";
    std::filesystem::remove(barrier);
    HelperProcess helper({"window", "Reply", "b", barrier});
    const Handle b = helper.ready();
    ASSERT_NE(b, 0);
    MessageLoop loop;
    bool sendReturned = false;
    bool handledAfterReturn = false;
    bool gotAfterReply = false;
    Window win = Window::create({"Reply", "a"}, [&](const Message& m) -> std::intptr_t {
        if (m.msg == kAfterReply) {
            gotAfterReply = true;
            handledAfterReturn = sendReturned;
        }
        return 0;
    });
    EXPECT_EQ(sendMessage(b, kReplyEarly, win.handle(), 0), 42);
    sendReturned = true;
    std::ofstream(barrier).put('x');
    ASSERT_TRUE(loop.runUntil([&] { return gotAfterReply; }, 60s));
    EXPECT_TRUE(handledAfterReturn) << "the reply is seen before the send that follows it";
    EXPECT_EQ(sendMessage(b, kQueryLast, 0, 0), kFirstReply)
        << "first replyMessage true, second false, released before the handler returned";
}

TEST(WindowsProcess, WorkerThreadsSendAndAreServedWhileTheWindowThreadWaits)
{
    const std::string barrier = kivtest::runtimeDir() + "/work-barrier";
    std::filesystem::remove(barrier);
    HelperProcess helper({"window", "Work", "b", barrier});
    const Handle b = helper.ready();
    ASSERT_NE(b, 0);
    MessageLoop loop;
    std::atomic<int> served{0};
    // The worker's send, served while this thread waits in its send to b,
    // lets b's handler return.
    Window win = Window::create({"Work", "a"}, [&](const Message& m) -> std::intptr_t {
        ++served;
        if (m.wParam == 9)
            std::ofstream(barrier).put('x');
        return m.wParam + 1;
    });
    const Handle a = win.handle();

    // A worker sends to the helper's window, another process.
    std::intptr_t fromWorker = 0;
    std::thread([&] { fromWorker = sendMessage(b, kAdd, 20, 22); }).join();
    EXPECT_EQ(fromWorker, 42);

    // While this thread waits in a send to b, a worker's send to our window
    // is served inside that wait.
    std::atomic<std::intptr_t> workerResult{0};
    std::thread worker([&] { workerResult = sendMessage(a, WM_USER, 9, 0); });
    EXPECT_EQ(sendMessage(b, kSleep, 0, 5), 5);
    worker.join();
    EXPECT_EQ(workerResult.load(), 10);

    // Ending a worker that is blocked in a send to our window: waiting with
    // waitServing on its exit signal serves the send, so both finish.
    const int doneFd = eventfd(0, EFD_CLOEXEC);
    std::thread blocked([&] {
        workerResult = sendMessage(a, WM_USER, 99, 0);
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = write(doneFd, &one, sizeof one);
    });
    EXPECT_TRUE(waitServing(doneFd, 10s));
    blocked.join();
    close(doneFd);
    EXPECT_EQ(workerResult.load(), 100);
    EXPECT_GE(served.load(), 2);
}

TEST(WindowsProcess, DeadTargetsFailFastAndTimeoutsKeepTheConnection)
{
    // The helper's handler waits for the barrier file, which comes only
    // after the send has timed out.
    const std::string barrier = kivtest::runtimeDir() + "/dead-barrier";
    std::filesystem::remove(barrier);
    HelperProcess helper({"window", "Dead", "b", barrier});
    const Handle b = helper.ready();
    ASSERT_NE(b, 0);

    SendOptions opt;
    opt.timeout = 100ms;
    const auto t0 = SteadyClock::now();
    EXPECT_EQ(sendMessageEx(b, kSleep, 0, 1, opt).status, SendStatus::Timeout);
    EXPECT_GE(SteadyClock::now() - t0, 100ms);
    std::ofstream(barrier).put('x');
    EXPECT_EQ(sendMessage(b, kAdd, 1, 2), 3) << "the late reply is dropped, the pair still works";

    EXPECT_EQ(sendMessageEx(b, kExitInHandler, 0, 0).status, SendStatus::TargetDied);
    EXPECT_EQ(helper.wait(), 3);
    EXPECT_EQ(sendMessageEx(b, kAdd, 0, 0).status, SendStatus::InvalidWindow);

    HelperProcess killed({"window", "Dead", "killed"});
    const Handle k = killed.ready();
    ASSERT_NE(k, 0);
    EXPECT_EQ(sendMessage(k, kAdd, 1, 1), 2);
    killed.kill();
    EXPECT_EQ(findWindow("Dead", "killed"), 0);
    EXPECT_FALSE(isWindow(k));
    EXPECT_EQ(sendMessageEx(k, kAdd, 0, 0).status, SendStatus::InvalidWindow);

    HelperProcess destroys({"window", "Dead", "destroys"});
    const Handle d = destroys.ready();
    ASSERT_NE(d, 0);
    // The handler closes the port it is served from: its own sender may
    // get TargetDied, and later sends find no window.
    sendMessage(d, kDestroy, 0, 0);
    EXPECT_EQ(sendMessageEx(d, kAdd, 0, 0).status, SendStatus::InvalidWindow);
}

TEST(WindowsProcess, PostsArriveInOrderAndWaitForTheSendToEnd)
{
    HelperProcess helper({"window", "Post", "b"});
    const Handle b = helper.ready();
    ASSERT_NE(b, 0);
    for (int i = 0; i < 1000; ++i) {
        // A post waits only briefly for room in the socket, which holds a
        // few hundred: every hundred posts, a send on the same connection,
        // read only after them, lets the helper take them all in first.
        if (i > 0 && i % 100 == 0) {
            ASSERT_GE(sendMessage(b, kQueryPosts, 0, 0), 0) << "posts out of order before " << i;
        }
        ASSERT_TRUE(postMessage(b, kSeqPost, i, 0)) << i;
    }
    // Sent messages go before posted ones, so ask until the posts are through.
    std::intptr_t inOrder = 0;
    const auto deadline = SteadyClock::now() + 10s;
    while (inOrder >= 0 && inOrder < 1000 && SteadyClock::now() < deadline)
        inOrder = sendMessage(b, kQueryPosts, 0, 0);
    EXPECT_EQ(inOrder, 1000);
    EXPECT_FALSE(postMessage(b, WM_COPYDATA, 0, 0));

    MessageLoop loop;
    bool sendReturned = false;
    bool markerAfterReturn = false;
    bool marker = false;
    Window win = Window::create({"Post", "a"}, [&](const Message& m) -> std::intptr_t {
        if (m.msg == kMarker) {
            marker = true;
            markerAfterReturn = sendReturned;
        }
        return 0;
    });
    EXPECT_EQ(sendMessage(b, kPostBack, win.handle(), 100), 1);
    sendReturned = true;
    ASSERT_TRUE(loop.runUntil([&] { return marker; }, 10s));
    EXPECT_TRUE(markerAfterReturn);
}

// Many round trips in a row on one connection, each answered; how quick
// they are is bench_platform's.
TEST(WindowsProcess, TwoThousandSmallRoundTripsInARow)
{
    HelperProcess helper({"window", "Speed", "b"});
    const Handle b = helper.ready();
    ASSERT_NE(b, 0);
    const auto bytes = pattern(200);
    for (int i = 0; i < 2000; ++i) {
        const SendOutcome out = sendCopyData(b, 0, static_cast<std::uintptr_t>(i), bytes);
        ASSERT_EQ(out.status, SendStatus::Ok) << i;
        ASSERT_EQ(out.result, copyDataDigest(static_cast<std::uintptr_t>(i), bytes)) << i;
    }
}
