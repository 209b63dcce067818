// A daily chart with the composite analysis in a pane of its own (name,
// label, the three state pictures and the commentary paragraph), the
// hexagon gauge and the diver box on the price pane, rendered headless and
// written as a PNG for people to look at.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <map>
#include <random>

#include "UKivChart.h"
#include "UKivChartSetup.h"
#include "UKivFuncDayAnalysis.h"
#include "UKivFuncHexa.h"
#include "func_harness.h"
#include "test_env.h"

using namespace kivtest;

namespace {

// Daily bars of a stock that climbs for ten months and then slides for two:
// about 1.5 % daily moves around the drift, prices on a 50-won tick.
std::vector<TBar> ClimbThenSlide(unsigned Seed, int Count)
{
    std::mt19937 rng(Seed);
    std::normal_distribution<double> move(0, 0.015), wick(0, 0.006);
    std::vector<TBar> bars = RandomWalk(Seed, Count);
    auto tick = [](double p) { return std::max(50.0, std::round(p / 50) * 50); };
    double close = 30000;
    for (int i = 0; i < Count; ++i) {
        TBar& b = bars[size_t(i)];
        const double drift = i < Count - 45 ? 0.0025 : -0.004;
        const double next = close * (1 + drift + move(rng));
        b.O = tick(close);
        b.C = tick(next);
        b.H = tick(std::max(b.O, b.C) * (1 + std::fabs(wick(rng))));
        b.L = tick(std::min(b.O, b.C) * (1 - std::fabs(wick(rng))));
        b.V = 150000 + 1000 * (i % 41);
        close = next;
    }
    return bars;
}

}  // namespace

TEST(AnalysisRender, CompositeAnalysisHexagonGaugeAndDiverBoxOnADailyChart)
{
    TKivChartQuote store;
    const std::vector<TBar> bars = ClimbThenSlide(4242, 300);
    TQuoteValuePtr series = MakeSeries(store, bars, 1, 0, "005930", "1");
    series->Group()->SetCodeName("삼성전자");
    std::unique_ptr<TKivChartSetup> setup = std::make_unique<TKivChartSetup>();

    TKivChart chart;
    chart.setAttribute(Qt::WA_DontShowOnScreen);
    chart.resize(1400, 800);
    chart.SetQuote(&store);
    chart.SetSetup(setup.get());
    chart.Prop().FirstAdd = false;
    chart.SetQuoteValue(series);

    ASSERT_NE(chart.Add(ctChart, "가격", -1), nullptr);
    std::map<std::string, TSubChartItem*> items;
    for (const char* name : {"잠수부", "육각형", "종합분석"}) {
        items[name] = chart.Add(ctChart, name, -1);
        ASSERT_NE(items[name], nullptr) << name;
    }
    chart.ChartUpdate(series->Key(), {});
    chart.show();

    const QImage image = chart.snapshot();
    ASSERT_FALSE(image.isNull());
    const std::filesystem::path out = outputDir() / "composite_analysis_chart.png";
    EXPECT_TRUE(image.save(QString::fromStdString(out.string())));

    auto* analysis = dynamic_cast<TDayAnalysisFunction*>(items["종합분석"]->Func());
    ASSERT_NE(analysis, nullptr);
    EXPECT_FALSE(analysis->Commentary().empty()) << "commentary " << analysis->Analysis();
    auto* hexa = dynamic_cast<THexaFunction*>(items["육각형"]->Func());
    ASSERT_NE(hexa, nullptr);
    EXPECT_GT(hexa->SignalCount(), 0) << "the slide raises sell signals";

    // The commentary pane holds dark text right of its pictures.
    TChartGroup& group = chart.ChartGroup();
    ASSERT_EQ(group.Count(), 2);
    kit::Axis* axis = group.Items(1)->RightAxis();
    const int top = std::min(axis->iStartPos(), axis->iEndPos());
    const int bottom = std::max(axis->iStartPos(), axis->iEndPos());
    int dark = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 600; x < chart.bottomAxis().iEndPos(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.lightness() < 80) ++dark;
        }
    EXPECT_GT(dark, 500) << "the paragraph";
}
