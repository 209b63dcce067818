// Frame and overlay costs of a full chart: 1000 x 600, four panes, 10,000
// bars with candles, volume bars and 10 indicator lines (two 2 px wide),
// bottom labels and pane labels; and the chart control's cross-hair moves.
#include "KitChart.h"
#include "KitSeriesKinds.h"
#include "bench_chart.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct FullChart {
    static constexpr int kBars = 10000;
    explicit FullChart(int visible, int width = 1000)
    {
        chart.resize(width, 600);
        chart.setMargins(55, 0, 55, 0);
        kit::Axis& b = chart.bottomAxis();
        b.setMinMax(kBars - visible - 0.5, kBars);
        b.setMaximumOffset(20);
        b.gridPen = kit::Pen{0x800080, 1, kit::PenStyle::Dot};
        const double bounds[5] = {0, 50, 70, 85, 100};
        for (int k = 0; k < 4; ++k) {
            kit::Axis* a = chart.addCustomAxis(kit::Axis::Orientation::Vertical);
            a->setStartPosition(bounds[k]);
            a->setEndPosition(bounds[k + 1]);
            a->labelsSize = 55;
            a->setMaximumOffset(k == 0 ? 36 : 18);
            a->setMinimumOffset(k == 0 ? 18 : 5);
            a->gridPen = kit::Pen{0xC0C0C0, 1, kit::PenStyle::Dot};
            // the engine's hook draws a left copy of every label as well
            a->onDrawLabel = [this](kit::Axis&, int&, int& y, QString& text, bool&) {
                if (kit::Canvas* c = chart.canvas())
                    c->textOut(5, y + 14, text);
            };
            panes.push_back(a);
        }
        candles.setChart(&chart);
        candles.setVertAxis(panes[0]);
        candles.candleWidth = visible <= 200 ? 2 : 1;
        volume.setChart(&chart);
        volume.setVertAxis(panes[1]);
        volume.pen.width = visible <= 200 ? 2 : 1;
        for (int k = 0; k < 10; ++k) {
            auto l = std::make_unique<kit::LineSeries>(&chart);
            l->setVertAxis(panes[k < 6 ? 0 : (k < 8 ? 2 : 3)]);
            l->color = kit::Color(0x102030 * (k + 1)) & 0xFFFFFF;
            if (k < 2)
                l->pen.width = 2;
            lines.push_back(std::move(l));
        }
        double price = 10000;
        unsigned seed = 1;
        for (int i = 0; i < kBars; ++i) {
            seed = seed * 1103515245u + 12345u;
            const double step = double(int(seed >> 16) % 201 - 100);
            const double open = price;
            price += step;
            candles.addOHLC(i, open, std::max(open, price) + 30, std::min(open, price) - 30, price);
            volume.addXY(i, 1000 + (seed >> 8) % 50000, price >= open ? 0x0000FF : 0xFF0000);
            for (int k = 0; k < 10; ++k)
                lines[std::size_t(k)]->addXY(i, k < 8 ? price + 50 * k - 200 : (seed >> (k + 4)) % 100);
        }
        for (int i = kBars - 2000; i < kBars; i += 20)
            b.addCustomLabel(i - 0.5, QStringLiteral("12/%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
        // Each pane's range holds its visible points, as the engine sets it.
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        for (int i = kBars - visible; i < kBars; ++i) {
            lo[0] = std::min(lo[0], candles.low(i));
            hi[0] = std::max(hi[0], candles.high(i));
            for (int k = 0; k < 8; ++k) {
                const int p = k < 6 ? 0 : 1;
                lo[p] = std::min(lo[p], lines[std::size_t(k)]->y(i));
                hi[p] = std::max(hi[p], lines[std::size_t(k)]->y(i));
            }
        }
        panes[0]->setMinMax(lo[0], hi[0]);
        panes[1]->setMinMax(1000, 51000);
        panes[2]->setMinMax(lo[1], hi[1]);
        panes[3]->setMinMax(0, 100);
        // legends, drawn after the frame as the engine does
        chart.onAfterDraw = [this](kit::Canvas& c) {
            for (std::size_t k = 0; k < lines.size(); ++k)
                c.textOut(60 + int(k % 5) * 120, panes[k < 6 ? 0 : 2]->iStartPos() + 3 + int(k / 5) * 14,
                          QStringLiteral("MA %1  12,345").arg(k * 5 + 5));
        };
        chart.renderFrameIfDirty();
    }
    kit::Chart chart;
    std::vector<kit::Axis*> panes;
    kit::CandleSeries candles;
    kit::VolumeSeries volume;
    std::vector<std::unique_ptr<kit::LineSeries>> lines;
};

void BM_FullRepaint(benchmark::State& state)
{
    FullChart f(int(state.range(0)));
    for (auto _ : state) {
        f.chart.repaintChart();
        f.chart.renderFrameIfDirty();
    }
}
BENCHMARK(BM_FullRepaint)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_LastBarRepaint(benchmark::State& state)
{
    FullChart f(200);
    const int last = FullChart::kBars - 1;
    const double close = f.candles.close(last);   // ticks stay in the pane's range
    double tick = 0;
    for (auto _ : state) {
        tick = tick > 50 ? 0 : tick + 1;
        f.candles.setClose(last, close + tick);
        f.volume.setY(last, 20000 + tick);
        for (auto& l : f.lines)
            l->setY(last, l->y(last) + (tick > 25 ? 1 : -1));
        f.chart.renderFrameIfDirty();
    }
    state.counters["partial"] = double(f.chart.partialRenders());
}
BENCHMARK(BM_LastBarRepaint)->Unit(benchmark::kMillisecond);

// A tick whose volume is the pane's largest (second argument 1): the volume
// pane's range moves with it, so the pane's rows are drawn again with every
// visible bar; against the same tick with a volume inside the range (0).
// At 1024 pixels a row the rows lie 4096 bytes apart, where columns
// written down the rows crowd a few sets of the processor's cache.
void BM_VolumeRescaleRepaint(benchmark::State& state)
{
    FullChart f(int(state.range(0)), int(state.range(2)));
    const bool rescale = state.range(1) != 0;
    // every series clipped to its pane, as the engine draws them
    const auto clip = [&f](kit::Series& s, kit::Canvas& c) {
        const kit::Axis* v = s.vertAxis();
        const QRect plot = f.chart.chartRect();
        c.setClipRect(QRect(QPoint(plot.left(), v->iStartPos()), QPoint(plot.right(), v->iEndPos())));
    };
    f.candles.onBeforeDraw = clip;
    f.volume.onBeforeDraw = clip;
    for (auto& l : f.lines)
        l->onBeforeDraw = clip;
    f.chart.repaintChart();
    f.chart.renderFrameIfDirty();
    const int last = FullChart::kBars - 1;
    const double close = f.candles.close(last);   // ticks stay in the pane's range
    double tick = 0;
    for (auto _ : state) {
        tick = tick > 50 ? 0 : tick + 1;
        f.candles.setClose(last, close + tick);
        if (rescale) {
            f.volume.setY(last, 51000 + 100 * tick);
            f.panes[1]->setMinMax(1000, 51000 + 100 * tick);
        } else {
            f.volume.setY(last, 20000 + 100 * tick);
        }
        f.chart.renderFrameIfDirty();
    }
    state.counters["partial"] = double(f.chart.partialRenders());
}
BENCHMARK(BM_VolumeRescaleRepaint)
    ->ArgsProduct({{200, 2000}, {0, 1}, {1000, 1024}})
    ->ArgNames({"visible", "rescale", "width"})
    ->Unit(benchmark::kMicrosecond);

// The text share of a frame: the 250 or so texts one frame draws (pane
// labels three times over, bottom labels, legends), alone.
void BM_FrameTexts(benchmark::State& state)
{
    QImage img(1000, 600, QImage::Format_RGB32);
    kit::CanvasCache cache;
    for (auto _ : state) {
        QPainter p(&img);
        kit::Canvas c(p, &cache);
        c.reset(kit::Font{});
        for (int k = 0; k < 250; ++k)
            c.textOut(10 + (k % 10) * 90, 5 + (k / 10) * 20, QStringLiteral("%1  ").arg(10000 + k * 7));
    }
}
BENCHMARK(BM_FrameTexts)->Unit(benchmark::kMillisecond);

// One cross-hair move: a blit of the frame and the overlay's lines and label.
void BM_OverlayRepaint(benchmark::State& state)
{
    FullChart f(200);
    f.chart.show();
    QApplication::processEvents();
    int x = 100, y = 100;
    f.chart.onDrawOverlay = [&](kit::Canvas& c) {
        c.setPen(kit::Pen{});
        c.line(55, y, 945, y);
        c.line(x, 0, x, 580);
        c.textOut(950, y - 7, QStringLiteral("10,234"));
    };
    for (auto _ : state) {
        x = 100 + (x + 7) % 800;
        y = 20 + (y + 5) % 500;
        f.chart.repaint();
    }
    state.counters["frames_rendered"] = double(f.chart.frameRenders());
}
BENCHMARK(BM_OverlayRepaint)->Unit(benchmark::kMillisecond);

} // namespace

// The chart control's cross-hair moving across a chart of N daily bars with
// six indicators: each move is one mouse event through the mouse modes and
// the tools, then one paint, which blits the frame and draws the lines and
// labels of the overlay; the series are not drawn again.
namespace {

void BM_CrosshairMove(benchmark::State& state)
{
    kivbench::BenchChart b(static_cast<int>(state.range(0)));
    TKivChart& chart = *b.chart;
    chart.setAttribute(Qt::WA_DontShowOnScreen);
    chart.show();
    QApplication::processEvents();
    chart.repaint();
    kit::Axis* price = chart.ChartGroup().Items(0)->RightAxis();
    // Below the legends, whose hover turns them bold (a frame render of its own).
    const int top = price->iStartPos() + 30, span = price->iEndPos() - price->iStartPos() - 40;
    auto event = [](kit::MouseAction a, int x, int y) {
        kit::MouseEvent e;
        e.action = a;
        e.button = a == kit::MouseAction::Move ? kit::MouseButton::None : kit::MouseButton::Left;
        e.x = x;
        e.y = y;
        return e;
    };
    chart.dispatch(event(kit::MouseAction::Down, 100, top));
    chart.repaint();
    const quint64 frames = chart.frameRenders();
    int k = 0;
    for (auto _ : state) {
        ++k;
        chart.dispatch(event(kit::MouseAction::Move, 60 + (k * 7) % 880, top + (k * 5) % span));
        chart.repaint();
    }
    state.counters["frames_rendered"] = static_cast<double>(chart.frameRenders() - frames);
    chart.dispatch(event(kit::MouseAction::Up, 100, top));
}
BENCHMARK(BM_CrosshairMove)->Arg(10000)->Unit(benchmark::kMillisecond);

// The fixed cost of a render of part of the chart control's frame: a small
// square in the middle of the price pane is made stale, where no legend,
// label, box or tool draws; what the render costs beyond its 100 pixels is
// the work that does not depend on what is stale.
void BM_PartialRenderFixedCost(benchmark::State& state)
{
    kivbench::BenchChart b(static_cast<int>(state.range(0)));
    TKivChart& chart = *b.chart;
    kit::Axis* price = chart.ChartGroup().Items(0)->RightAxis();
    const QRect square(480, (price->iStartPos() + price->iEndPos()) / 2, 10, 10);
    chart.invalidateRect(square);
    chart.renderFrameIfDirty();
    const quint64 before = chart.partialRenders();
    for (auto _ : state) {
        chart.invalidateRect(square);
        chart.renderFrameIfDirty();
    }
    state.counters["partial"] = static_cast<double>(chart.partialRenders() - before);
}
BENCHMARK(BM_PartialRenderFixedCost)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
