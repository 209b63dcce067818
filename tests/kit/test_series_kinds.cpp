// Area, high-low, point, picture, bar and shape series; hit tests of every kind.
#include "kit_fixture.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <vector>

using kit::Color;

namespace {

struct Pane : kittest::Panes {
    Pane() : Panes(10)
    {
        // Both vertical axes get the range 0 to 100, so every value a test adds maps to a position
        // that does not depend on the data.
        price->setMinMax(0, 100);
        lower->setMinMax(0, 100);
    }
};

// Pulls out one byte of a colour. For example, channel(0x0066FF, 8) is (0x0066FF >> 8) & 0xFF,
// which is 0x66 or 102. The tests treat shift 0 as red, which matches the comment on 0x0000FF.
int channel(Color c, int shift) { return int((c >> shift) & 0xFF); }

TEST(SeriesKindsPixels, AreaInteriorIsBlendedByItsTransparency)
{
    Pane p;
    kit::AreaSeries a(p.chart.get());
    a.setVertAxis(p.price);
    a.color = 0x0000FF; // red
    // With transparency 40, the fill covers white at 60 % strength. A channel the colour lacks
    // ends at 255 × 0.4 = 102. A channel it has stays at 255.
    a.setTransparency(40);
    a.addXY(1, 80);
    a.addXY(5, 60);
    a.addXY(8, 80, 0xFF0000); // the last segment in its end point's colour
    const QImage img = p.chart->snapshot();
    kittest::save(img, "kit_area");
    // expected: 60 % red over white
    const int x = p.chart->bottomAxis().calcPosValue(3);
    const Color got = kittest::pixel(img, x, p.price->calcPosValue(30));
    EXPECT_NEAR(channel(got, 0), 255, 2);
    EXPECT_NEAR(channel(got, 8), int(255 * 0.4), 2);
    EXPECT_NEAR(channel(got, 16), int(255 * 0.4), 2);
    // The value 6.5 lies in the segment from 5 to 8, which takes point 8's colour 0xFF0000. The
    // channel at shift 16 therefore stays at 255 and red drops to 102.
    const Color blue = kittest::pixel(img, p.chart->bottomAxis().calcPosValue(6.5), p.price->calcPosValue(30));
    EXPECT_NEAR(channel(blue, 16), 255, 2);
    EXPECT_NEAR(channel(blue, 0), int(255 * 0.4), 2);
    // the base is the pane's bottom edge; above the line is untouched
    EXPECT_NE(kittest::pixel(img, x, p.price->iEndPos() - 1), kit::clWhite);
    EXPECT_EQ(kittest::pixel(img, x, p.price->calcPosValue(90)), kit::clWhite);
    // no two polygons overlap at a joint: the colour there is blended once
    const Color joint = kittest::pixel(img, a.calcXPos(1), p.price->calcPosValue(30));
    EXPECT_TRUE(joint == got || joint == blue) << std::hex << joint;
}

TEST(SeriesKindsPixels, HighLowBandTakesTheBrushOfItsDirection)
{
    Pane p;
    kit::HighLowSeries h(p.chart.get());
    h.setVertAxis(p.price);
    h.highBrush = kit::Brush{0x00FF00};
    h.lowBrush = kit::Brush{0xFF00FF};
    h.addHighLow(1, 80, 20);
    h.addHighLow(3, 80, 20);
    // High below low marks a crossed band. At 4.5, the band between points 3 and 5 has already
    // crossed, so it takes the low brush.
    h.addHighLow(5, 20, 80); // crossed: the low brush
    h.addHighLow(7, 20, 80, 0x0000FF);
    const QImage img = p.chart->snapshot();
    const auto at = [&](double x) { return kittest::pixel(img, p.chart->bottomAxis().calcPosValue(x), p.price->calcPosValue(50)); };
    EXPECT_EQ(at(2), 0x00FF00u);
    EXPECT_EQ(at(4.5), 0xFF00FFu);
    // The segment from 5 to 7 takes point 7's own colour and not the low brush.
    EXPECT_EQ(at(6), 0x0000FFu);
    EXPECT_EQ(kittest::pixel(img, p.chart->bottomAxis().calcPosValue(2), p.price->calcPosValue(90)), kit::clWhite);
}

TEST(SeriesKindsPixels, ShapeSitsAtItsScreenBoundsAndHidesOutsideTheChart)
{
    Pane p;
    kit::ShapeSeries s(p.chart.get());
    s.setVertAxis(p.price);
    // The points are stored unsorted, but screenBounds orders them. Left and top therefore come
    // from point 1 (x 2, value 70), and right and bottom come from point 0.
    s.setPoints(6, 30, 2, 70); // kept as given
    EXPECT_EQ(s.x(0), 6);
    s.pen = kit::Pen{0x000000};
    s.brush = kit::Brush{0x00FFFF};
    s.text = QStringLiteral("가격");
    const QRect b = s.screenBounds();
    EXPECT_EQ(b.left(), s.calcXPos(1));
    EXPECT_EQ(b.right(), s.calcXPos(0));
    EXPECT_EQ(b.top(), s.calcYPos(1));
    EXPECT_EQ(b.bottom(), s.calcYPos(0));
    const QImage img = p.chart->snapshot();
    kittest::save(img, "kit_shape");
    for (QPoint corner : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()})
        EXPECT_EQ(kittest::pixel(img, corner.x(), corner.y()), 0u);
    EXPECT_EQ(kittest::pixel(img, b.left() - 1, b.center().y()), kit::clWhite);
    EXPECT_EQ(kittest::pixel(img, b.left() + 2, b.top() + 2), 0x00FFFFu);
    // a horizontal line is one row at y0
    s.style = kit::ShapeSeries::Style::HorizLine;
    EXPECT_EQ(s.screenBounds().height(), 1);
    EXPECT_EQ(s.screenBounds().top(), s.calcYPos(0));
    // out of the chart: nothing drawn, the hooks not called either
    int hooks = 0;
    s.onBeforeDraw = [&](kit::Series&, kit::Canvas&) { ++hooks; };
    // With x from 50 to 60, the shape lies beyond the chart. The snapshot must skip it before
    // onBeforeDraw would run, so the counter stays 0.
    s.setPoints(50, 30, 60, 70);
    p.chart->snapshot();
    EXPECT_EQ(hooks, 0);
}

TEST(SeriesKindsPixels, ImagePointIsCentredOnItsPoint)
{
    Pane p;
    kit::ImagePointSeries s(p.chart.get());
    s.setVertAxis(p.price);
    QPixmap pm(9, 5);
    // QColor(0, 0, 255) reads back as 0xFF0000 in this colour form, as the pixel checks below
    // expect.
    pm.fill(QColor(0, 0, 255));
    s.setImage(pm);
    s.addXY(4, 50);
    const QImage img = p.chart->snapshot();
    const int x = s.calcXPos(0), y = s.calcYPos(0);
    // A 9 × 5 picture centred on its point covers x − 4 to x + 4 and y − 2 to y + 2. The next
    // pixel out on each side must be white.
    EXPECT_EQ(kittest::pixel(img, x - 4, y - 2), 0xFF0000u);
    EXPECT_EQ(kittest::pixel(img, x + 4, y + 2), 0xFF0000u);
    EXPECT_EQ(kittest::pixel(img, x - 5, y), kit::clWhite);
    EXPECT_EQ(kittest::pixel(img, x + 5, y), kit::clWhite);
    EXPECT_EQ(kittest::pixel(img, x, y - 3), kit::clWhite);
    EXPECT_EQ(kittest::pixel(img, x, y + 3), kit::clWhite);
}

TEST(SeriesKindsPixels, BarRunsFromItsOffsetToItsValue)
{
    Pane p;
    kit::BarSeries s(p.chart.get());
    s.setVertAxis(p.lower);
    s.barWidth = 4;
    // The bar runs from its offset of 40 up to its value of 80. Its rect is inclusive: the pixel
    // at each far edge is coloured, and the one beyond it is white.
    s.addBar(3, 80, 40, 0x00AA00);
    const QImage img = p.chart->snapshot();
    const QRect r = s.barRect(0);
    EXPECT_EQ(r.width(), 4);
    EXPECT_EQ(r.top(), p.lower->calcPosValue(80));
    EXPECT_EQ(r.bottom(), p.lower->calcPosValue(40));
    EXPECT_EQ(kittest::pixel(img, r.left(), r.top()), 0x00AA00u);
    EXPECT_EQ(kittest::pixel(img, r.right(), r.bottom()), 0x00AA00u);
    EXPECT_EQ(kittest::pixel(img, r.left(), r.bottom() + 1), kit::clWhite);
    EXPECT_EQ(kittest::pixel(img, r.right() + 1, r.top()), kit::clWhite);
}

// Hit tests: 3 px off is a hit, 4 px a miss.
TEST(SeriesHitTests, EveryKindWithinTheTolerance)
{
    Pane p;
    kit::LineSeries line(p.chart.get());
    line.setVertAxis(p.price);
    line.addXY(1, 50);
    line.addXY(3, 50);
    line.addXY(9, 50);
    const int ly = line.calcYPos(0);
    // The value 2.2 lies between the points at 1 and 3 but nearer 3. The hit therefore reports
    // index 1 and not the start of the segment.
    const int lx = p.chart->bottomAxis().calcPosValue(2.2); // nearer to point 1
    EXPECT_EQ(line.clicked(lx, ly + 3), 1);
    EXPECT_EQ(line.clicked(lx, ly - 3), 1);
    EXPECT_EQ(line.clicked(lx, ly + 4), -1);
    EXPECT_EQ(line.clicked(p.chart->bottomAxis().calcPosValue(8), ly), 2);

    kit::CandleSeries candle(p.chart.get());
    candle.setVertAxis(p.lower);
    candle.candleWidth = 6;
    candle.addOHLC(5, 40, 90, 10, 60);
    const QRect body = candle.bodyRect(0, 6);
    EXPECT_EQ(candle.clicked(body.right() + 3, body.center().y()), 0);
    EXPECT_EQ(candle.clicked(body.right() + 4, body.center().y()), -1);
    const int wickX = candle.calcXPos(0);
    // The value 85 lies on the upper wick, between the body top at 60 and the high at 90. A hit is
    // judged by the wick's x with the same 3 px tolerance.
    EXPECT_EQ(candle.clicked(wickX + 3, candle.calcYPosValue(85)), 0);
    EXPECT_EQ(candle.clicked(wickX + 4, candle.calcYPosValue(85)), -1);
    EXPECT_EQ(candle.clicked(wickX, candle.calcYPosValue(90) - 4), -1);

    kit::VolumeSeries vol(p.chart.get());
    vol.setVertAxis(p.lower);
    vol.pen.width = 3;
    vol.addXY(2, 50);
    const QRect bar = vol.barRect(0);
    // Three pixels above the volume bar's top still counts as a hit, even with a pen width of 3.
    EXPECT_EQ(vol.clicked(bar.center().x(), bar.top() - 3), 0);
    EXPECT_EQ(vol.clicked(bar.center().x(), bar.top() - 4), -1);

    kit::PointSeries pt(p.chart.get());
    pt.setVertAxis(p.price);
    pt.addXY(7, 80);
    const QRect pr = pt.pointRect(0);
    EXPECT_EQ(pt.clicked(pr.left() - 3, pr.top()), 0);
    EXPECT_EQ(pt.clicked(pr.left() - 4, pr.top()), -1);

    kit::ShapeSeries box(p.chart.get());
    box.setVertAxis(p.price);
    box.setPoints(4, 60, 6, 90);
    const QRect sb = box.screenBounds();
    EXPECT_EQ(box.clicked(sb.left(), sb.top()), 0);
    // A box shape hits only inside its bounds, with no tolerance. A horizontal line, below, gets
    // the 3 px band.
    EXPECT_EQ(box.clicked(sb.left() - 1, sb.top()), -1);
    box.style = kit::ShapeSeries::Style::HorizLine;
    EXPECT_EQ(box.clicked(sb.center().x(), box.calcYPos(0) + 3), 0);
    EXPECT_EQ(box.clicked(sb.center().x(), box.calcYPos(0) + 4), -1);

    kit::AreaSeries area(p.chart.get());
    area.setVertAxis(p.lower);
    area.addXY(1, 30);
    area.addXY(3, 30);
    // Inside an area's fill, the index comes from the nearer point: 1.2 gives point 0 and 2.8
    // gives point 1.
    EXPECT_EQ(area.clicked(p.chart->bottomAxis().calcPosValue(1.2), p.lower->calcPosValue(10)), 0);
    EXPECT_EQ(area.clicked(p.chart->bottomAxis().calcPosValue(2.8), p.lower->calcPosValue(10)), 1);
    EXPECT_EQ(area.clicked(p.chart->bottomAxis().calcPosValue(2), p.lower->calcPosValue(30) - 4), -1);
}

} // namespace

namespace {

// A zigzag of 2 px lines: opaque and 40 % transparent on the price pane.
struct WideLine : Pane {
    explicit WideLine(int transparency)
    {
        // The base Pane is built before this body runs, so chart and price already exist here.
        line = std::make_unique<kit::LineSeries>(chart.get());
        line->setVertAxis(price);
        line->color = 0x00A000;
        line->pen.width = 2;
        line->setTransparency(transparency);
        const double ys[] = {20, 80, 35, 70, 10, 90, 50, 55, 15, 85};
        for (int i = 0; i < 10; ++i)
            line->addXY(i, ys[i]);
    }
    std::unique_ptr<kit::LineSeries> line;
};

} // namespace

// Opaque wide lines are drawn as separate segments: they fill the band the
// path stroker would fill for the whole line, save the corner wedges and a
// pixel of rounding here and there along the band's edges.
TEST(SeriesKindsPixels, WideLineFillsTheStrokedBandSaveItsCorners)
{
    WideLine w(0);
    const QImage img = w.chart->snapshot();
    kittest::save(img, "kit_wide_line");
    // The reference is the same polyline stroked by QPainter in one call, with bevel joins and
    // flat caps, at the same width of 2.
    QImage stroked(img.size(), QImage::Format_RGB32);
    stroked.fill(Qt::white);
    {
        QPainter p(&stroked);
        QPen pen(kit::toQColor(w.line->color));
        pen.setWidth(2);
        pen.setJoinStyle(Qt::BevelJoin);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        std::vector<QPoint> pts;
        for (int i = 0; i < w.line->count(); ++i)
            pts.emplace_back(w.line->calcXPos(i), w.line->calcYPos(i));
        p.drawPolyline(pts.data(), int(pts.size()));
    }
    // The bounds check lets the neighbour test below look one pixel past the image edge without
    // reading outside it.
    const auto inBand = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < img.width() && y < img.height() && kittest::pixel(stroked, x, y) == w.line->color;
    };
    int drawn = 0, band = 0, shared = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool ink = kittest::pixel(img, x, y) == w.line->color;
            band += inBand(x, y);
            drawn += ink;
            shared += ink && inBand(x, y);
            if (ink && !inBand(x, y)) {
                // A drawn pixel outside the reference band must touch it, left, right, above or
                // below. Rounding may widen the band by one pixel but no more.
                EXPECT_TRUE(inBand(x - 1, y) || inBand(x + 1, y) || inBand(x, y - 1) || inBand(x, y + 1))
                    << "a pixel off the band at " << x << "," << y;
            }
        }
    // At least 90 % of the reference band must be drawn, and stray ink must stay under 5 % of the
    // band.
    EXPECT_GT(shared, band * 9 / 10) << shared << " of " << band;
    EXPECT_LT(drawn - shared, band / 20) << drawn - shared << " beside the band of " << band;
}

// A translucent wide line keeps one blended colour where its segments meet:
// no pixel is blended twice.
TEST(SeriesKindsPixels, TranslucentWideLineIsBlendedOnceAtItsCorners)
{
    WideLine w(40);
    const QImage img = w.chart->snapshot();
    // The rect is inset one pixel from the axes' ends so the pane's border lines are not counted
    // as line colours.
    const QRect pane(w.chart->bottomAxis().iStartPos() + 1, w.price->iStartPos() + 1,
                     w.chart->bottomAxis().iEndPos() - w.chart->bottomAxis().iStartPos() - 2,
                     w.price->iEndPos() - w.price->iStartPos() - 2);
    std::set<Color> colours;
    for (int y = pane.top(); y <= pane.bottom(); ++y)
        for (int x = pane.left(); x <= pane.right(); ++x)
            if (kittest::pixel(img, x, y) != kit::clWhite)
                colours.insert(kittest::pixel(img, x, y));
    // One non-white colour means no pixel was blended twice where segments overlap.
    EXPECT_EQ(colours.size(), 1u);
}
