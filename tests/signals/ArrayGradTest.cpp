// "배기" on a tick chart (two 30-minute buckets: no 30-minute trend): a flat
// stretch of 250 bars, a rise of five bars with a bearish bar in it, and a
// sharp fall.
#include <gtest/gtest.h>

#include "UKivChartRegistry.h"
#include "signal_driver.h"

using namespace sigtest;

namespace {

// Bars 0-249 at 1000; 250: 1001, 251: 1004, 252: 1003 (bearish), 253: 1006,
// 254: 1005 (bearish); 255: 980; 256: 980.
std::vector<TBar> RiseAndFall()
{
    return CloseBars(Flat(250) + std::vector<double>{1001, 1004, 1003, 1006, 1005, 980, 980}, 6);
}

}  // namespace

TEST(ArrayGradSignal, AlternatesBuysAndSellsAndClearsInProfit)
{
    // Bar 250: the 60-bar average (1000.017) is above the 240-bar one
    // (1000.004), the close above the 20-bar one and the 20-bar average
    // turns up from flat (code 2): "추2" (추1 needs a rising 30-minute trend).
    // Bar 255: 20-bar average 999.95 above the close 980, 60-bar average
    // 999.983 under the 240-bar one 999.996, and the 20-bar average peaks
    // (code 4): "추2" of the sell side.
    // Mode "2": the long position bought at 1001 clears on the bearish bars
    // 252 (1003) and 254 (1005, above the last clear price 1003).
    struct Case { int mode; std::vector<TMarkRow> marks; };
    const Case cases[] = {
        {0, {BuyAt(250, "배기", "매수(추2)"), SellAt(255, "배기", "매도(추2)")}},
        {1,
         {BuyAt(250, "배기", "매수(추2)"), SellAt(252, "청산", "", 9), SellAt(254, "청산", "", 9),
          SellAt(255, "배기", "매도(추2)")}},
        // Mode "3": each kind on its own. Bar 250 also meets 추3 (a trough
        // of the 20-bar average under... over the 60-bar one) and 추4 (the
        // 20-bar average above the 240-bar one and turning up); bar 255
        // meets 추4 of the sell side (the 20-bar average under the 240-bar
        // one and peaking), while 추3 of the sell side is crossed out by the
        // 20/60 cross of bar 255.
        {2,
         {BuyAt(250, "배기2", "매수(추2)"), BuyAt(250, "배기3", "매수(추3)"), BuyAt(250, "배기4", "매수(추4)"),
          SellAt(255, "배기2", "매도(추2)"), SellAt(255, "배기4", "매도(추4)")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Drive(&kivclass::TArrayGradSignal, RiseAndFall(), 6, 1, c.mode).Marks(), c.marks)
            << "mode " << c.mode;
    }
}

TEST(ArrayGradSignal, NeverSellsFromFlatAndNothingBeforeTheLongAverage)
{
    // The fall alone, from flat: the sell tests are not even looked at.
    EXPECT_TRUE(Drive(&kivclass::TArrayGradSignal, CloseBars(Flat(250) + std::vector<double>{980, 975}, 6), 6, 1)
                    .Marks()
                    .empty());
    // The rise 200 bars earlier: no 240-bar average yet.
    EXPECT_TRUE(Drive(&kivclass::TArrayGradSignal, CloseBars(Flat(50) + std::vector<double>{1001, 1004}, 6), 6, 1)
                    .Marks()
                    .empty());
}
