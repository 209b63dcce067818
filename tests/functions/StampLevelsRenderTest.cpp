// A daily chart of a stock over about fifteen months with the monthly-stamp
// family and the level lines on it, rendered headless and written as a PNG
// for people to look at: the pass/fail stamp and the stock-analysis label in
// the price pane's corner, the expected-range and high/low levels as dotted
// lines with their prices, the EPS band, and the long-, mid- and short-term
// state panes below.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <map>
#include <random>

#include "UKivChart.h"
#include "UKivChartSetup.h"
#include "UKivFuncForcast.h"
#include "UKivFuncHighLow.h"
#include "UKivFuncStamp.h"
#include "func_harness.h"
#include "test_env.h"

using namespace kivtest;

namespace {

// Daily bars of a stock that falls for five months, recovers for seven and
// then pulls back: about 1.6 % daily moves around the drift, prices on a
// 50-won tick.
std::vector<TBar> RecoveringStock(unsigned Seed, int Count)
{
    std::mt19937 rng(Seed);
    std::normal_distribution<double> move(0, 0.016), wick(0, 0.006);
    std::vector<TBar> bars = RandomWalk(Seed, Count);
    auto tick = [](double p) { return std::max(50.0, std::round(p / 50) * 50); };
    double close = 48000;
    for (int i = 0; i < Count; ++i) {
        TBar& b = bars[size_t(i)];
        const double drift = i < 110 ? -0.0025 : (i < 270 ? 0.0035 : -0.0025);
        const double next = close * (1 + drift + move(rng));
        b.O = tick(close);
        b.C = tick(next);
        b.H = tick(std::max(b.O, b.C) * (1 + std::fabs(wick(rng))));
        b.L = tick(std::min(b.O, b.C) * (1 - std::fabs(wick(rng))));
        b.V = 100000 + 1000 * (i % 37);
        close = next;
    }
    return bars;
}

}  // namespace

TEST(StampLevelsRender, StampsLevelsAndStatePanesOnADailyChart)
{
    TKivChartQuote store;
    const std::vector<TBar> bars = RecoveringStock(20240611, 320);
    TQuoteValuePtr series = MakeSeries(store, bars, 1, 0, "005930", "1");
    std::unique_ptr<TKivChartSetup> setup = std::make_unique<TKivChartSetup>();

    TKivChart chart;
    chart.setAttribute(Qt::WA_DontShowOnScreen);
    chart.resize(1400, 900);
    chart.SetQuote(&store);
    chart.SetSetup(setup.get());
    chart.Prop().FirstAdd = false;
    chart.SetQuoteValue(series);

    ASSERT_NE(chart.Add(ctChart, "가격", -1), nullptr);
    std::map<std::string, TSubChartItem*> items;
    for (const char* name : {"EPS", "합격불합격", "종목분석", "FORECASTING", "HIGHLOW", "장기", "중기", "단기"}) {
        items[name] = chart.Add(ctChart, name, -1);
        ASSERT_NE(items[name], nullptr) << name;
    }
    chart.ChartUpdate(series->Key(), {});
    chart.show();

    const QImage image = chart.snapshot();
    ASSERT_FALSE(image.isNull());
    const std::filesystem::path out = outputDir() / "stamp_levels_chart.png";
    EXPECT_TRUE(image.save(QString::fromStdString(out.string())));

    TChartGroup& group = chart.ChartGroup();
    ASSERT_EQ(group.Count(), 4) << "the price pane and the three state panes";

    // The months fell back below their rising average after the peak: the
    // stamp fails, and its blue seal stands in the price pane's top-right
    // corner beside the blue analysis label.
    auto* stamp = dynamic_cast<TStampFunction*>(items["합격불합격"]->Func());
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->PictureName(), "STAMP_FAIL");
    kit::Axis* priceAxis = group.Items(0)->RightAxis();
    const int top = std::min(priceAxis->iStartPos(), priceAxis->iEndPos());
    const int right = chart.bottomAxis().iEndPos();
    int blueInCorner = 0;
    for (int y = top; y < top + 70; ++y)
        for (int x = right - 200; x < right; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 90 && c.green() < 110) ++blueInCorner;
        }
    EXPECT_GT(blueInCorner, 150) << "the fail stamp and the blue analysis label";

    // The expected high is a dotted red line at its price over the last
    // twenty bars.
    auto* forecast = dynamic_cast<TForcastFunction*>(items["FORECASTING"]->Func());
    ASSERT_NE(forecast, nullptr);
    ASSERT_TRUE(forecast->HighLine()->Visible());
    const int y = priceAxis->calcPosValue(forecast->HighLine()->Y0());
    const int x0 = chart.bottomAxis().calcPosValue(forecast->HighLine()->X0());
    const int x1 = chart.bottomAxis().calcPosValue(forecast->HighLine()->X1());
    int redDots = 0, gaps = 0;
    for (int x = x0 + 2; x < x1 - 2; ++x) {
        bool red = false;
        for (int dy = -1; dy <= 1; ++dy) {
            const QColor c = image.pixelColor(x, y + dy);
            red = red || (c.red() > 180 && c.green() < 100 && c.blue() < 100);
        }
        red ? ++redDots : ++gaps;
    }
    EXPECT_GT(redDots, (x1 - x0) / 4) << "the line is drawn";
    EXPECT_GT(gaps, 0) << "the line is dotted";
}
