// The signal mark series and the sell/buy mark series: marks placed,
// replaced and removed per bar, their stacking and rows, the pictures and
// labels they choose, the vertical range of the signal marks, and the
// recolouring of the arrows.
#include <gtest/gtest.h>

#include <algorithm>

#include "UKivMarkPictures.h"
#include "UKivSellBuySeries.h"
#include "UKivSignalSeries.h"
#include "engine_chart_fixture.h"
#include "frame_compare.h"

namespace {

// Stand-ins for two chart functions: only their addresses matter.
TChartFunction* const FuncA = reinterpret_cast<TChartFunction*>(0x1000);
TChartFunction* const FuncB = reinterpret_cast<TChartFunction*>(0x2000);

int CountPixels(const QImage& img, kit::Color c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).alpha() == 255 && kit::fromQColor(img.pixelColor(x, y)) == c)
                ++n;
    return n;
}

struct SignalFixture : enginetest::ChartFixture {
    SignalFixture()
    {
        series.setChart(chart.get());
        series.setVertAxis(axis);
    }
    TSignalSeries series;
};

TEST(SignalSeries, PlacesReplacesAndRemovesMarksPerBar)
{
    SignalFixture f;
    TSignalSeries& s = f.series;

    // clearing a bar without marks adds nothing
    EXPECT_EQ(s.Signal(FuncA, 5, 0, 0, "X", 0, ""), nullptr);
    EXPECT_EQ(s.count(), 0);

    // two functions buying the same bar: one point, two items in placing order
    TSignalList* list = s.Signal(FuncA, 5, 2, 100, "B", 0, "a");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(s.Signal(FuncB, 5, 2, 90, "B", 0, "b"), list);
    EXPECT_EQ(s.count(), 1);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Items(0)->FFunc, FuncA);
    EXPECT_EQ(list->Items(1)->FFunc, FuncB);
    EXPECT_EQ(list->FLow, 90);
    // the first item of a new list copied the list's low while it was 0
    EXPECT_EQ(list->Items(0)->FLow, 0);
    EXPECT_EQ(list->Items(1)->FLow, 90);
    EXPECT_EQ(list->Items(2), nullptr);
    EXPECT_EQ(list->Items(-1), nullptr);

    // the same function, name, kind and picture again: only the label changes
    s.Signal(FuncA, 5, 2, 95, "B", 0, "a2");
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Items(0)->FMark, "a2");
    // another picture number of the same name is another mark
    s.Signal(FuncA, 5, 2, 95, "B", 1, "p1");
    EXPECT_EQ(list->Count(), 3);
    // a sell of that name on the same bar
    s.Signal(FuncA, 5, 1, 120, "B", 0, "s");
    EXPECT_EQ(list->Count(), 4);
    EXPECT_EQ(list->FHigh, 120);

    // kind 0 removes every kind of that function and name, nothing of others
    EXPECT_EQ(s.Signal(FuncA, 5, 0, 0, "B", 0, ""), list);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Items(0)->FFunc, FuncB);
    EXPECT_EQ(s.Signal(FuncA, 5, 0, 0, "other", 0, ""), list);
    EXPECT_EQ(list->Count(), 1);
    // the last mark gone: list and point go
    EXPECT_EQ(s.Signal(FuncB, 5, 0, 0, "B", 0, ""), nullptr);
    EXPECT_EQ(s.count(), 0);
    EXPECT_EQ(s.List(5), nullptr);
}

TEST(SignalSeries, ClearSignalKeepsPointsAndClearFreesThem)
{
    SignalFixture f;
    TSignalSeries& s = f.series;
    s.Signal(FuncA, 3, 2, 100, "B", 0, "");
    s.Signal(FuncB, 3, 1, 110, "S", 0, "");
    s.Signal(FuncA, 7, 1, 110, "S", 0, "");
    s.ClearSignal(FuncA);
    EXPECT_EQ(s.count(), 2);
    ASSERT_NE(s.List(7), nullptr);
    EXPECT_EQ(s.List(7)->Count(), 0);
    EXPECT_EQ(s.List(3)->Count(), 1);

    // a bar emptied by ClearSignal leaves the vertical range alone
    int minPos = -1, maxPos = -1;
    double minValue = 1e9, maxValue = -1e9;
    s.FindYMinMax(7, minPos, maxPos, minValue, maxValue);
    EXPECT_EQ(maxPos, -1);
    EXPECT_EQ(maxValue, -1e9);

    s.clear();
    EXPECT_EQ(s.count(), 0);
    EXPECT_EQ(s.List(3), nullptr);
}

TEST(SignalSeries, StacksPicturesPerSideOfTheBar)
{
    SignalFixture f;
    TSignalSeries& s = f.series;
    s.marks().visible = true;
    TSignalList* list = s.Signal(FuncA, 50, 2, 300, "B1", 0, "first");
    s.Signal(FuncB, 50, 2, 300, "B2", 0, "");
    s.Signal(FuncA, 50, 1, 400, "S1", 0, "");
    s.Signal(FuncB, 50, 1, 400, "S2", 2, "");
    const QImage img = f.chart->snapshot();

    const int low = f.row(300), high = f.row(400), x = f.col(50);
    // first buy: top = low - 17 div 2 + 10, label and next row = bottom + 5
    EXPECT_EQ(list->Items(0)->FPos, low + 2 + 17 + 5);
    // the second buy hangs from the first one's next row
    const int second = list->Items(0)->FPos;
    EXPECT_EQ(list->Items(1)->FPos, second - 8 + 10 + 17 + 5);
    EXPECT_EQ(list->FPosBuy, list->Items(1)->FPos);
    // first sell: bottom = high - 8, top = bottom - 17, next row = top - 10
    EXPECT_EQ(list->Items(2)->FPos, high - 8 - 17 - 10);
    // the second sell (24 x 24) stands on the first one's next row
    const int third = list->Items(2)->FPos;
    EXPECT_EQ(list->Items(3)->FPos, third - 12 - 24 - 10);
    EXPECT_EQ(list->FPosSell, list->Items(3)->FPos);
    EXPECT_EQ(s.PointerHeight(), 24);

    // the pictures are drawn 5 pixels lower than their rectangles: the first
    // buy arrow's tip sits on row top + 5, with nothing above it
    const int tip = low + 2 + 5;
    EXPECT_EQ(f.pixel(img, x, tip), 0x0000FFu);
    EXPECT_EQ(f.pixel(img, x, tip - 1), 0xFFFFFFu);
    // the first sell arrow's tip is its rectangle's last row, moved down
    const int sellTip = high - 8 - 1 + 5;
    EXPECT_EQ(f.pixel(img, x, sellTip), 0xFF0000u);
    EXPECT_EQ(f.pixel(img, x, sellTip + 1), 0xFFFFFFu);
}

TEST(SignalSeries, KindZeroOrAboveSevenEndsTheBarsDrawing)
{
    SignalFixture f;
    TSignalSeries& s = f.series;
    TSignalList* list = s.Signal(FuncA, 50, 2, 300, "B", 0, "");
    list->Signal(FuncA, "odd", 8, 0, "", 0, 0, 0);
    s.Signal(FuncB, 50, 1, 400, "S", 0, "");
    f.chart->snapshot();
    EXPECT_NE(list->Items(0)->FPos, 0);
    EXPECT_EQ(list->Items(2)->FPos, 0); // never reached
}

// A render of part of the frame (a tick's columns) draws the pictures of
// the bars in and around its columns and no others, and leaves the frame
// and the size of the last picture (which widens the vertical range) as a
// whole render does.
TEST(SignalSeries, APartialRenderDrawsTheBarsOfItsColumnsOnly)
{
    SignalFixture f;
    TSignalSeries& s = f.series;
    // Buys and sells on bars 40 to 60, every third a 24 x 24 arrow reaching
    // 12 px to each side over its 10-px neighbours; a small sell at the
    // left, a big buy last in view.
    for (int x = 40; x <= 60; ++x)
        s.Signal(FuncA, x, x % 2 ? 1 : 2, x % 2 ? 400 : 300, "M", x % 3, "");
    s.Signal(FuncA, 10, 1, 400, "S", 0, "");
    s.Signal(FuncA, 95, 2, 300, "B", 2, "");
    f.chart->renderFrameIfDirty();
    ASSERT_EQ(s.PointerHeight(), 24);
    const auto unplaced = [&](int x) { return s.List(x)->Items(0)->FPos == -1; };
    for (int x : {10, 40, 50, 60, 95})
        s.List(x)->Items(0)->FPos = -1;

    const quint64 partial = f.chart->partialRenders();
    f.chart->invalidateRect(QRect(f.col(50) - 1, 0, 3, 620));
    f.chart->renderFrameIfDirty();
    EXPECT_EQ(f.chart->partialRenders(), partial + 1);
    EXPECT_FALSE(unplaced(50));
    for (int x : {10, 40, 60, 95})
        EXPECT_TRUE(unplaced(x)) << "bar " << x << " drawn by a render of bar 50's columns";
    EXPECT_EQ(s.PointerHeight(), 24);

    // Only the small sell drawn: the size stays the last bar's.
    f.chart->invalidateRect(QRect(f.col(10) - 1, 0, 3, 620));
    f.chart->renderFrameIfDirty();
    EXPECT_FALSE(unplaced(10));
    EXPECT_EQ(s.PointerHeight(), 24);
    EXPECT_EQ(kivtest::PixelsOffTheWholeRender(*f.chart, "signal_marks_partial"), 0);
}

TEST(SignalSeries, ChoosesPicturesAndLabelsByKindAndNumber)
{
    struct Case {
        int kind, image;
        TMarkPicture signal, sellBuy;
        bool signalLabel, sellBuyLabel;
    };
    const Case cases[] = {
        {2, 0, TMarkPicture::Buy1, TMarkPicture::Buy1, true, true},
        {2, 1, TMarkPicture::Buy2, TMarkPicture::Buy2, true, true},
        {2, 2, TMarkPicture::Buy3, TMarkPicture::Buy3, true, true},
        {2, 4, TMarkPicture::Buy1, TMarkPicture::Buy1, true, true}, // a buy with 4 keeps its label
        {1, 1, TMarkPicture::Sell2, TMarkPicture::Sell2, true, true},
        {1, 2, TMarkPicture::Sell3, TMarkPicture::Sell3, true, true},
        {1, 3, TMarkPicture::LossCut, TMarkPicture::LossCut, false, false},
        {1, 4, TMarkPicture::Apple, TMarkPicture::Apple, false, false},
        {3, 5, TMarkPicture::Insurance, TMarkPicture::Insurance, false, false},
        {1, 8, TMarkPicture::Sell1, TMarkPicture::Sell1, false, false},
        {1, 9, TMarkPicture::Smile1, TMarkPicture::Sell1, true, false},
        {2, 9, TMarkPicture::Smile1, TMarkPicture::Buy1, true, true},
        {2, 10, TMarkPicture::Smile2, TMarkPicture::Buy1, true, true},
        {1, 10, TMarkPicture::Smile3, TMarkPicture::Sell1, true, false},
        {4, 11, TMarkPicture::BigSmile1, TMarkPicture::Sell1, true, true},
        {2, 12, TMarkPicture::BigSmile2, TMarkPicture::Buy1, true, true},
        {1, 12, TMarkPicture::BigSmile3, TMarkPicture::Sell1, true, false},
        {4, 1, TMarkPicture::Sell2, TMarkPicture::Sell2, true, true}, // kind 4 hangs below with sell pictures
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " picture " << c.image);
        EXPECT_EQ(SignalPicture(c.kind, c.image), c.signal);
        EXPECT_EQ(SellBuyPicture(c.kind, c.image), c.sellBuy);
        EXPECT_EQ(SignalLabelShown(c.kind, c.image), c.signalLabel);
        EXPECT_EQ(SellBuyLabelShown(c.kind, c.image), c.sellBuyLabel);
    }
}

TEST(SignalSeries, PicturesHaveTheirNamesAndSizes)
{
    struct Case {
        TMarkPicture p;
        const char* name;
        int w, h;
    };
    const Case cases[] = {
        {TMarkPicture::Buy1, "BUY1_ARROW", 17, 17}, {TMarkPicture::Buy2, "BUY2_ARROW", 17, 17},
        {TMarkPicture::Buy3, "BUY3_ARROW", 24, 24}, {TMarkPicture::Sell1, "SELL1_ARROW", 17, 17},
        {TMarkPicture::Sell2, "SELL2_ARROW", 17, 17}, {TMarkPicture::Sell3, "SELL3_ARROW", 24, 24},
        {TMarkPicture::LossCut, "SELL_LOSSCUT", 20, 31}, {TMarkPicture::Apple, "SELL_APPLE", 20, 34},
        {TMarkPicture::Insurance, "SELL_INSURANCE", 20, 34}, {TMarkPicture::Smile1, "SMILE1", 15, 15},
        {TMarkPicture::Smile2, "SMILE2", 15, 15}, {TMarkPicture::Smile3, "SMILE3", 15, 15},
        {TMarkPicture::BigSmile1, "BIGSMILE1", 27, 27}, {TMarkPicture::BigSmile2, "BIGSMILE2", 26, 26},
        {TMarkPicture::BigSmile3, "BIGSMILE3", 26, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(MarkPictureName(c.p), c.name);
        const QImage img = DrawMarkPicture(c.p);
        EXPECT_EQ(img.size(), QSize(c.w, c.h));
        // drawn on a transparent background, with something on it
        EXPECT_EQ(img.pixelColor(0, c.h - 1).alpha(), 0);
        int opaque = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                opaque += img.pixelColor(x, y).alpha() == 255;
        EXPECT_GT(opaque, c.w * c.h / 5);
    }
}

TEST(SignalSeries, FindYMinMaxTakesInTheFirstMarksPicture)
{
    SignalFixture f;
    TSignalSeries& s = f.series;
    s.Signal(FuncA, 10, 2, 300, "B", 0, "");
    s.Signal(FuncA, 20, 1, 400, "S", 0, "");

    // before any drawing the pointer height is 17: 300 - (17 + 5) units
    int minPos = -1, maxPos = -1;
    double minValue = 1e9, maxValue = -1e9;
    s.FindYMinMax(10, minPos, maxPos, minValue, maxValue);
    EXPECT_EQ(minPos, 10);
    EXPECT_DOUBLE_EQ(minValue, 300 - 22);
    s.FindYMinMax(20, minPos, maxPos, minValue, maxValue);
    EXPECT_EQ(maxPos, 20);
    EXPECT_DOUBLE_EQ(maxValue, 400 + 22);

    // a value that is not above 0 is not taken in
    SignalFixture g;
    g.series.Signal(FuncA, 10, 2, 10, "B", 0, "");
    minPos = -1;
    minValue = 1e9;
    g.series.FindYMinMax(10, minPos, maxPos, minValue, maxValue);
    EXPECT_EQ(minPos, -1);

    // after drawing a 24-pixel picture that height counts
    s.Signal(FuncB, 30, 2, 300, "B", 2, "");
    f.chart->snapshot();
    minValue = 1e9;
    s.FindYMinMax(30, minPos, maxPos, minValue, maxValue);
    EXPECT_DOUBLE_EQ(minValue, 300 - 29);
}

TEST(SignalSeries, BuyColorRecoloursTheThreeBuyArrows)
{
    SignalFixture f;
    TSignalSeries& s = f.series;
    const TMarkPicture buys[] = {TMarkPicture::Buy1, TMarkPicture::Buy2, TMarkPicture::Buy3};
    int red[3];
    for (int i = 0; i < 3; ++i) {
        red[i] = CountPixels(s.Pictures().Image(buys[i]), 0x0000FF);
        ASSERT_GT(red[i], 0);
    }
    const QImage sellBefore = s.Pictures().Image(TMarkPicture::Sell1);
    const QImage smileBefore = s.Pictures().Image(TMarkPicture::Smile2); // red, but no arrow

    s.SetBuyColor(0x00FF00);
    EXPECT_EQ(s.BuyColor(), 0x00FF00u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(CountPixels(s.Pictures().Image(buys[i]), 0x0000FF), 0);
        EXPECT_EQ(CountPixels(s.Pictures().Image(buys[i]), 0x00FF00), red[i]);
    }
    EXPECT_EQ(s.Pictures().Image(TMarkPicture::Sell1), sellBefore);
    EXPECT_EQ(s.Pictures().Image(TMarkPicture::Smile2), smileBefore);
    const QImage after = s.Pictures().Image(TMarkPicture::Buy1);
    s.SetBuyColor(0x00FF00);
    EXPECT_EQ(s.Pictures().Image(TMarkPicture::Buy1), after);

    // a drawn buy arrow shows the new colour
    s.Signal(FuncA, 50, 2, 300, "B", 0, "");
    const QImage img = f.chart->snapshot();
    EXPECT_EQ(f.pixel(img, f.col(50), f.row(300) + 2 + 5 + 12), 0x00FF00u);

    // the sell side likewise, and another series keeps the defaults
    s.SetSellColor(0x808080);
    EXPECT_EQ(CountPixels(s.Pictures().Image(TMarkPicture::Sell3), 0xFF0000), 0);
    TSellBuySeries other;
    EXPECT_GT(CountPixels(other.Pictures().Image(TMarkPicture::Buy1), 0x0000FF), 0);
}

struct SellBuyFixture : enginetest::ChartFixture {
    SellBuyFixture()
    {
        series.setChart(chart.get());
        series.setVertAxis(axis);
    }
    TSellBuySeries series;
};

TEST(SellBuySeries, MarksStandAtTheirOwnPrices)
{
    SellBuyFixture f;
    TSellBuySeries& s = f.series;
    TSellBuyList* list = s.AddSellBuy(40, 100, 1, "A", 0, "a");
    s.AddSellBuy(40, 110, 1, "B", 2, "b");
    s.AddSellBuy(40, 90, 2, "C", 0, "c");
    f.chart->snapshot();
    ASSERT_EQ(list->Count(), 3);
    // each sell above its own price, no stacking
    EXPECT_EQ(list->Items(0)->FPos, f.row(100) - 8 - 17 - 10);
    EXPECT_EQ(list->Items(1)->FPos, f.row(110) - 12 - 24 - 10);
    EXPECT_EQ(list->Items(2)->FPos, f.row(90) - 8 + 10 + 17 + 5);

    // the same name, kind and picture again moves the mark and its label
    s.AddSellBuy(40, 150, 1, "A", 0, "moved");
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Items(0)->FYValue, 150);
    EXPECT_EQ(list->Items(0)->FMark, "moved");
}

TEST(SellBuySeries, KindZeroRemovesOnlyMarksOfThatName)
{
    SellBuyFixture f;
    TSellBuySeries& s = f.series;
    // removing on a bar without marks adds nothing
    EXPECT_EQ(s.AddSellBuy(7, 0, 0, "S", 0, ""), nullptr);
    EXPECT_EQ(s.count(), 0);

    TSellBuyList* list = s.AddSellBuy(7, 100, 2, "S", 0, "");
    s.AddSellBuy(7, 120, 1, "S", 1, "");
    s.AddSellBuy(7, 130, 1, "T", 0, "");
    // an unknown name leaves the bar's marks and its point alone
    EXPECT_EQ(s.AddSellBuy(7, 0, 0, "unknown", 0, ""), list);
    EXPECT_EQ(list->Count(), 3);
    // a name's buy and sell both go
    EXPECT_EQ(s.AddSellBuy(7, 0, 0, "S", 0, ""), list);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Items(0)->FName, "T");

    // a placed mark taken back on its bar leaves no mark and no point
    EXPECT_EQ(s.AddSellBuy(7, 0, 0, "T", 0, ""), nullptr);
    EXPECT_EQ(s.count(), 0);
    EXPECT_EQ(s.List(7), nullptr);

    s.AddSellBuy(1, 10, 2, "X", 0, "");
    s.AddSellBuy(2, 10, 2, "X", 0, "");
    s.clear();
    EXPECT_EQ(s.count(), 0);
    EXPECT_EQ(s.List(1), nullptr);
}

// Pixels of exactly Color in the band where a label centred on X with its
// top at Top is drawn.
int LabelPixels(const QImage& img, int X, int Top, kit::Color Color)
{
    int n = 0;
    for (int y = std::max(Top, 0); y < std::min(Top + 20, img.height()); ++y)
        for (int x = std::max(X - 40, 0); x < std::min(X + 40, img.width()); ++x)
            if (kit::fromQColor(img.pixelColor(x, y)) == Color)
                ++n;
    return n;
}

TEST(MarkSeries, DrawLabelsOnlyWhereTheirRuleShowsThem)
{
    // a sell with picture 3 (loss-cut) hides its label in both series; a
    // smile number shows it on a signal mark but not on a sell/buy mark
    struct Case {
        int image;
        bool signalShown, sellBuyShown;
    };
    const Case cases[] = {{0, true, true}, {3, false, false}, {9, true, false}};
    const kit::Color text = 0x2A6B3C;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "picture " << c.image);
        SignalFixture sf;
        sf.series.marks().visible = true;
        sf.series.marks().textColor = text;
        TSignalList* signal = sf.series.Signal(FuncA, 50, 1, 300, "S", c.image, "label");
        const QImage signalImg = sf.chart->snapshot();
        EXPECT_EQ(LabelPixels(signalImg, sf.col(50), signal->Items(0)->FPos, text) > 0, c.signalShown);

        SellBuyFixture bf;
        bf.series.marks().visible = true;
        bf.series.marks().textColor = text;
        TSellBuyList* sellBuy = bf.series.AddSellBuy(50, 300, 1, "S", c.image, "label");
        const QImage sellBuyImg = bf.chart->snapshot();
        EXPECT_EQ(LabelPixels(sellBuyImg, bf.col(50), sellBuy->Items(0)->FPos, text) > 0, c.sellBuyShown);
    }
}

} // namespace
