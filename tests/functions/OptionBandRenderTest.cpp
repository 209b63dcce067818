// An index futures daily chart over half a year with the option band on
// its prices, rendered headless and written as a PNG for people to look at:
// after each monthly expiry a red upper and a blue lower line, and where a
// new band starts its value in a box above the line, white on red for the
// upper line and white on blue for the lower one.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <memory>

#include "KitChart.h"
#include "UKivScriptObject.h"
#include "UKivScriptPlot.h"
#include "chart_picture.h"
#include "frame_compare.h"

using namespace kivtest;

namespace {

bool Near(const QColor& c, kit::Color Want)
{
    const QColor w = kit::toQColor(Want);
    return std::abs(c.red() - w.red()) < 40 && std::abs(c.green() - w.green()) < 40 &&
           std::abs(c.blue() - w.blue()) < 40;
}

// Futures daily bars from 2 January 2023 around 300 points: a rally through
// the spring, a sharp drop in May, then sideways; prices on the 0.05 grid.
std::unique_ptr<TChartPicture> FuturesChart()
{
    std::vector<TBar> bars = DriftingStock(
        20230112, 125, TStockMoves{300, 0.009, 0.004, 0.05},
        [](int i, std::mt19937&) { return i < 70 ? 0.0035 : (i < 90 ? -0.008 : 0.0); },
        [](int i) { return 200000.0 + 3000 * (i % 23); });
    auto picture = std::make_unique<TChartPicture>(std::move(bars), 1200, 700, "101T3000", "4");
    picture->Series->Group()->SetValue(kQuoteFloat, 2);  // futures prices carry two decimals
    return picture;
}

}  // namespace

TEST(OptionBandRender, BandValuesStandAboveTheLinesOnAFuturesDailyChart)
{
    std::unique_ptr<TChartPicture> picture = FuturesChart();
    TSubChartItem* band = picture->Add("Option Band");
    ASSERT_NE(band, nullptr);
    const QImage image = picture->Render("option_band_futures_daily.png");
    ASSERT_EQ(picture->Chart.ChartGroup().Count(), 1) << "the band lies on the price pane";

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
            const auto count = [&](auto Is) {
                return TChartPicture::Count(image, box.left(), box.right() + 1, box.top(), box.bottom() + 1, Is);
            };
            const int back = count([&](const QColor& c) { return Near(c, line.Back); });
            // White strokes, blended at their edges: green the red and the
            // blue box lack.
            const int text = count([](const QColor& c) { return c.green() > 100; });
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

// Ticks of the last bar re-plot both lines there and, below the lower line,
// turn its last point yellow: each redraws only part of the frame, and the
// frame stays what a whole render draws, marks included.
TEST(OptionBandRender, TicksRedrawOnlyWhatTheyChange)
{
    std::unique_ptr<TChartPicture> picture = FuturesChart();
    TSubChartItem* band = picture->Add("Option Band");
    ASSERT_NE(band, nullptr);
    picture->Update();
    TKivChart& chart = picture->Chart;
    chart.renderFrameIfDirty();
    auto* func = dynamic_cast<TInterFunction*>(band->Func());
    ASSERT_NE(func, nullptr);
    auto* script = dynamic_cast<TKivScriptObject*>(func->Script());
    ASSERT_NE(script, nullptr);
    const kit::Series* lowerLine = script->PlotList().Find("하한")->ChartSeries();
    ASSERT_NE(lowerLine, nullptr);
    const int lastPoint = lowerLine->count() - 1;
    ASSERT_EQ(lowerLine->x(lastPoint), static_cast<double>(picture->Bars.size() - 1));
    const double lower = lowerLine->y(lastPoint);
    const kit::Axis* priceAxis = chart.ChartGroup().Items(0)->RightAxis();
    const double bottom = priceAxis->minimum(), top = priceAxis->maximum();
    ASSERT_LT(bottom, lower - 1);
    const quint64 partial = chart.partialRenders();
    const TBar& last = picture->Bars.back();
    const double prices[] = {last.H, last.L, lower - 0.5, last.C};
    double dayVolume = last.V;
    for (double price : prices) {
        dayVolume += 100;
        picture->Series->UpdatePrice(picture->Series->Date().back(), picture->Series->Time().back(), price,
                                     dayVolume, 0, 0);
        chart.ChartLastUpdate(picture->Series->Key(), {});
        if (price == lower - 0.5) {
            EXPECT_EQ(lowerLine->pointColor(lastPoint), kit::Color(clSignalYellow));
        }
        chart.renderFrameIfDirty();
    }
    EXPECT_EQ(lowerLine->pointColor(lastPoint), kit::clDefault) << "back above the line";
    EXPECT_DOUBLE_EQ(priceAxis->minimum(), bottom);
    EXPECT_DOUBLE_EQ(priceAxis->maximum(), top);
    EXPECT_EQ(chart.partialRenders() - partial, std::size(prices));
    EXPECT_EQ(PixelsOffTheWholeRender(chart, "option_band_ticks"), 0);
}
