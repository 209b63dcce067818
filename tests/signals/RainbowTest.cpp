// "공격형레인보우" and "안전형레인보우" on a day chart: 250 flat days, a rise
// with one bearish day, and a sharp fall.
#include <gtest/gtest.h>

#include <set>

#include "UKivChartRegistry.h"
#include "signal_driver.h"

using namespace sigtest;

namespace {

// Bars 0-249 at 1000; 250: 1001, 251: 1004, 252: 1003 (bearish), 253: 985.
std::vector<TBar> RiseAndFall() { return CloseBars(Flat(250) + std::vector<double>{1001, 1004, 1003, 985}, 1); }

}  // namespace

TEST(RainBowSignal, LabelsEachMarkWithTheRuleThatGaveIt)
{
    // Bar 250: the 60-bar average turns up from flat above the 240-bar one
    // (the 240/60 up-lower state 1) with the close above it: "60-2" (rules
    // 7, 1 and 2 come first and fail: the 5-bar average is above the 60-bar
    // one, and there is no double bottom). Bar 253: the 60-bar average
    // (999.883) under the 240-bar one (999.971), the close under the 20-bar
    // one (999.65) and the 20-bar average peaking: "20-2"; the rules before
    // it see the 20/5, 240/60 and 240/20 pairs cross between bars 252 and
    // 253.
    // Mode "2": bar 252 is bearish and closes above the entry (1001).
    // Mode "3": bar 250 meets rules 3, 4 (the 20-bar average turning up
    // above the 60-bar one) and 5 (60 over 240, close over 20, 20-bar
    // average turning up from flat) each as its own signal.
    struct Case { int mode; std::vector<TMarkRow> marks; };
    const Case cases[] = {
        {0, {BuyAt(250, "레인보우", "60-2"), SellAt(253, "레인보우", "20-2")}},
        {1, {BuyAt(250, "레인보우", "60-2"), SellAt(252, "청산", "", 9), SellAt(253, "레인보우", "20-2")}},
        {2,
         {BuyAt(250, "레인보우3", "60-2"), BuyAt(250, "레인보우4", "20-4"), BuyAt(250, "레인보우5", "20-2"),
          SellAt(253, "레인보우5", "20-2")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Drive(&kivclass::TRainBowSignal, RiseAndFall(), 1, 0, c.mode).Marks(), c.marks)
            << "mode " << c.mode;
    }
}

TEST(RainBowSignal, TheSafeSystemUsesFourRulesAndKeepsTheOthersClear)
{
    // On a long random walk of 30-minute bars, the safe system labels its
    // marks only with rules 1, 2, 7 and 8 and its mode "3" never shows
    // "레인보우3" .. "레인보우6"; the attack system on the same bars uses more.
    const auto bars = kivtest::RandomWalk(77, 900, 5, 30);
    std::set<std::string> safeLabels, attackLabels, safeNames;
    for (int mode : {0, 2}) {
        for (const TMarkRow& m : Drive(&kivclass::TRainBowSignal2, bars, 5, 30, mode).Marks()) {
            safeLabels.insert(m.Label);
            safeNames.insert(m.Name);
        }
        for (const TMarkRow& m : Drive(&kivclass::TRainBowSignal, bars, 5, 30, mode).Marks())
            attackLabels.insert(m.Label);
    }
    for (const std::string& l : safeLabels) EXPECT_TRUE(l == "60-02" || l == "60-01" || l == "5" || l == "2") << l;
    for (const char* n : {"레인보우3", "레인보우4", "레인보우5", "레인보우6"}) EXPECT_EQ(safeNames.count(n), 0u) << n;
    EXPECT_GT(attackLabels.size(), safeLabels.size());
}

TEST(RainBowSignal, WorksOnDayAndMinuteChartsFromBar241)
{
    // The rise on bar 240: the 240-bar average still lacks a bar.
    EXPECT_TRUE(Drive(&kivclass::TRainBowSignal, CloseBars(Flat(240) + std::vector<double>{1001}, 1), 1, 0)
                    .Marks()
                    .empty());
    // A week chart with the whole fixture: not a chart the system works on.
    EXPECT_TRUE(Drive(&kivclass::TRainBowSignal, CloseBars(Flat(250) + std::vector<double>{1001, 1004, 1003, 985}, 2), 2, 0)
                    .Marks()
                    .empty());
}
