// The user's drawings: hit tests per style as a table, and mouse scripts
// that draw, select, drag and delete them on a headless chart whose time
// axis has 10 pixels a bar and whose value axis 1 pixel a unit.
#include <gtest/gtest.h>

#include "KitChart.h"
#include "UKivDrawShapeTool.h"
#include "engine_chart_fixture.h"

namespace {

// Sets the left axis to 0..600 and gives the draw tool a solid blue pen one pixel wide.
class DrawFixture : public ::testing::Test, public enginetest::ChartFixture {
protected:
    DrawFixture()
    {
        chart->leftAxis().setMinMax(0, 600);
        tool = std::make_unique<TDrawShapeTool>(chart.get());
        tool->Pen = kit::Pen{0x0000FF, 1, kit::PenStyle::Solid};
    }
    // A drawing through two pixel points.
    TDrawShape* Shape(TDrawShapeStyle Style, QPoint P0, QPoint P1, TPoints Stroke = {})
    {
        // ScreenPoint turns a pixel into stored axis values; for example, pixel (100,500) becomes
        // bar 10 and value 100, as the mouse-drawing test confirms.
        TDrawShape* s = tool->Add();
        s->Style = Style;
        s->StartPos = tool->ScreenPoint(P0);
        s->EndPos = tool->ScreenPoint(P1);
        // Stroke points are cut to whole pixels before they are converted.
        for (const TFloatPoint& p : Stroke)
            s->Points.push_back(tool->ScreenPoint(QPoint(int(p.X), int(p.Y))));
        return s;
    }
    void Mouse(kit::MouseAction Action, int X, int Y, kit::MouseButton Button = kit::MouseButton::Left)
    {
        kit::MouseEvent e;
        e.action = Action;
        // Move events carry no button, as a plain hover would.
        e.button = Action == kit::MouseAction::Move ? kit::MouseButton::None : Button;
        e.x = X;
        e.y = Y;
        chart->dispatch(e);
    }
    void Drag(QPoint From, QPoint To)
    {
        Mouse(kit::MouseAction::Down, From.x(), From.y());
        // The middle move makes the drag take more than one step before the release.
        Mouse(kit::MouseAction::Move, (From.x() + To.x()) / 2, (From.y() + To.y()) / 2);
        Mouse(kit::MouseAction::Move, To.x(), To.y());
        Mouse(kit::MouseAction::Up, To.x(), To.y());
    }
    std::unique_ptr<TDrawShapeTool> tool;
};

// One row of the hit table: a style, two pixel end points, a click pixel, the handle to test
// (chNone tests the body) and the expected answer.
struct HitCase {
    const char* Name;
    TDrawShapeStyle Style;
    QPoint P0, P1;
    QPoint Click;
    TDrawShapeHandle Handle;
    bool Hit;
};

}  // namespace

TEST_F(DrawFixture, HitTestsPerStyle)
{
    // The rows pin down the tolerances. A line is hit 1 pixel off but not 2, and not 3 pixels past
    // its end. The start handle reaches 3 pixels, so (103,103) hits and (104,100) misses. A
    // parallel pair is hit on either edge but not between them. An up arrow's box lies below its
    // point, a down arrow's box to the left and above.
    const HitCase cases[] = {
        {"line: on it", dlLine, {100, 100}, {300, 100}, {200, 100}, chNone, true},
        {"line: one pixel off", dlLine, {100, 100}, {300, 100}, {200, 101}, chNone, true},
        {"line: two pixels off", dlLine, {100, 100}, {300, 100}, {200, 102}, chNone, false},
        {"line: slanted, on it", dlLine, {100, 100}, {300, 300}, {200, 201}, chNone, true},
        {"line: past its end", dlLine, {100, 100}, {300, 100}, {303, 100}, chNone, false},
        {"vertical pair: left", dlVertParallel, {100, 100}, {300, 200}, {100, 150}, chNone, true},
        {"vertical pair: right", dlVertParallel, {100, 100}, {300, 200}, {301, 150}, chNone, true},
        {"vertical pair: between", dlVertParallel, {100, 100}, {300, 200}, {200, 150}, chNone, false},
        {"horizontal pair: top", dlHorizParallel, {100, 100}, {300, 200}, {200, 100}, chNone, true},
        {"horizontal pair: bottom", dlHorizParallel, {100, 100}, {300, 200}, {200, 199}, chNone, true},
        {"horizontal pair: between", dlHorizParallel, {100, 100}, {300, 200}, {200, 150}, chNone, false},
        {"rectangle: inside", dlRectangle, {100, 100}, {300, 200}, {200, 150}, chNone, true},
        {"rectangle drawn backwards: inside", dlRectangle, {300, 200}, {100, 100}, {200, 150}, chNone, true},
        {"ellipse drawn upwards: inside", dlEllipse, {100, 200}, {300, 100}, {150, 120}, chNone, true},
        {"angle: outside its box", dlAngle, {100, 100}, {300, 200}, {350, 150}, chNone, false},
        {"full-height line", dlVertLine, {100, 300}, {100, 300}, {100, 5}, chNone, true},
        {"full-height line: off", dlVertLine, {100, 300}, {100, 300}, {103, 5}, chNone, false},
        {"full-width line: far right", dlHorzLine, {100, 300}, {100, 300}, {990, 301}, chNone, true},
        {"up arrow: its box", dlUpArrow, {100, 100}, {100, 60}, {106, 112}, chNone, true},
        {"up arrow: above", dlUpArrow, {100, 100}, {100, 60}, {100, 99}, chNone, false},
        {"down arrow: its box is left and up", dlDownArrow, {100, 100}, {100, 60}, {86, 92}, chNone, true},
        {"down arrow: its point", dlDownArrow, {100, 100}, {100, 60}, {100, 100}, chNone, false},
        {"start handle: edge", dlLine, {100, 100}, {300, 100}, {103, 103}, chStart, true},
        {"start handle: outside", dlLine, {100, 100}, {300, 100}, {104, 100}, chStart, false},
        {"end handle", dlLine, {100, 100}, {300, 100}, {297, 97}, chEnd, true},
    };
    for (const HitCase& c : cases) {
        // Clears the tool so that each case tests a single drawing.
        tool->Clear();
        TDrawShape* s = Shape(c.Style, c.P0, c.P1);
        EXPECT_EQ(s->Clicked(c.Click.x(), c.Click.y(), c.Handle, 0), c.Hit) << c.Name;
    }
    // A stroke is hit along its points, not only at its ends.
    tool->Clear();
    // The stroke bends down through (150,150). The point (125,125) lies on its first segment,
    // while (150,100) lies on the straight line between its ends and misses.
    TDrawShape* stroke = Shape(dlPencil, {100, 100}, {200, 100}, {{100, 100}, {150, 150}, {200, 100}});
    EXPECT_TRUE(stroke->Clicked(125, 125, chNone, 0));
    EXPECT_FALSE(stroke->Clicked(150, 100, chNone, 0));
}

TEST_F(DrawFixture, TheToolFindsTheSelectedDrawingFirstThenBodiesThenHandles)
{
    TDrawShape* a = Shape(dlLine, {100, 100}, {300, 100});
    TDrawShape* b = Shape(dlLine, {100, 100}, {300, 300});
    // Both lines start at (100,100). Unselected, the one added first is found; once b is selected
    // it is found first.
    EXPECT_EQ(tool->Clicked(100, 100), a);
    tool->SetSelected(b);
    EXPECT_EQ(tool->Clicked(100, 100), b);
    // A rectangle's handle square outside its box is found in the handle pass.
    tool->Clear();
    TDrawShape* r = Shape(dlRectangle, {100, 100}, {300, 200});
    TDrawShapeHandle h = chNone;
    // (97,97) lies outside the rectangle's box but inside its start handle's square, so the handle
    // pass finds it and reports chStart. (50,50) finds nothing.
    EXPECT_EQ(tool->Clicked(97, 97, 0, &h), r);
    EXPECT_EQ(h, chStart);
    EXPECT_EQ(tool->Clicked(50, 50), nullptr);
}

TEST_F(DrawFixture, ALineDrawnWithTheMouseKeepsItsBarsAfterZoom)
{
    // Drawing on and selection off, so that the drag draws a new line instead of selecting one.
    tool->SetEnableDraw(true);
    tool->SetEnableSelect(false);
    tool->Style = dlLine;
    int created = 0;
    tool->OnNewLine = [&](TDrawShapeTool*) { ++created; };
    // The drag from (100,500) to (200,400) is stored as bars 10 and 20 with values 100 and 200.
    Drag({100, 500}, {200, 400});
    ASSERT_EQ(tool->Count(), 1);
    EXPECT_EQ(created, 1);
    TDrawShape* s = tool->Lines(0);
    EXPECT_DOUBLE_EQ(s->StartPos.X, 10);
    EXPECT_DOUBLE_EQ(s->StartPos.Y, 100);
    EXPECT_DOUBLE_EQ(s->EndPos.X, 20);
    EXPECT_DOUBLE_EQ(s->EndPos.Y, 200);
    EXPECT_EQ(s->Color, kit::Color(0x0000FF));
    // The new line takes its colour from the tool's pen and becomes the selected drawing.
    EXPECT_EQ(tool->Selected(), s);

    // Zoomed out to 200 bars: the same two bars.
    chart->bottomAxis().setMinMax(0, 200);
    // The ends are stored as bars, so their pixels are worked out again from the rescaled axis.
    EXPECT_EQ(s->P0().x(), chart->bottomAxis().calcPosValue(10));
    EXPECT_EQ(s->P1().x(), chart->bottomAxis().calcPosValue(20));

    // A click without a move draws no line.
    Mouse(kit::MouseAction::Down, 400, 300);
    Mouse(kit::MouseAction::Up, 400, 300);
    EXPECT_EQ(tool->Count(), 1);
}

TEST_F(DrawFixture, AFullWidthLineStaysAtItsPriceWhenThePaneIsRescaled)
{
    tool->SetEnableDraw(true);
    tool->SetEnableSelect(false);
    tool->Style = dlHorzLine;
    tool->VertAxis = axis;
    // A plain click is enough to make a full-width line, unlike a dlLine, and its start and end
    // are the same point.
    Mouse(kit::MouseAction::Down, 400, 250);
    Mouse(kit::MouseAction::Up, 400, 250);
    ASSERT_EQ(tool->Count(), 1);
    TDrawShape* s = tool->Lines(0);
    EXPECT_EQ(s->VertAxis, axis);
    EXPECT_EQ(s->EndPos, s->StartPos);
    const double price = s->StartPos.Y;
    // The line's price is the axis value at row 250.
    EXPECT_DOUBLE_EQ(price, axis->calcPosPoint(250));
    axis->setMinMax(200, 400);
    EXPECT_EQ(s->P0().y(), axis->calcPosValue(price));
    // Drawn across the whole chart width.
    const QImage img = chart->snapshot();
    const int row = axis->calcPosValue(price);
    // Pixels at x 3 and x 990 on the line's row show that it spans the chart's full width.
    EXPECT_EQ(pixel(img, 3, row), kit::Color(0x0000FF));
    EXPECT_EQ(pixel(img, 990, row), kit::Color(0x0000FF));

    // While the panes are rebuilt the line waits, unseen, for its pane's new
    // axis and stays at its price there; a line whose pane has no successor
    // goes, as does one whose pane is closed outside a rebuild.
    tool->Hold();
    // Deleting the axis while the tool is held keeps the line as an orphan, and the orphan cannot
    // be clicked.
    chart->deleteCustomAxis(axis);
    ASSERT_EQ(tool->Count(), 1);
    EXPECT_TRUE(s->Orphan());
    EXPECT_EQ(tool->Clicked(400, row, 2), nullptr);
    axis = chart->addCustomAxis(kit::Axis::Orientation::Vertical);
    axis->setMinMax(200, 400);
    // Reattach gives the orphan the new axis; after Release it is no longer an orphan and is drawn
    // at the same price.
    tool->Reattach(s, axis);
    tool->Release();
    ASSERT_EQ(tool->Count(), 1);
    EXPECT_FALSE(s->Orphan());
    EXPECT_EQ(s->P0().y(), axis->calcPosValue(price));
    tool->Hold();
    // This time the axis goes with no Reattach, so Release drops the line and the count falls to
    // 0.
    chart->deleteCustomAxis(axis);
    tool->Release();
    EXPECT_EQ(tool->Count(), 0);
    Mouse(kit::MouseAction::Down, 400, 250);
    Mouse(kit::MouseAction::Up, 400, 250);
    ASSERT_EQ(tool->Count(), 1);
    axis = nullptr;
    EXPECT_EQ(tool->Lines(0)->VertAxis, nullptr);   // drawn on the tool's own axis: kept
}

TEST_F(DrawFixture, SelectDragAHandleAndDelete)
{
    // The line runs from (100,500) to (300,400), and its midpoint (200,450) is on it, so the first
    // click selects it.
    TDrawShape* s = Shape(dlLine, {100, 500}, {300, 400});
    const TFloatPoint end = s->EndPos;
    int dragged = 0;
    tool->OnDraggedLine = [&](TDrawShapeTool*) { ++dragged; };
    // The first click selects; the next drags the start handle.
    Mouse(kit::MouseAction::Down, 200, 450);
    Mouse(kit::MouseAction::Up, 200, 450);
    ASSERT_EQ(tool->Selected(), s);
    // (101,501) lies inside the start handle's square. Dragging to (151,551) sets only the start
    // to that pixel's values, and OnDraggedLine fires once.
    Drag({101, 501}, {151, 551});
    EXPECT_EQ(dragged, 1);
    EXPECT_DOUBLE_EQ(s->StartPos.X, chart->bottomAxis().calcPosPoint(151));
    EXPECT_DOUBLE_EQ(s->StartPos.Y, chart->leftAxis().calcPosPoint(551));
    EXPECT_EQ(s->EndPos, end);

    // The body moves both ends by the mouse's way.
    const TFloatPoint start = s->StartPos;
    // The mouse moves +20 pixels across and -10 pixels down. That is +2 bars at 10 pixels a bar,
    // and +10 value units because value grows upward.
    Drag({225, 475}, {245, 465});
    EXPECT_NEAR(s->StartPos.X, start.X + 2, 1e-9);
    EXPECT_NEAR(s->EndPos.X, end.X + 2, 1e-9);
    EXPECT_NEAR(s->EndPos.Y, end.Y + 10, 1e-9);

    // A click beside every drawing clears the selection; switching
    // selection off does too.
    Mouse(kit::MouseAction::Down, 800, 100);
    Mouse(kit::MouseAction::Up, 800, 100);
    EXPECT_EQ(tool->Selected(), nullptr);
    tool->SetSelected(s);
    tool->SetEnableSelect(false);
    EXPECT_EQ(tool->Selected(), nullptr);

    tool->SetSelected(s);
    // The first call removes the selected drawing; the second call, with nothing selected, changes
    // nothing.
    tool->DeleteSelected();
    EXPECT_EQ(tool->Count(), 0);
    tool->DeleteSelected();  // nothing selected: nothing happens
    EXPECT_EQ(tool->Count(), 0);
}

TEST_F(DrawFixture, AStrokeFollowsTheMouseAndMovesWithItsPoints)
{
    tool->SetEnableDraw(true);
    tool->SetEnableSelect(false);
    tool->Style = dlPencil;
    tool->VertAxis = axis;
    Mouse(kit::MouseAction::Down, 100, 100);
    // The press plus ten moves give the stroke 11 points.
    for (int k = 1; k <= 10; ++k)
        Mouse(kit::MouseAction::Move, 100 + 10 * k, 100 + 5 * k);
    Mouse(kit::MouseAction::Up, 200, 150);
    ASSERT_EQ(tool->Count(), 1);
    TDrawShape* s = tool->Lines(0);
    EXPECT_EQ(s->Points.size(), 11u);
    EXPECT_EQ(s->VertAxis, axis);
    // (150,125) is exactly the fifth move's point.
    EXPECT_TRUE(s->Clicked(150, 125, chNone, 0));
    // Drag it by its middle.
    tool->SetEnableDraw(false);
    tool->SetEnableSelect(true);
    // The click selects the stroke. The drag then moves every point 100 pixels right, so the
    // stroke is hit at 250 and no longer at 150.
    Mouse(kit::MouseAction::Down, 150, 125);
    Mouse(kit::MouseAction::Up, 150, 125);
    Drag({150, 125}, {250, 125});
    EXPECT_TRUE(s->Clicked(250, 125, chNone, 0));
    EXPECT_FALSE(s->Clicked(150, 125, chNone, 0));
}

TEST_F(DrawFixture, TheToolPenSetsTheWidthButNotTheColourOfDrawings)
{
    // The line lies on row 300 with a 1-pixel pen, so row 303 is not blue.
    TDrawShape* s = Shape(dlLine, {100, 300}, {900, 300});
    s->Color = 0x0000FF;
    QImage img = chart->snapshot();
    EXPECT_EQ(pixel(img, 500, 300), kit::Color(0x0000FF));
    EXPECT_NE(pixel(img, 500, 303), kit::Color(0x0000FF));
    // Width 7 widens the line over row 303, but it keeps its own blue rather than the pen's red.
    tool->Pen.width = 7;
    tool->Pen.color = 0xFF0000;
    chart->repaintChart();
    img = chart->snapshot();
    EXPECT_EQ(pixel(img, 500, 303), kit::Color(0x0000FF));
    // A drawing with a pen of its own keeps it.
    kit::Pen own{0x000000, 1, kit::PenStyle::Solid};
    // Its own 1-pixel black pen overrides the tool's width, so row 303 is no longer blue.
    s->SetPen(&own);
    img = chart->snapshot();
    EXPECT_NE(pixel(img, 500, 303), kit::Color(0x0000FF));
}
