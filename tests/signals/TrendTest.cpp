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

    // Only futures tick charts accept the system.
    struct Case { int period; const char* market; bool accepted; };
    const Case cases[] = {{6, "4", true}, {6, "8", true}, {6, "1", false}, {5, "4", false}};
    for (const Case& k : cases) {
        TKivChartQuote store;
        TQuoteValuePtr series = kivtest::MakeSeries(store, CloseBars(Flat(5), k.period), k.period, 1, "101", k.market);
        EXPECT_EQ(CheckStrategy(&kivclass::TLeverInverSignal, series.get(), k.period, 1), k.accepted)
            << k.period << " " << k.market;
    }
    EXPECT_FALSE(CheckStrategy(&kivclass::TLeverInverSignal, nullptr, 6, 1));
    EXPECT_EQ(TSignalFunction::LastRefusal(), "선물 번개차트에서만 사용 가능합니다.");
}

TEST(BasicOneSignal, NeedsSixtyOneThirtyMinuteBuckets)
{
    // Sixty 30-minute buckets are not enough; the bars a system needs are
    // there from bucket 61 on, where a flat line gives no mark either.
    EXPECT_TRUE(Drive(&kivclass::TBasicOneSignal, CloseBars(Flat(60) + Closes({1010}), 5, 30), 5, 30).Marks().empty());
}
