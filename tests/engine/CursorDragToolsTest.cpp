// The cross-hair and the drag-point tool on a chart laid out 10 pixels per
// bar and 1 pixel per value unit.
#include <gtest/gtest.h>

#include "KitSeriesKinds.h"
#include "UKivChartRegistry.h"
#include "UKivCursorTool.h"
#include "UKivDragPointTool.h"
#include "UKivFuncMovAvg.h"
#include "engine_chart_fixture.h"
#include "func_harness.h"

using enginetest::ChartFixture;

namespace {

// Builds a left-button event at pixel x,y for the chart to dispatch.
kit::MouseEvent Mouse(kit::MouseAction action, int x, int y)
{
    kit::MouseEvent e;
    e.action = action;
    e.button = kit::MouseButton::Left;
    e.x = x;
    e.y = y;
    return e;
}

}  // namespace

// A new cursor stays at (-1,-1) after calcScreenPositions. Values stored through
// calcValuePositions map back to the same pixels they came from.
TEST(CursorToolEx, ScreenPositionOnlyConvertsStoredValues)
{
    ChartFixture f;
    TCursorToolEx fresh(f.chart.get());
    fresh.calcScreenPositions();
    EXPECT_EQ(fresh.screenPoint(), QPoint(-1, -1)) << "a new cursor is not centred";

    kit::PointSeries points(f.chart.get());
    points.setVertAxis(f.axis);
    TCursorToolEx tool(f.chart.get());
    tool.setSeries(&points);  // its axes convert; without Snap nothing moves
    // col(30) and row(200) are the pixels of bar 30 and value 200. calcValuePositions stores them
    // as values, and calcScreenPositions turns those values back into pixels.
    tool.calcValuePositions(f.col(30), f.row(200));
    tool.calcScreenPositions();
    EXPECT_EQ(tool.screenPoint(), QPoint(f.col(30), f.row(200)));
    // The tolerances allow for pixel rounding, since a bar spans 10 pixels and a value unit spans
    // 1 pixel.
    EXPECT_NEAR(tool.xValue(), 30, 0.1);
    EXPECT_NEAR(tool.yValue(), 200, 1);
    tool.setChart(nullptr);
    fresh.setChart(nullptr);
}

// With Snap on, moving the mouse lands on the nearest point. onChange fires with that point's
// index and OldSnap remembers it, yet OnSnapChange never fires.
TEST(CursorToolEx, FollowingWithSnapRemembersThePointWithoutASnapEvent)
{
    ChartFixture f;
    kit::PointSeries points(f.chart.get());
    points.setVertAxis(f.axis);
    // Points at bars 10, 20, 30 with values 100, 200, 300.
    for (int i = 1; i <= 3; ++i) points.addXY(i * 10, i * 100);
    TCursorToolEx tool(f.chart.get());
    tool.followMouse = true;
    tool.Snap = true;
    tool.setSeries(&points);
    int changes = 0, snaps = 0, lastIndex = -2;
    tool.onChange = [&](kit::CursorTool&, int, int, double, double, kit::Series*, int index) {
        ++changes;
        lastIndex = index;
    };
    tool.OnSnapChange = [&](TCursorToolEx&, int, int, double, double, kit::Series*, int) { ++snaps; };
    // The mouse is at bar 21, value 190; the nearest point is index 1 at (20,200), so the cursor's
    // values become exactly 20 and 200.
    f.chart->dispatch(Mouse(kit::MouseAction::Move, f.col(21), f.row(190)));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(lastIndex, 1);
    EXPECT_EQ(tool.OldSnap(), 1);
    EXPECT_EQ(tool.xValue(), 20);
    EXPECT_EQ(tool.yValue(), 200);
    EXPECT_EQ(snaps, 0);
    // Setting a new x value resets OldSnap to -1.
    tool.SetXValue(5);
    EXPECT_EQ(tool.OldSnap(), -1) << "a new value forgets the snap";
    tool.setChart(nullptr);
}

TEST(DragPointToolEx, DraggingTheAverageBoxMovesItOtherSeriesOnlyReport)
{
    ChartFixture f;
    TKivChartQuote store;
    std::vector<kivtest::TBar> bars = kivtest::RandomWalk(4, 12, 1, 1, 300);
    auto run = kivtest::StartFunction(&kivclass::TMovAvgFunction, store, kivtest::MakeSeries(store, bars),
                                      [](TSetupChartItem& i) { i.SetMode(1); }, kivtest::TOutputKind::Script);
    auto& average = static_cast<TMovAvgFunction&>(*run->Func);
    kit::ShapeSeries* box = &static_cast<TScriptShape*>(average.Box())->Series();
    box->setChart(f.chart.get());
    box->setVertAxis(f.axis);
    ASSERT_EQ(box->x(0), 11.55) << "the box follows the last bar";

    TDragPointToolEx idle(f.chart.get());  // no series: ignores the mouse
    TDragPointToolEx tool(f.chart.get());
    tool.setSeries(box);
    int reported = 0;
    tool.OnDragPoint = [&](TDragPointToolEx&, int index) { reported += index == 0; };
    // The midpoint of the box's two y values puts the press inside the box.
    const int y = f.row((box->y(0) + box->y(1)) / 2);
    // The press at bar 9 makes the tool drag point 0, while the tool with no series stays at -1.
    f.chart->dispatch(Mouse(kit::MouseAction::Down, f.col(9), y));
    EXPECT_EQ(tool.Dragging(), 0);
    EXPECT_EQ(idle.Dragging(), -1);
    f.chart->dispatch(Mouse(kit::MouseAction::Move, f.col(3), y));
    // After the move, both the average's BoxPos and the box's x values change (x(0) goes from
    // 11.55 to 7.55).
    EXPECT_EQ(average.BoxPos(), 7) << "the box starts at the bar under the mouse";
    EXPECT_EQ(box->x(0), 7.55);
    EXPECT_EQ(box->x(1), 1.5);
    // reported counts only the reports made for index 0.
    EXPECT_EQ(reported, 1);
    f.chart->dispatch(Mouse(kit::MouseAction::Up, f.col(3), y));
    EXPECT_EQ(tool.Dragging(), -1);

    // Any other series: the drag is reported, nothing moves.
    kit::PointSeries points(f.chart.get());
    points.setVertAxis(f.axis);
    points.addXY(50, 300);
    tool.setSeries(&points);
    // Dragging this series' point from bar 50 to bar 60 is reported a second time, but the point
    // keeps x 50 and the average's box stays at 7.
    f.chart->dispatch(Mouse(kit::MouseAction::Down, f.col(50), f.row(300)));
    f.chart->dispatch(Mouse(kit::MouseAction::Move, f.col(60), f.row(300)));
    EXPECT_EQ(reported, 2);
    EXPECT_EQ(points.x(0), 50);
    EXPECT_EQ(average.BoxPos(), 7);
    tool.setChart(nullptr);
    idle.setChart(nullptr);
    box->setChart(nullptr);
}
