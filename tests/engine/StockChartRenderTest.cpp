// A whole stock chart rendered headless from the real catalogue functions:
// a year and a half of daily bars as candles with four moving averages on
// the price pane and the volume bars below, written as a PNG for people to
// look at and checked for what a stock chart must show.
#include <gtest/gtest.h>

#include "KitSeriesKinds.h"
#include "KitTool.h"
#include "UKivFuncInter.h"
#include "UKivScriptObject.h"
#include "chart_picture.h"
#include "frame_compare.h"

using namespace kivtest;

namespace {

// The chart: candles, the four averages in the colours traders know them
// by, and the volume pane.
struct StockChart : TChartPicture {
    static constexpr std::pair<int, int> kAverages[] = {{5, 0x00A000}, {20, 0x0000FF}, {60, 0x00A0FF}, {120, 0x800080}};

    explicit StockChart(int Count = 320) : TChartPicture(StockBars(20240517, Count), 1200, 700)
    {
        for (auto [period, color] : kAverages) {
            TSubChartItem* ma = Add("MA");
            EXPECT_NE(ma, nullptr);
            TSetupChartItem* item = ma->SetupItem();
            item->SetVar("PERIOD", TSetupValue::Const(period));
            item->Plots.Items(0)->PlotVars.Find("COLOR")->SetValue(TSetupValue(color));
            ma->Reset();
            lines.push_back(ma);
        }
        EXPECT_NE(Add("거래량"), nullptr);
        Update();
    }

    std::vector<TSubChartItem*> lines;
};

}  // namespace

TEST(StockChartRender, CandlesFourAveragesAndVolumesLookLikeAStockChart)
{
    StockChart s;
    TKivChart& chart = s.Chart;
    const std::vector<TBar>& bars = s.Bars;
    const auto& averages = StockChart::kAverages;
    const std::vector<TSubChartItem*>& lines = s.lines;
    const QImage image = s.Render("stock_chart.png");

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
    const auto [top, bottom] = TChartPicture::Rows(priceAxis);
    const int plotLeft = chart.margins().left(), plotRight = chart.bottomAxis().iEndPos() - 1;
    const auto reddish = [](const QColor& c) { return c.red() > 180 && c.green() < 120 && c.blue() < 120; };
    const auto bluish = [](const QColor& c) { return c.blue() > 180 && c.red() < 120 && c.green() < 120; };
    EXPECT_GT(TChartPicture::InkRows(image, plotLeft, plotRight, top, bottom, reddish), (bottom - top) / 2)
        << "up candles";
    EXPECT_GT(TChartPicture::InkRows(image, plotLeft, plotRight, top, bottom, bluish), (bottom - top) / 2)
        << "down candles";
    const double last = bars.back().C;
    const int y = priceAxis->calcPosValue(last) - 6;
    const QColor boxColor = image.pixelColor(chart.bottomAxis().iEndPos() + 8, y + 2);
    EXPECT_TRUE(last >= bars[318].C ? reddish(boxColor) : bluish(boxColor)) << boxColor.name().toStdString();

    // The volume pane shows bars too.
    const auto [vTop, vBottom] = TChartPicture::Rows(group.Items(1)->RightAxis());
    const auto coloured = [](const QColor& c) { return c.saturation() > 120; };
    EXPECT_GT(TChartPicture::InkRows(image, plotLeft, plotRight, vTop, vBottom, coloured), (vBottom - vTop) / 3);
}

TEST(StockChartRender, TicksRedrawOnlyWhatTheyChange)
{
    StockChart s;
    TKivChart& chart = s.Chart;
    chart.renderFrameIfDirty();
    const kit::Axis* priceAxis = chart.ChartGroup().Items(0)->RightAxis();
    const double top = priceAxis->maximum();
    const quint64 partial = chart.partialRenders();
    const TBar& last = s.Bars.back();
    const double prices[] = {last.L, last.H, (last.L + last.H) / 2, last.C, last.L + 50};
    // The day's volume grows a little with each tick, as it does live.
    double dayVolume = last.V;
    for (double price : prices) {
        dayVolume += 100;
        s.Series->UpdatePrice(s.Series->Date().back(), s.Series->Time().back(), price, dayVolume, 0, 0);
        chart.ChartLastUpdate(s.Series->Key(), {});
        chart.renderFrameIfDirty();
    }
    EXPECT_EQ(chart.partialRenders() - partial, std::size(prices));
    EXPECT_DOUBLE_EQ(priceAxis->maximum(), top);
    EXPECT_EQ(kivtest::PixelsOffTheWholeRender(chart, "stock_chart"), 0);

    const quint64 renders = chart.frameRenders();
    s.Series->UpdatePrice(s.Series->Date().back(), s.Series->Time().back(), top + 2000, dayVolume + 100, 0, 0);
    chart.ChartLastUpdate(s.Series->Key(), {});
    chart.renderFrameIfDirty();
    EXPECT_GT(priceAxis->maximum(), top);
    EXPECT_EQ(chart.frameRenders(), renders + 1);
    EXPECT_EQ(chart.partialRenders() - partial, std::size(prices)) << "a new high redraws the whole frame";
}

// The day's volume outgrows every bar in view, tick after tick: the volume
// pane's range moves each time and only that pane is redrawn with the
// tick's columns; the price pane keeps its range.
TEST(StockChartRender, AVolumeHighRedrawsTheVolumePane)
{
    StockChart s;
    TKivChart& chart = s.Chart;
    chart.renderFrameIfDirty();
    const kit::Axis* priceAxis = chart.ChartGroup().Items(0)->RightAxis();
    const kit::Axis* volumeAxis = chart.ChartGroup().Items(1)->RightAxis();
    const double top = priceAxis->maximum();
    const quint64 partial = chart.partialRenders();
    const TBar& last = s.Bars.back();
    double dayVolume = volumeAxis->maximum();
    const double prices[] = {last.C, last.L + 10, last.H - 10, last.C + 5, last.C};
    for (double price : prices) {
        const double volumeTop = volumeAxis->maximum();
        dayVolume += 50000;
        s.Series->UpdatePrice(s.Series->Date().back(), s.Series->Time().back(), price, dayVolume, 0, 0);
        chart.ChartLastUpdate(s.Series->Key(), {});
        chart.renderFrameIfDirty();
        EXPECT_GT(volumeAxis->maximum(), volumeTop);
    }
    EXPECT_EQ(chart.partialRenders() - partial, std::size(prices));
    EXPECT_DOUBLE_EQ(priceAxis->maximum(), top);
    EXPECT_EQ(PixelsOffTheWholeRender(chart, "stock_chart_volume"), 0);
}

// A small part of the chart made stale, away from every legend, label, box
// and button, is all that a render of part of the frame redraws, from the
// first render on: the panes' close buttons are drawn where that render
// places them, so the next render finds every drawing where it was.
TEST(StockChartRender, ARenderOfASmallPartRedrawsThatPartAlone)
{
    StockChart s;
    TKivChart& chart = s.Chart;
    // What each pass of a render may draw into.
    struct Probe : kit::Tool {
        using kit::Tool::Tool;
        void chartEvent(kit::DrawPhase Phase, kit::Canvas& c) override
        {
            if (Phase == kit::DrawPhase::AfterDraw)
                Clips.push_back(c.baseClip());
        }
        std::vector<QRegion> Clips;
    } probe(&chart);
    chart.renderFrameIfDirty();
    const kit::Axis* priceAxis = chart.ChartGroup().Items(0)->RightAxis();
    const QRect square(500, (priceAxis->iStartPos() + priceAxis->iEndPos()) / 2, 10, 10);
    const quint64 partial = chart.partialRenders();
    for (int k = 0; k < 3; ++k) {
        probe.Clips.clear();
        chart.invalidateRect(square);
        chart.renderFrameIfDirty();
        ASSERT_EQ(probe.Clips.size(), 1u) << "render " << k << ": one pass";
        EXPECT_EQ(probe.Clips[0], QRegion(square)) << "render " << k;
    }
    EXPECT_EQ(chart.partialRenders() - partial, 3u);
    EXPECT_EQ(PixelsOffTheWholeRender(chart, "stock_chart_small_part"), 0);
}
