// The short-period systems "파워60", "딱1", "밤야", "캔" and "오강제" on small
// hand-worked fixtures: where each rule marks, where it must not, and the
// position each keeps.
#include <gtest/gtest.h>

#include "UKivChartRegistry.h"
#include "signal_driver.h"

using namespace sigtest;

namespace {

std::vector<std::pair<double, double>> FlatOC(int Count, double Price = 1000)
{
    return std::vector<std::pair<double, double>>(Count, {Price, Price});
}

}  // namespace

TEST(Power60Signal, TurnNearTheTwentyBarAverageAndTwoCandles)
{
    // Bar 70 (1000.5 -> 1000.2): the 5-bar average turns up from flat
    // (code 2), lies above the 60-bar one, and the close is 0.19 from the
    // 20-bar average: "P1". Bar 71 (1000.1 -> 1000.3): the 20-bar average
    // rises, the bar before was bearish above the 60-bar average (1000.008),
    // this one is bullish and 0.275 from the 20-bar average: "P2".
    auto oc = FlatOC(70);
    oc.push_back({1000.5, 1000.2});
    oc.push_back({1000.1, 1000.3});
    for (int mode : {0, 1}) {
        const std::vector<TMarkRow> marks{BuyAt(70, "P1", "P1"), BuyAt(71, "P2", "P2")};
        EXPECT_EQ(Drive(&kivclass::TPower60Signal, OpenCloseBars(oc, 6), 6, 1, mode).Marks(), marks) << mode;
    }
    // The same bars before bar 60: nothing.
    auto early = FlatOC(40);
    early.push_back({1000.5, 1000.2});
    early.push_back({1000.1, 1000.3});
    EXPECT_TRUE(Drive(&kivclass::TPower60Signal, OpenCloseBars(early, 6), 6, 1).Marks().empty());
}

TEST(OnlyOneSignal, ModeTwoRepeatsTheSameDirectionAfterThreeBars)
{
    // One-minute bars: 70 at 1000, bar 70 at 1001, five more at 1001 and bar
    // 76 at 1003. Bar 70: the 5-bar average turns up from flat over the
    // 20-bar one ("딱1") and the 20-bar average over the 60-bar one ("딱2").
    // Bar 76: the 5-bar average, flat for two bars, turns up again: mode
    // "1" holds its long position, mode "2" marks again (bar 76 is more
    // than three bars after the position changed on bar 70).
    const auto bars = CloseBars(Flat(70) + std::vector<double>{1001} + Flat(5, 1001) + std::vector<double>{1003}, 5);
    struct Case { int mode; std::vector<TMarkRow> marks; };
    const Case cases[] = {
        {0, {BuyAt(70, "딱1", "딱1"), BuyAt(70, "딱2", "딱2")}},
        {1, {BuyAt(70, "딱1", "딱1"), BuyAt(70, "딱2", "딱2"), BuyAt(76, "딱1", "딱1")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Drive(&kivclass::TOnlyOneSignal, bars, 5, 1, c.mode).Marks(), c.marks) << c.mode;
    }
    // On a day chart the system does nothing.
    EXPECT_TRUE(Drive(&kivclass::TOnlyOneSignal, CloseBars(Flat(70) + std::vector<double>{1001}, 1), 1, 0)
                    .Marks()
                    .empty());
}

TEST(NightSignal, WorksOnlyOutsideTheDaySession)
{
    // 70 flat bars from 05:00:00, then a rise stamped at the given time.
    struct Case { const char* time; bool marks; };
    const Case cases[] = {{"09000000", true}, {"09000001", false}, {"16595999", false}, {"17000000", true}};
    for (const Case& c : cases) {
        auto bars = NightBars(Flat(70) + std::vector<double>{1001});
        bars.back().Time = c.time;
        const std::vector<TMarkRow> expected =
            c.marks ? std::vector<TMarkRow>{BuyAt(70, "밤야", "매수")} : std::vector<TMarkRow>{};
        EXPECT_EQ(Drive(&kivclass::TNightSignal, bars, 6, 1).Marks(), expected) << c.time;
    }
}

TEST(NightSignal, ANewDayForgetsThePositionAndModeTwoClears)
{
    // A rise before midnight buys once; the first bar after midnight may buy
    // again.
    auto bars = NightBars(Flat(70) + std::vector<double>{1001, 1002}, "20240102", 235000);
    for (const TBar& b : NightBars({1003, 1004}, "20240103", 0)) bars.push_back(b);
    EXPECT_EQ(Drive(&kivclass::TNightSignal, bars, 6, 1).Marks(),
              (std::vector<TMarkRow>{BuyAt(70, "밤야", "매수"), BuyAt(72, "밤야", "매수")}));
    // Mode "2": long at 1001, the bearish bar 72 (1004 -> 1003) closes in
    // profit: "청산".
    EXPECT_EQ(Drive(&kivclass::TNightSignal, NightBars(Flat(70) + std::vector<double>{1001, 1004, 1003}), 6, 1, 1)
                  .Marks(),
              (std::vector<TMarkRow>{BuyAt(70, "밤야", "매수"), SellAt(72, "청산", "", 9)}));
}

TEST(CandleSignal, BearishBarsAboveTheAveragesSellEachHigherThanTheLast)
{
    // 70 bars falling by one from 1139; then bearish bars from 1200 to 1150,
    // 1140 and 1160. Bar 70: the 20-bar average (1082.55) lies under the
    // 60-bar one (1099.85) and the close above it: "캔". Bar 71 closes under
    // the last mark's close (1150): nothing. Bar 72 above it: "캔" again.
    // The mirror image (a rise, bullish bars under the averages) buys.
    std::vector<std::pair<double, double>> down, up;
    for (int i = 0; i < 70; ++i) {
        const double c = 1139 - i, o = c + 1;
        down.push_back({o, c});
        up.push_back({2200 - o, 2200 - c});
    }
    for (double c : {1150.0, 1140.0, 1160.0}) {
        down.push_back({1200, c});
        up.push_back({1000, 2200 - c});
    }
    EXPECT_EQ(Drive(&kivclass::TCandleSignal, OpenCloseBars(down, 6), 6, 1).Marks(),
              (std::vector<TMarkRow>{SellAt(70, "캔", "", 10), SellAt(72, "캔", "", 10)}));
    EXPECT_EQ(Drive(&kivclass::TCandleSignal, OpenCloseBars(up, 6), 6, 1).Marks(),
              (std::vector<TMarkRow>{BuyAt(70, "캔", "", 10), BuyAt(72, "캔", "", 10)}));
    // A saved layout may name a mode; the system has none and runs its rule.
    EXPECT_EQ(Drive(&kivclass::TCandleSignal, OpenCloseBars(down, 6), 6, 1, 2).Marks().size(), 2u);
}

TEST(FiveForceSignal, AveragesInOrderAndATurnOfTheShortOne)
{
    // Bar 70 (1005): the 5-bar average turns up over the 20-bar one and the
    // 20-bar average over the 60-bar one with 5 > 20 > 60: "5강1" and "5강2".
    // After eight bars at 1010 the 5-bar average turns up again on bar 80:
    // mode "2" marks "5강1" again, mode "1" holds its position.
    const auto bars = CloseBars(Flat(70) + std::vector<double>{1005, 1010} + Flat(8, 1010) + std::vector<double>{1015}, 1);
    struct Case { int mode; std::vector<TMarkRow> marks; };
    const Case cases[] = {
        {0, {BuyAt(70, "5강1", "매수1"), BuyAt(70, "5강2", "매수2")}},
        {1, {BuyAt(70, "5강1", "매수1"), BuyAt(70, "5강2", "매수2"), BuyAt(80, "5강1", "매수1")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Drive(&kivclass::TFiveForceSignal, bars, 1, 0, c.mode).Marks(), c.marks) << c.mode;
    }
    // Without a guard of its own the system still waits for the 60-bar
    // average.
    EXPECT_TRUE(Drive(&kivclass::TFiveForceSignal, CloseBars(Flat(50) + std::vector<double>{1005, 1010}, 1), 1, 0)
                    .Marks()
                    .empty());
}
