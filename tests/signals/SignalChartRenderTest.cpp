// Signal systems on a real daily chart: the catalogue's "공격형레인보우" and
// "배기" added to the price pane of a chart of a year and a half of daily
// bars, their buy and sell marks with the labels of the rules that gave them
// drawn under and over the candles, written as a PNG for people to look at.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <random>

#include "UKivChart.h"
#include "UKivChartSetup.h"
#include "UKivSignalSeries.h"
#include "func_harness.h"
#include "test_env.h"

using namespace kivtest;

namespace {

// Daily bars that trend for weeks at a time: a random walk whose drift
// changes sign every 40 to 70 days, on a 10-won tick.
std::vector<TBar> TrendingDays(unsigned Seed, int Count)
{
    std::mt19937 rng(Seed);
    std::normal_distribution<double> move(0, 0.012), wick(0, 0.005);
    std::uniform_int_distribution<int> leg(40, 70);
    std::vector<TBar> bars = RandomWalk(Seed, Count);
    auto tick = [](double p) { return std::round(p / 10) * 10; };
    double close = 30000, drift = 0.003;
    int left = leg(rng);
    for (TBar& b : bars) {
        if (--left == 0) drift = -drift, left = leg(rng);
        const double next = close * (1 + drift + move(rng));
        b.O = tick(close);
        b.C = tick(next);
        b.H = tick(std::max(b.O, b.C) * (1 + std::fabs(wick(rng))));
        b.L = tick(std::min(b.O, b.C) * (1 - std::fabs(wick(rng))));
        b.V = 100000;
        close = next;
    }
    return bars;
}

}  // namespace

TEST(SignalChartRender, BuyAndSellMarksWithTheirLabelsOnADailyChart)
{
    TKivChartQuote store;
    const std::vector<TBar> bars = TrendingDays(23, 420);
    TQuoteValuePtr series = MakeSeries(store, bars, 1, 0, "005930", "1");
    std::unique_ptr<TKivChartSetup> setup = std::make_unique<TKivChartSetup>();

    TKivChart chart;
    chart.setAttribute(Qt::WA_DontShowOnScreen);
    chart.resize(1400, 700);
    chart.SetQuote(&store);
    chart.SetSetup(setup.get());
    chart.Prop().FirstAdd = false;
    chart.SetQuoteValue(series);
    ASSERT_NE(chart.Add(ctChart, "가격", -1), nullptr);
    const std::vector<TSubChartItem*> systems{chart.Add(ctSignal, "공격형레인보우", -1), chart.Add(ctSignal, "배기", -1)};
    ASSERT_NE(systems[0], nullptr);
    ASSERT_NE(systems[1], nullptr);
    chart.ChartUpdate(series->Key(), {});
    chart.show();

    const QImage image = chart.snapshot();
    ASSERT_FALSE(image.isNull());
    const std::filesystem::path out = outputDir() / "signal_marks_daily.png";
    EXPECT_TRUE(image.save(QString::fromStdString(out.string())));

    // The marks went to the price pane's signal series, buys and sells of
    // each system, each labelled with the rule that gave it, none before
    // bar 241.
    for (TSubChartItem* system : systems) {
        int buys = 0, sells = 0;
        for (int s = 0; s < chart.seriesCount(); ++s) {
            auto* marks = dynamic_cast<TSignalSeries*>(chart.series(s));
            if (marks == nullptr) continue;
            for (int bar = 0; bar < series->Count(); ++bar) {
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
