// "음포선" and "대천정": monthly candles built from the chart's bars, at most
// one mark per calendar month.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "UKivChartRegistry.h"
#include "signal_driver.h"

using namespace sigtest;

namespace {

// Thirteen months rising by 10 from 1000 (each opening at the close before),
// the last of them 1120 -> 1130.
std::vector<std::pair<double, double>> RisingMonths()
{
    std::vector<std::pair<double, double>> oc;
    for (int i = 0; i < 14; ++i) oc.push_back({i == 0 ? 1000 : 1000 + 10 * (i - 1), 1000 + 10 * i});
    return oc;
}

}  // namespace

TEST(MinusParaSignal, BearishEngulfingMonthAfterARisingAverage)
{
    // Month charts (one bucket per bar). The last month opens above the
    // previous close (1130) and closes under the previous open (1120): the
    // 6-month average still rose (1095 -> 1105 -> 1110) and 11 of the last
    // 12 months rose. The guards: an open at the previous close, a close at
    // the previous open, and a history of only twelve months.
    struct Case { const char* what; double o, c; bool shortHistory; bool marked; };
    const Case cases[] = {
        {"engulfing", 1135, 1110, false, true},
        {"opens at the previous close", 1130, 1110, false, false},
        {"closes at the previous open", 1135, 1120, false, false},
        {"twelve months", 1135, 1110, true, false},
    };
    for (const Case& k : cases) {
        auto oc = RisingMonths();
        if (k.shortHistory) oc.erase(oc.begin(), oc.begin() + 3);
        oc.push_back({k.o, k.c});
        const int last = static_cast<int>(oc.size()) - 1;
        const auto marks = Drive(&kivclass::TMinusParaSignal, OpenCloseBars(oc, 3), 3, 0).Marks();
        EXPECT_EQ(marks, k.marked ? std::vector<TMarkRow>{SellAt(last, "음포선", "")} : std::vector<TMarkRow>{})
            << k.what;
    }
}

TEST(MinusParaSignal, OneMarkPerMonthOnADayChartEvenWhenTheMonthRecovers)
{
    // A day chart with one day in each of 14 months, then three days of the
    // next month: 1135 -> 1110 engulfs (mark), 1110 -> 1105 still does (the
    // month already has its mark), 1105 -> 1125 recovers above the previous
    // month's open (the mark stays). Followed live, the same.
    auto oc = RisingMonths();
    oc.push_back({1135, 1110});
    oc.push_back({1110, 1105});
    oc.push_back({1105, 1125});
    std::vector<TBar> bars = OpenCloseBars(oc, 1);
    for (size_t i = 0; i < bars.size(); ++i) {
        const int month = static_cast<int>(std::min<size_t>(i, 14));
        const int day = i < 14 ? 15 : 1 + static_cast<int>(i) - 14;
        bars[i].Date = std::to_string((2023 + month / 12) * 10000 + (1 + month % 12) * 100 + day);
    }
    const std::vector<TMarkRow> expected{SellAt(14, "음포선", "")};
    EXPECT_EQ(Drive(&kivclass::TMinusParaSignal, bars, 1, 0).Marks(), expected);
    EXPECT_EQ(Drive(&kivclass::TMinusParaSignal, bars, 1, 0, 0, 3).Marks(), expected);
}

TEST(BigCeilSignal, BearishMonthAfterStrongMonthsBelowTheTwentyBarAverage)
{
    // 24 months rising by 10 from 1000 (1230 last), then a month from 1230.
    // To 900: a third of the body lies at 1120, under the 20-bar average
    // 1128 (a bearish candle after bullish ones), every one of the twelve
    // months before rose: "대천정". To 1000: the third lies at 1153.3, above
    // the average 1133: nothing. A bullish month: nothing.
    struct Case { double c; bool marked; };
    for (const Case& k : {Case{900, true}, Case{1000, false}, Case{1240, false}}) {
        std::vector<std::pair<double, double>> oc;
        for (int i = 0; i < 24; ++i) oc.push_back({i == 0 ? 1000 : 1000 + 10 * (i - 1), 1000 + 10 * i});
        oc.push_back({1230, k.c});
        const auto marks = Drive(&kivclass::TBigCeilSignal, OpenCloseBars(oc, 3), 3, 0).Marks();
        EXPECT_EQ(marks, k.marked ? std::vector<TMarkRow>{SellAt(24, "대천정", "", 2)} : std::vector<TMarkRow>{})
            << k.c;
    }
}
