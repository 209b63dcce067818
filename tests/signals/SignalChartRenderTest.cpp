// Signal systems on a real daily chart: the catalogue's "공격형레인보우" and
// "배기" added to the price pane of a chart of a year and a half of daily
// bars, their buy and sell marks with the labels of the rules that gave them
// drawn under and over the candles, written as a PNG for people to look at.
#include <gtest/gtest.h>

#include "UKivSignalSeries.h"
#include "chart_picture.h"

using namespace kivtest;

TEST(SignalChartRender, BuyAndSellMarksWithTheirLabelsOnADailyChart)
{
    // Daily bars that trend for weeks at a time: the drift changes sign
    // every 40 to 70 days.
    auto legs = [left = 0, drift = 0.003](int i, std::mt19937& rng) mutable {
        std::uniform_int_distribution<int> leg(40, 70);
        if (i == 0) left = leg(rng);
        if (--left == 0) drift = -drift, left = leg(rng);
        return drift;
    };
    TChartPicture picture(DriftingStock(23, 420, {30000, 0.012, 0.005, 10}, legs, [](int) { return 100000.0; }),
                          1400, 700);
    TKivChart& chart = picture.Chart;
    const std::vector<TSubChartItem*> systems{picture.Add("공격형레인보우", ctSignal), picture.Add("배기", ctSignal)};
    ASSERT_NE(systems[0], nullptr);
    ASSERT_NE(systems[1], nullptr);
    picture.Render("signal_marks_daily.png");

    // The marks went to the price pane's signal series, buys and sells of
    // each system, each labelled with the rule that gave it, none before
    // bar 241.
    for (TSubChartItem* system : systems) {
        int buys = 0, sells = 0;
        for (int s = 0; s < chart.seriesCount(); ++s) {
            auto* marks = dynamic_cast<TSignalSeries*>(chart.series(s));
            if (marks == nullptr) continue;
            for (int bar = 0; bar < picture.Series->Count(); ++bar) {
                const TSignalList* list = marks->List(bar);
                for (int k = 0; list && k < list->Count(); ++k) {
                    const TSignalInfo* m = list->Items(k);
                    if (m->FFunc != system->Func()) continue;
                    EXPECT_GE(bar, 241);
                    EXPECT_FALSE(m->FMark.empty());
                    (m->FSellBuy == 2 ? buys : sells) += 1;
                }
            }
        }
        EXPECT_GT(buys, 1) << system->SetupItem()->Strategy;
        EXPECT_GT(sells, 1) << system->SetupItem()->Strategy;
    }
}
