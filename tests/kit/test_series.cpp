// Series storage, the series list, and the pixels each series kind draws.
#include "kit_fixture.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <functional>
#include <utility>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

using kit::Color;

namespace {

TEST(SeriesData, PointsStaySortedWithColoursAndValueListsInStep)
{
    kit::LineSeries s;
    kit::ValueList& size = s.addValueList(QStringLiteral("Size"));
    s.addXY(1, 10);
    s.addXY(3, 30, 0x00FF00);
    s.addXY(2, 20); // inserted in the middle
    s.addXY(3, 31); // equal X goes after the existing one
    ASSERT_EQ(s.count(), 4);
    EXPECT_EQ(s.y(1), 20);
    EXPECT_EQ(s.y(2), 30);
    EXPECT_EQ(s.y(3), 31);
    EXPECT_EQ(s.pointColor(2), 0x00FF00u);
    EXPECT_EQ(s.pointColor(1), kit::clDefault);
    ASSERT_EQ(size.count(), 4);
    size.set(1, 7);
    s.deletePoint(0);
    EXPECT_EQ(size.count(), 3);
    EXPECT_EQ(size[0], 7);
    EXPECT_EQ(s.indexOfX(2), 0);
    EXPECT_EQ(s.indexOfX(2.5), -1);
    EXPECT_EQ(s.valueList(QStringLiteral("Size")), &size);
    EXPECT_EQ(s.valueList(QStringLiteral("Effect")), nullptr);

    int cleared = 0;
    s.onCleared = [&] { ++cleared; };
    s.clear();
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(s.count(), 0);
    EXPECT_EQ(size.count(), 0);
    s.addXY(5, 1);
    EXPECT_EQ(size.count(), 1);
    EXPECT_EQ(s.pointColor(0), kit::clDefault);
}

struct Owner {
    int n = 0;
};

TEST(SeriesData, OwnerReadsBackOnlyAsTheStoredType)
{
    kit::LineSeries s;
    Owner o;
    s.owner = &o;
    EXPECT_EQ(s.ownerAs<Owner>(), &o);
    EXPECT_EQ(s.ownerAs<int>(), nullptr);
    EXPECT_EQ(kit::LineSeries().ownerAs<Owner>(), nullptr);
}

TEST(SeriesList, ListenersJoinLeaveAndTheChartDyingFirstDetaches)
{
    auto chart = std::make_unique<kit::Chart>();
    std::vector<std::pair<kit::SeriesEvent, kit::Series*>> events;
    chart->addSeriesListener([&](kit::SeriesEvent e, kit::Series& s) { events.push_back({e, &s}); });
    auto a = std::make_unique<kit::LineSeries>(chart.get());
    kit::CandleSeries b(chart.get());
    EXPECT_EQ(chart->seriesCount(), 2);
    EXPECT_EQ(a->horizAxis(), &chart->bottomAxis());
    EXPECT_EQ(a->vertAxis(), &chart->leftAxis());
    a->setActive(false);
    kit::Series* ap = a.get();
    a.reset();
    EXPECT_EQ(chart->seriesCount(), 1);
    EXPECT_EQ(chart->series(0), &b);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2], std::make_pair(kit::SeriesEvent::ActiveChanged, ap));
    EXPECT_EQ(events[3], std::make_pair(kit::SeriesEvent::Removed, ap));
    chart->exchangeSeries(0, 5); // out of range: nothing
    chart.reset();
    EXPECT_EQ(b.chart(), nullptr);
    EXPECT_EQ(b.vertAxis(), nullptr);
    b.addOHLC(1, 1, 2, 0, 1); // still usable without a chart
}

TEST(SeriesData, AFillTellsTheChartOnceAtItsEndWithTheSamePoints)
{
    kittest::Panes panes;
    kit::Chart& chart = *panes.chart;
    kit::LineSeries filled(&chart), plain(&chart);
    kit::CandleSeries candles(&chart);
    kit::ValueList& filledSizes = filled.addValueList(QStringLiteral("Size"));
    kit::ValueList& plainSizes = plain.addValueList(QStringLiteral("Size"));
    chart.renderFrameIfDirty();
    ASSERT_FALSE(chart.frameDirty());

    filled.beginFill();
    filled.beginFill(); // fills nest
    candles.beginFill();
    for (int i = 0; i < 6; ++i) {
        filled.addXY(i, 10 + i, i == 3 ? 0x00FF00 : kit::clDefault);
        plain.addXY(i, 10 + i, i == 3 ? 0x00FF00 : kit::clDefault);
        candles.addOHLC(i, 1, 3, 0, 2 + i);
        filledSizes.set(i, i);
        plainSizes.set(i, i);
    }
    filled.addXY(2.5, 7); // not at the end: inserted at its place
    plain.addXY(2.5, 7);
    filled.setY(0, 9);
    plain.setY(0, 9);
    chart.renderFrameIfDirty(); // the plain series made the frame stale
    ASSERT_FALSE(chart.frameDirty());
    candles.setY(5, 1);
    filled.setPointColor(1, 0x0000FF);
    EXPECT_FALSE(chart.frameDirty());
    filled.endFill();
    EXPECT_FALSE(chart.frameDirty()); // the outer fill still runs
    filled.endFill();
    EXPECT_TRUE(chart.frameDirty());
    filled.endFill(); // no fill to end: nothing
    candles.endFill();

    plain.setPointColor(1, 0x0000FF);
    ASSERT_EQ(filled.count(), plain.count());
    for (int i = 0; i < plain.count(); ++i) {
        EXPECT_EQ(filled.x(i), plain.x(i)) << i;
        EXPECT_EQ(filled.y(i), plain.y(i)) << i;
        EXPECT_EQ(filled.pointColor(i), plain.pointColor(i)) << i;
        EXPECT_EQ(filledSizes[i], plainSizes[i]) << i;
    }
    ASSERT_EQ(candles.count(), 6);
    EXPECT_EQ(candles.high(4), 3);
    EXPECT_EQ(candles.close(5), 1);

    // Candles taken in a fill hold what candles added one by one hold,
    // also one that goes before the newest, and 0 in a list of their own.
    kit::CandleSeries inFill(&chart), alone(&chart);
    kit::ValueList& inFillSizes = inFill.addValueList(QStringLiteral("Size"));
    kit::ValueList& aloneSizes = alone.addValueList(QStringLiteral("Size"));
    const double ohlc[][5] = {{0, 10, 14, 9, 12}, {1, 12, 13, 8, 9}, {0.5, 11, 15, 10, 14}, {2, 9, 9, 7, 8}};
    inFill.beginFill();
    for (const auto& c : ohlc) {
        inFill.addOHLC(c[0], c[1], c[2], c[3], c[4]);
        alone.addOHLC(c[0], c[1], c[2], c[3], c[4]);
    }
    inFill.endFill();
    ASSERT_EQ(inFill.count(), 4);
    ASSERT_EQ(alone.count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(inFill.x(i), alone.x(i)) << i;
        EXPECT_EQ(inFill.open(i), alone.open(i)) << i;
        EXPECT_EQ(inFill.high(i), alone.high(i)) << i;
        EXPECT_EQ(inFill.low(i), alone.low(i)) << i;
        EXPECT_EQ(inFill.close(i), alone.close(i)) << i;
        EXPECT_EQ(inFillSizes[i], aloneSizes[i]) << i;
    }
    EXPECT_EQ(alone.open(1), 11); // the candle at 0.5 went in second

    // A fill that changed nothing tells the chart nothing.
    chart.renderFrameIfDirty();
    filled.beginFill();
    filled.endFill();
    EXPECT_FALSE(chart.frameDirty());
}

// A value point goes in at once only during a fill, at or after the newest
// point, in a series without value lists, and with a colour only where the
// series keeps colours; elsewhere nothing is appended (the kind's own add
// takes the point). A run's bar points come out as added one by one.
TEST(SeriesData, AValuePointGoesInAtOnceOnlyWhereItsAddWouldAppendIt)
{
    kittest::Panes panes;
    kit::LineSeries s(panes.chart.get()), listed(panes.chart.get());
    listed.addValueList(QStringLiteral("Size"));
    EXPECT_FALSE(s.appendValueInFill(0, 1)); // no fill
    s.beginFill();
    listed.beginFill();
    EXPECT_TRUE(s.appendValueInFill(0, 1));
    EXPECT_TRUE(s.appendValueInFill(0, 2)); // the same X goes after
    EXPECT_FALSE(s.appendValueInFill(-1, 3)); // before the newest
    EXPECT_FALSE(s.appendValueInFill(1, 4, 0x00FF00)); // the first colour
    EXPECT_FALSE(listed.appendValueInFill(0, 1));
    s.addXY(1, 4, 0x00FF00);
    EXPECT_TRUE(s.appendValueInFill(2, 5, 0x0000FF));
    EXPECT_TRUE(s.appendValueInFill(3, 6));
    s.endFill();
    listed.endFill();
    ASSERT_EQ(s.count(), 5);
    EXPECT_EQ(listed.count(), 0);
    const double values[] = {1, 2, 4, 5, 6};
    const Color colours[] = {kit::clDefault, kit::clDefault, 0x00FF00, 0x0000FF, kit::clDefault};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.x(i), i < 2 ? 0 : i - 1) << i;
        EXPECT_EQ(s.y(i), values[i]) << i;
        EXPECT_EQ(s.pointColor(i), colours[i]) << i;
    }

    // A run's bar points: at the end in one go, or one by one where they
    // would not all go at the end or the series keeps colours.
    kit::LineSeries bars(panes.chart.get()), coloured(panes.chart.get());
    bars.appendBars(0, 2, 0);
    bars.appendBars(1, 1, 5);
    coloured.addXY(0, 1, 0x00FF00);
    coloured.appendBars(1, 2, 0);
    ASSERT_EQ(bars.count(), 4);
    const double xs[] = {0, 1, 1, 2}, ys[] = {0, 0, 5, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bars.x(i), xs[i]) << i;
        EXPECT_EQ(bars.y(i), ys[i]) << i;
    }
    ASSERT_EQ(coloured.count(), 3);
    EXPECT_EQ(coloured.x(2), 2);
    EXPECT_EQ(coloured.pointColor(2), kit::clDefault);
}

// A fixture of candles on the price pane and volumes on the lower pane.
struct Drawn : kittest::Panes {
    Drawn() : Panes(10)
    {
        price->setMinMax(100, 200);
        lower->setMinMax(1000, 5000);
    }
};

TEST(SeriesPixels, CandleBodyIsWidthPlusOneColumnsInItsDirectionColour)
{
    Drawn d;
    kit::CandleSeries c(d.chart.get());
    c.setVertAxis(d.price);
    c.candleWidth = 7;
    c.upColor = 0x0000FF;
    c.downColor = 0xFF0000;
    c.addOHLC(0, 120, 180, 110, 160); // up
    c.addOHLC(1, 150, 170, 130, 150); // doji after a higher close: down
    c.addOHLC(2, 140, 190, 105, 120); // down
    const QImage img = d.chart->snapshot();
    kittest::save(img, "kit_candles");
    struct Probe {
        int index;
        Color colour;
    };
    for (auto [i, colour] : {Probe{0, 0x0000FF}, Probe{1, 0xFF0000}, Probe{2, 0xFF0000}}) {
        SCOPED_TRACE(i);
        const int x = c.calcXPos(i);
        const int y = c.calcYPosValue((c.open(i) + c.close(i)) / 2);
        for (int col = x - 3; col <= x + 4; ++col)
            EXPECT_EQ(kittest::pixel(img, col, y), colour) << "column " << col;
        EXPECT_EQ(kittest::pixel(img, x - 4, y), kit::clWhite);
        EXPECT_EQ(kittest::pixel(img, x + 5, y), kit::clWhite);
        // the wick: high and low rows included, one column wide
        EXPECT_EQ(kittest::pixel(img, x, c.calcYPosValue(c.high(i))), colour);
        EXPECT_EQ(kittest::pixel(img, x, c.calcYPosValue(c.low(i))), colour);
        EXPECT_EQ(kittest::pixel(img, x + 1, c.calcYPosValue(c.high(i))), kit::clWhite);
        EXPECT_EQ(kittest::pixel(img, x, c.calcYPosValue(c.high(i)) - 1), kit::clWhite);
    }
    // body rows from open to close, both included
    const QRect body = c.bodyRect(0, 7);
    EXPECT_EQ(body.top(), c.calcYPosValue(160));
    EXPECT_EQ(body.bottom(), c.calcYPosValue(120));
    EXPECT_EQ(body.width(), 8);
}

TEST(SeriesPixels, VolumeWithoutOriginRisesFromThePaneBottom)
{
    Drawn d;
    kit::VolumeSeries v(d.chart.get());
    v.setVertAxis(d.lower);
    v.pen.width = 5;
    v.color = 0x008000;
    v.addXY(4, 1000); // the axis minimum still gets a bar
    v.addXY(5, 3000);
    const QImage img = d.chart->snapshot();
    const int bottom = d.lower->iEndPos();
    const int x = v.calcXPos(1);
    const int top = v.calcYPos(1);
    EXPECT_EQ(kittest::pixel(img, x, bottom), 0x008000u);
    EXPECT_EQ(kittest::pixel(img, x, top), 0x008000u);
    EXPECT_EQ(kittest::pixel(img, x, top - 1), kit::clWhite);
    EXPECT_EQ(kittest::pixel(img, x - 2, top), 0x008000u);
    EXPECT_EQ(kittest::pixel(img, x + 2, top), 0x008000u);
    EXPECT_EQ(kittest::pixel(img, x - 3, top), kit::clWhite);
    EXPECT_EQ(kittest::pixel(img, x + 3, top), kit::clWhite);
    EXPECT_EQ(kittest::pixel(img, v.calcXPos(0), v.calcYPos(0) - 1), kit::clWhite);
    EXPECT_EQ(kittest::pixel(img, v.calcXPos(0), bottom), 0x008000u);
    // with an origin the bar runs from the origin's row
    v.useOrigin = true;
    v.origin = 2000;
    d.chart->repaintChart();
    const QImage img2 = d.chart->snapshot();
    EXPECT_EQ(kittest::pixel(img2, x, bottom - 1), kit::clWhite);
    EXPECT_EQ(kittest::pixel(img2, x, d.lower->calcPosValue(2000)), 0x008000u);
}

// Puts the canvas's widest vector stores back at the end of a test that
// runs its cases with each width (16, 8 and 0 pixels, as far as the
// processor has them).
struct StoreWidthReset {
    ~StoreWidthReset() { kit::limitVectorStores(16); }
};

// Volume bars reach the painter a colour at a time. The frame must be the
// one drawn bar by bar in order: the later bar on top where wide bars
// overlap, one row for a zero volume, nothing for a clear colour, bars
// sharing a pixel column as one (the tallest, in the last one's colour),
// and a transparent series blending each bar on its own.
TEST(SeriesPixels, VolumeBarsDrawnByColourEqualBarByBar)
{
    struct Case {
        int bars, width, transparency;
        const char* name;
        bool clear = true; // some bars in a clear colour
    };
    const Case cases[] = {{40, 1, 0, "40 bars 1 px"},      {40, 2, 0, "40 bars 2 px"},
                          {40, 30, 0, "40 bars overlapping"}, {400, 3, 0, "400 bars overlapping"},
                          {2000, 1, 0, "2000 bars merged"},  {2000, 2, 0, "2000 bars merged 2 px"},
                          {2000, 1, 0, "2000 bars merged, none clear", false},
                          {40, 30, 40, "40 bars overlapping, transparent"}};
    const StoreWidthReset resetStores;
    for (const int stores : {16, 8, 0}) {
        kit::limitVectorStores(stores);
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << "stores of up to " << stores << " pixels");
            SCOPED_TRACE(k.name);
            kittest::Panes p(k.bars);
            p.lower->setMinMax(0, 6000);
            kit::VolumeSeries v(p.chart.get());
            v.setVertAxis(p.lower);
            v.pen.width = k.width;
            v.color = 0x00A000;
            v.setTransparency(k.transparency);
            for (int i = 0; i < k.bars; ++i) {
                const double volume = i % 5 == 0 ? 0 : 1000 + (i * 37 % 50) * 100;
                const kit::Color colour = i % 11 == 3 && k.clear ? kit::clNone
                                          : i % 7 == 2 ? kit::clDefault
                                          : (i * 13) % 3 == 0 ? 0xFF0000
                                                              : 0x0000FF;
                v.addXY(i, volume, colour);
            }
            const QImage drawn = p.chart->snapshot();
            kittest::save(drawn, std::string("kit_volume_batched_") + std::to_string(k.bars) + "_"
                                     + std::to_string(k.width) + "_" + std::to_string(k.transparency)
                                     + (k.clear ? "" : "_none_clear"));

            // the same frame without the series, the bars then filled one by one
            v.setActive(false);
            QImage expected = p.chart->snapshot();
            const int base = p.lower->iEndPos();
            QPainter painter(&expected);
            painter.setOpacity(1.0 - k.transparency / 100.0);
            int bars = 0;
            for (int i = 0; i < k.bars;) {
                const int x = v.calcXPos(i);
                int top = v.calcYPos(i), j = i;
                while (j + 1 < k.bars && v.calcXPos(j + 1) == x) {
                    ++j;
                    top = std::min(top, v.calcYPos(j));
                }
                const kit::Color c = v.pointColor(j) == kit::clDefault ? v.color : v.pointColor(j);
                if (c != kit::clNone) {
                    const int w = std::max(1, k.width);
                    painter.fillRect(QRect(QPoint(x - w / 2, top), QPoint(x - w / 2 + w - 1, base)), kit::toQColor(c));
                    ++bars;
                }
                i = j + 1;
            }
            painter.end();
            EXPECT_GT(bars, 20);
            EXPECT_TRUE(drawn == expected);
        }
    }
}

// Rectangles filled together give the pixels of the painter filling them
// one by one in order: under a clip rectangle, within a base clip of
// several rectangles, partly off the image, into the frame's pixel format
// (written directly) and where the painter must blend (opacity, another
// format).
TEST(CanvasFill, RectanglesTogetherEqualThemOneByOne)
{
    const QRect green[] = {{10, 10, 1, 50}, {11, 10, 2, 1},   {5, 40, 30, 3}, {20, 5, 1, 1},
                           {60, 0, 5, 100}, {-5, -5, 8, 8}, {95, 95, 20, 20}};
    const QRect red[] = {{12, 8, 1, 40}, {0, 41, 100, 1}, {62, 50, 1, 1}};
    const QRegion base = QRegion(0, 0, 40, 30) + QRegion(50, 20, 30, 60) + QRegion(0, 40, 100, 2);
    const QRect clipRect(8, 8, 60, 60);
    struct Case {
        QImage::Format format;
        int transparency;
        bool clipRect, baseClip;
    };
    const Case cases[] = {{QImage::Format_RGB32, 0, false, false},
                          {QImage::Format_RGB32, 0, true, false},
                          {QImage::Format_RGB32, 0, false, true},
                          {QImage::Format_RGB32, 0, true, true},
                          {QImage::Format_ARGB32_Premultiplied, 0, true, true},
                          {QImage::Format_RGB32, 40, true, true},
                          {QImage::Format_RGB16, 0, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(k.format) << ", transparency " << k.transparency
                                        << ", clip rectangle " << k.clipRect << ", base clip " << k.baseClip);
        QImage together(100, 100, k.format), oneByOne(100, 100, k.format);
        together.fill(Qt::white);
        oneByOne.fill(Qt::white);
        {
            QPainter p(&together);
            kit::Canvas c(p);
            c.reset(kit::Font{});
            if (k.baseClip)
                c.setBaseClip(base);
            if (k.clipRect)
                c.setClipRect(clipRect);
            c.beginBlend(k.transparency);
            QRect touched;
            c.setTouched(&touched);
            c.fillRects(green, 0x00C000);
            c.fillRects(red, 0x0000FF);
            c.setTouched(nullptr);
            c.endBlend();
            EXPECT_EQ(touched, QRect(QPoint(-5, -5), QPoint(114, 114)));
        }
        {
            QPainter p(&oneByOne);
            if (k.baseClip && k.clipRect)
                p.setClipRegion(base & clipRect);
            else if (k.baseClip)
                p.setClipRegion(base);
            else if (k.clipRect)
                p.setClipRect(clipRect);
            p.setOpacity(1.0 - k.transparency / 100.0);
            for (const QRect& r : green)
                p.fillRect(r, kit::toQColor(0x00C000));
            for (const QRect& r : red)
                p.fillRect(r, kit::toQColor(0x0000FF));
        }
        EXPECT_TRUE(together == oneByOne);
    }
}

// Rectangles each in its own colour, filled together, give the pixels and
// records of fillRect on each in turn: dense one-pixel bars side by side
// (written in pairs), wider bars, a bar over an earlier one, bars partly off
// the image, in images whose rows lie 4096 bytes apart (1024 pixels: written
// in bands of rows) or not, directly and where the painter must fill
// (opacity, another format; bars left to right or overlapping).
TEST(CanvasFill, RectanglesInTheirOwnColoursEqualThemOneByOne)
{
    std::vector<QRect> bars;
    std::vector<Color> colours;
    const Color palette[3] = {0x0000FF, 0xFF0000, 0x00A000};
    unsigned seed = 5;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % unsigned(n));
    };
    for (int x = 3; x < 90; ++x) {
        const int top = next(150) - 10, bottom = std::max(top, 150 - next(30));
        bars.emplace_back(QPoint(x, top), QPoint(x, bottom));
        colours.push_back(palette[next(3)]);
    }
    for (int x = 92; x < 130; x += 3) {
        bars.emplace_back(QPoint(x, next(120)), QPoint(x + 1, 140));
        colours.push_back(palette[next(3)]);
    }
    const std::size_t leftToRight = bars.size();
    // over earlier bars: a wide one across several, and one column again
    bars.emplace_back(QPoint(20, 60), QPoint(30, 100));
    colours.push_back(0x808080);
    bars.emplace_back(QPoint(40, 0), QPoint(40, 159));
    colours.push_back(0x00FFFF);
    const QRegion base = QRegion(0, 0, 60, 70) + QRegion(0, 90, 200, 30) + QRegion(70, 0, 80, 160);
    struct Case {
        int width;
        QImage::Format format;
        int transparency;
        bool clipRect, baseClip, overlapping;
    };
    const Case cases[] = {{1024, QImage::Format_RGB32, 0, false, false, true},
                          {1024, QImage::Format_RGB32, 0, true, false, true},
                          {1000, QImage::Format_RGB32, 0, false, false, false},
                          {1024, QImage::Format_RGB32, 0, true, false, false},
                          {200, QImage::Format_RGB32, 0, true, true, false},
                          {1024, QImage::Format_RGB32, 0, true, true, true},
                          {1000, QImage::Format_RGB32, 0, true, false, true},
                          {200, QImage::Format_ARGB32_Premultiplied, 0, false, true, true},
                          {1024, QImage::Format_RGB32, 40, true, true, false},
                          {1024, QImage::Format_RGB32, 40, true, true, true},
                          {200, QImage::Format_RGB16, 0, true, false, false}};
    const QRect clipRect(10, 5, 100, 140);
    const StoreWidthReset resetStores;
    for (const int stores : {16, 8, 0}) {
        kit::limitVectorStores(stores);
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << "stores of up to " << stores << " pixels");
            SCOPED_TRACE(testing::Message() << "width " << k.width << ", format " << int(k.format) << ", transparency "
                                            << k.transparency << ", clip rectangle " << k.clipRect << ", base clip "
                                            << k.baseClip << ", overlapping " << k.overlapping);
            const std::size_t n = k.overlapping ? bars.size() : leftToRight;
            const std::span<const QRect> rects(bars.data(), n);
            const std::span<const Color> rectColours(colours.data(), n);
            QImage together(k.width, 160, k.format), oneByOne(k.width, 160, k.format);
            together.fill(Qt::white);
            oneByOne.fill(Qt::white);
            std::vector<kit::DrawItem> records[2];
            QRect touched[2];
            for (int way = 0; way < 2; ++way) {
                QPainter p(way == 0 ? &together : &oneByOne);
                kit::Canvas c(p);
                c.reset(kit::Font{});
                if (k.baseClip)
                    c.setBaseClip(base);
                if (k.clipRect)
                    c.setClipRect(clipRect);
                c.beginBlend(k.transparency);
                c.setRecorder(&records[way]);
                c.setTouched(&touched[way]);
                if (way == 0) {
                    c.fillRects(rects, rectColours);
                    // one colour over many rows as well
                    c.fillRects(rects.subspan(0, 80), 0x404040);
                } else {
                    for (std::size_t i = 0; i < n; ++i)
                        c.fillRect(rects[i], rectColours[i]);
                    for (std::size_t i = 0; i < 80; ++i)
                        c.fillRect(rects[i], 0x404040);
                }
                c.setTouched(nullptr);
                c.setRecorder(nullptr);
                c.endBlend();
            }
            EXPECT_TRUE(together == oneByOne);
            EXPECT_EQ(records[0], records[1]);
            EXPECT_EQ(touched[0], touched[1]);
        }
    }
}

// Pixel columns (dense one-pixel bars) fill what the rectangles of their
// rows would: with gaps, columns whose rows are given bottom first (none),
// columns past the image's edges, a colour that draws nothing; within a
// clip rectangle and a base clip, at a stride of 4096 bytes, under a blend
// and in a format the image writes do not take.
TEST(CanvasFill, PixelColumnsEqualTheirRectangles)
{
    const int left = -6;
    std::vector<int> tops, bottoms;
    std::vector<Color> colours;
    const Color palette[3] = {0x0000FF, 0xFF0000, 0x00A000};
    unsigned seed = 9;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % unsigned(n));
    };
    for (int x = left; x < 230; ++x) {
        const int top = next(190) - 20, bottom = next(6) == 0 ? top - 1 : std::max(top, 170 - next(40));
        tops.push_back(top);
        bottoms.push_back(bottom);
        colours.push_back(palette[next(3)]);
    }
    const QRegion base = QRegion(0, 0, 60, 70) + QRegion(0, 90, 200, 30);
    struct Case {
        int width;
        QImage::Format format;
        int transparency;
        bool clipRect, baseClip, recorded, clear;
    };
    const Case cases[] = {{1000, QImage::Format_RGB32, 0, false, false, false, false},
                          {1024, QImage::Format_RGB32, 0, true, false, false, false},
                          {200, QImage::Format_ARGB32_Premultiplied, 0, true, false, false, false},
                          {1000, QImage::Format_RGB32, 0, false, true, false, false},
                          {1000, QImage::Format_RGB32, 0, true, false, true, false},
                          {1000, QImage::Format_RGB32, 0, true, false, false, true},
                          {1024, QImage::Format_RGB32, 40, false, false, false, false},
                          {200, QImage::Format_RGB16, 0, true, false, false, false}};
    const QRect clipRect(10, 5, 100, 140);
    const StoreWidthReset resetStores;
    for (const int stores : {16, 8, 0}) {
        kit::limitVectorStores(stores);
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << "stores of up to " << stores << " pixels");
            SCOPED_TRACE(testing::Message() << "width " << k.width << ", format " << int(k.format) << ", transparency "
                                            << k.transparency << ", clip rectangle " << k.clipRect << ", base clip "
                                            << k.baseClip << ", recorded " << k.recorded << ", clear " << k.clear);
            std::vector<Color> each = colours;
            if (k.clear)
                each[40] = kit::clNone;
            QImage columns(k.width, 160, k.format), rectangles(k.width, 160, k.format);
            columns.fill(Qt::white);
            rectangles.fill(Qt::white);
            std::vector<kit::DrawItem> records[2];
            QRect touched[2];
            for (int way = 0; way < 2; ++way) {
                QPainter p(way == 0 ? &columns : &rectangles);
                kit::Canvas c(p);
                c.reset(kit::Font{});
                if (k.baseClip)
                    c.setBaseClip(base);
                if (k.clipRect)
                    c.setClipRect(clipRect);
                c.beginBlend(k.transparency);
                if (k.recorded)
                    c.setRecorder(&records[way]);
                c.setTouched(&touched[way]);
                if (way == 0) {
                    c.fillColumns(left, tops, bottoms, each);
                } else {
                    for (std::size_t i = 0; i < tops.size(); ++i)
                        if (tops[i] <= bottoms[i])
                            c.fillRect(QRect(QPoint(left + int(i), tops[i]), QPoint(left + int(i), bottoms[i])), each[i]);
                }
                c.setTouched(nullptr);
                c.setRecorder(nullptr);
                c.endBlend();
            }
            EXPECT_TRUE(columns == rectangles);
            EXPECT_EQ(records[0], records[1]);
            EXPECT_EQ(touched[0], touched[1]);
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Whether the upper halves of the wide vector registers are in use, where
// the processor tells it (XGETBV with ECX = 1); -1 where it cannot.
int wideHalvesInUse()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(1, 0, a, b, c, d);
    const bool osxsave = (c & (1u << 27)) != 0, avx = (c & (1u << 28)) != 0;
    if (!osxsave || !avx || __get_cpuid_max(0, nullptr) < 0xD)
        return -1;
    __cpuid_count(0xD, 1, a, b, c, d);
    if ((a & (1u << 2)) == 0)
        return -1;
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo >> 2) & 1;
}

// After the canvas has drawn through the painter (whose fills may return
// with the wide registers' upper halves in use), those halves are clear:
// otherwise every SSE instruction of the arithmetic that follows waits on
// them on some processors.
TEST(CanvasFill, DrawingLeavesTheWideRegistersUpperHalvesClear)
{
    if (wideHalvesInUse() < 0)
        GTEST_SKIP() << "the processor does not tell";
    QImage image(1000, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    kit::Canvas c(p);
    c.reset(kit::Font{});
    const QPoint zigzag[] = {{10, 10}, {300, 200}, {600, 20}, {900, 250}};
    const std::pair<const char*, std::function<void()>> drawings[] = {
        {"fill", [&] { c.fillRect(QRect(0, 0, 1000, 300), 0x00FF00); }},
        {"line", [&] { c.line(0, 0, 999, 299); }},
        {"polyline", [&] { c.polyline(zigzag); }},
        {"polygon", [&] { c.polygon(zigzag); }},
        {"text", [&] { c.textOut(10, 10, QStringLiteral("12,345")); }},
        {"translucent fill", [&] {
             c.beginBlend(50);
             c.fillRect(QRect(0, 0, 1000, 300), 0xFF0000);
             c.endBlend();
         }}};
    for (const auto& [name, draw] : drawings) {
        SCOPED_TRACE(name);
        // halves set in use, as a fill of the painter may leave them
        __asm__ volatile("vpcmpeqd %%xmm0, %%xmm0, %%xmm0\n\tvinsertf128 $1, %%xmm0, %%ymm0, %%ymm0" ::: "xmm0");
        ASSERT_EQ(wideHalvesInUse(), 1);
        draw();
        EXPECT_EQ(wideHalvesInUse(), 0);
    }
}
#endif

// Wide round-capped horizontal and vertical lines are filled as rows: the
// pixels of the painter stroking them, short and long lines, under a base
// clip that cuts them into pieces, at part opacity.
TEST(CanvasFill, WideStraightLinesEqualTheStrokedLine)
{
    const QRegion base = QRegion(0, 0, 45, 120) + QRegion(70, 30, 50, 20) + QRegion(60, 90, 60, 30);
    kit::CanvasCache cache;
    int compared = 0;
    for (int width = 2; width <= 7; ++width)
        for (int length : {width, width + 1, 3 * width + 1, 47, 110})
            for (bool vertical : {false, true})
                for (int clip = 0; clip < 3; ++clip) {
                    SCOPED_TRACE(testing::Message() << "width " << width << ", length " << length
                                                    << ", vertical " << vertical << ", clip " << clip);
                    const kit::Pen pen{0x2040C0, width, kit::PenStyle::Solid, kit::PenCap::Round};
                    const QLine l = vertical ? QLine(95, 5, 95, 5 + length) : QLine(5, 40, 5 + length, 40);
                    QImage filled(120, 120, QImage::Format_RGB32), stroked(120, 120, QImage::Format_RGB32);
                    filled.fill(Qt::white);
                    stroked.fill(Qt::white);
                    const double opacity = clip == 2 ? 0.6 : 1.0;
                    {
                        QPainter p(&filled);
                        kit::Canvas c(p);
                        c.reset(kit::Font{});
                        if (clip > 0)
                            c.setBaseClip(base);
                        c.beginBlend(clip == 2 ? 40 : 0);
                        c.setPen(pen);
                        c.line(l.x1(), l.y1(), l.x2(), l.y2());
                    }
                    {
                        QPainter p(&stroked);
                        p.setRenderHint(QPainter::Antialiasing, false);
                        if (clip > 0)
                            p.setClipRegion(base);
                        p.setOpacity(opacity);
                        p.setPen(cache.pen(pen));
                        p.drawLine(l);
                    }
                    EXPECT_TRUE(filled == stroked);
                    ++compared;
                }
    EXPECT_EQ(compared, 6 * 5 * 2 * 3);
}

// Thin dotted and dashed lines along a row or a column (grid lines) are
// written as pixels: the painter's own dots and dashes, from either end,
// of any length, under a clip rectangle and a base clip.
TEST(CanvasFill, ThinDashedLinesEqualThePaintersLines)
{
    const QRegion base = QRegion(0, 0, 45, 120) + QRegion(70, 30, 50, 20) + QRegion(60, 90, 60, 30);
    const QRect clipRect(3, 3, 100, 100);
    kit::CanvasCache cache;
    int compared = 0;
    for (kit::PenStyle style : {kit::PenStyle::Dot, kit::PenStyle::Dash, kit::PenStyle::DashDot,
                                kit::PenStyle::DashDotDot, kit::PenStyle::Solid})
        for (int length : {0, 1, 2, 5, 13, 47, 110})
            for (int direction = 0; direction < 4; ++direction)
                for (int clip = 0; clip < 3; ++clip) {
                    SCOPED_TRACE(testing::Message() << "style " << int(style) << ", length " << length
                                                    << ", direction " << direction << ", clip " << clip);
                    const kit::Pen pen{0xC0C0C0, 1, style};
                    const bool vertical = direction >= 2, backwards = direction % 2 == 1;
                    QLine l = vertical ? QLine(95, 5, 95, 5 + length) : QLine(5, 40, 5 + length, 40);
                    if (backwards)
                        l = QLine(l.p2(), l.p1());
                    QImage written(120, 120, QImage::Format_RGB32), painted(120, 120, QImage::Format_RGB32);
                    written.fill(Qt::white);
                    painted.fill(Qt::white);
                    {
                        QPainter p(&written);
                        kit::Canvas c(p);
                        c.reset(kit::Font{});
                        if (clip > 0)
                            c.setBaseClip(base);
                        if (clip == 2)
                            c.setClipRect(clipRect);
                        c.setPen(pen);
                        c.line(l.x1(), l.y1(), l.x2(), l.y2());
                    }
                    {
                        QPainter p(&painted);
                        p.setRenderHint(QPainter::Antialiasing, false);
                        if (clip > 0)
                            p.setClipRegion(clip == 2 ? base & clipRect : base);
                        p.setPen(cache.pen(pen));
                        p.drawLine(l);
                    }
                    EXPECT_TRUE(written == painted);
                    ++compared;
                }
    EXPECT_EQ(compared, 5 * 7 * 4 * 3);
}

TEST(SeriesPixels, LaterSeriesIsOnTopUntilExchanged)
{
    Drawn d;
    kit::VolumeSeries a(d.chart.get()), b(d.chart.get());
    for (auto* s : {&a, &b}) {
        s->setVertAxis(d.lower);
        s->pen.width = 9;
        s->addXY(3, 4000);
    }
    a.color = 0x00FF00;
    b.color = 0xFF00FF;
    const int x = a.calcXPos(0), y = a.calcYPos(0) + 3;
    EXPECT_EQ(kittest::pixel(d.chart->snapshot(), x, y), 0xFF00FFu);
    d.chart->exchangeSeries(0, 1);
    EXPECT_EQ(d.chart->series(0), &b);
    EXPECT_EQ(kittest::pixel(d.chart->snapshot(), x, y), 0x00FF00u);
}

TEST(SeriesPixels, HookClipKeepsTheOtherPaneAndTheRightGapClean)
{
    Drawn d;
    kit::LineSeries l(d.chart.get());
    l.setVertAxis(d.price);
    l.pen.width = 3;
    l.color = 0x0000FF;
    // runs far below the pane and past the last bar into the right gap
    l.addXY(0, 150);
    l.addXY(5, -1000);
    l.addXY(12, 150);
    l.onBeforeDraw = [&](kit::Series& s, kit::Canvas& c) {
        kit::Axis* h = s.horizAxis();
        kit::Axis* v = s.vertAxis();
        c.setClipRect(QRect(QPoint(h->iStartPos(), v->iStartPos()),
                            QPoint(h->iEndPos() - h->maximumOffset(), v->iEndPos())));
    };
    kit::VolumeSeries other(d.chart.get()); // drawn after: the clip must be gone
    other.setVertAxis(d.lower);
    other.pen.width = 3;
    other.color = 0x00AA00;
    other.addXY(9, 5000);
    const QImage img = d.chart->snapshot();
    kittest::save(img, "kit_hook_clip");
    int inLower = 0, inGap = 0, inPane = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1000; ++x) {
            if (kittest::pixel(img, x, y) != 0x0000FFu)
                continue;
            if (y > d.price->iEndPos())
                ++inLower;
            else if (x > 945 - 20)
                ++inGap;
            else
                ++inPane;
        }
    EXPECT_GT(inPane, 100);
    EXPECT_EQ(inLower, 0);
    EXPECT_EQ(inGap, 0);
    EXPECT_EQ(kittest::pixel(img, other.calcXPos(0), other.calcYPos(0)), 0x00AA00u);
}

// The drawn pixels of a 1 px line are the same with the column reduction as
// with every point drawn.
TEST(SeriesPixels, ColumnReductionLeavesAThinLineUnchanged)
{
    kittest::Panes p(2000);
    p.chart->resize(300, 200);
    p.chart->setMargins(10, 0, 10, 0);
    p.price->setEndPosition(100);
    p.price->setMinMax(-100, 100);
    for (kit::Axis* a : {&p.chart->bottomAxis(), p.price, p.lower})
        a->visible = false;
    kit::LineSeries l(p.chart.get());
    l.setVertAxis(p.price);
    l.color = 0;
    unsigned seed = 7;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        l.addXY(i, double(int(seed >> 16) % 200 - 100));
    }
    const QImage drawn = p.chart->snapshot();
    QImage expected(drawn.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        std::vector<QPoint> all;
        const auto [first, last] = l.visibleRange();
        for (int i = first; i <= last; ++i)
            all.push_back(QPoint(l.calcXPos(i), l.calcYPos(i)));
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap));
        painter.drawPolyline(all.data(), int(all.size()));
    }
    int differ = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            differ += (drawn.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differ, 0);
}

TEST(SeriesPixels, LineRunsTakeTheirEndPointColour)
{
    Drawn d;
    kit::LineSeries l(d.chart.get());
    l.setVertAxis(d.price);
    l.color = 0x0000FF;
    l.addXY(1, 150);
    l.addXY(3, 150, 0x00FF00);
    l.addXY(5, 150);
    const QImage img = d.chart->snapshot();
    const int y = l.calcYPos(0);
    EXPECT_EQ(kittest::pixel(img, d.chart->bottomAxis().calcPosValue(2), y), 0x00FF00u);
    EXPECT_EQ(kittest::pixel(img, d.chart->bottomAxis().calcPosValue(4), y), 0x0000FFu);
    // a fast line with a clear pen draws nothing
    kit::FastLineSeries parent(d.chart.get());
    parent.setVertAxis(d.price);
    parent.pen.style = kit::PenStyle::Clear;
    parent.addXY(0, 120);
    parent.addXY(9, 120);
    EXPECT_EQ(kittest::pixel(d.chart->snapshot(), d.chart->bottomAxis().calcPosValue(4), parent.calcYPos(0)), kit::clWhite);
}

TEST(SeriesPixels, MarksAreBoxedAboveTheirPointsWithTheValueText)
{
    Drawn d;
    kit::LineSeries l(d.chart.get());
    l.setVertAxis(d.price);
    l.addXY(3, 150);
    l.addXY(6, 1234.5);
    l.marks().visible = true;
    l.marks().backColor = 0xC0FFC0;
    EXPECT_EQ(kit::SeriesMarks::text(1234.5), QStringLiteral("1,234.5"));
    EXPECT_EQ(kit::SeriesMarks::text(-0.0001), QStringLiteral("0"));
    EXPECT_EQ(kit::SeriesMarks::text(2.0), QStringLiteral("2"));
    const QRect box = l.marks().bounds(l, 0);
    EXPECT_EQ(box.bottom() + 1 + l.marks().distance, l.calcYPos(0));
    const QImage img = d.chart->snapshot();
    EXPECT_EQ(kittest::pixel(img, box.left(), box.center().y()), 0u);      // frame
    EXPECT_EQ(kittest::pixel(img, box.left() + 1, box.top() + 1), 0xC0FFC0u); // back colour
}

// Counts the points it is asked to draw.
class CountingSeries : public kit::VolumeSeries {
public:
    using VolumeSeries::VolumeSeries;
    int drawn = 0;
    double halfWidth = 0;

protected:
    void drawAllPoints(kit::Canvas& c, int first, int last) override
    {
        drawn += last - first + 1;
        VolumeSeries::drawAllPoints(c, first, last);
    }
    double maxHalfWidth() const override { return halfWidth; }
};

TEST(SeriesCulling, OnlyTheBarsInViewAreDrawn)
{
    kittest::Panes p(10000);
    p.chart->bottomAxis().setMinMax(10000 - 200 - 0.5, 10000);
    CountingSeries s(p.chart.get());
    for (int i = 0; i < 10000; ++i)
        s.addXY(i, i);
    p.chart->snapshot();
    EXPECT_GE(s.drawn, 200);
    EXPECT_LE(s.drawn, 200 + 2 + 1);
    // a spanning candle whose centre is far off screen but whose half width
    // reaches into the view is drawn
    CountingSeries wide(p.chart.get());
    wide.halfWidth = 60;
    wide.addXY(10000 - 200 - 50, 1);
    p.chart->repaintChart();
    p.chart->snapshot();
    EXPECT_EQ(wide.drawn, 1);
}

} // namespace
