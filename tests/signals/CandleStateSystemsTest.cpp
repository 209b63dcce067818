// The systems driven by the candle state: "중방", "추세전환", "레인단타",
// "레인오버", "시가매매", "해선시가매매", "배열매매", "해선분봉추세" and
// "색깔매매", on hand-worked fixtures.
#include <gtest/gtest.h>

#include "UKivChartRegistry.h"
#include "signal_driver.h"

using namespace sigtest;

namespace {

// Prices mirrored about 1100: a rise becomes a fall, a bullish bar a
// bearish one.
std::vector<std::pair<double, double>> Mirror(const std::vector<std::pair<double, double>>& OC)
{
    std::vector<std::pair<double, double>> m;
    for (auto [o, c] : OC) m.push_back({2200 - o, 2200 - c});
    return m;
}

std::string Ns(const std::vector<TMarkRow>& Marks, const std::string& Name)
{
    std::string s;
    for (const TMarkRow& m : Marks)
        if (m.Name == Name) s += std::to_string(m.Bar) + (m.Kind == 2 ? "B " : "S ");
    return s;
}

}  // namespace

TEST(MiddleSignal, ACandleAcrossTheTwentyTickAverageAgainstTheOrder)
{
    // 70 bars falling by one from 1100 (20-tick average under the 60-tick
    // one), then a bullish bar 1030 -> 1075: a third of its body (1045) lies
    // above the 20-tick average (1041.75): buy, labelled with the close.
    std::vector<std::pair<double, double>> oc;
    for (int i = 0; i < 70; ++i) oc.push_back({1101.0 - i, 1100.0 - i});
    oc.push_back({1030, 1075});
    EXPECT_EQ(Drive(&kivclass::TMiddleSignal, OpenCloseBars(oc, 6), 6, 1).Marks(),
              (std::vector<TMarkRow>{BuyAt(70, "중방", "1,075")}));
    // Mirrored: a sell while the 20-tick average lies above the 60-tick one.
    EXPECT_EQ(Drive(&kivclass::TMiddleSignal, OpenCloseBars(Mirror(oc), 6), 6, 1).Marks(),
              (std::vector<TMarkRow>{SellAt(70, "중방", "1,125")}));
}

TEST(MBCSignal, TheMonthsCandleAcrossItsSixMonthAverage)
{
    // Month chart: 25 flat months, a bullish month 1000 -> 1100 (a third of
    // the body, 1033, above the 6-month average 1016.7), then a bearish one
    // 1020 -> 900 (980 under 1000). The marks stand on the system's own plot
    // at the bar's low and high with picture 2.
    auto oc = std::vector<std::pair<double, double>>(25, {1000, 1000});
    oc.push_back({1000, 1100});
    oc.push_back({1020, 900});
    TDriven d = Drive(&kivclass::TMBCSignal, OpenCloseBars(oc, 3), 3, 0);
    const auto& own = d.Run->Output->PlotMarks;
    ASSERT_EQ(own.size(), 2u);
    const auto& buy = own.at({"추세전환", 25});
    EXPECT_EQ(buy.Kind, 2);
    EXPECT_EQ(buy.Image, 2);
    EXPECT_EQ(buy.Mark, "매수");
    EXPECT_EQ(buy.Y, 999);
    const auto& sell = own.at({"추세전환", 26});
    EXPECT_EQ(sell.Kind, 1);
    EXPECT_EQ(sell.Mark, "매도");
    EXPECT_EQ(sell.Y, 1021);

    // Day chart: eight flat months, then the first day of the ninth month
    // closes 1100: its month-to-date candle crosses the 6-month average.
    auto days = CloseBars(Flat(180), 1);
    int first = -1;
    for (size_t i = 1; i < days.size(); ++i)
        if (days[i].Date.substr(0, 6) == "202309" && days[i - 1].Date.substr(0, 6) != "202309") first = int(i);
    ASSERT_GT(first, 0);
    for (size_t i = static_cast<size_t>(first); i < days.size(); ++i) {
        days[i].O = i == static_cast<size_t>(first) ? 1000 : 1100;
        days[i].C = 1100;
        days[i].H = 1101;
        days[i].L = days[i].O - 1;
    }
    TDriven daily = Drive(&kivclass::TMBCSignal, days, 1, 0);
    ASSERT_EQ(daily.Run->Output->PlotMarks.size(), 1u);
    EXPECT_EQ(daily.Run->Output->PlotMarks.begin()->first.second, first);
}

TEST(LeverInverScalpSignal, CounterMovesAgainstTheLongTrend)
{
    // 300 bars falling by one from 1300 (60-bar average under the 240-bar
    // one, 20 under 60), then a bearish bar 1200 -> 1150 above the 60-bar
    // average: "캔" sell. The mirror image buys; the same bar in a rising
    // trend gives nothing.
    std::vector<std::pair<double, double>> falling, rising;
    for (int i = 0; i < 300; ++i) {
        falling.push_back({1301.0 - i, 1300.0 - i});
        rising.push_back({899.0 + i, 900.0 + i});
    }
    falling.push_back({1200, 1150});
    rising.push_back({1300, 1250});
    EXPECT_EQ(Ns(Drive(&kivclass::TLeverInverScalpSignal, OpenCloseBars(falling, 6), 6, 1).Marks(), "캔"), "300S ");
    EXPECT_EQ(Ns(Drive(&kivclass::TLeverInverScalpSignal, OpenCloseBars(Mirror(falling), 6), 6, 1).Marks(), "캔"),
              "300B ");
    EXPECT_EQ(Ns(Drive(&kivclass::TLeverInverScalpSignal, OpenCloseBars(rising, 6), 6, 1).Marks(), "캔"), "");
}

TEST(RainOverSignal, ALeveragedEntryOnTheFirstRedLight)
{
    // 30-minute bars: 250 flat, then 1000 -> 1010: the 5-bar average over
    // the 60-bar one, a bullish candle across it, the light turning red from
    // yellow: "레버리지오버".
    std::vector<std::pair<double, double>> oc(250, {1000, 1000});
    oc.push_back({1000, 1010});
    EXPECT_EQ(Drive(&kivclass::TRainOverSignal, OpenCloseBars(oc, 5, 30), 5, 30).Marks(),
              (std::vector<TMarkRow>{BuyAt(250, "레인오버", "레버리지오버")}));
    EXPECT_EQ(Drive(&kivclass::TRainOverSignal, OpenCloseBars(Mirror(oc), 5, 30), 5, 30).Marks(),
              (std::vector<TMarkRow>{SellAt(250, "레인오버", "인버스오버")}));
}

TEST(OpenTradeSignal, ACandleAcrossTheAverageBeyondTheDaysOpen)
{
    // One-minute bars of one day: the day opens at 1010 and falls to 1000,
    // stays flat, and bar 25 is bullish from 1000 to C. A close equal to the
    // day's open gives nothing; one above it buys.
    struct Case { double close; std::vector<TMarkRow> marks; };
    const Case cases[] = {{1010, {}}, {1011, {BuyAt(25, "시가매매", "시가매매")}}};
    for (const Case& c : cases) {
        std::vector<std::pair<double, double>> oc{{1010, 1000}};
        for (int i = 1; i < 25; ++i) oc.push_back({1000, 1000});
        oc.push_back({1000, c.close});
        EXPECT_EQ(Drive(&kivclass::TOpenTradeSignal, OpenCloseBars(oc, 5), 5, 1).Marks(), c.marks) << c.close;
    }
}

TEST(ArrayTradeSignal, ACandleAcrossTheAverageInTheOrderOfTheLongOnes)
{
    std::vector<std::pair<double, double>> oc(250, {1000, 1000});
    oc.push_back({1000, 1010});
    EXPECT_EQ(Drive(&kivclass::TArrayTradeSignal, OpenCloseBars(oc, 1), 1, 0).Marks(),
              (std::vector<TMarkRow>{BuyAt(250, "배열매매", "배열매매")}));
}

TEST(FCFMinTrendSignal, TheAddOnMarkOnlyInModeTwo)
{
    // 30-minute bars: 240 flat, then a bullish bar (entry with its close as
    // label), flat bars and a second bullish bar while long: the light turns
    // red again after yellow, without an entry on the bar.
    std::vector<std::pair<double, double>> oc(240, {1000, 1000});
    oc.push_back({1000, 1010});
    for (int i = 0; i < 6; ++i) oc.push_back({1010, 1010});
    oc.push_back({1010, 1012});
    const auto bars = OpenCloseBars(oc, 5, 30);
    const auto mode0 = Drive(&kivclass::TFCFMinTrendSignal, bars, 5, 30, 0).Marks();
    EXPECT_EQ(Ns(mode0, "해선분봉추세"), "240B ");
    EXPECT_EQ(mode0.front().Label, "1,010");
    EXPECT_EQ(Ns(mode0, "해선분봉추가"), "");
    EXPECT_EQ(Ns(Drive(&kivclass::TFCFMinTrendSignal, bars, 5, 30, 1).Marks(), "해선분봉추가"), "247B ");
}
