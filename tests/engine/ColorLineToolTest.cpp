// The value-line tool: where its line sits and is hit, the clamping of its
// value, what it draws in each phase, its blinking and its dragging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitTypes.h"
#include "UKivChartUtil.h"
#include "UKivColorLineTool.h"
#include "engine_chart_fixture.h"

namespace {

struct LineFixture : enginetest::ChartFixture {
    LineFixture()
        : tool(chart.get())
    {
        tool.setAxis(axis);
        tool.SetValue(300);
    }
    TColorLineToolEx tool;
};

bool AnyInk(const QImage& img, const QRect& r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (kit::fromQColor(img.pixelColor(x, y)) != 0xFFFFFF)
                return true;
    return false;
}

TEST(ColorLineTool, HitWithinFivePixelsInsideTheChartArea)
{
    LineFixture f;
    struct Case {
        int x, y;
        bool hit;
    };
    const Case cases[] = {
        {500, 300, true}, {500, 305, true}, {500, 295, true}, {500, 306, false}, {500, 294, false},
        {0, 300, true},   {1000, 300, true}, {-1, 300, false}, {1001, 302, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.tool.Clicked(c.x, c.y), c.hit) << c.x << "," << c.y;

    // clStart and clEnd sit on the axis's first and last pixel whatever its range
    f.axis->setMinMax(1000, 5000);
    f.tool.SetStyle(clStart);
    EXPECT_EQ(f.tool.LinePosition(), 0);
    EXPECT_TRUE(f.tool.Clicked(500, 5));
    f.tool.SetStyle(clEnd);
    EXPECT_EQ(f.tool.LinePosition(), 600);
    f.tool.SetStyle(clCenter);
    EXPECT_EQ(f.tool.LinePosition(), 300);

    // on a horizontal axis the line is vertical
    TColorLineToolEx v(f.chart.get());
    v.setAxis(&f.chart->bottomAxis());
    v.SetValue(50);
    EXPECT_TRUE(v.Clicked(505, 10));
    EXPECT_FALSE(v.Clicked(506, 10));
    EXPECT_FALSE(v.Clicked(500, 601));
}

TEST(ColorLineTool, LimitValueClampsToTheAxisEnds)
{
    LineFixture f;
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted);
        f.axis->setInverted(inverted);
        EXPECT_EQ(f.tool.LimitValue(700), 600);
        EXPECT_EQ(f.tool.LimitValue(-5), 0);
        EXPECT_EQ(f.tool.LimitValue(300), 300);
    }
    TColorLineToolEx v(f.chart.get());
    v.setAxis(&f.chart->bottomAxis());
    EXPECT_EQ(v.LimitValue(150), 100);
    EXPECT_EQ(v.LimitValue(-3), 0);

    // a draggable line above the range moves to the top edge at the next paint
    f.axis->setInverted(false);
    f.tool.SetValue(900);
    const QImage img = f.chart->snapshot();
    EXPECT_EQ(f.tool.Value(), 600);
    EXPECT_EQ(f.pixel(img, 500, 0), 0x000000u);
    // without the clamp it stays, and is not drawn
    f.tool.NoLimitDrag = true;
    f.tool.SetValue(900);
    f.chart->snapshot();
    EXPECT_EQ(f.tool.Value(), 900);
}

TEST(ColorLineTool, TextAndValueOnlyWithDrawBehindOrDraw3D)
{
    LineFixture f;
    f.tool.Text = "기준선 Text";
    f.tool.TextVisible = true;
    f.tool.ValueVisible = true;
    f.tool.TextPos = clRightBottom;
    QImage img = f.chart->snapshot();
    EXPECT_EQ(f.pixel(img, 500, 300), 0x000000u);
    // the text ends 10 pixels before the chart area's right edge
    EXPECT_TRUE(AnyInk(img, QRect(QPoint(900, 302), QPoint(990, 330))));
    EXPECT_FALSE(AnyInk(img, QRect(QPoint(991, 302), QPoint(999, 330))));
    // the value label starts at the left edge + 2, on the line's row
    EXPECT_TRUE(AnyInk(img, QRect(QPoint(2, 301), QPoint(40, 320))));
    EXPECT_FALSE(AnyInk(img, QRect(QPoint(0, 301), QPoint(1, 320))));

    f.tool.SetDraw3D(false);
    img = f.chart->snapshot();
    EXPECT_FALSE(AnyInk(img, QRect(QPoint(0, 301), QPoint(999, 330))));
    EXPECT_EQ(f.pixel(img, 500, 300), 0x000000u); // the front line

    f.tool.SetDrawBehind(true); // behind: text and line, no front line
    f.tool.TextPos = clLeftTop;
    f.chart->repaintChart();
    img = f.chart->snapshot();
    EXPECT_TRUE(AnyInk(img, QRect(QPoint(2, 270), QPoint(200, 299))));
    EXPECT_EQ(f.pixel(img, 500, 300), 0x000000u);
}

struct Recorder : ILogViewerSender {
    void Send(std::string_view Text) override { lines.emplace_back(Text); }
    std::vector<std::string> lines;
};

TEST(ColorLineTool, BlinksThreeSecondsNormalOneSecondInverted)
{
    LineFixture f;
    Recorder log;
    ILogViewerSender* previous = SetLogViewerSender(&log);
    TColorLineToolEx& t = f.tool;
    t.Color = 0x0000FF;
    t.Pen.color = 0x0000FF;
    QTimer& timer = t.BlinkTimer();
    EXPECT_FALSE(timer.isActive());
    t.SetBlink(true);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 3000);

    t.BlinkTick();
    EXPECT_EQ(timer.interval(), 1000);
    EXPECT_EQ(t.Pen.color, 0xFFFFFFu);
    const QImage img = f.chart->snapshot();
    EXPECT_EQ(f.pixel(img, 500, 300), 0xFFFFFFu);
    t.BlinkTick();
    EXPECT_EQ(timer.interval(), 3000);
    EXPECT_EQ(t.Pen.color, 0x0000FFu);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], ">>>>>>3000|3000|255");
    EXPECT_EQ(log.lines[1], ">>>>>>1000|3000|16777215");

    // switched off during the inverted second: the normal colour at once
    t.BlinkTick();
    EXPECT_EQ(t.Pen.color, 0xFFFFFFu);
    t.SetBlink(false);
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(t.Pen.color, 0x0000FFu);
    SetLogViewerSender(previous);
}

TEST(ColorLineTool, DragsTheLineAndReportsTheDrag)
{
    LineFixture f;
    f.tool.SetDraw3D(false); // only the front phase draws the line
    std::vector<std::string> events;
    f.tool.OnBeginDragLine = [&](TColorLineToolEx*) { events.push_back("begin"); };
    f.tool.OnDragLine = [&](TColorLineToolEx* t) { events.push_back("drag " + std::to_string(int(t->Value()))); };
    f.tool.InternalOnEndDragLine = [&](TColorLineToolEx*) { events.push_back("internal end"); };
    f.tool.OnEndDragLine = [&](TColorLineToolEx*) { events.push_back("end"); };
    auto send = [&](kit::MouseAction a, int y, kit::MouseButton b = kit::MouseButton::Left) {
        kit::MouseEvent e;
        e.action = a;
        e.button = b;
        e.x = 500;
        e.y = y;
        f.chart->dispatch(e);
    };

    // hover over the line: split cursor, the chart's handling cancelled
    send(kit::MouseAction::Move, 303, kit::MouseButton::None);
    EXPECT_EQ(f.chart->chartCursor(), kit::CursorId::SplitVertical);
    EXPECT_TRUE(f.chart->cancelMouse());
    // a press off the line or with the right button starts nothing
    send(kit::MouseAction::Down, 320);
    send(kit::MouseAction::Down, 300, kit::MouseButton::Right);
    EXPECT_FALSE(f.tool.Dragging());
    EXPECT_TRUE(events.empty());

    send(kit::MouseAction::Down, 303);
    EXPECT_TRUE(f.tool.Dragging());
    EXPECT_TRUE(f.chart->cancelMouse());
    send(kit::MouseAction::Move, 250);
    EXPECT_EQ(f.tool.Value(), 350);
    send(kit::MouseAction::Move, -40); // clamped to the top
    EXPECT_EQ(f.tool.Value(), 600);
    // while dragging the line is drawn in the overlay, not the frame
    const QImage shot = f.chart->snapshot();
    EXPECT_EQ(f.pixel(shot, 500, 0), 0x000000u);
    EXPECT_EQ(kit::fromQColor(f.chart->frame().pixelColor(500, 0)), 0xFFFFFFu);
    send(kit::MouseAction::Up, -40);
    EXPECT_FALSE(f.tool.Dragging());
    const std::vector<std::string> expected = {"begin", "drag 350", "drag 600", "internal end", "end"};
    EXPECT_EQ(events, expected);

    // not draggable: no hit, no cursor
    f.tool.AllowDrag = false;
    f.chart->setChartCursor(kit::CursorId::Default);
    send(kit::MouseAction::Move, 0, kit::MouseButton::None);
    send(kit::MouseAction::Down, 0);
    EXPECT_FALSE(f.tool.Dragging());
    EXPECT_EQ(f.chart->chartCursor(), kit::CursorId::Default);
}

} // namespace
