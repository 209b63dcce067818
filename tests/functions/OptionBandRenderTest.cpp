// A KOSPI200 futures daily chart over half a year with the option band on
// its prices, rendered headless and written as a PNG for people to look at:
// after each monthly expiry a red upper and a blue lower line, and where a
// new band starts its value in a box above the line, white on red for the
// upper line and white on blue for the lower one.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <random>

#include "KitAxis.h"
#include "KitChart.h"
#include "UKivChart.h"
#include "UKivChartSetup.h"
#include "UKivScriptObject.h"
#include "UKivScriptPlot.h"
#include "func_harness.h"
#include "test_env.h"

using namespace kivtest;

namespace {

// Futures daily bars from 2 January 2023 around 300 points: a rally through
// the spring, a sharp drop in June, then sideways; prices on the 0.05 grid.
std::vector<TBar> Futures(unsigned Seed, int Count)
{
    std::mt19937 rng(Seed);
    std::normal_distribution<double> move(0, 0.009), wick(0, 0.004);
    std::vector<TBar> bars = RandomWalk(Seed, Count);
    auto tick = [](double p) { return std::round(p / 0.05) * 0.05; };
    double close = 300;
    for (int i = 0; i < Count; ++i) {
        TBar& b = bars[size_t(i)];
        const double drift = i < 70 ? 0.0035 : (i < 90 ? -0.008 : 0.0);
        const double next = close * (1 + drift + move(rng));
        b.O = tick(close);
        b.C = tick(next);
        b.H = tick(std::max(b.O, b.C) * (1 + std::fabs(wick(rng))));
        b.L = tick(std::min(b.O, b.C) * (1 - std::fabs(wick(rng))));
        b.V = 200000 + 3000 * (i % 23);
        close = next;
    }
    return bars;
}

bool Near(const QColor& c, kit::Color Want)
{
    const QColor w = kit::toQColor(Want);
    return std::abs(c.red() - w.red()) < 40 && std::abs(c.green() - w.green()) < 40 &&
           std::abs(c.blue() - w.blue()) < 40;
}

}  // namespace

TEST(OptionBandRender, BandValuesStandAboveTheLinesOnAFuturesDailyChart)
{
    TKivChartQuote store;
    TQuoteValuePtr series = MakeSeries(store, Futures(20230112, 125), 1, 0, "101T3000", "4");
    std::unique_ptr<TKivChartSetup> setup = std::make_unique<TKivChartSetup>();
    TKivChart chart;
    chart.setAttribute(Qt::WA_DontShowOnScreen);
    chart.resize(1200, 700);
    chart.SetQuote(&store);
    chart.SetSetup(setup.get());
    chart.Prop().FirstAdd = false;
    chart.SetQuoteValue(series);
    ASSERT_NE(chart.Add(ctChart, "가격", -1), nullptr);
    TSubChartItem* band = chart.Add(ctChart, "Option Band", -1);
    ASSERT_NE(band, nullptr);
    chart.ChartUpdate(series->Key(), {});
    chart.show();

    const QImage image = chart.snapshot();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QString::fromStdString((outputDir() / "option_band_futures_daily.png").string())));
    ASSERT_EQ(chart.ChartGroup().Count(), 1) << "the band lies on the price pane";

    auto* func = dynamic_cast<TInterFunction*>(band->Func());
    ASSERT_NE(func, nullptr);
    auto* script = dynamic_cast<TKivScriptObject*>(func->Script());
    ASSERT_NE(script, nullptr);
    struct Line {
        const char* Name;
        kit::Color Back;
    };
    for (const Line& line : {Line{"상한", 0x0000FF}, Line{"하한", 0xFF0000}}) {
        SCOPED_TRACE(line.Name);
        const TPlotItem* plot = script->PlotList().Find(line.Name);
        ASSERT_NE(plot, nullptr);
        const kit::Series* s = plot->ChartSeries();
        ASSERT_NE(s, nullptr);
        const kit::SeriesMarks& marks = s->marks();
        EXPECT_TRUE(marks.visible);
        EXPECT_FALSE(marks.frameVisible);
        EXPECT_FALSE(marks.transparent);
        EXPECT_EQ(marks.backColor, line.Back);
        EXPECT_EQ(marks.textColor, kit::clWhite);
        EXPECT_EQ(marks.font, s->chart()->chartFont());

        const auto [first, last] = s->visibleRange();
        ASSERT_LE(first, last);
        int shown = 0;
        for (int i = first; i <= last; ++i) {
            if (i > 0 && s->y(i) == s->y(i - 1)) continue;
            // A box of the line's colour above the band's first point, with
            // the value written in white.
            const QRect box = marks.bounds(*s, i);
            EXPECT_LT(box.bottom(), s->calcYPos(i));
            int back = 0, text = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    back += Near(c, line.Back);
                    // White strokes, blended at their edges: green the
                    // red and the blue box lack.
                    text += c.green() > 100;
                }
            const int area = box.width() * box.height();
            EXPECT_GT(back, area / 2) << "bar " << s->x(i);
            EXPECT_GT(text, 10) << "bar " << s->x(i);
            ++shown;
        }
        // The expiries from 12 January to 8 June each start a band the next
        // day, all in view.
        EXPECT_EQ(shown, 6);
        EXPECT_EQ(s->x(first), 9) << "the first band starts on 13 January";
    }
}
