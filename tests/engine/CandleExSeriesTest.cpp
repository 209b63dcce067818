// The effect candle series, the Darvas box series and the blinking line
// series: candle colours, drawing modes and widths, the effect phases, the
// boxes over runs of candles, the blink phases and the marks on changes.
#include <gtest/gtest.h>

#include "UKivCandleExSeries.h"
#include "UKivDarvasExSeries.h"
#include "UKivLineSeries.h"
#include "engine_chart_fixture.h"

namespace {

constexpr kit::Color kUp = 0x0000FF, kDown = 0xFF0000, kWhite = 0xFFFFFF;

struct CandleFixture : enginetest::ChartFixture {
    CandleFixture()
    {
        series.setChart(chart.get());
        series.setVertAxis(axis);
        series.upColor = kUp;
        series.downColor = kDown;
        series.candleWidth = 4;
    }
    // A candle per bar: open, close; high and low 10 beyond them.
    void Add(double o, double c, double size = 0, double effect = 0)
    {
        const int i = series.count();
        series.AddOHLCEx(i, o, std::max(o, c) + 10, std::min(o, c) - 10, c, size, effect);
    }
    TCandleExSeries series;
};

TEST(CandleExSeries, ColoursCandlesByOpenCloseAndThePreviousClose)
{
    CandleFixture f;
    f.Add(100, 100); // first doji: up
    f.Add(100, 120); // rising: up
    f.Add(130, 110); // falling: down
    f.Add(110, 110); // doji at the previous close: up
    f.Add(105, 105); // doji after a higher close: down
    f.Add(90, 90);   // doji after a higher close: down
    f.Add(95, 95);   // doji after a lower close: up
    const QImage img = f.chart->snapshot();
    const kit::Color expected[] = {kUp, kUp, kDown, kUp, kDown, kDown, kUp};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.series.pointColor(i), expected[i]);
        EXPECT_EQ(f.pixel(img, f.col(i), f.row(f.series.close(i))), expected[i]);
    }

    // an inverted axis exchanges the two colours
    f.axis->setInverted(true);
    f.chart->snapshot();
    EXPECT_EQ(f.series.pointColor(1), kDown);
    EXPECT_EQ(f.series.pointColor(2), kUp);
}

TEST(CandleExSeries, ModesDrawTheLastOrEveryCandleOrNothing)
{
    CandleFixture f;
    for (int i = 0; i < 50; ++i)
        f.Add(100 + i, 120 + i);
    f.series.SetMode(1);
    QImage img = f.chart->snapshot();
    auto drawn = [&](int i) { return f.pixel(img, f.col(i), f.row(f.series.close(i)) + 1) != kWhite; };
    EXPECT_FALSE(drawn(10));
    EXPECT_FALSE(drawn(48));
    EXPECT_TRUE(drawn(49));

    f.series.SetMode(2);
    img = f.chart->snapshot();
    EXPECT_TRUE(drawn(10));
    EXPECT_TRUE(drawn(49));

    f.series.SetMode(3);
    img = f.chart->snapshot();
    for (int i : {0, 10, 49})
        EXPECT_FALSE(drawn(i));
}

TEST(CandleExSeries, SizeGivesTheCandleWidth)
{
    // 8 pixels per bar: Size s spans 8 s pixels around bar 50 (pixel 400)
    struct Case {
        double size;
        int width;
    };
    const Case cases[] = {
        {0, 5},      // no size: a fixed width
        {0.25, 1},   // w = 1
        {0.375, 1},  // w = 2: never a zero width
        {0.5, 1},    // w = 3 -> w - 2
        {0.75, 3},   // w = 5 -> w - 2
        {2.625, 18}, // w = 20 -> w - 2
        {2.75, 17},  // w = 21 -> w - 4
        {-0.5, 1},   // a negative span
    };
    CandleFixture f;
    f.chart->bottomAxis().setMinMax(0, 125);
    for (const Case& c : cases) {
        f.series.clear();
        f.series.AddOHLCEx(50, 100, 110, 90, 105, c.size, 0);
        SCOPED_TRACE(c.size);
        EXPECT_EQ(f.series.SizeWidth(0), c.width);
    }

    // mode 2 draws the body w + 1 columns wide at that width
    f.series.clear();
    f.series.SetMode(2);
    f.series.AddOHLCEx(50, 100, 110, 90, 200, 0.75, 0);
    const QImage img = f.chart->snapshot();
    const int x = f.col(50), y = f.row(150);
    ASSERT_EQ(x, 400);
    EXPECT_NE(f.pixel(img, x - 1, y), kWhite);
    EXPECT_NE(f.pixel(img, x + 2, y), kWhite);
    EXPECT_EQ(f.pixel(img, x - 2, y), kWhite);
    EXPECT_EQ(f.pixel(img, x + 3, y), kWhite);
}

TEST(CandleExSeries, EffectTimerRunsItsPhases)
{
    CandleFixture f;
    TCandleExSeries& s = f.series;
    QTimer& t = s.EffectTimer();
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(t.interval(), 100);

    s.SetEffect(true);
    EXPECT_TRUE(t.isActive());
    s.EffectTick(); // effect shown for EffectKeep tenths
    EXPECT_EQ(s.EffectPhase(), 1);
    EXPECT_EQ(t.interval(), 2000);
    s.EffectTick(); // normal look for EffectTime tenths
    EXPECT_EQ(s.EffectPhase(), 0);
    EXPECT_EQ(t.interval(), 100);
    s.EffectTick();
    EXPECT_EQ(s.EffectPhase(), 1);

    // writing 0 stops the timer at once; switched on again, its first tick
    // stops it and returns to the normal phase
    s.SetEffectKeep(0);
    EXPECT_FALSE(t.isActive());
    s.SetEffect(true);
    EXPECT_TRUE(t.isActive());
    s.EffectTick();
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(s.EffectPhase(), 0);

    s.SetEffectKeep(20);
    s.SetEffect(true);
    s.SetEffectTime(0);
    EXPECT_FALSE(t.isActive());
    s.SetEffect(false);
    EXPECT_FALSE(t.isActive());
}

TEST(CandleExSeries, EffectPhaseRecoloursAndWidensMarkedCandles)
{
    CandleFixture f;
    TCandleExSeries& s = f.series;
    s.candleWidth = 5; // w1 = 2, w2 = 3: widened to x - 4 .. x + 6
    // candles on every other bar, so that widened bodies stay apart
    s.AddOHLCEx(2, 100, 210, 90, 200, 0, 0);
    s.AddOHLCEx(4, 100, 210, 90, 200, 0, 1);
    s.AddOHLCEx(6, 100, 210, 90, 200, 0, 2);
    s.AddOHLCEx(8, 200, 210, 90, 100, 0, 3);
    s.SetEffect(true);
    s.EffectTick();
    ASSERT_EQ(s.EffectPhase(), 1);
    const QImage img = f.chart->snapshot();
    EXPECT_EQ(s.pointColor(0), kUp);
    EXPECT_EQ(s.pointColor(1), s.EffectDownColor);
    EXPECT_EQ(s.pointColor(2), s.EffectUpColor);
    EXPECT_EQ(s.pointColor(3), kDown); // effect 3 only widens

    const int y = f.row(150);
    auto body = [&](int i, int dx) { return f.pixel(img, f.col(s.x(i)) + dx, y); };
    EXPECT_EQ(body(0, -2), kUp);
    EXPECT_EQ(body(0, 3), kUp);
    EXPECT_EQ(body(0, -3), kWhite);
    EXPECT_EQ(body(0, 4), kWhite);
    EXPECT_EQ(body(3, -4), kDown);
    EXPECT_EQ(body(3, 6), kDown);
    EXPECT_EQ(body(3, -5), kWhite);
    EXPECT_EQ(body(3, 7), kWhite);

    // in the normal phase nothing is marked
    s.EffectTick();
    f.chart->snapshot();
    EXPECT_EQ(s.pointColor(2), kUp);
}

TEST(CandleExSeries, AddInAModeTakesSeriesPositionTwoWhenThereIsOne)
{
    CandleFixture f; // the candle series is the chart's only series
    f.series.SetMode(1);
    f.Add(100, 110); // no position 2: nothing moves
    EXPECT_EQ(f.chart->seriesIndex(&f.series), 0);

    kit::LineSeries a(f.chart.get()), b(f.chart.get()), c(f.chart.get());
    f.Add(100, 110);
    EXPECT_EQ(f.chart->seriesIndex(&f.series), 2);
    EXPECT_EQ(f.chart->seriesIndex(&b), 0);
    f.series.SetMode(0);
    f.Add(100, 110);
    EXPECT_EQ(f.chart->seriesIndex(&f.series), 2);
}

TEST(CandleExSeries, FindYMinMaxKeepsTheFirstExtremes)
{
    CandleFixture f;
    f.Add(100, 110); // high 120, low 90
    f.Add(100, 110); // equal extremes
    f.Add(100, 150); // high 160
    f.Add(60, 70);   // low 50
    int minPos = -1, maxPos = -1;
    double minValue = 1e9, maxValue = -1e9;
    f.series.FindYMinMax(0, 1, minPos, maxPos, minValue, maxValue);
    EXPECT_EQ(f.series.MaxXPos, 0);
    EXPECT_EQ(f.series.MinXPos, 0);
    EXPECT_EQ(maxValue, 120);
    EXPECT_EQ(minValue, 90);

    // positions past the last point are skipped; narrower values stay
    minValue = 0;
    maxValue = 1000;
    minPos = maxPos = -7;
    f.series.FindYMinMax(1, 99, minPos, maxPos, minValue, maxValue);
    EXPECT_EQ(f.series.MaxXPos, 2);
    EXPECT_EQ(f.series.MinXPos, 3);
    EXPECT_EQ(minPos, -7);
    EXPECT_EQ(maxPos, -7);
    EXPECT_EQ(maxValue, 1000);
}

TEST(DarvasExSeries, RunsAnchorAtTheBarBefore)
{
    // bars 0-2 rising, 3 falling, 4-6 rising, 7 falling
    const bool up[] = {true, true, true, false, true, true, true, false};
    auto rising = [&](int b) { return up[b]; };
    using Runs = std::vector<std::pair<int, int>>;
    EXPECT_EQ(DarvasRuns(8, rising, 0, 7), (Runs{{0, 2}, {2, 3}, {3, 6}, {6, 7}}));
    // a view from bar 5 starts at the run holding it
    EXPECT_EQ(DarvasRuns(8, rising, 5, 7), (Runs{{3, 6}, {6, 7}}));
    // fewer than two bars: no boxes
    EXPECT_TRUE(DarvasRuns(1, rising, 0, 0).empty());
    EXPECT_TRUE(DarvasRuns(0, rising, 0, 0).empty());
    // a single bar run at bar 0 still gets its box (anchor 0, next bar exists)
    const bool alt[] = {true, false};
    EXPECT_EQ(DarvasRuns(2, [&](int b) { return alt[b]; }, 0, 1), (Runs{{0, 0}, {0, 1}}));
}

TEST(DarvasExSeries, DrawsBoxesFromTheBarBeforeEachRun)
{
    enginetest::ChartFixture f;
    TDarvasExSeries s(f.chart.get());
    s.setVertAxis(f.axis);
    // bars 0-2 rising, 3 falling, 4-6 rising; Size 0 gives width 5
    const double oc[][2] = {{100, 110}, {110, 120}, {120, 130}, {130, 100}, {150, 160}, {160, 170}, {170, 200}};
    for (int i = 0; i < 7; ++i)
        s.AddOHLCEx(i, oc[i][0], oc[i][1] + 5, oc[i][0] - 5, oc[i][1], 0, 0);
    const QImage img = f.chart->snapshot();
    ASSERT_EQ(s.NumBoxes(), 3);
    const TDarvasBox& first = s.Boxes()[0];
    // the first run's box starts at the right edge of bar 0 and its top is
    // the open of bar 1
    EXPECT_EQ(first.Left, f.col(0) + 2);
    EXPECT_EQ(first.Top, f.row(110));
    EXPECT_EQ(first.Right, f.col(2) + 2);
    EXPECT_EQ(first.Bottom, f.row(130));
    const TDarvasBox& last = s.Boxes()[2];
    EXPECT_EQ(last.Left, f.col(3) + 2);
    EXPECT_EQ(last.Right, f.col(6) + 2);
    EXPECT_EQ(last.Top, f.row(150));
    EXPECT_EQ(last.Bottom, f.row(200));
    EXPECT_TRUE(last.Rising());
    EXPECT_FALSE(s.Boxes()[1].Rising());

    // outlined, not filled: the outline is reddish, the inside white; the
    // candles are not drawn
    const int midY = (last.Top + last.Bottom) / 2;
    const QColor edge = img.pixelColor(last.Left, midY);
    EXPECT_GT(edge.red(), edge.blue());
    EXPECT_NE(kit::fromQColor(edge), kWhite);
    EXPECT_EQ(f.pixel(img, f.col(5) + 1, midY), kWhite);

    // filled boxes with VisibleBox: ColorUp blended at 70 %
    s.VisibleBox = true;
    f.chart->repaintChart();
    const QImage filled = f.chart->snapshot();
    const QColor inside = filled.pixelColor(f.col(5) + 1, midY);
    EXPECT_NEAR(inside.blue(), 255 - 0.3 * (255 - 0xB3), 2);
    EXPECT_EQ(inside.red(), 255);
}

TEST(LineExSeries, ContrastColour)
{
    EXPECT_EQ(TLineExSeries::ContrastColor(0x0000FF), 0xFFFF00u);
    EXPECT_EQ(TLineExSeries::ContrastColor(0x808080), 0xFFFFFFu);
    EXPECT_EQ(TLineExSeries::ContrastColor(0x818181), 0x000000u);
    EXPECT_EQ(TLineExSeries::ContrastColor(0x00FF80), 0xFF00FFu);
}

TEST(LineExSeries, TargetColouredPointsBlinkAgainstTheContrast)
{
    enginetest::ChartFixture f;
    TLineExSeries s(f.chart.get());
    s.setVertAxis(f.axis);
    s.color = 0x008000;
    for (int i = 0; i < 10; ++i)
        s.addXY(i, 300, i < 5 ? kit::clDefault : kit::Color(0x0000FF));
    s.SetTargetColor(0x0000FF);
    EXPECT_EQ(s.InvertColor, 0xFFFF00u);
    QTimer& t = s.BlinkTimer();
    EXPECT_FALSE(t.isActive());
    s.SetBlink(true);
    EXPECT_TRUE(t.isActive());
    EXPECT_EQ(t.interval(), 3000);

    const int y = f.row(300);
    auto at = [&](const QImage& img, int bar) { return f.pixel(img, f.col(bar) + 5, y); };
    QImage img = f.chart->snapshot();
    EXPECT_EQ(at(img, 7), 0x0000FFu);
    EXPECT_EQ(at(img, 2), 0x008000u);

    s.BlinkTick(); // 1 s of contrast
    EXPECT_TRUE(s.BlinkMode);
    EXPECT_EQ(t.interval(), 1000);
    img = f.chart->snapshot();
    EXPECT_EQ(at(img, 7), 0xFFFF00u);
    EXPECT_EQ(at(img, 2), 0x008000u);

    s.BlinkTick(); // 3 s of target colour
    EXPECT_FALSE(s.BlinkMode);
    EXPECT_EQ(t.interval(), 3000);
    img = f.chart->snapshot();
    EXPECT_EQ(at(img, 7), 0x0000FFu);

    // Blink off shows the stored colours; no target stops the timer
    s.BlinkTick();
    s.SetBlink(false);
    EXPECT_FALSE(t.isActive());
    img = f.chart->snapshot();
    EXPECT_EQ(at(img, 7), 0x0000FFu);
    TLineExSeries plain;
    plain.SetBlink(true);
    plain.BlinkTick();
    EXPECT_FALSE(plain.BlinkTimer().isActive());
}

struct LineMarks : TLineExSeries {
    using TLineExSeries::markVisible;
};

TEST(LineExSeries, MarksOnlyWhereTheValueChanges)
{
    LineMarks s;
    for (double v : {5.0, 5.0, 6.0, 6.0, 5.0})
        s.addXY(s.count(), v);
    const bool expected[] = {true, false, true, false, true};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.markVisible(i), expected[i]) << i;
}

} // namespace
