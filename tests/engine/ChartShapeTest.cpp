// The picture shape and the hexagon tool: which picture a shape shows, where
// it goes, and that a shape outside the plot area draws nothing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "UKivChartShape.h"
#include "UKivHexaSeries.h"
#include "engine_chart_fixture.h"

namespace {

// Fills a 10x10 pixmap with one colour, so a pixel of the drawn shape tells which of its pictures
// was stretched into it.
QPixmap Filled(kit::Color c)
{
    QPixmap pm(10, 10);
    pm.fill(kit::toQColor(c));
    return pm;
}

// Gives the shape's three pictures different colours, so that one pixel read from the snapshot
// shows which picture the shape chose.
struct ShapeFixture : enginetest::ChartFixture {
    ShapeFixture()
    {
        shape.setChart(chart.get());
        shape.setVertAxis(axis);
        shape.Bmp = Filled(0x00FFFF);
        shape.UpBmp = Filled(0x0000FF);
        shape.DownBmp = Filled(0xFF0000);
        shape.setPoints(40, 400, 60, 300); // x 400..600, rows 200..300
    }
    TChartShapeEx shape;
};

TEST(ChartShape, ShowsThePictureOfItsState)
{
    struct Case {
        int upDown;
        kit::Color colour;
    };
    // A zero UpDown shows Bmp, any positive value shows UpBmp and any negative value shows
    // DownBmp; the cases 5 and -3 check that only the sign counts, not the size.
    const Case cases[] = {{0, 0x00FFFF}, {1, 0x0000FF}, {5, 0x0000FF}, {-1, 0xFF0000}, {-3, 0xFF0000}};
    ShapeFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upDown);
        f.shape.UpDown = c.upDown;
        f.chart->repaintChart();
        const QImage img = f.chart->snapshot();
        EXPECT_EQ(f.pixel(img, 500, 250), c.colour);
        // stretched over the whole rectangle
        EXPECT_EQ(f.pixel(img, 400, 200), c.colour);
        EXPECT_EQ(f.pixel(img, 600, 300), c.colour);
        // Column 601 is the first one past the rectangle's right edge, so a white pixel there
        // shows that the stretched picture does not spill over.
        EXPECT_EQ(f.pixel(img, 601, 250), 0xFFFFFFu);
    }
}

TEST(ChartShape, MarginMovesThePictureDown)
{
    ShapeFixture f;
    f.shape.UpDown = 1;
    // The shape's rectangle is rows 200..300, and MarginUp 10 shifts it to rows 210..310. The
    // white pixels at rows 209 and 311 show that the picture moves down without changing its
    // height.
    f.shape.MarginUp = 10;
    const QImage img = f.chart->snapshot();
    EXPECT_EQ(f.pixel(img, 500, 209), 0xFFFFFFu);
    EXPECT_EQ(f.pixel(img, 500, 210), 0x0000FFu);
    EXPECT_EQ(f.pixel(img, 500, 310), 0x0000FFu);
    EXPECT_EQ(f.pixel(img, 500, 311), 0xFFFFFFu);
}

TEST(ChartShape, EmptyPictureShowsOnlyTheText)
{
    ShapeFixture f;
    f.shape.UpDown = -3;
    f.shape.DownBmp = QPixmap();
    f.shape.text = QStringLiteral("MMMM");
    const QImage img = f.chart->snapshot();
    // ink counts every non-white pixel inside the rectangle. picture counts red (DownBmp) and cyan
    // (Bmp) pixels, so text is drawn but the empty picture is not replaced by the default one.
    int ink = 0, picture = 0;
    for (int y = 200; y <= 300; ++y)
        for (int x = 400; x <= 600; ++x) {
            const kit::Color c = f.pixel(img, x, y);
            ink += c != 0xFFFFFFu;
            picture += c == 0xFF0000u || c == 0x00FFFFu;
        }
    EXPECT_GT(ink, 0);
    EXPECT_EQ(picture, 0);
}

TEST(ChartShape, OutsideThePlotAreaNothingIsDrawn)
{
    ShapeFixture f;
    f.shape.text = QStringLiteral("MMMM");
    // Bars 120..140 lie beyond the bottom axis maximum of 100 that is set below.
    f.shape.setPoints(120, 400, 140, 300); // right of the plot area
    f.chart->resize(1600, 620);            // room to the right of the area
    // A 600-pixel right margin keeps the shape's screen rectangle on the image while it stays
    // outside chartRect.
    f.chart->setMargins(0, 0, 600, 0);
    f.chart->bottomAxis().setMinMax(0, 100);
    const QImage img = f.chart->snapshot();
    // Checks that the shape really lies beyond the plot area, so the white scan below tests
    // clipping and not an empty place.
    ASSERT_GT(f.shape.screenBounds().left(), f.chart->chartRect().right());
    const QRect b = f.shape.screenBounds();
    // Samples every fifth pixel, and caps x at the image's last column because the bounds may
    // reach past the image.
    for (int y = b.top(); y <= b.bottom(); y += 5)
        for (int x = b.left(); x <= std::min(b.right(), img.width() - 1); x += 5)
            ASSERT_EQ(f.pixel(img, x, y), 0xFFFFFFu) << x << "," << y;
}

// Checks the hexagon tool's defaults: its name and a 90x90 size. SetTop(600 - 90) puts its top at
// 510.
TEST(HexaSeries, KeepsItsPlaceAndSize)
{
    enginetest::ChartFixture f;
    TKivHexaSeries hexa(f.chart.get());
    EXPECT_EQ(hexa.Name(), QStringLiteral("HexaSeries"));
    EXPECT_EQ(hexa.Height(), 90);
    EXPECT_EQ(hexa.Width(), 90);
    hexa.SetTop(600 - hexa.Height());
    EXPECT_EQ(hexa.Top(), 510);
    // Index 0 shows that the constructor added the tool to the chart's tool list.
    EXPECT_EQ(f.chart->toolIndex(&hexa), 0);
}

} // namespace
