// A whole stock chart rendered headless from the real catalogue functions:
// a year and a half of daily bars as candles with four moving averages on
// the price pane and the volume bars below, written as a PNG for people to
// look at and checked for what a stock chart must show.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>

#include "KitSeriesKinds.h"
#include "UKivChart.h"
#include "UKivChartSetup.h"
#include "UKivFuncInter.h"
#include "UKivScriptObject.h"
#include "func_harness.h"
#include "test_env.h"

using namespace kivtest;

namespace {

// The chart: candles, the four averages in the colours traders know them
// by, and the volume pane.
struct StockChart {
    static constexpr std::pair<int, int> kAverages[] = {{5, 0x00A000}, {20, 0x0000FF}, {60, 0x00A0FF}, {120, 0x800080}};

    explicit StockChart(int Bars = 320) : bars(StockBars(20240517, Bars))
    {
        series = MakeSeries(store, bars, 1, 0, "005930", "1");
        series->Group()->SetValue(kQuotePrePrice, bars[bars.size() - 2].C);
        chart.setAttribute(Qt::WA_DontShowOnScreen);
        chart.resize(1200, 700);
        chart.SetQuote(&store);
        chart.SetSetup(&setup);
        chart.Prop().FirstAdd = false;
        chart.SetQuoteValue(series);
        EXPECT_NE(chart.Add(ctChart, "가격", -1), nullptr);
        for (auto [period, color] : kAverages) {
            TSubChartItem* ma = chart.Add(ctChart, "MA", -1);
            EXPECT_NE(ma, nullptr);
            TSetupChartItem* item = ma->SetupItem();
            item->SetVar("PERIOD", TSetupValue::Const(period));
            item->Plots.Items(0)->PlotVars.Find("COLOR")->SetValue(TSetupValue(color));
            ma->Reset();
            lines.push_back(ma);
        }
        EXPECT_NE(chart.Add(ctChart, "거래량", -1), nullptr);
        chart.ChartUpdate(series->Key(), {});
        chart.show();
    }

    TKivChartQuote store;
    std::vector<TBar> bars;
    TQuoteValuePtr series;
    TKivChartSetup setup;
    TKivChart chart;
    std::vector<TSubChartItem*> lines;
};

}  // namespace

TEST(StockChartRender, CandlesFourAveragesAndVolumesLookLikeAStockChart)
{
    StockChart s;
    TKivChart& chart = s.chart;
    const std::vector<TBar>& bars = s.bars;
    const auto& averages = StockChart::kAverages;
    const std::vector<TSubChartItem*>& lines = s.lines;

    const QImage image = chart.snapshot();
    ASSERT_FALSE(image.isNull());
    const std::filesystem::path out = outputDir() / "stock_chart.png";
    EXPECT_TRUE(image.save(QString::fromStdString(out.string())));

    // Each average is one line of its own name and colour, drawn on the
    // price pane over the bars in view.
    TChartGroup& group = chart.ChartGroup();
    ASSERT_EQ(group.Count(), 2);
    kit::Axis* priceAxis = group.Items(0)->RightAxis();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        auto* func = dynamic_cast<TInterFunction*>(lines[k]->Func());
        auto& plots = dynamic_cast<TKivScriptObject*>(func->Script())->PlotList();
        ASSERT_EQ(plots.Count(), 3) << "no plot beyond the catalogue's three";
        const kit::Series* line = plots[0]->ChartSeries();
        EXPECT_EQ(plots[0]->ChartName(), "MA_" + std::to_string(averages[k].first));
        EXPECT_EQ(line->color, kit::Color(averages[k].second));
        EXPECT_EQ(line->vertAxis(), priceAxis);
        EXPECT_FALSE(plots[1]->ChartSeries()->active());
    }

    // The price pane's candles fill the pane from top to bottom, and the
    // price box sits at the last close on the right margin.
    const int top = std::min(priceAxis->iStartPos(), priceAxis->iEndPos());
    const int bottom = std::max(priceAxis->iStartPos(), priceAxis->iEndPos());
    auto inkRows = [&](int x0, int x1, int y0, int y1, auto isInk) {
        int rows = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (isInk(image.pixelColor(x, y))) {
                    ++rows;
                    break;
                }
        return rows;
    };
    const int plotLeft = chart.margins().left(), plotRight = chart.bottomAxis().iEndPos() - 1;
    const auto reddish = [](const QColor& c) { return c.red() > 180 && c.green() < 120 && c.blue() < 120; };
    const auto bluish = [](const QColor& c) { return c.blue() > 180 && c.red() < 120 && c.green() < 120; };
    EXPECT_GT(inkRows(plotLeft, plotRight, top, bottom, reddish), (bottom - top) / 2) << "up candles";
    EXPECT_GT(inkRows(plotLeft, plotRight, top, bottom, bluish), (bottom - top) / 2) << "down candles";
    const double last = bars.back().C;
    const int y = priceAxis->calcPosValue(last) - 6;
    const QColor boxColor = image.pixelColor(chart.bottomAxis().iEndPos() + 8, y + 2);
    EXPECT_TRUE(last >= bars[318].C ? reddish(boxColor) : bluish(boxColor)) << boxColor.name().toStdString();

    // The volume pane shows bars too.
    kit::Axis* volumeAxis = group.Items(1)->RightAxis();
    const int vTop = std::min(volumeAxis->iStartPos(), volumeAxis->iEndPos());
    const int vBottom = std::max(volumeAxis->iStartPos(), volumeAxis->iEndPos());
    const auto coloured = [](const QColor& c) { return c.saturation() > 120; };
    EXPECT_GT(inkRows(plotLeft, plotRight, vTop, vBottom, coloured), (vBottom - vTop) / 3);
}

// Ticks inside the last bar's range redraw part of the frame (the last
// bar's columns, the legends and the price box), and the frame then equals
// a whole render; a tick that makes a new high rescales the price pane and
// redraws all of it.
TEST(StockChartRender, TicksRedrawOnlyWhatTheyChange)
{
    StockChart s;
    TKivChart& chart = s.chart;
    chart.renderFrameIfDirty();
    const kit::Axis* priceAxis = chart.ChartGroup().Items(0)->RightAxis();
    const double top = priceAxis->maximum();
    const quint64 partial = chart.partialRenders();
    const TBar& last = s.bars.back();
    const double prices[] = {last.L, last.H, (last.L + last.H) / 2, last.C, last.L + 50};
    // The day's volume grows a little with each tick, as it does live.
    double dayVolume = last.V;
    for (double price : prices) {
        dayVolume += 100;
        s.series->UpdatePrice(s.series->Date().back(), s.series->Time().back(), price, dayVolume, 0, 0);
        chart.ChartLastUpdate(s.series->Key(), {});
        chart.renderFrameIfDirty();
    }
    EXPECT_EQ(chart.partialRenders() - partial, std::size(prices));
    EXPECT_DOUBLE_EQ(priceAxis->maximum(), top);
    const QImage afterTicks = chart.frame().copy();
    chart.repaintChart();
    chart.renderFrameIfDirty();
    const QImage whole = chart.frame();
    int differing = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            differing += afterTicks.pixel(x, y) != whole.pixel(x, y);
    EXPECT_EQ(differing, 0);
    if (differing > 0) {
        afterTicks.save(QString::fromStdString((outputDir() / "stock_chart_ticks.png").string()));
        whole.save(QString::fromStdString((outputDir() / "stock_chart_whole.png").string()));
    }

    const quint64 renders = chart.frameRenders();
    s.series->UpdatePrice(s.series->Date().back(), s.series->Time().back(), top + 2000, dayVolume + 100, 0, 0);
    chart.ChartLastUpdate(s.series->Key(), {});
    chart.renderFrameIfDirty();
    EXPECT_GT(priceAxis->maximum(), top);
    EXPECT_EQ(chart.frameRenders(), renders + 1);
    EXPECT_EQ(chart.partialRenders() - partial, std::size(prices)) << "a new high redraws the whole frame";
}
