// A chart window whose thread stops reading its messages past the relay's
// give-up time, against the real communication process and the stand-in
// servers: the relay takes it out of its tables, and once it reads again its
// subscription comes back and its pushes tick again without anything done
// by the user.
#include <gtest/gtest.h>

#include <QObject>

#include <algorithm>
#include <cstdlib>

#include "../comproc/ProcessFixture.h"
#include "UKivZUComMgr.h"

using namespace comproc::test;

namespace {

struct ItemOwner : TTRItemOwner {
    bool UseTrim() const override { return false; }
    void ReleaseItem(TTRItem*) override {}
};

// Where the pushes of a new subscription begin: its numbers start again
// below the last of the one before.
std::size_t restarts(const std::vector<long>& numbers)
{
    const auto drop = std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<long>());
    return drop == numbers.end() ? numbers.size() : static_cast<std::size_t>(drop - numbers.begin()) + 1;
}

class ChartWindowRejoin : public ProcessWithMarket {
protected:
    void SetUp() override
    {
        // The relay gives up on a window after a second without an answer.
        setenv("KIV_COM_GIVE_UP_MS", "1000", 1);
        ProcessWithMarket::SetUp();
    }
    void TearDown() override
    {
        ProcessWithMarket::TearDown();
        unsetenv("KIV_COM_GIVE_UP_MS");
    }
};

TEST_F(ChartWindowRejoin, WindowHungPastTheGiveUpTimeTicksAgainOnceItReads)
{
    platform::MessageLoop loop;   // serves the client's window on this thread
    bool loggedIn = false;
    // The chart's real-time item: each push's number, in the order it came;
    // it outlives the client that delivers to it.
    ItemOwner itemOwner;
    TTRItem item(&itemOwner);
    item.Server = 301;
    item.TRID = "TRN02001";
    item.SetSubject("005930");
    item.MakeSendData();
    std::vector<long> numbers;
    item.SetRecvData = [&](void*, TTRItem* it, const std::string&, int svcType, int, int, const std::string&) {
        if (svcType != 5)
            return;
        const std::string data(it->RecvBuffer().begin(), it->RecvBuffer().end());
        numbers.push_back(std::atol(data.substr(data.rfind(' ') + 1).c_str()));
    };
    QObject owner;
    auto* mgr = new TKivZUComMgr(&owner);
    mgr->ComName = "KIVCOM";
    mgr->OnRecvStatus = [&](int server, int status, const std::string&) {
        loggedIn = loggedIn || (server == 101 && status == 1);
    };

    mgr->Initialize();
    ASSERT_EQ(mgr->ComWindow(), com);
    ASSERT_TRUE(mgr->Start());
    mgr->Login("21", "trader", "pw", "CERT");
    ASSERT_TRUE(loop.runUntil([&] { return loggedIn; }, kLimit));
    ASSERT_TRUE(mgr->SendSb(&item));
    market.setPushInterval(20ms);
    ASSERT_TRUE(loop.runUntil([&] { return numbers.size() >= 3; }, kLimit));

    // Hung: this thread serves nothing until the relay has given up on the
    // window and ended its subscription at the server.
    ASSERT_TRUE(market.log().waitFor(
        [](const auto& log) {
            return std::any_of(log.begin(), log.end(), [](const comproc::Packet& p) {
                return comproc::PacketView(p).svcType() == comproc::SVC_UNSUBSCRIBE;
            });
        },
        kLimit));

    // Woken: what was on its way comes, then the relay's notice, and the
    // subscription goes to the server again, whose pushes number afresh.
    ASSERT_TRUE(loop.runUntil([&] { return numbers.size() >= restarts(numbers) + 3; }, kLimit));
    EXPECT_EQ(market.log().countTrId("TRN02001"), 3u) << "subscribed, ended by the relay, subscribed again";
    // The pushes of each subscription came in their order: one restart.
    const std::vector<long> again(numbers.begin() + static_cast<std::ptrdiff_t>(restarts(numbers)), numbers.end());
    EXPECT_EQ(restarts(again), again.size());
    market.setPushInterval(0ms);
}

} // namespace
