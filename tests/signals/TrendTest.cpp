// The intraday trend family "LevelOne", "레인" and "BasicOne" on one-minute
// fixtures: the trend entry, the add-on mark, the clear marks and the
// guards.
#include <gtest/gtest.h>

#include "UKivChartDef.h"
#include "UKivChartRegistry.h"
#include "UKivSignalFrame.h"
#include "signal_driver.h"

using namespace sigtest;

namespace {

std::vector<double> Closes(std::initializer_list<double> List) { return std::vector<double>(List); }

// Count closes rising by Step from From.
std::vector<double> Ramp(double From, int Count, double Step)
{
    std::vector<double> v;
    for (int i = 0; i < Count; ++i) v.push_back(From + i * Step);
    return v;
}

// One-minute bars (09:01 to 15:30, 390 a day): 300 at 1000, then bar 300
// (14:01) rises to 1010 as a bullish candle whose third lies above the
// 20-bar average (1000.5); its 30-minute bucket closes above the rising
// 5-bucket average: a new 30-minute up trend with a bullish candle above the
// 60- and 240-bar averages: the long entry.
std::vector<double> Entry() { return Flat(300) + Closes({1010}); }

}  // namespace

TEST(LevelOneSignal, EntryAddOnAndClearPerMode)
{
    // Add-on: twenty bars at 1010 (no candle), bar 321 falls to 1005 (a
    // bearish candle under the 20-bar average 1009.75; the 30-minute trend
    // is still up: no short entry), bar 322 rises to 1030 (a third at 1013.3
    // above the average 1010.75: a bullish candle again while long).
    const auto addOn = CloseBars(Entry() + Flat(20, 1010) + Closes({1005, 1030}), 5);
    // Clears: the entry at 1010 (entry and clear price), 1020, then bearish
    // 1015 above the clear price ("청산", which moves the clear price to
    // 1015), 1012 under it (nothing), 1018, bearish 1016 above 1015 ("청산").
    const auto clears = CloseBars(Entry() + Closes({1020, 1015, 1012, 1018, 1016}), 5);
    const std::string entry = "1,010        ";
    struct Case { const char* what; const std::vector<TBar>* bars; int mode; std::vector<TMarkRow> marks; };
    const Case cases[] = {
        {"add-on, mode 1", &addOn, 0, {BuyAt(300, "LevelOne", entry)}},
        {"add-on, mode 2", &addOn, 1, {BuyAt(300, "LevelOne", entry), BuyAt(322, "LevelOne2", "1,030        ", 1)}},
        {"add-on, mode 3", &addOn, 2, {BuyAt(300, "LevelOne", entry), BuyAt(322, "LevelOne2", "1,030        ", 1)}},
        {"clears, mode 2", &clears, 1, {BuyAt(300, "LevelOne", entry)}},
        {"clears, mode 3", &clears, 2, {BuyAt(300, "LevelOne", entry), SellAt(302, "청산", "", 9), SellAt(305, "청산", "", 9)}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Drive(&kivclass::TLevelOneSignal, *k.bars, 5, 1, k.mode).Marks(), k.marks) << k.what;
        // Followed live over the last bars, the same marks.
        EXPECT_EQ(Drive(&kivclass::TLevelOneSignal, *k.bars, 5, 1, k.mode, 4).Marks(), k.marks) << k.what << " live";
    }
}

TEST(LevelOneSignal, FirstBarOfADayAwayFromTheAverageCarriesG)
{
    // The same rise on bar 390, the first bar of the second day: "G".
    const auto bars = CloseBars(Flat(390) + Closes({1010}), 5);
    EXPECT_EQ(Drive(&kivclass::TLevelOneSignal, bars, 5, 1).Marks(),
              std::vector<TMarkRow>{BuyAt(390, "LevelOne", "1,010G        ")});
    // Nothing before the 240-bar average has its bars, nor on a day chart.
    EXPECT_TRUE(Drive(&kivclass::TLevelOneSignal, CloseBars(Flat(200) + Closes({1010}), 5), 5, 1).Marks().empty());
    EXPECT_TRUE(Drive(&kivclass::TLevelOneSignal, CloseBars(Entry(), 1), 1, 0).Marks().empty());
}

TEST(LeverInverSignal, EntryAndModeTwoMarksCandlesInTheDirectionOfThePosition)
{
    const auto bars = CloseBars(Entry() + Flat(20, 1010) + Closes({1005, 1030}), 5);
    EXPECT_EQ(Drive(&kivclass::TLeverInverSignal, bars, 5, 1, 0).Marks(),
              std::vector<TMarkRow>{BuyAt(300, "LeverInver", "")});
    const std::vector<TMarkRow> mode2{BuyAt(300, "LeverInver", ""), BuyAt(322, "청산", "", 1)};
    EXPECT_EQ(Drive(&kivclass::TLeverInverSignal, bars, 5, 1, 1).Marks(), mode2);
}

TEST(BasicOneSignal, NeedsSixtyOneThirtyMinuteBuckets)
{
    // Sixty 30-minute buckets are not enough; the bars a system needs are
    // there from bucket 61 on, where a flat line gives no mark either.
    EXPECT_TRUE(Drive(&kivclass::TBasicOneSignal, CloseBars(Flat(60) + Closes({1010}), 5, 30), 5, 30).Marks().empty());
}

TEST(BasicOneSignal, MarksAnEntryBetweenOrAboveTheThirtyMinuteAverages)
{
    // One-minute bars over five trading days: a rise of 0.1 a bar, so the
    // 30-minute closes climb 3 a bucket (bucket i closes 1003 + 3i); the
    // system judges from bucket 60 on and marks from bucket 61 (bar 1830).
    // Buy: the rise stops at bucket 55 (1168), five buckets hold 1120, and
    // bar 1830 rises to 1130: a new 30-minute up trend (the 5-bucket average
    // 1122 under the close) with a bullish candle across the 20-bar average,
    // the close between the 20-bucket average (1140.45) and the 60-bucket
    // one (1091.8), the first above the second.
    const auto buy = CloseBars(Ramp(1000.1, 56 * 30, 0.1) + Flat(150, 1120) + Flat(2, 1130), 5);
    EXPECT_EQ(Drive(&kivclass::TBasicOneSignal, buy, 5, 1).Marks(), std::vector<TMarkRow>{BuyAt(1830, "BasicOne", "1,130")});
    // Sell: the rise runs to bucket 58 (1177), two buckets hold it, and bar
    // 1830 falls: the 30-minute trend turns down (the 5-bucket average 1175
    // over 1170) on a bearish candle across the 20-bar average: a short
    // entry, marked while the close stays above the 20-bucket average
    // (1156.25); a fall to 1150 (under it, 1155.25) is an entry without a
    // mark.
    for (const double to : {1170.0, 1150.0}) {
        const auto sell = CloseBars(Ramp(1000.1, 59 * 30, 0.1) + Flat(60, 1177) + Flat(2, to), 5);
        const std::vector<TMarkRow> marks =
            to == 1170 ? std::vector<TMarkRow>{SellAt(1830, "BasicOne", "1,170")} : std::vector<TMarkRow>{};
        EXPECT_EQ(Drive(&kivclass::TBasicOneSignal, sell, 5, 1).Marks(), marks) << to;
    }
}
