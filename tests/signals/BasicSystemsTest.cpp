// The basic systems ("골드데드", "상방하방"), the twin turns ("5TT",
// "20TT"), the wave turns ("오북", "대자") and the alignment systems
// ("육이오", "해선육이오", "온리1") on hand-worked fixtures.
#include <gtest/gtest.h>

#include "UKivChartRegistry.h"
#include "UKivSignalFiveEdge.h"
#include "signal_driver.h"

using namespace sigtest;

namespace {

// The bar on which the 20-bar average of Closes first lies on the given side
// of the 60-bar average after lying on the other (or on it), from bar 61 on.
std::vector<int> CrossBars(const std::vector<double>& Closes)
{
    auto ma = [&](int end, int n) {
        double sum = 0;
        for (int i = end - n + 1; i <= end; ++i) sum += Closes[static_cast<size_t>(i)];
        return sum / n;
    };
    std::vector<int> bars;
    int side = 0;
    for (int i = 61; i < static_cast<int>(Closes.size()); ++i) {
        const double d = ma(i, 20) - ma(i, 60);
        const int now = d > 0 ? 1 : d < 0 ? -1 : 0;
        if (now != 0 && now != side) bars.push_back(i), side = now;
    }
    return bars;
}

}  // namespace

TEST(GoldDeadSignal, MarksTheFirstBarOnEachSideOfTheCross)
{
    // 70 flat bars, 30 rising by 2, 40 falling by 3, 40 rising by 4: the
    // crosses are found here from the closes.
    std::vector<double> closes = Flat(70);
    for (int i = 1; i <= 30; ++i) closes.push_back(1000 + 2 * i);
    for (int i = 1; i <= 40; ++i) closes.push_back(1060 - 3 * i);
    for (int i = 1; i <= 40; ++i) closes.push_back(940 + 4 * i);
    const std::vector<int> crosses = CrossBars(closes);
    ASSERT_EQ(crosses.size(), 3u);
    EXPECT_EQ(crosses[0], 70);
    // The rise from the flat start is not marked: while the 60-bar average
    // was missing (bars 20-60) it counted as 0, so the state committed the
    // golden side before any bar could be marked.
    const std::vector<TMarkRow> expected{SellAt(crosses[1], "골드데드", ""), BuyAt(crosses[2], "골드데드", "")};
    EXPECT_EQ(Drive(&kivclass::TGoldDeadSignal, CloseBars(closes, 1), 1, 0).Marks(), expected);
}

TEST(UpperLowerSignal, ARepeatedBuyShowsPictureOne)
{
    // The 5-bar average turns up over the 20-bar one on bar 70 and, after
    // eight flat bars, again on bar 80: the second buy repeats the first.
    const auto bars = CloseBars(Flat(70) + std::vector<double>{1005, 1010} + Flat(8, 1010) + std::vector<double>{1015}, 1);
    EXPECT_EQ(Drive(&kivclass::TUpperLowerSignal, bars, 1, 0).Marks(),
              (std::vector<TMarkRow>{BuyAt(70, "상방하방", "", 0), BuyAt(80, "상방하방", "", 1)}));
    // Fewer than 20 bars: nothing.
    EXPECT_TRUE(Drive(&kivclass::TUpperLowerSignal, CloseBars(Flat(15) + std::vector<double>{1005}, 1), 1, 0)
                    .Marks()
                    .empty());
}

TEST(FiveTTSignal, ADoubleBottomOfTheFiveBarAverage)
{
    // Ten flat bars; down by 5 to 950 (bar 19), up to 1000 (bar 29), down to
    // 955 (bar 38), up again. The 5-bar average bottoms on bar 21 (956) and
    // turns up again on bar 41 after falling for seven steps; the lows near
    // the second bottom (954) are not below those near the first (949): a
    // double bottom, "매수", on bar 41 only.
    std::vector<double> closes = Flat(10);
    for (int i = 1; i <= 10; ++i) closes.push_back(1000 - 5 * i);
    for (int i = 1; i <= 10; ++i) closes.push_back(950 + 5 * i);
    for (int i = 1; i <= 9; ++i) closes.push_back(1000 - 5 * i);
    for (int i = 1; i <= 7; ++i) closes.push_back(955 + 5 * i);
    EXPECT_EQ(Drive(&kivclass::TFiveTTSignal, CloseBars(closes, 1), 1, 0).Marks(),
              (std::vector<TMarkRow>{BuyAt(41, "5TT", "매수")}));
    // Only day charts.
    EXPECT_TRUE(Drive(&kivclass::TFiveTTSignal, CloseBars(closes, 2), 2, 0).Marks().empty());
}

TEST(TwinTurnSignals, NoMarkBeforeTheDetectorCanSeeAnEarlierTurn)
{
    // The detector looks for the earlier turn only from bar 28 (5-bar
    // average) and 49 (20-bar average) on.
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const auto bars = kivtest::RandomWalk(seed, 300, 1);
        for (const TMarkRow& m : Drive(&kivclass::TFiveTTSignal, bars, 1, 0).Marks()) EXPECT_GE(m.Bar, 28) << m;
        for (const TMarkRow& m : Drive(&kivclass::TTwentyTTSignal, bars, 1, 0).Marks()) EXPECT_GE(m.Bar, 49) << m;
    }
}

TEST(FiveEdgeSignal, ACrossAgainstTheSlowAverageAndItsNotice)
{
    // 80 bars falling by one from 1100, then 1040 and 1050. Bar 81: the
    // 5-bar average (1031.2) crosses over the 20-bar one (1031.05), the close
    // is above both and the 20-bar average lies under the 60-bar one
    // (1049.35): "오북" buy with picture 1.
    std::vector<double> closes;
    for (int i = 0; i < 80; ++i) closes.push_back(1100 - i);
    closes.push_back(1040);
    closes.push_back(1050);
    TDriven d = Drive(&kivclass::TFiveEdgeSignal, CloseBars(closes, 1), 1, 0);
    EXPECT_EQ(d.Marks(), (std::vector<TMarkRow>{BuyAt(81, "오북", "5북테스트1", 1)}));
    // The pane's notice follows the cross of the bar executed last.
    auto* system = dynamic_cast<TFiveEdgeSignal*>(d.Run->Func.get());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->NoticeText(), "5북골드 발생 5평균투터치 점검");
    TBar back = CloseBars(closes, 1).back();
    back.C = 1030;  // a tick under the 5-bar average: no cross on the bar
    d.Tick(back, false);
    EXPECT_EQ(system->NoticeText(), "");
    EXPECT_TRUE(d.Marks().empty());
}

TEST(BigCharSignal, NothingBeforeBar240)
{
    for (unsigned seed = 1; seed <= 4; ++seed)
        for (const TMarkRow& m : Drive(&kivclass::TBigCharSignal, kivtest::RandomWalk(seed, 400, 1), 1, 0).Marks())
            EXPECT_GE(m.Bar, 240) << m;
}

TEST(SixTwoFiveSignal, TheFiveBarTurnInTheDirectionOfTheAlignment)
{
    // Bar 70: the 5-bar average turns up over the 20-bar one above the
    // 60-bar one ("육이오"), and 5 > 20 > 60 ("625"). The second turn on bar
    // 80 is not marked: the position is long already.
    const auto bars = CloseBars(Flat(70) + std::vector<double>{1005, 1010} + Flat(8, 1010) + std::vector<double>{1015}, 1);
    EXPECT_EQ(Drive(&kivclass::TSixTwoFiveSignal, bars, 1, 0).Marks(),
              (std::vector<TMarkRow>{BuyAt(70, "625", "625"), BuyAt(70, "육이오", "육이오")}));
    // The futures variant adds the rising 60-bar trend event "625TP"; on a
    // day chart there is no "Min30".
    EXPECT_EQ(Drive(&kivclass::TFCFSixTwoFiveSignal, bars, 1, 0).Marks(),
              (std::vector<TMarkRow>{BuyAt(70, "625", "625"), BuyAt(70, "625TP", "625"), BuyAt(70, "육이오", "육이오")}));
    // On a minute chart the bar's light turns red on bar 70 and stays red:
    // one "Min30" mark.
    const auto minute = CloseBars(Flat(70) + std::vector<double>{1005, 1010, 1015}, 5);
    std::vector<TMarkRow> min30;
    for (const TMarkRow& m : Drive(&kivclass::TFCFSixTwoFiveSignal, minute, 5, 1).Marks())
        if (m.Name == "Min30") min30.push_back(m);
    EXPECT_EQ(min30, (std::vector<TMarkRow>{BuyAt(70, "Min30", "", 1)}));
}

TEST(OneOnlySignal, NeedsTheLongAlignmentToo)
{
    // The same turn on bar 250 after a flat start: 5 > 60 > 240.
    EXPECT_EQ(Drive(&kivclass::TOneOnlySignal, CloseBars(Flat(250) + std::vector<double>{1005}, 1), 1, 0).Marks(),
              (std::vector<TMarkRow>{BuyAt(250, "온리1", "온리1")}));
    // On bar 100 the 240-bar average is not there yet.
    EXPECT_TRUE(Drive(&kivclass::TOneOnlySignal, CloseBars(Flat(100) + std::vector<double>{1005}, 1), 1, 0).Marks().empty());
}
