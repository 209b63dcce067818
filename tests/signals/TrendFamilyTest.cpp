// The systems built on the intraday trend rules: "DT" on 5-minute days,
// "GlobalOne", "GlobalTwo" and "Global30" on one-minute bars, "데이트레이드"
// and "Cross" on ticks. Each fixture is a line of closes whose averages can
// be worked by hand; the comments give the numbers.
#include <gtest/gtest.h>

#include "UKivChartDef.h"
#include "UKivChartRegistry.h"
#include "UKivSignalFrame.h"
#include "signal_driver.h"

using namespace sigtest;

namespace {

std::vector<double> Closes(std::initializer_list<double> List) { return std::vector<double>(List); }

// Count closes rising (or falling) by Step from From.
std::vector<double> Ramp(double From, int Count, double Step = 1)
{
    std::vector<double> v;
    for (int i = 0; i < Count; ++i) v.push_back(From + i * Step);
    return v;
}

// The closes mirrored around 1000: every rise a fall.
std::vector<double> Mirror(std::vector<double> v)
{
    for (double& c : v) c = 2000 - c;
    return v;
}

// Five-minute stock bars: 78 a day (09:05 to 15:30), so day d opens at bar
// 78 * d.
constexpr int kDay = 78;
std::vector<TBar> FiveMinute(const std::vector<double>& Closes) { return CloseBars(Closes, 5, 5); }
std::vector<TMarkRow> RunDT(const std::vector<double>& Closes, int Live = 0)
{
    return Drive(&kivclass::TLevelTwoSignal, FiveMinute(Closes), 5, 5, 0, Live).Marks();
}

}  // namespace

// ---- DT ----------------------------------------------------------------------------------------

TEST(LevelTwoSignal, BuysAnEntryOnlyWhenTheDailyAverageRises)
{
    // Six days at 1000, a seventh at 990 (its first bar a short entry, not
    // drawn), then the first bar of day 8 (bar 546) rises to X: a bullish
    // candle across the 20-bar average 991 with a new 30-minute up trend
    // above the 60-bar average: a long entry. The daily 5-day average moves
    // with X against day 3's close 1000.
    const auto base = Flat(6 * kDay) + Flat(kDay, 990);
    struct Case { const char* what; std::vector<double> closes; std::vector<TMarkRow> marks; };
    const Case cases[] = {
        {"daily average up", base + Flat(2, 1010), {BuyAt(546, "DT", "1,010")}},
        {"daily average down", base + Flat(2, 995), {}},
        // While the entries stay long (from bar 546), day 9 closes 1002 over
        // day 4's 1000: the daily average turns up after falling (a trough):
        // buy without a new entry. At 998 it keeps falling: nothing.
        {"trough while long", base + Flat(kDay, 995) + Flat(2, 1002), {BuyAt(624, "DT", "1,002")}},
        {"still falling", base + Flat(kDay, 995) + Flat(2, 998), {}},
        // Seven days: the same entry on day 7's first bar is silent (the
        // daily average lacks its days); with six nothing runs at all.
        {"seven days", Flat(6 * kDay) + Flat(2, 1010), {}},
        {"six days", Flat(5 * kDay) + Flat(2, 1010), {}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(RunDT(k.closes), k.marks) << k.what;
        EXPECT_EQ(RunDT(k.closes, 2), k.marks) << k.what << " live";
    }
}

TEST(LevelTwoSignal, SellsOnTheDailyTurnUnlessAnExitCameFirst)
{
    // Seven days at 1000; day 8: 1010 (entry with the daily average up: DT
    // buy, entry price 1010), 1020, then Q held to the day's end; day 9 opens
    // at 995 under day 4's close: the daily average turns down; day 10 opens
    // at 1020 (a new long entry with the average up again).
    // Q = 1025: the turn gives the DT sell (picture 4) on bar 624.
    // Q = 1015: a bearish bar closing over the entry: "청산" on bar 548,
    // which holds back the DT sell; the committed down turn still ends the
    // position without a mark, so day 10 buys again.
    for (const double q : {1025.0, 1015.0}) {
        const auto closes = Flat(7 * kDay) + Closes({1010, 1020}) + Flat(kDay - 2, q) + Flat(kDay, 995) + Flat(2, 1020);
        std::vector<TMarkRow> marks{BuyAt(546, "DT", "1,010")};
        if (q == 1015) marks.push_back(SellAt(548, "청산", "", 9));
        else marks.push_back(SellAt(624, "DT", "", 4));
        marks.push_back(BuyAt(702, "DT", "1,020"));
        EXPECT_EQ(RunDT(closes), marks) << q;
    }
}

TEST(LevelTwoSignal, TheDailyTurnCommitsBeforeTheBuyOfTheBarBefore)
{
    // Days 1-3 at 1000, day 4 at 1050, days 5-8 at 1010 (day 5's fall is a
    // short entry). On day 8 the daily average rises (1010 over day 3's
    // 1000) and that direction is committed. Day 9 opens at 1020: a long
    // entry with the committed direction up, while the day's own direction
    // is down (1020 under day 4's 1050): DT buy on bar 624. On bar 625 the
    // down direction commits first (ending the position), then the buy
    // (opening it again): the position is long, and the down direction
    // sells it. Committed the other way round, the position would be short
    // and bar 625 would show nothing.
    const auto closes = Flat(3 * kDay) + Flat(kDay, 1050) + Flat(4 * kDay, 1010) + Flat(3, 1020);
    EXPECT_EQ(RunDT(closes), (std::vector<TMarkRow>{BuyAt(624, "DT", "1,020"), SellAt(625, "DT", "", 4)}));
}

TEST(LevelTwoSignal, DoesNotRunOnADayChart)
{
    EXPECT_TRUE(Drive(&kivclass::TLevelTwoSignal, CloseBars(Flat(7 * kDay) + Flat(2, 1010), 1), 1, 0).Marks().empty());
}

// ---- GlobalOne / GlobalTwo / Global30 ----------------------------------------------------------

TEST(GlobalOneSignal, SubSignalsPerMode)
{
    // One-minute bars: 250 at 1000, a rise of 1 a bar to 1050 (bar 299),
    // 30 bars at 1050, 1060, 1060, then a bearish 1055.
    // Bar 250: a new 30-minute up trend with a bullish candle across the 20-
    // and 60-bar averages: "GlobalOne"; the first candle across the 120-bar
    // average above all four short ones: "GlobalOne3" (six blanks); the
    // 20-bar average turns up over the 120-bar one: "GlobalOne4" "P".
    // Bar 330: the flat 20-bar average turns up again over the 120:
    // "GlobalOne4"; in mode 3 the 5-bar one over the 20 while long:
    // "GlobalOne2". Bar 332: bearish, above the entry close 1001: "청산" in
    // modes 2 and 3.
    const auto bars = CloseBars(Flat(250) + Ramp(1001, 50) + Flat(30, 1050) + Closes({1060, 1060, 1055, 1055}), 5);
    const std::vector<TMarkRow> always{BuyAt(250, "GlobalOne", ""), BuyAt(250, "GlobalOne3", "1,001      "),
                                       BuyAt(250, "GlobalOne4", "P", 1), BuyAt(330, "GlobalOne4", "P", 1)};
    const TMarkRow clear = SellAt(332, "청산", "", 9), addOn = BuyAt(330, "GlobalOne2", "", 1);
    const std::vector<TMarkRow> byMode[] = {
        always,
        {always[0], always[1], always[2], always[3], clear},
        {always[0], always[1], always[2], always[3], addOn, clear},
    };
    for (int mode = 0; mode < 3; ++mode) {
        std::vector<TMarkRow> marks = byMode[mode];
        std::sort(marks.begin(), marks.end(), [](const TMarkRow& a, const TMarkRow& b) {
            return std::tie(a.Bar, a.Name, a.Kind) < std::tie(b.Bar, b.Name, b.Kind);
        });
        EXPECT_EQ(Drive(&kivclass::TGlobalOneSignal, bars, 5, 1, mode).Marks(), marks) << mode;
        EXPECT_EQ(Drive(&kivclass::TGlobalOneSignal, bars, 5, 1, mode, 4).Marks(), marks) << mode << " live";
    }
}

TEST(GlobalTwoSignal, EntersOnlyOnItsSideOfThe1380BarAverage)
{
    // One-minute bars (1,830 and more: five trading days). After a flat
    // history the bar 1835 rises to 1010 (a long entry, "G2I") or falls to
    // 990 (a short one). A history whose first 1,000 bars lay at 1100 keeps
    // the 1380-bar average (about 1040) above 1010: no long entry; one at
    // 900 keeps it (about 961) under 990: no short entry.
    struct Case { const char* what; std::vector<double> history; double to; std::vector<TMarkRow> marks; };
    const Case cases[] = {
        {"long", Flat(1835), 1010, {BuyAt(1835, "GlobalTwo", "G2I")}},
        {"long under the average", Flat(1000, 1100) + Flat(835), 1010, {}},
        {"short", Flat(1835), 990, {SellAt(1835, "GlobalTwo", "G2I")}},
        {"short over the average", Flat(1000, 900) + Flat(835), 990, {}},
        // Before bar 1830 nothing is judged.
        {"too early", Flat(1820) + Flat(15, 1010), 1010, {}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Drive(&kivclass::TGlobalTwoSignal, CloseBars(k.history + Flat(3, k.to), 5), 5, 1).Marks(), k.marks)
            << k.what;

    // The modes: 1020 then a bearish 1015 over the entry close: "청산" on
    // bar 1837 in modes 2 and 3; in mode 3 the entry bar's 5-bar average
    // turns up over the 20-bar one in the 30-minute up trend: "GlobalTwo2".
    const auto bars = CloseBars(Flat(1835) + Closes({1010, 1020, 1015, 1015}), 5);
    const TMarkRow entry = BuyAt(1835, "GlobalTwo", "G2I"), clear = SellAt(1837, "청산", "", 9);
    EXPECT_EQ(Drive(&kivclass::TGlobalTwoSignal, bars, 5, 1, 0).Marks(), std::vector<TMarkRow>{entry});
    EXPECT_EQ(Drive(&kivclass::TGlobalTwoSignal, bars, 5, 1, 1).Marks(), (std::vector<TMarkRow>{entry, clear}));
    EXPECT_EQ(Drive(&kivclass::TGlobalTwoSignal, bars, 5, 1, 2).Marks(),
              (std::vector<TMarkRow>{entry, BuyAt(1835, "GlobalTwo2", "G2P", 1), clear}));
}

TEST(Global30Signal, OneAddOnPerDirectionWhileThePositionLasts)
{
    // One-minute bars: 300 at 1000; bar 300 rises to 1010 (a bullish
    // candle across the 20-bar average: "G30" buy); nine bars flat, then
    // 1015 on bar 310: the 5-bar average turns up over the 30-bar one
    // ("G30P" buy in mode 2); the same turn on bar 320 adds nothing (one
    // add-on per direction). Bar 330 falls to 990: a bearish candle ("G30"
    // sell), which clears the add-on state; bar 340's turn down gives the
    // "G30P" sell.
    const auto closes = Flat(300) + Flat(10, 1010) + Flat(10, 1015) + Flat(10, 1020) + Flat(10, 990) + Flat(2, 985);
    const auto bars = CloseBars(closes, 5);
    const TMarkRow buy = BuyAt(300, "G30", "1,010      "), sell = SellAt(330, "G30", "990      ");
    EXPECT_EQ(Drive(&kivclass::TGlobal30Signal, bars, 5, 1, 0).Marks(), (std::vector<TMarkRow>{buy, sell}));
    EXPECT_EQ(Drive(&kivclass::TGlobal30Signal, bars, 5, 1, 1).Marks(),
              (std::vector<TMarkRow>{buy, BuyAt(310, "G30P", "P", 1), sell, SellAt(340, "G30P", "P", 1)}));
}

// ---- DayTrader / Cross --------------------------------------------------------------------------

TEST(DayTraderSignal, ThreeDetectorsMarkIndependently)
{
    // Ticks: 300 at 1000, then a rise of 1 a tick to 1101 (bar 400). Bar
    // 300: the 20-tick average turns up over the 60 ("데이1") and the 60
    // over the 240 ("데이2"). Bar 401 falls to 1070 (the 20-tick average
    // dips), bar 402 closes 1085: the 20-tick average turns up again (a
    // trough) with the close under it, the 60 rising over the 240: "데이3".
    // The mirrored line sells on the same bars.
    const auto closes = Flat(300) + Ramp(1001, 101) + Closes({1070, 1085, 1090});
    const std::vector<TMarkRow> buys{BuyAt(300, "데이1", "1,001"), BuyAt(300, "데이2", "1,001"),
                                     BuyAt(402, "데이3", "1,085")};
    const std::vector<TMarkRow> sells{SellAt(300, "데이1", "999"), SellAt(300, "데이2", "999"),
                                      SellAt(402, "데이3", "915")};
    EXPECT_EQ(Drive(&kivclass::TDayTraderSignal, CloseBars(closes, 6), 6, 1).Marks(), buys);
    EXPECT_EQ(Drive(&kivclass::TDayTraderSignal, CloseBars(Mirror(closes), 6), 6, 1).Marks(), sells);
    EXPECT_EQ(Drive(&kivclass::TDayTraderSignal, CloseBars(closes, 6), 6, 1, 0, 3).Marks(), buys);
    // Nothing on a minute chart, nor before the 240-tick average has its
    // ticks.
    EXPECT_TRUE(Drive(&kivclass::TDayTraderSignal, CloseBars(closes, 5), 5, 1).Marks().empty());
    EXPECT_TRUE(Drive(&kivclass::TDayTraderSignal, CloseBars(Flat(200) + Ramp(1001, 30), 6), 6, 1).Marks().empty());
}

TEST(CrossSignal, OnePositionFromTheFirstRuleThatHolds)
{
    // Ticks. A rise from a flat line: the 20-tick pullback turn over the
    // 60 opens the position long on bar 300. A fall: the mirror turn opens
    // it short; 30 ticks later, flat at 980, a bullish candle to 990 across
    // the 20-tick average while that lies under the 60-tick one (980.5
    // under 986.3) turns it long.
    const auto rise = Flat(300) + Ramp(1001, 20) + Flat(3, 1020);
    EXPECT_EQ(Drive(&kivclass::TCrossSignal, CloseBars(rise, 6), 6, 1).Marks(),
              std::vector<TMarkRow>{BuyAt(300, "Cross", "1,001")});
    const auto fall = Flat(300) + Ramp(999, 20, -1) + Flat(30, 980) + Flat(2, 990);
    EXPECT_EQ(Drive(&kivclass::TCrossSignal, CloseBars(fall, 6), 6, 1).Marks(),
              (std::vector<TMarkRow>{SellAt(300, "Cross", "999"), BuyAt(350, "Cross", "990")}));
    EXPECT_EQ(Drive(&kivclass::TCrossSignal, CloseBars(fall, 6), 6, 1, 0, 3).Marks(),
              (std::vector<TMarkRow>{SellAt(300, "Cross", "999"), BuyAt(350, "Cross", "990")}));
    EXPECT_TRUE(Drive(&kivclass::TCrossSignal, CloseBars(rise, 5), 5, 1).Marks().empty());
}
