// A tick redraws only what it changes: the changed points' columns and the
// legends, boxes and labels that now read differently. The frame must come
// out exactly as a whole render would draw it.
#include "frame_compare.h"
#include "kit_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A series that counts the points it draws.
template <class S>
struct Counted : S {
    using S::S;
    void drawAllPoints(kit::Canvas& c, int first, int last) override
    {
        drawn += last - first + 1;
        S::drawAllPoints(c, first, last);
    }
    int drawn = 0;
};
using CountedCandles = Counted<kit::CandleSeries>;
using CountedLine = Counted<kit::LineSeries>;

// 300 bars with 200 in view: candles and two averages (1 and 2 px) on the
// price pane with a dotted grid, volume bars below, a legend of the last
// values after the frame and a price box on the right margin at the last
// close, as the engine draws them.
struct TickChart : kittest::Panes {
    static constexpr int kBars = 300;
    TickChart() : Panes(kBars)
    {
        chart->bottomAxis().setMinMax(kBars - 200 - 0.5, kBars);
        chart->bottomAxis().gridVisible = true;
        chart->bottomAxis().gridPen = kit::Pen{0x808080, 1, kit::PenStyle::Dot};
        for (int i = kBars - 200; i < kBars; i += 20)
            chart->bottomAxis().addCustomLabel(i - 0.5, QStringLiteral("12/%1").arg(i % 28 + 1));
        price->gridVisible = true;
        price->gridPen = kit::Pen{0xC0C0C0, 1, kit::PenStyle::Dot};
        price->setMinMax(9000, 11000);
        lower->setMinMax(0, 60000);
        candles = std::make_unique<CountedCandles>(chart.get());
        candles->setVertAxis(price);
        candles->candleWidth = 2;
        for (int k = 0; k < 2; ++k) {
            lines.push_back(std::make_unique<kit::LineSeries>(chart.get()));
            lines.back()->setVertAxis(price);
            lines.back()->color = k == 0 ? 0x00A000 : 0x800080;
            lines.back()->pen.width = k + 1;
        }
        volume = std::make_unique<kit::VolumeSeries>(chart.get());
        volume->setVertAxis(lower);
        volume->pen.width = 2;
        double p = 10000;
        for (int i = 0; i < kBars; ++i) {
            const double open = p;
            p += std::sin(i * 0.37) * 40;
            candles->addOHLC(i, open, std::max(open, p) + 20, std::min(open, p) - 20, p);
            lines[0]->addXY(i, p + 30);
            lines[1]->addXY(i, p - 60);
            volume->addXY(i, 10000 + (i * 7919) % 30000, p >= open ? 0x0000FF : 0xFF0000);
        }
        chart->onAfterDraw = [this](kit::Canvas& c) {
            const int last = kBars - 1;
            // A legend whose later items move when an earlier one grows.
            int x = 60;
            for (const auto& l : lines) {
                const QString text = QStringLiteral("MA %1").arg(l->y(last), 0, 'f', 1);
                kit::Font f = c.font();
                f.color = l->color;
                c.setFont(f);
                c.textOut(x, price->iStartPos() + 3, text);
                x += c.textWidth(text) + 8;
            }
            // The price box at the last close.
            const int y = price->calcPosValue(candles->close(last));
            c.fillRect(QRect(chart->width() - 54, y - 7, 50, 14), 0x0000FF);
            kit::Font f = c.font();
            f.color = kit::clWhite;
            c.setFont(f);
            c.textOut(chart->width() - 52, y - 7, QString::number(candles->close(last), 'f', 0));
        };
        chart->snapshot();
    }
    // A tick inside the last bar: the close, the averages and the volume.
    void tick(double close)
    {
        const int last = kBars - 1;
        candles->setClose(last, close);
        candles->setHigh(last, std::max(candles->high(last), close));
        candles->setLow(last, std::min(candles->low(last), close));
        lines[0]->setY(last, close + 30);
        lines[1]->setY(last, close - 60);
        volume->setY(last, volume->y(last) + 100);
    }
    // As the engine draws its panes: every series held inside its pane
    // (left of the right gap), each value label copied at the left margin
    // with a tick beside the kit's own on the right, grid lines in both
    // panes and a legend of the last volume.
    void asPanes()
    {
        const auto clip = [this](kit::Series& s, kit::Canvas& c) {
            const kit::Axis* v = s.vertAxis();
            const int top = std::min(v->iStartPos(), v->iEndPos()), bottom = std::max(v->iStartPos(), v->iEndPos());
            const int right = chart->bottomAxis().iEndPos() - chart->bottomAxis().maximumOffset();
            c.setClipRect(QRect(QPoint(chart->bottomAxis().iStartPos(), top), QPoint(right, bottom)));
        };
        candles->onBeforeDraw = clip;
        for (auto& l : lines)
            l->onBeforeDraw = clip;
        volume->onBeforeDraw = clip;
        const auto leftCopy = [this](kit::Axis&, int&, int& y, QString& text, bool&) {
            kit::Canvas& c = *chart->canvas();
            c.line(55, y + 21, 50, y + 21);
            c.setTextAlign(kit::HAlign::Right);
            c.textOut(55, y + 14, text);
        };
        price->onDrawLabel = leftCopy;
        lower->onDrawLabel = leftCopy;
        lower->gridVisible = true;
        lower->gridPen = kit::Pen{0xC0C0C0, 1, kit::PenStyle::Dot};
        const auto legend = chart->onAfterDraw;
        chart->onAfterDraw = [this, legend](kit::Canvas& c) {
            legend(c);
            c.textOut(60, lower->iStartPos() + 3, QStringLiteral("VOL %1").arg(volume->y(kBars - 1), 0, 'f', 0));
        };
        chart->repaintChart();
        chart->renderFrameIfDirty();
    }
    std::unique_ptr<CountedCandles> candles;
    std::vector<std::unique_ptr<kit::LineSeries>> lines;
    std::unique_ptr<kit::VolumeSeries> volume;
};

// The grid lines a tick crosses are cut to the redrawn columns; their dots
// and dashes must stay in step with the whole lines of a full render.
TEST(PartialRender, TicksGiveTheSamePixelsAsAWholeRender)
{
    const kit::Pen grids[] = {{0x808080, 1, kit::PenStyle::Dot},     {0x808080, 1, kit::PenStyle::Dash},
                              {0x808080, 1, kit::PenStyle::DashDot}, {0x808080, 1, kit::PenStyle::DashDotDot},
                              {0x808080, 1, kit::PenStyle::Solid},   {0x808080, 2, kit::PenStyle::Solid}};
    for (const kit::Pen& grid : grids) {
        SCOPED_TRACE(testing::Message() << "grid style " << int(grid.style) << " width " << grid.width);
        TickChart t;
        t.chart->bottomAxis().gridPen = grid;
        t.price->gridPen = grid;
        t.lower->gridVisible = true;
        t.lower->gridPen = grid;
        t.chart->repaintChart();
        t.chart->renderFrameIfDirty();
        const quint64 renders = t.chart->frameRenders(), partial = t.chart->partialRenders();
        const double closes[] = {10010, 9950, 10120, 9990, 10340, 9100, 10000.5};
        for (double close : closes) {
            t.tick(close);
            t.chart->renderFrameIfDirty();
        }
        const int ticks = int(std::size(closes));
        EXPECT_EQ(t.chart->frameRenders() - renders, quint64(ticks));
        EXPECT_EQ(t.chart->partialRenders() - partial, quint64(ticks)) << "every tick redraws part of the frame";
        EXPECT_EQ(kivtest::PixelsOffTheWholeRender(*t.chart, "partial_render"), 0);
    }
}

// What reaches the window, not only the frame: each tick's paint must cover
// every place its render redrew. From the second tick on, the price box is
// redrawn where it moved last time before anything is compared; the window
// must get those pixels too, or it keeps showing the old box. A tick that
// ends in a whole render must give the window what changed beyond its
// stale part (here a text under the panes, the first time it changes).
TEST(PartialRender, TheWindowShowsWhatTheTicksRedrew)
{
    TickChart t;
    t.asPanes();
    // A text that follows the close at the bottom left, under both panes.
    const auto drawn = t.chart->onAfterDraw;
    t.chart->onAfterDraw = [&t, drawn](kit::Canvas& c) {
        drawn(c);
        c.textOut(60, t.chart->height() - 18, QStringLiteral("C %1").arg(t.candles->close(TickChart::kBars - 1)));
    };
    t.chart->repaintChart();
    t.chart->renderFrameIfDirty();
    t.chart->setAttribute(Qt::WA_DontShowOnScreen, false);
    t.chart->show();
    QElapsedTimer waited;
    waited.start();
    while (!t.chart->windowHandle()->isExposed() && waited.elapsed() < 5000)
        QCoreApplication::processEvents();
    ASSERT_TRUE(t.chart->windowHandle()->isExposed());
    QCoreApplication::processEvents();
    // Pixels of the window off a whole render of the chart as it stands;
    // the window is then given the whole render before the next tick.
    const auto offTheWindow = [&t](const char* name) {
        const QImage shown =
            t.chart->screen()->grabWindow(t.chart->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        t.chart->repaintChart();
        t.chart->renderFrameIfDirty();
        const QImage whole = t.chart->frame();
        int differing = shown.size() == whole.size() ? 0 : whole.width() * whole.height();
        for (int y = 0; y < whole.height() && differing == 0; ++y)
            for (int x = 0; x < whole.width(); ++x)
                differing += shown.pixel(x, y) != whole.pixel(x, y);
        if (differing > 0) {
            shown.save(QString::fromStdString((kivtest::outputDir() / (std::string(name) + "_shown.png")).string()));
            whole.save(QString::fromStdString((kivtest::outputDir() / (std::string(name) + "_whole.png")).string()));
        }
        QCoreApplication::processEvents();
        return differing;
    };

    // A new range of the price pane makes most of the frame stale: the tick
    // renders the whole frame.
    quint64 renders = t.chart->frameRenders(), partial = t.chart->partialRenders();
    t.price->setMinMax(8000, 12000);
    t.tick(10100);
    EXPECT_FALSE(t.chart->frameDirty()) << "only the price pane's rows are stale";
    QCoreApplication::processEvents();
    EXPECT_EQ(t.chart->frameRenders(), renders + 1);
    EXPECT_EQ(t.chart->partialRenders(), partial);
    EXPECT_EQ(offTheWindow("partial_window_range"), 0);

    partial = t.chart->partialRenders();
    const double closes[] = {10010, 10030, 10060, 10040, 9990, 9995};
    for (double close : closes) {
        t.tick(close);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(t.chart->partialRenders() - partial, std::size(closes)) << "each tick painted part of the frame";
    EXPECT_EQ(offTheWindow("partial_window_ticks"), 0);
}

// Every kind of drawing a hook can make, away from the ticking bar (kept out
// of a tick's repaint) and following the last close (a marker in the plot, a
// picture on the right margin); then ticks that step back and forth, drift a
// pixel at a time, stay put and jump.
TEST(PartialRender, DrawingsAwayFromTheTickAndMarkersThatFollowItStayExact)
{
    TickChart t;
    QImage picture(9, 9, QImage::Format_ARGB32);
    picture.fill(QColor(0, 128, 0, 160));
    const QPixmap pixmap = QPixmap::fromImage(picture);
    const auto base = t.chart->onAfterDraw;
    int labelCalls = 0;
    t.chart->onAfterDraw = [&t, base, pixmap, &labelCalls](kit::Canvas& c) {
        base(c);
        labelCalls = 0;
        c.setPen(kit::Pen{0x404040, 2, kit::PenStyle::Solid});
        c.setBrush(kit::Brush{0xE0E0FF});
        c.rectangle(QRect(100, 60, 40, 20));
        c.ellipse(QRect(160, 60, 20, 20));
        const QPoint tri[] = {{200, 80}, {220, 60}, {240, 80}};
        c.polygon(tri);
        const QPoint zig[] = {{260, 80}, {270, 60}, {280, 80}, {290, 60}};
        c.polyline(zig);
        c.line(300, 60, 340, 90);
        c.arrow(QPoint(360, 90), QPoint(400, 60), 8, 8, true);
        c.draw(QRect(420, 60, 9, 9), pixmap);
        c.draw(QRect(440, 60, 18, 18), pixmap);
        c.setTextAlign(kit::HAlign::Right);
        c.textOut(50, 100, QStringLiteral("오른쪽"));
        c.setTextAlign(kit::HAlign::Center);
        c.textOut(200, 100, QStringLiteral("가운데"));
        c.setTextAlign(kit::HAlign::Left);
        // Markers at the last close: in the plot left of the last bar, and
        // on the right margin.
        const int y = t.price->calcPosValue(t.candles->close(TickChart::kBars - 1));
        const int x = t.chart->bottomAxis().calcPosValue(TickChart::kBars - 12);
        c.ellipse(QRect(x - 4, y - 4, 9, 9));
        const QPoint head[] = {{x + 8, y}, {x + 14, y - 4}, {x + 14, y + 4}};
        c.polygon(head);
        c.draw(QRect(t.chart->width() - 12, y + 8, 9, 9), pixmap);
        // Small drawings in steps of 3 px across the ticking bar's columns:
        // some reach only a pixel or two into them.
        const int xLast = t.chart->bottomAxis().calcPosValue(TickChart::kBars - 1);
        c.setPen(kit::Pen{0x004080, 1, kit::PenStyle::Solid});
        for (int dx = -40; dx <= 40; dx += 3) {
            const int x0 = xLast + dx;
            c.rectangle(QRect(x0, 40, 5, 5));
            c.ellipse(QRect(x0, 50, 6, 6));
            c.draw(QRect(x0, 60, 9, 9), pixmap);
            const QPoint tiny[] = {{x0, 78}, {x0 + 3, 72}, {x0 + 6, 78}};
            c.polygon(tiny);
            c.line(x0, 82, x0 + 4, 86);
            c.fillRect(QRect(x0, 90, 2, 4), 0x00C0C0);
            c.textOut(x0, 96, QStringLiteral("가"));
        }
    };
    // Texts drawn from a label hook (not recorded), once a render: in each
    // alignment, one every pixel across the ticking bar's columns, eight
    // rows apart so that none covers another.
    t.price->onDrawLabel = [&t, &labelCalls](kit::Axis&, int&, int&, QString&, bool&) {
        if (labelCalls++ > 0)
            return;
        kit::Canvas* c = t.chart->canvas();
        const int xLast = t.chart->bottomAxis().calcPosValue(TickChart::kBars - 1);
        const kit::HAlign aligns[] = {kit::HAlign::Left, kit::HAlign::Center, kit::HAlign::Right};
        for (int a = 0; a < 3; ++a)
            for (int dx = -20; dx <= 20; ++dx) {
                c->setTextAlign(aligns[a]);
                c->textOut(xLast + dx, 20 + (a * 8 + (dx + 20) % 8) * 12, QStringLiteral("8"));
            }
        c->setTextAlign(kit::HAlign::Right);
    };
    t.chart->repaintChart();
    t.chart->renderFrameIfDirty();
    const quint64 partial = t.chart->partialRenders();
    int ticks = 0;
    const auto run = [&](std::initializer_list<double> closes, const char* what) {
        for (double close : closes) {
            t.tick(close);
            t.chart->renderFrameIfDirty();
            ++ticks;
        }
        EXPECT_EQ(kivtest::PixelsOffTheWholeRender(*t.chart, "partial_render_markers"), 0) << what;
    };
    run({10010, 10030, 10010, 10030, 10010}, "back and forth");
    run({10040, 10045, 10050, 10055, 10060, 10065}, "a drift");
    run({10065, 10065, 10400, 10065}, "quiet, then a jump and back");
    EXPECT_EQ(t.chart->partialRenders() - partial, quint64(ticks)) << "every tick redraws part of the frame";
}

// A level line that shows its value in a box above the line where the value
// changes: a tick that moves the last point shows, moves or hides the mark
// at that point and redraws only part of the frame.
TEST(PartialRender, MarksOfAChangedPointAreRedrawnWithIt)
{
    struct StepLine : kit::LineSeries {
        using kit::LineSeries::LineSeries;
        bool markVisible(int i) const override { return i == 0 || y(i) != y(i - 1); }
    };
    TickChart t;
    StepLine level(t.chart.get());
    level.setVertAxis(t.price);
    level.color = 0x0000FF;
    level.pen.width = 3;
    level.marks().visible = true;
    level.marks().frameVisible = false;
    level.marks().backColor = 0x0000FF;
    level.marks().textColor = kit::clWhite;
    for (int i = 0; i < TickChart::kBars; ++i)
        level.addXY(i, i < 250 ? 10500 : 10600);
    t.chart->renderFrameIfDirty();
    const quint64 partial = t.chart->partialRenders();
    const int last = TickChart::kBars - 1;
    // A new level at the last bar (a mark appears), another one (its text
    // and place change), the old one again (it goes).
    const double levels[] = {10700, 10450, 10600};
    for (double v : levels) {
        t.tick(10000 + v / 100);
        level.setY(last, v);
        t.chart->renderFrameIfDirty();
        EXPECT_EQ(kivtest::PixelsOffTheWholeRender(*t.chart, "partial_render_marks"), 0) << "level " << v;
        // The box's left edge, beside the text: red while the mark shows.
        const QRect box = level.marks().bounds(level, last);
        EXPECT_EQ(kittest::pixel(t.chart->frame(), box.left() + 1, box.center().y()) == 0x0000FF, v != 10600)
            << v;
    }
    EXPECT_EQ(t.chart->partialRenders() - partial, quint64(std::size(levels))) << "every tick redraws part of it";
}

// The day's volume grows all day: most ticks make the last bar the tallest
// in view and move the volume pane's range. Such a tick redraws that pane
// (its bars, grid and labels on both sides), the legend and the tick's
// columns, not the candles of the price pane above (which shares the
// pane's top row), also when the labels grow wider (99,000 -> 100,000),
// with ticks that leave the range as it is in between, and several ticks
// in a row before the frame is compared.
TEST(PartialRender, ARangeChangeOfOnePaneRedrawsThatPane)
{
    // With no gap above the pane's maximum, its top label reaches into the
    // price pane.
    struct Look {
        kit::Pen grid;
        int topGap;
    };
    const Look looks[] = {{{0xC0C0C0, 1, kit::PenStyle::Dot}, 18},
                          {{0x808080, 1, kit::PenStyle::DashDotDot}, 0},
                          {{0x808080, 2, kit::PenStyle::Solid}, 18}};
    for (const auto& [grid, topGap] : looks) {
        SCOPED_TRACE(testing::Message() << "grid style " << int(grid.style) << " width " << grid.width << " gap "
                                        << topGap);
        TickChart t;
        t.asPanes();
        t.lower->setMaximumOffset(topGap);
        t.chart->bottomAxis().gridPen = grid;
        t.price->gridPen = grid;
        t.lower->gridPen = grid;
        t.chart->repaintChart();
        t.chart->renderFrameIfDirty();
        const quint64 partial = t.chart->partialRenders();
        struct Tick {
            double close, top; // top 0: the range stays
        };
        const Tick runs[][4] = {{{10010, 62000}, {9950, 75000}, {10120, 0}, {9990, 99000}},
                                {{10040, 100500}, {10000.5, 0}, {10030, 140000}, {9980, 40000}}};
        int ticks = 0;
        for (const auto& run : runs) {
            for (const Tick& k : run) {
                t.tick(k.close);
                if (k.top > 0) {
                    t.volume->setY(TickChart::kBars - 1, k.top);
                    t.lower->setMinMax(0, k.top);
                }
                t.candles->drawn = 0;
                t.chart->renderFrameIfDirty();
                ++ticks;
                EXPECT_EQ(t.chart->partialRenders() - partial, quint64(ticks)) << "close " << k.close;
                EXPECT_LT(t.candles->drawn, 20) << "close " << k.close << ": the candles of the tick's columns only";
            }
            EXPECT_EQ(kivtest::PixelsOffTheWholeRender(*t.chart, "partial_render_pane"), 0);
            t.chart->renderFrameIfDirty();
        }
    }
}

// A range change of a pane between two others: its labels reach into both,
// and a line of the pane below sits on the row the two panes share at a few
// spikes (above its range, held in by the clip). The other panes' lines and
// candles draw only the points where the redrawn rows or the tick's columns
// meet them, and the frame is the whole render's; also when the last tick
// takes the price pane's line below its range, onto the shared row, where
// it never drew before.
TEST(PartialRender, ARangeChangeOfAMiddlePaneLeavesTheOtherPanesPoints)
{
    TickChart t;
    t.asPanes();
    t.lower->setEndPosition(80);
    t.lower->setMaximumOffset(0);
    kit::Axis* third = t.chart->addCustomAxis(kit::Axis::Orientation::Vertical);
    third->setStartPosition(80);
    third->setEndPosition(100);
    third->labelsSize = 55;
    third->setMinMax(0, 100);
    third->onDrawLabel = t.price->onDrawLabel;
    const auto clip = t.volume->onBeforeDraw;
    std::vector<std::unique_ptr<CountedLine>> lines;
    for (kit::Axis* pane : {t.price, third}) {
        lines.push_back(std::make_unique<CountedLine>(t.chart.get()));
        CountedLine& l = *lines.back();
        l.setVertAxis(pane);
        l.pen.width = 2;
        l.onBeforeDraw = clip;
        for (int i = 0; i < TickChart::kBars; ++i)
            l.addXY(i, pane == t.price ? t.lines[0]->y(i) - 10 : (i % 50 == 25 ? 150 : 50 + 20 * std::sin(i * 0.3)));
    }
    t.chart->repaintChart();
    t.chart->renderFrameIfDirty();
    const quint64 partial = t.chart->partialRenders();
    const double tops[] = {62000, 75000, 99000, 140000};
    for (double top : tops) {
        SCOPED_TRACE(testing::Message() << "volume pane up to " << top);
        t.tick(10000 + top / 10000);
        t.volume->setY(TickChart::kBars - 1, top);
        t.lower->setMinMax(0, top);
        if (top == tops[std::size(tops) - 1])
            lines[0]->setY(TickChart::kBars - 1, 8000);
        t.candles->drawn = 0;
        for (auto& l : lines)
            l->drawn = 0;
        t.chart->renderFrameIfDirty();
        EXPECT_LT(t.candles->drawn, 20);
        EXPECT_LT(lines[0]->drawn, 20) << "the price pane's line";
        // The four spikes with their neighbours, and the tick's columns.
        EXPECT_LT(lines[1]->drawn, 60) << "the lowest pane's line";
    }
    EXPECT_EQ(t.chart->partialRenders() - partial, std::size(tops));
    EXPECT_EQ(kivtest::PixelsOffTheWholeRender(*t.chart, "partial_render_middle_pane"), 0);
}

TEST(PartialRender, RangeChangesAndNewPointsRedrawTheWholeFrame)
{
    TickChart t;
    // A new high moves the pane's range, as the engine does with it.
    quint64 partial = t.chart->partialRenders(), renders = t.chart->frameRenders();
    t.tick(11500);
    t.price->setMinMax(9000, 11500);
    t.chart->renderFrameIfDirty();
    EXPECT_EQ(t.chart->partialRenders(), partial);
    EXPECT_EQ(t.chart->frameRenders(), renders + 1);
    // So does a new bar, and a series that is not drawn point by point.
    t.candles->addOHLC(TickChart::kBars, 10000, 10100, 9900, 10050);
    t.chart->renderFrameIfDirty();
    EXPECT_EQ(t.chart->partialRenders(), partial);
    t.lines[0]->pen.style = kit::PenStyle::Dash;
    t.lines[0]->setY(10, 10000);
    t.chart->renderFrameIfDirty();
    EXPECT_EQ(t.chart->partialRenders(), partial);
    EXPECT_EQ(t.chart->frameRenders(), renders + 3);
}

// A pane's range change redraws only that pane when its series stay inside
// it; a series that may draw anywhere, a pane as large as half the frame (a
// new high of the price pane), wider labels that the owner makes room for
// or a scroll of the time axis redraw the whole frame.
TEST(PartialRender, RangeChangesThatRedrawTheWholeFrame)
{
    struct Case {
        const char* what;
        std::function<void(TickChart&)> change;
    };
    const Case cases[] = {
        {"a volume series without a clip",
         [](TickChart& t) {
             t.volume->onBeforeDraw = nullptr;
             t.chart->repaintChart();
             t.chart->renderFrameIfDirty();
             t.lower->setMinMax(0, 70000);
         }},
        {"a new high of the price pane",
         [](TickChart& t) {
             t.tick(11500);
             t.price->setMinMax(9000, 11500);
         }},
        {"wider labels and a wider margin for them",
         [](TickChart& t) {
             t.lower->setMinMax(0, 1200000);
             t.chart->setMargins(70, 0, 70, 0);
         }},
        {"a scroll of the time axis", [](TickChart& t) { t.chart->bottomAxis().setMinMax(TickChart::kBars - 201.5, TickChart::kBars - 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TickChart t;
        t.asPanes();
        c.change(t);
        const quint64 renders = t.chart->frameRenders(), partial = t.chart->partialRenders();
        t.chart->renderFrameIfDirty();
        EXPECT_EQ(t.chart->frameRenders(), renders + 1);
        EXPECT_EQ(t.chart->partialRenders(), partial);
        EXPECT_EQ(kivtest::PixelsOffTheWholeRender(*t.chart, "partial_render_whole"), 0);
    }
}

// A box over the last bars, as a moving average's period box: moved by
// its points on a tick it redraws its old and new place (its text with it,
// also where the text is wider than the box), not the whole frame.
TEST(PartialRender, AMovedBoxRedrawsWhereItWasAndWhereItIs)
{
    TickChart t;
    t.asPanes();
    kit::ShapeSeries box(t.chart.get());
    box.setVertAxis(t.price);
    box.onBeforeDraw = t.candles->onBeforeDraw;
    box.pen = kit::Pen{0xFF0000, 2, kit::PenStyle::Solid};
    box.transparent = true;
    box.text = QStringLiteral("a period box wider than the box itself");
    const int last = TickChart::kBars - 1;
    box.setPoints(last + 0.55, 10300, last - 20.5, 9800);
    t.chart->renderFrameIfDirty();
    const quint64 partial = t.chart->partialRenders(), renders = t.chart->frameRenders();
    const double boxes[][4] = {{last + 0.55, 10350, last - 20.5, 9800}, {last + 0.55, 10350, last - 20.5, 9700},
                               {last + 0.55, 10100, last - 5.5, 9950},  {last + 0.55, 10100, last - 5.5, 9950},
                               {last - 40.45, 10500, last - 60.5, 9400}};
    for (const auto& b : boxes) {
        t.tick(b[1] - 100);
        box.setPoints(b[0], b[1], b[2], b[3]);
        t.chart->renderFrameIfDirty();
    }
    EXPECT_EQ(t.chart->partialRenders() - partial, quint64(std::size(boxes)));
    EXPECT_EQ(t.chart->frameRenders() - renders, quint64(std::size(boxes)));
    EXPECT_EQ(kivtest::PixelsOffTheWholeRender(*t.chart, "partial_render_box"), 0);
    // A hidden box changes nothing on the chart.
    box.setActive(false);
    t.chart->renderFrameIfDirty();
    const quint64 before = t.chart->frameRenders();
    box.setPoints(last + 0.55, 10000, last - 20.5, 9000);
    t.chart->renderFrameIfDirty();
    EXPECT_EQ(t.chart->frameRenders(), before);
}

// A drawing that moved is redrawn where it was and where it is, and the
// next renders take those places in from the start in case it moves on;
// renders that find it still (a small part made stale elsewhere, again and
// again) soon leave them out, and redraw only what is stale.
TEST(PartialRender, PlacesOfADrawingThatStoppedMovingAreLeftOut)
{
    TickChart t;
    int boxLeft = 200;
    std::vector<QRegion> clips;
    const auto base = t.chart->onAfterDraw;
    t.chart->onAfterDraw = [&clips, &boxLeft, base](kit::Canvas& c) {
        base(c);
        clips.push_back(c.baseClip());
        c.fillRect(QRect(boxLeft, 100, 30, 12), 0x00C000);
    };
    t.chart->repaintChart();
    t.chart->renderFrameIfDirty();
    const QRect square(480, 250, 10, 10);
    const QRect places = QRect(200, 100, 30, 12) | QRect(260, 100, 30, 12);
    const auto render = [&] {
        clips.clear();
        t.chart->invalidateRect(square);
        t.chart->renderFrameIfDirty();
        QRegion all;
        for (const QRegion& c : clips)
            all += c;
        return all;
    };
    boxLeft = 260;
    EXPECT_TRUE(render().contains(places)) << "the box's old and new places";
    EXPECT_TRUE(render().contains(places)) << "kept while the box may move on";
    for (int k = 0; k < 3; ++k)
        render();
    EXPECT_EQ(render(), QRegion(square)) << "the box stood still: only what is stale";
    EXPECT_EQ(kivtest::PixelsOffTheWholeRender(*t.chart, "partial_render_still_box"), 0);
}

// Bars narrower than a pixel: the candles of one pixel column come out as
// one candle of the column's first open, extremes and last close.
TEST(PartialRender, CandlesSharingAPixelColumnAreDrawnAsOne)
{
    kittest::Panes p(2000);
    p.price->setMinMax(0, 100);
    kit::CandleSeries s(p.chart.get());
    s.setVertAxis(p.price);
    s.candleWidth = 1;
    for (int i = 0; i < 2000; ++i)
        s.addOHLC(i, 20, 20, 20, 20);
    // The bars around 1000 that share its column (about 0.45 px per bar).
    const kit::Axis& bottom = p.chart->bottomAxis();
    const int x = bottom.calcPosValue(1000);
    int first = 1000, last = 1000;
    while (bottom.calcPosValue(first - 1) == x)
        --first;
    while (bottom.calcPosValue(last + 1) == x)
        ++last;
    ASSERT_GT(last, first);
    for (int i = first; i <= last; ++i) {
        s.setOpen(i, 50);
        s.setHigh(i, 50);
        s.setLow(i, 50);
        s.setClose(i, 50);
    }
    // Falling from 60 to 55 over the column, though its last bar rose.
    s.setOpen(first, 60);
    s.setHigh(first, 90);
    s.setLow(last, 10);
    s.setClose(last, 55);
    const QImage img = p.chart->snapshot();
    const auto row = [&](double v) { return p.price->calcPosValue(v); };
    EXPECT_EQ(kittest::pixel(img, x, row(90)), s.downColor) << "the wick reaches the highest high";
    EXPECT_EQ(kittest::pixel(img, x, row(10)), s.downColor) << "and the lowest low";
    EXPECT_EQ(kittest::pixel(img, x + 1, row(57)), s.downColor) << "one body from 60 down to 55";
    EXPECT_EQ(kittest::pixel(img, x + 1, row(52)), kit::clWhite) << "no body of the last bar alone";
}

} // namespace
