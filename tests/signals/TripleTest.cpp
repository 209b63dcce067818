// "3중2필" and "공격3중2필" on a tick chart: a long flat stretch, a dip of
// five bars and a sharp rise. Every average turns at the rise (a trough), so
// the main rule gives its strongest buy; the attack system sold already at
// the first bar of the dip, where the 240-bar average turned down.
#include <gtest/gtest.h>

#include "UKivChartRegistry.h"
#include "signal_driver.h"

using namespace sigtest;

namespace {

// Bars 0-259 at 1000, 260-264 falling to 995, 265 jumps to 1010, then
// 1012, 1014, 1016 and a bearish 1015 (bar 269). 270 bars of 7 seconds span
// two 30-minute buckets, so the 30-minute trend stays 0.
std::vector<TBar> DipAndRise()
{
    return CloseBars(Flat(260) + std::vector<double>{999, 998, 997, 996, 995, 1010, 1012, 1014, 1016, 1015}, 6);
}

}  // namespace

TEST(TripleSignal, MarksTheTurnOfAllThreeAveragesAndClearsAProfitableLong)
{
    // At bar 265 the 20-bar average is (14 x 1000 + 999 + ... + 995 + 1010)
    // / 20 = 999.75: the close lies 10.25 above it (suffix "G"), the 20-, 60-
    // and 240-bar averages all turn up (N = 1): "매수(3)".
    // Mode "2": the position taken at 1010 is in profit on the bearish bar
    // 269 (1016 -> 1015), whose third of the body stays above the average:
    // a clear mark.
    struct Case { int mode; std::vector<TMarkRow> marks; };
    const Case cases[] = {
        {0, {BuyAt(265, "3", "매수(3)G")}},
        {1, {BuyAt(265, "3", "매수(3)G"), SellAt(269, "청산", "", 9)}},
        // Mode "3": the same turn as an independent "3" signal; the next bars
        // repeat the turn code but not within four bars of the mark.
        {2, {BuyAt(265, "3", "매수(3)G")}},
    };
    for (const Case& c : cases) {
        TDriven d = Drive(&kivclass::TTripleSignal, DipAndRise(), 6, 1, c.mode);
        EXPECT_EQ(d.Marks(), c.marks) << "mode " << c.mode;
    }
}

TEST(TripleSignal, TheAttackSystemEntersEarlyWithTheLongAverage)
{
    // Bar 260: the 240-bar average turns down and the close (999) lies 0.95
    // under the 20-bar average: the early sell "매도(공)G". The dip then
    // keeps the position short; the rise buys as in "3중2필".
    const std::vector<TMarkRow> modes01{SellAt(260, "3", "매도(공)G"), BuyAt(265, "3", "매수(3)G")};
    EXPECT_EQ(Drive(&kivclass::TAttackTripleSignal, DipAndRise(), 6, 1, 0).Marks(), modes01);
    // Mode "3": the attack entry is its own "공" mark beside the "2"/"3"
    // mark of the same bar. On bar 266 the turn repeats within four bars of
    // the "3" mark, which keeps the plain system silent, but the attack entry
    // still sees its committed "2" state short (the "3" buy does not move
    // it) and buys again, with "2".
    const std::vector<TMarkRow> mode2{SellAt(260, "2", "매도(2)G"), SellAt(260, "공", "매도(공)G"),
                                      BuyAt(265, "3", "매수(3)G"),  BuyAt(265, "공", "매수(공)G"),
                                      BuyAt(266, "2", "매수(2)G"),  BuyAt(266, "공", "매수(공)G")};
    EXPECT_EQ(Drive(&kivclass::TAttackTripleSignal, DipAndRise(), 6, 1, 2).Marks(), mode2);
}

TEST(TripleSignal, NothingBeforeTheLongAverageOrOnOtherCharts)
{
    // The same shape 200 bars earlier: the 240-bar average is not there yet.
    std::vector<double> early = Flat(60) + std::vector<double>{999, 998, 997, 996, 995, 1010, 1012} + Flat(10, 1012);
    EXPECT_TRUE(Drive(&kivclass::TTripleSignal, CloseBars(early, 6), 6, 1).Marks().empty());
    // A day chart with the full shape: the system works on tick charts only.
    EXPECT_TRUE(Drive(&kivclass::TAttackTripleSignal, CloseBars(Flat(260) + std::vector<double>{999, 1010}, 1), 1, 0)
                    .Marks()
                    .empty());
}

TEST(TripleSignal, ALiveTickThatUndoesTheTurnTakesTheMarkAway)
{
    // Bar 265 arrives live: its first ticks (995, 994) still fall, the
    // third (1011) turns the averages and marks, and a last tick back at
    // 995 takes the mark away again.
    std::vector<TBar> bars = DipAndRise();
    bars.resize(266);
    TDriven d = Drive(&kivclass::TTripleSignal, bars, 6, 1, 0, 1);
    EXPECT_EQ(d.Marks(), std::vector<TMarkRow>{BuyAt(265, "3", "매수(3)G")});
    const std::vector<std::pair<int, int>> sounds{{265, 2}, {265, 2}};
    EXPECT_EQ(d.Sounds, sounds);
    TBar back = bars.back();
    back.C = 995;
    d.Tick(back, false);
    EXPECT_TRUE(d.Marks().empty());
    EXPECT_EQ(d.Sounds.size(), 2u);
}
