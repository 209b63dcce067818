// The legend and annotation tools: the legend's text and colours by legend
// type, its number rules, when it draws nothing, and the click, double-click
// and hover behaviour the two tools share.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "KitSeriesKinds.h"
#include "UKivAnnotationTool.h"
#include "UKivLegendTool.h"
#include "UKivSetupItem.h"
#include "UKivSetupObject.h"
#include "engine_chart_fixture.h"

namespace {

// A non-null function pointer: the legend draws only when Func is set, as the "no function" case
// of DrawsNothingWithoutWhatItNeeds shows by leaving the text untouched with Func null.
TChartFunction* const Func = reinterpret_cast<TChartFunction*>(0x1000);

// A legend source built from plain fields, so each test sets the setup item, plot, series and
// flags directly and reads back what the legend made of them.
struct FakePlot : TLegendSource {
    FakePlot()
    {
        // Written first when the legend type holds ltStrategy, as in the expected text
        // "이동평균MA5(단순) (3) ".
        item.Strategy = "이동평균";
        // "LINE" keeps the title and value in the series colour; the cases switch to "AREA" or
        // "UPDOWN" to get black instead.
        plot.SetSeriesName("LINE");
        series.color = 0x008000;
    }
    const TSetupChartItem* SetupItem() const override { return &item; }
    const TSetupChartPlot* PlotSetup() const override { return &plot; }
    const std::string& ChartName() const override { return name; }
    // Series() is const but hands out a non-const pointer, so the const has to be cast away from
    // the member.
    kit::Series* Series() const override { return const_cast<kit::LineSeries*>(&series); }
    // With false here the legend draws nothing at all (the "no quote series" case).
    bool HasQuoteSeries() const override { return quote; }
    int QuoteFloat() const override { return floatDigits; }
    kit::Font LegendFont() const override { return font; }

    TSetupChartItem item;
    TSetupChartPlot plot;
    // The chart name is the title item, giving the "MA5" at the front of most expected texts.
    std::string name = "MA5";
    kit::LineSeries series;
    bool quote = true;
    int floatDigits = 0;
    kit::Font font;
};

struct Drawn {
    std::string text;
    std::vector<kit::Color> colours;
};

// Renders the legend onto a white 600 x 40 image and returns the text it built, with one colour
// per piece in drawing order; the colours come from Pieces(), not from the image.
Drawn Draw(TLegendTool& legend)
{
    QImage img(600, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    kit::Canvas c(p);
    // The default font, which ItemsLineUpFromTheLeftEdge also uses to measure each piece's width.
    c.reset(kit::Font{});
    legend.DrawLegend(c);
    Drawn d;
    d.text = legend.Text().toStdString();
    for (const auto& piece : legend.Pieces())
        d.colours.push_back(piece.Color);
    return d;
}

constexpr kit::Color kGreen = 0x008000, kBlack = 0, kRed = 0x0000FF, kBlue = 0xFF0000;

TEST(LegendTool, WritesItsItemsByLegendType)
{
    struct Case {
        const char* what;
        TLegendType type;
        std::vector<double> values;
        int multiplier = 0;
        const char* style = "LINE";
        std::string mode;
        std::string text;
        std::vector<kit::Color> colours;
    };
    // Traced from the table: a whole positive value prints with thousands separators and no
    // decimals (1234.4 gives "1,234", 7 gives "7"). A half keeps two decimals (0.5 gives "0.50"),
    // and so do zero and negatives shown with ltColorValue (-3 gives "-3.00", 0 gives "0.00"). A
    // multiplier of 1000 divides before rounding half to even: 123456 gives 123, 2500 gives 2, and
    // 1234567890 gives "1,234,568". With no values the text reads "N/A".
    const Case cases[] = {
        {"title and value in the line colour", {ltTitle, ltValue}, {1, 1234.4}, 0, "LINE", "", "MA5(1,234) ",
            {kGreen, kGreen}},
        {"value alone in the line colour", {ltValue}, {7}, 0, "LINE", "", "(7) ", {kGreen}},
        {"negative coloured value", {ltColorValue}, {-3}, 0, "LINE", "", "(-3.00) ", {kBlue}},
        {"positive coloured value", {ltColorValue}, {5}, 0, "LINE", "", "(5) ", {kRed}},
        {"zero coloured value", {ltColorValue}, {0}, 0, "LINE", "", "(0.00) ", {kBlack}},
        {"no values", {ltTitle, ltValue}, {}, 0, "LINE", "", "MA5(N/A) ", {kGreen, kGreen}},
        {"multiplier", {ltValue}, {123456}, 1000, "LINE", "", "(123) ", {kGreen}},
        {"multiplier, half to even", {ltValue}, {2500}, 1000, "LINE", "", "(2) ", {kGreen}},
        {"multiplier, separators", {ltValue}, {1234567890}, 1000, "LINE", "", "(1,234,568) ", {kGreen}},
        {"a half keeps two decimals", {ltValue}, {0.5}, 0, "LINE", "", "(0.50) ", {kGreen}},
        {"area title in black", {ltTitle}, {1}, 0, "AREA", "", "MA5", {kBlack}},
        {"up-down title in black", {ltTitle, ltValue}, {1}, 0, "UPDOWN", "", "MA5(1.00) ", {kBlack, kBlack}},
        {"every item; the value keeps the mode's colour", {ltStrategy, ltTitle, ltMode, ltValue}, {3}, 0, "LINE",
            "단순", "이동평균MA5(단순) (3) ", {kBlack, kGreen, kBlack, kBlack}},
        {"an empty mode legend is left out", {ltTitle, ltMode}, {3}, 0, "LINE", "", "MA5", {kGreen}},
    };
    // Each case builds a fresh plot and legend, so no value or setting leaks into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePlot plot;
        plot.plot.SetSeriesName(c.style);
        plot.plot.LegendType = c.type;
        plot.item.Multiplier = c.multiplier;
        plot.item.Legend = c.mode;
        // Each value goes on its own bar at the next index; the legend shows the last one, so {1,
        // 1234.4} shows 1,234.
        for (double v : c.values)
            plot.series.addXY(plot.series.count(), v);
        TLegendTool legend;
        legend.Func = Func;
        legend.PlotItem = &plot;
        // A left edge of 0 makes the legend draw nothing (see DrawsNothingWithoutWhatItNeeds), so
        // every case sets a positive one.
        legend.Shape().left = 10;
        const Drawn d = Draw(legend);
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.colours, c.colours);
    }
}

// Each piece starts where the previous one ends: with left = 10 the second starts at 10 plus the
// first piece's width in the default font.
TEST(LegendTool, ItemsLineUpFromTheLeftEdge)
{
    FakePlot plot;
    plot.plot.LegendType = TLegendType{ltStrategy, ltTitle, ltValue};
    plot.series.addXY(0, 2);
    TLegendTool legend;
    legend.Func = Func;
    legend.PlotItem = &plot;
    legend.Shape().left = 10;
    legend.Shape().top = 4;
    Draw(legend);
    const auto& pieces = legend.Pieces();
    ASSERT_EQ(pieces.size(), 3u);
    const kit::TextMetrics m(kit::Font{});
    EXPECT_EQ(pieces[0].X, 10);
    EXPECT_EQ(pieces[1].X, 10 + m.width(pieces[0].Text));
    EXPECT_EQ(pieces[2].X, pieces[1].X + m.width(pieces[1].Text));
    // the bounds lie around the drawn text
    const QRect b = legend.Bounds();
    EXPECT_EQ(b.left(), 10);
    EXPECT_EQ(b.top(), 4);
    EXPECT_GE(b.width(), m.width(legend.Text().trimmed()));
    // (12, 6) lies just inside the box, whose top-left is (10, 4); x = 9 is one pixel left of it.
    EXPECT_TRUE(legend.Clicked(12, 6));
    EXPECT_FALSE(legend.Clicked(9, 6));
}

// The bounds (what a click hits) measure the text last drawn in the font it
// was drawn in: a value that grows and a legend font that changes move them.
TEST(LegendTool, BoundsFollowTheValueAndTheFont)
{
    FakePlot plot;
    plot.plot.LegendType = TLegendType{ltTitle, ltValue};
    plot.series.addXY(0, 7);
    TLegendTool legend;
    legend.Func = Func;
    legend.PlotItem = &plot;
    legend.Shape().left = 10;
    // Box width less the text's own width: the margins, the same every time.
    const auto frame = [&legend](const kit::Font& f) {
        return legend.Bounds().width() - QFontMetrics(kit::qFont(f)).horizontalAdvance(legend.Text().trimmed());
    };
    Draw(legend);
    const int width = legend.Bounds().width(), margins = frame(plot.font);
    // The value grows from "7" to "1,234,567", which makes the text and the box wider while the
    // margins stay as they were.
    plot.series.setY(0, 1234567);
    Draw(legend);
    EXPECT_EQ(legend.Text().toStdString(), "MA5(1,234,567) ");
    EXPECT_GT(legend.Bounds().width(), width);
    EXPECT_EQ(frame(plot.font), margins);
    const int wider = legend.Bounds().width();
    // A bigger legend font is picked up on the next draw through LegendFont(), so width and height
    // both grow.
    plot.font.sizePt = 14;
    Draw(legend);
    EXPECT_GT(legend.Bounds().width(), wider);
    EXPECT_EQ(frame(plot.font), margins);
    EXPECT_GT(legend.Bounds().height(), QFontMetrics(kit::qFont(kit::Font{})).height());
}

// Each case presets the text to "before": a legend that draws nothing leaves it as it was and
// makes no pieces.
TEST(LegendTool, DrawsNothingWithoutWhatItNeeds)
{
    FakePlot plot;
    plot.plot.LegendType = TLegendType{ltTitle};
    struct Case {
        const char* what;
        int left;
        bool func, quote;
        TLegendType type;
    };
    const Case cases[] = {
        {"left edge at 0", 0, true, true, {ltTitle}},
        {"no function", 10, false, true, {ltTitle}},
        {"no quote series", 10, true, false, {ltTitle}},
        {"empty legend type", 10, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLegendTool legend;
        legend.Func = c.func ? Func : nullptr;
        legend.PlotItem = &plot;
        legend.Shape().left = c.left;
        legend.Shape().text = "before";
        plot.quote = c.quote;
        // This overrides the type set before the loop, so the "empty legend type" case really has
        // no items.
        plot.plot.LegendType = c.type;
        EXPECT_EQ(Draw(legend).text, "before");
        EXPECT_TRUE(legend.Pieces().empty());
    }
}

// A move has no button and anything else uses the left one; dbl sets the double-click flag carried
// in the shift state.
kit::MouseEvent Mouse(kit::MouseAction a, int x, int y, bool dbl = false)
{
    kit::MouseEvent e;
    e.action = a;
    e.button = a == kit::MouseAction::Move ? kit::MouseButton::None : kit::MouseButton::Left;
    e.shift.doubleClick = dbl;
    e.x = x;
    e.y = y;
    return e;
}

// Hover only acts when the tool's own cursor differs from the default: it sets bold, sets the
// chart cursor, sets the chart's cancelMouse flag, and redraws once.
TEST(AnnotationTool, HoverMakesTheTextBoldOnlyWithItsOwnCursor)
{
    enginetest::ChartFixture f;
    TAnnotationExTool tool(f.chart.get());
    tool.SetText("MA 5");
    tool.Shape().left = 100;
    tool.Shape().top = 50;
    tool.Shape().cursor = kit::CursorId::HandPoint;
    const QRect b = tool.Bounds();
    ASSERT_FALSE(b.isEmpty());
    // The render count is read after a snapshot, so the one extra render counted below is caused
    // by the hover alone.
    f.chart->snapshot();
    const auto renders = f.chart->frameRenders();

    f.chart->dispatch(Mouse(kit::MouseAction::Move, b.center().x(), b.center().y()));
    EXPECT_TRUE(tool.Shape().font.bold);
    EXPECT_EQ(f.chart->chartCursor(), kit::CursorId::HandPoint);
    EXPECT_TRUE(f.chart->cancelMouse());
    f.chart->snapshot();
    EXPECT_EQ(f.chart->frameRenders(), renders + 1); // shown bold at once
    // moving within the box changes nothing more
    f.chart->dispatch(Mouse(kit::MouseAction::Move, b.left(), b.top()));
    f.chart->snapshot();
    EXPECT_EQ(f.chart->frameRenders(), renders + 1);

    // Five pixels right of the box: bold is dropped and cancelMouse is back to false.
    f.chart->dispatch(Mouse(kit::MouseAction::Move, b.right() + 5, b.top()));
    EXPECT_FALSE(tool.Shape().font.bold);
    EXPECT_FALSE(f.chart->cancelMouse());

    // with the default cursor hovering changes nothing
    tool.Shape().cursor = kit::CursorId::Default;
    f.chart->setChartCursor(kit::CursorId::Default);
    f.chart->dispatch(Mouse(kit::MouseAction::Move, b.center().x(), b.center().y()));
    EXPECT_FALSE(tool.Shape().font.bold);
    EXPECT_EQ(f.chart->chartCursor(), kit::CursorId::Default);
}

// Presses one pixel left of the box raise nothing. Inside, a press raises click, and a double
// press raises click and then dblclick, giving three events for the two presses.
TEST(AnnotationTool, DoubleClickRaisesClickThenDoubleClickInsideOnly)
{
    enginetest::ChartFixture f;
    TAnnotationExTool tool(f.chart.get());
    tool.SetText("MA 5");
    tool.Shape().left = 100;
    tool.Shape().top = 50;
    std::vector<std::string> events;
    tool.OnClick = [&](TAnnotationExTool* s, kit::MouseButton, const kit::ShiftState&, int x, int) {
        EXPECT_EQ(s, &tool);
        events.push_back("click " + std::to_string(x));
    };
    tool.OnDblClick = [&](TAnnotationExTool*, kit::MouseButton, const kit::ShiftState&, int x, int) {
        events.push_back("dblclick " + std::to_string(x));
    };
    const QRect b = tool.Bounds();
    // b.left() - 1 is the first column outside the box; the next press at b.left() is the first
    // column inside it.
    f.chart->dispatch(Mouse(kit::MouseAction::Down, b.left() - 1, b.top()));
    f.chart->dispatch(Mouse(kit::MouseAction::Down, b.left() - 1, b.top(), true));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(tool.Shape().font.bold);
    f.chart->dispatch(Mouse(kit::MouseAction::Down, b.left(), b.top()));
    f.chart->dispatch(Mouse(kit::MouseAction::Up, b.left(), b.top()));
    f.chart->dispatch(Mouse(kit::MouseAction::Down, b.left(), b.top(), true));
    const std::vector<std::string> expected = {"click " + std::to_string(b.left()),
        "click " + std::to_string(b.left()), "dblclick " + std::to_string(b.left())};
    EXPECT_EQ(events, expected);
    // A press inside also leaves the text bold.
    EXPECT_TRUE(tool.Shape().font.bold);

    // the legend answers clicks the same way
    TLegendTool legend(f.chart.get());
    legend.Shape().left = 300;
    legend.Shape().top = 10;
    legend.Shape().text = "MA5";
    int clicks = 0;
    legend.OnClick = [&](TLegendTool*, kit::MouseButton, const kit::ShiftState&, int, int) { ++clicks; };
    f.chart->dispatch(Mouse(kit::MouseAction::Down, 302, 12));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(legend.Shape().font.bold);
}

// With visible false the box fill never shows (no pixel has the brush colour), but the text still
// leaves non-white pixels inside the bounds.
TEST(AnnotationTool, DrawsTheTextAlsoWhenItsBoxIsHidden)
{
    enginetest::ChartFixture f;
    TAnnotationExTool tool(f.chart.get());
    tool.SetText("MMMM");
    tool.Shape().left = 100;
    tool.Shape().top = 50;
    tool.Shape().visible = false;
    tool.Shape().brush.color = 0x00FFFF;
    const QRect b = tool.Bounds();
    const QImage img = f.chart->snapshot();
    bool ink = false;
    for (int y = b.top(); y <= b.bottom(); ++y)
        for (int x = b.left(); x <= b.right(); ++x) {
            const kit::Color c = f.pixel(img, x, y);
            EXPECT_NE(c, 0x00FFFFu); // no box
            ink = ink || c != 0xFFFFFFu;
        }
    EXPECT_TRUE(ink);
}

} // namespace
