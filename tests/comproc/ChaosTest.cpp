// The communication process under faults at random moments: ten client
// windows subscribed (two to each subject) while the stand-in server pushes
// numbered pushes without pause, a window of its own requests throughout
// and another sends malformed blocks; each round the server's connection is
// dropped (or the server breaks its framing) at a random moment, and once a
// client process is killed while its requests stream. After each recovery every
// subscription is back at the server and every window has each push sent
// since, once and in order; the process's memory stays flat over the rounds.
//
// The rounds' random moments come from KIV_CHAOS_SEED when it is set, else
// from the clock; the seed in use is printed, so a failure can be replayed.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <platform/proc.h>

#include "ProcessFixture.h"

using namespace comproc;
using namespace comproc::test;
using namespace std::chrono_literals;

namespace {

constexpr int Windows = 10;
constexpr int Subjects = 5;
constexpr int Rounds = 10;
constexpr int PushesAfter = 20;
// The round whose fault comes with the requesting client process killed.
constexpr int KillRound = 3;
constexpr const char* KilledSubject = "KILLED";

// Resident memory of a process in kB, 0 when it cannot be read.
long residentKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

std::string subjectOf(int window) { return "00" + std::to_string(5930 + window % Subjects); }

// The numbers after the last 1 (the pushes of the subscription made last).
std::vector<long> sinceLastStart(const std::vector<long>& numbers)
{
    const auto it = std::find(numbers.rbegin(), numbers.rend(), 1L);
    if (it == numbers.rend())
        return {};
    return {it.base() - 1, numbers.end()};
}

// The process is started with a small allocator quarantine, so that memory
// it frees is reused and its resident size follows what it holds.
class ProcessChaos : public ProcessWithMarket {
protected:
    void SetUp() override
    {
        const char* asan = std::getenv("ASAN_OPTIONS");
        m_asanOptions = asan ? asan : "";
        m_hadAsanOptions = asan != nullptr;
        setenv("ASAN_OPTIONS", (m_asanOptions + ":quarantine_size_mb=4:thread_local_quarantine_size_kb=64").c_str(), 1);
        ProcessWithMarket::SetUp();
    }
    void TearDown() override
    {
        if (m_hadAsanOptions)
            setenv("ASAN_OPTIONS", m_asanOptions.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
        ProcessWithMarket::TearDown();
    }

    std::string m_asanOptions;
    bool m_hadAsanOptions = false;
};

// Blocks a client could send by mistake: too short, a DataLength that is
// not five digits or disagrees with the block, bytes of any kind. Every one
// is refused (answered 0).
std::vector<std::pair<std::uintptr_t, Packet>> malformedBlocks(std::mt19937& random)
{
    std::vector<std::pair<std::uintptr_t, Packet>> blocks;
    const std::uintptr_t codes[] = {CD_REQUEST, CD_SUBSCRIBE, CD_UNSUBSCRIBE};
    std::uniform_int_distribution<int> byte(0, 255);
    for (const std::uintptr_t code : codes) {
        Packet shortBlock(static_cast<std::size_t>(random() % hdr::RequestSize));
        for (auto& b : shortBlock)
            b = static_cast<std::uint8_t>(byte(random));
        blocks.emplace_back(code, shortBlock);

        Packet longer = request(301, "TRN03001", std::string(40, 'x'));
        setDataLength(longer, 41 + static_cast<int>(random() % 1000));
        longer[hdr::SvcType] = static_cast<std::uint8_t>(code == CD_REQUEST ? SVC_REQUEST : SVC_SUBSCRIBE);
        blocks.emplace_back(code, longer);

        Packet letters = request(301, "TRN02001", "");
        std::copy_n("12a45", 5, letters.begin());
        blocks.emplace_back(code, letters);

        Packet noise(hdr::RequestSize + random() % 300);
        for (auto& b : noise)
            b = static_cast<std::uint8_t>(byte(random));
        noise[0] = 'x';
        blocks.emplace_back(code, noise);
    }
    blocks.emplace_back(CD_LOGIN, Packet(LoginBlockSize - 1, ' '));
    blocks.emplace_back(CD_LOGOUT, Packet(LogoutBlockSize - 1, 0));
    std::shuffle(blocks.begin(), blocks.end(), random);
    return blocks;
}

TEST_F(ProcessChaos, EverySubscriptionComesBackAndNoPushIsLostOrDoubledAcrossRoundsOfFaults)
{
    const char* seedText = std::getenv("KIV_CHAOS_SEED");
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                                   : static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::printf("KIV_CHAOS_SEED=%u\n", seed);
    RecordProperty("seed", static_cast<int>(seed));
    std::mt19937 random(seed);

    // The server's pushes carry "<subject> <n>"; the last n of each subject
    // is kept (the subscription made last counts from 1 again).
    std::mutex pushLock;
    std::map<std::string, long> lastPush;
    market.setPushMaker([&](const std::string&, const std::string& subject, long n) {
        std::lock_guard guard(pushLock);
        lastPush[subject.substr(0, subject.find(' '))] = n;
        return subject + " " + std::to_string(n);
    });

    std::vector<std::unique_ptr<FakeWindow>> windows;
    for (int i = 0; i < Windows; ++i)
        windows.push_back(std::make_unique<FakeWindow>("Client" + std::to_string(i)));
    ASSERT_TRUE(logIn(com, *windows[0]));
    std::vector<std::intptr_t> keys;
    for (int i = 0; i < Windows; ++i) {
        if (i > 0)
            platform::sendMessageEx(com, WM_COMM_CONTROL, windows[i]->handle(), 1, {kLimit});
        keys.push_back(sendBlock(com, windows[i]->handle(), CD_SUBSCRIBE,
                                 test::subscriptionPacket(301, "TRN02001", subjectOf(i))));
        ASSERT_GE(keys.back(), 200);
        if (i >= Subjects) {
            ASSERT_EQ(keys.back(), keys[i - Subjects]) << "a second window joins the subscription";
        }
    }
    // A client process of its own, subscribed alone to a subject and
    // requesting without pause, to be killed.
    const platform::proc::Started helper =
        platform::proc::start({COMPROC_CLIENT, {"#" + std::to_string(com), "-r", KilledSubject}, {}});
    ASSERT_FALSE(helper.error) << helper.error.message();
    m_started.push_back(helper.key);
    ASSERT_NE(platform::proc::waitForWindow(helper.key, "ComClient", "subscribed #" + std::to_string(com), kLimit), 0);
    ASSERT_TRUE(test::eventually([&] { return market.subscriptionCount() == Subjects + 1; }, kLimit));

    FakeWindow malformed("Malformed");
    // A window of its own requests throughout, each request once the reply
    // to the one before has come (or has been lost with a connection).
    FakeWindow requester("Requester");
    std::atomic<bool> stopRequests{false};
    std::atomic<long> answered{0};
    std::thread requests([&] {
        const Packet rq = request(301, "TRN03001", std::string(2000, 'x'));
        while (!stopRequests) {
            const std::intptr_t serial = sendBlock(com, requester.handle(), CD_REQUEST, rq);
            if (requester.waitFor(
                    [&](const auto& got) {
                        return std::any_of(got.begin(), got.end(), [&](const Received& r) {
                            return r.dwData == CD_REPLY && r.wParam == serial;
                        });
                    },
                    500ms))
                ++answered;
            requester.clear();
        }
    });
    struct Stop {
        std::atomic<bool>& flag;
        std::thread& thread;
        ~Stop()
        {
            flag = true;
            if (thread.joinable())
                thread.join();
        }
    } stopAtEnd{stopRequests, requests};
    std::vector<long> memory;
    for (int round = 1; round <= Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
        for (auto& w : windows)
            w->clear();
        // A pace every window keeps up with: one that falls behind keeps
        // only the latest push of each subscription, by design.
        market.setPushInterval(20ms);
        // The faults come at random moments while pushes flow: these waits
        // are the chaos, not a wait for something.
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 300));
        for (const auto& [code, block] : malformedBlocks(random))
            EXPECT_EQ(sendBlock(com, malformed.handle(), code, block), 0) << "code " << code << " size " << block.size();
        if (round == KillRound) {
            ::kill(helper.key.pid, SIGKILL);
            ASSERT_TRUE(platform::proc::waitForExit(helper.key, kLimit));
            // The process finds the client gone when a push to it fails and
            // ends its subscription at the server. Found only after the
            // fault, the subscription would be sent again and ended after
            // it, and the count below could be met while one window's
            // subscription is still to come.
            ASSERT_TRUE(test::eventually([&] { return market.subscriptionCount() == Subjects; }, kLimit))
                << market.subscriptionCount() << " subscriptions";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 100));
        if (random() % 4 == 0) {
            // The server loses its framing: a length prefix that is no number.
            const std::string broken = "1x345";
            market.sendRaw(Bytes(reinterpret_cast<const std::uint8_t*>(broken.data()), broken.size()));
        } else {
            market.dropConnections();
        }

        // Recovered: every window told (301, 1), the one connection the
        // process holds carries every subscription again, the killed
        // client's one ended.
        for (auto& w : windows)
            ASSERT_TRUE(w->waitFor(
                [](const auto& got) {
                    return std::any_of(got.begin(), got.end(), [](const Received& r) { return isStatusMessage(r, 301, 1); });
                },
                kLimit))
                << "no re-login";
        const std::size_t subscriptions = round >= KillRound ? Subjects : Subjects + 1;
        ASSERT_TRUE(test::eventually(
            [&] { return market.connectionCount() == 1 && market.subscriptionCount() == subscriptions; }, kLimit))
            << market.connectionCount() << " connections, " << market.subscriptionCount() << " subscriptions";
        ASSERT_FALSE(platform::proc::waitForExit(key, 0ms)) << "the process ended";

        // Pushes stop at a random moment (a push the server's loop had begun
        // is sent before the call returns); a few more are sent one by one.
        market.setPushInterval(0ms);
        for (int i = 0; i < PushesAfter; ++i)
            ASSERT_EQ(market.pushNow(), static_cast<int>(subscriptions));
        const auto lastOf = [&](const std::string& subject) {
            std::lock_guard guard(pushLock);
            return lastPush[subject];
        };
        for (int i = 0; i < Windows; ++i) {
            ASSERT_TRUE(windows[i]->waitFor(
                [&](const auto& got) {
                    // Pushes of the subscription before the fault may still
                    // come after the window's inbox was cleared.
                    const auto numbers = sinceLastStart(test::pushNumbers(got, keys[i]));
                    return !numbers.empty() && numbers.back() >= lastOf(subjectOf(i));
                },
                kLimit))
                << "window " << i << " waits for push " << lastOf(subjectOf(i)) << ", has "
                << ::testing::PrintToString(test::pushNumbers(windows[i]->received(), keys[i]));
            const long n = lastOf(subjectOf(i));
            ASSERT_GE(n, PushesAfter);
            std::vector<long> expected(static_cast<std::size_t>(n));
            std::iota(expected.begin(), expected.end(), 1L);
            EXPECT_EQ(sinceLastStart(test::pushNumbers(windows[i]->received(), keys[i])), expected)
                << "window " << i;
        }
        memory.push_back(residentKb(key.pid));
    }

    stopRequests = true;
    if (requests.joinable())
        requests.join();
    EXPECT_GT(answered.load(), Rounds);
    // Memory: the second half of the rounds (threads, queues and tables
    // have their working size by then) adds nothing that stays.
    std::printf("KIVCOM resident memory after each round (kB):");
    for (const long kb : memory)
        std::printf(" %ld", kb);
    std::printf("\n");
    ASSERT_EQ(memory.size(), static_cast<std::size_t>(Rounds));
    EXPECT_LT(memory.back() - memory[Rounds / 2 - 1], 8 * 1024) << "KIVCOM's memory grew over the rounds";

    EXPECT_EQ(platform::sendMessageEx(com, WM_COMM_CONTROL, windows[0]->handle(), 2, {kLimit}).status,
              platform::SendStatus::Ok);
    EXPECT_TRUE(platform::proc::waitForExit(key, kLimit));
}

} // namespace
