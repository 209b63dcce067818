// The mouse pipeline: the chart's handler, then the tools in list order,
// the cancel flag, tools destroyed during a dispatch, click and popup; and
// the clicked-part test.
#include "kit_fixture.h"

#include "KitTool.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using kit::MouseAction;
using kit::MouseButton;
using kit::MouseEvent;

// Test tool that records each mouse event it receives: it stores the event in last, appends its
// name to a log shared with the other tools, then runs the optional handler.
class RecordingTool : public kit::Tool {
public:
    // The log is held by reference, so the vector must outlive every tool that writes to it; each
    // test declares it before its tools.
    RecordingTool(kit::Chart* c, std::string name, std::vector<std::string>& log)
        : Tool(c), name_(std::move(name)), log_(log)
    {
    }
    std::function<void(const MouseEvent&)> handler;
    MouseEvent last;

protected:
    // The order is store, log, then handler, so a tool that cancels the dispatch or destroys
    // another tool is still logged itself.
    void mouseEvent(const MouseEvent& e) override
    {
        last = e;
        log_.push_back(name_);
        if (handler)
            handler(e);
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// Every synthetic event lands at (100, 100) with the left button unless another button is given.
MouseEvent event(MouseAction a, MouseButton b = MouseButton::Left) { return kittest::mouse(a, 100, 100, b); }

TEST(MousePipeline, ChartFirstThenToolsInOrderUntilOneCancels)
{
    kittest::Panes p;
    std::vector<std::string> log;
    // The chart's hook is set only for presses, so it appears in the log for the Down dispatch and
    // not for the Move below.
    p.chart->onMouseDown = [&](const MouseEvent&) { log.push_back("chart"); };
    RecordingTool a(p.chart.get(), "a", log), b(p.chart.get(), "b", log), c(p.chart.get(), "c", log),
        d(p.chart.get(), "d", log);
    // Inactive tool: b must be absent from both expected logs.
    b.setActive(false);
    // c cancels, so d never runs on the first dispatch: the log is chart, a, c.
    c.handler = [&](const MouseEvent&) { p.chart->setCancelMouse(true); };
    p.chart->dispatch(event(MouseAction::Down));
    EXPECT_EQ(log, (std::vector<std::string>{"chart", "a", "c"}));
    // the flag starts false at every dispatch
    c.handler = nullptr;
    log.clear();
    // d now appears, which shows the cancel flag set by c during the previous dispatch no longer
    // applies.
    p.chart->dispatch(event(MouseAction::Move));
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "d"}));
}

TEST(MousePipeline, AToolDestroyedByAnEarlierToolIsNotCalled)
{
    kittest::Panes p;
    std::vector<std::string> log;
    auto first = std::make_unique<RecordingTool>(p.chart.get(), "first", log);
    auto victim = std::make_unique<RecordingTool>(p.chart.get(), "victim", log);
    RecordingTool last(p.chart.get(), "last", log);
    // Destroying victim while first is handling the event must stop victim being called and leave
    // the chart with two tools: first and last.
    first->handler = [&](const MouseEvent&) { victim.reset(); };
    p.chart->dispatch(event(MouseAction::Down));
    EXPECT_EQ(log, (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(p.chart->toolCount(), 2);
}

TEST(MousePipeline, DoubleClickArrivesAsAFlaggedDownAndQtEventsAreTranslated)
{
    kittest::Panes p;
    std::vector<std::string> log;
    RecordingTool t(p.chart.get(), "t", log);
    // A Qt double-click with Shift must reach tools as a Down carrying doubleClick, shift and left
    // flags at the same position.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(30, 40), QPointF(30, 40), Qt::LeftButton, Qt::LeftButton,
                    Qt::ShiftModifier);
    QCoreApplication::sendEvent(p.chart.get(), &dbl);
    EXPECT_EQ(t.last.action, MouseAction::Down);
    EXPECT_TRUE(t.last.shift.doubleClick);
    EXPECT_TRUE(t.last.shift.shift);
    EXPECT_TRUE(t.last.shift.left);
    EXPECT_EQ(t.last.x, 30);
    EXPECT_EQ(t.last.y, 40);
    // The release holds no buttons, yet the tool must see the Left button, with doubleClick
    // cleared again.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(31, 41), QPointF(31, 41), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(p.chart.get(), &release);
    EXPECT_EQ(t.last.action, MouseAction::Up);
    EXPECT_EQ(t.last.button, MouseButton::Left);
    EXPECT_FALSE(t.last.shift.doubleClick);
}

TEST(MousePipeline, ClickOnLeftReleaseAndPopupOnRightReleaseUnlessSuppressed)
{
    kittest::Panes p;
    int clicks = 0;
    p.chart->onClick = [&] { ++clicks; };
    std::vector<std::string> log;
    RecordingTool canceller(p.chart.get(), "c", log);
    canceller.handler = [&](const MouseEvent&) { p.chart->setCancelMouse(true); };
    // A release with no press before it makes no click.
    p.chart->dispatch(event(MouseAction::Up)); // no press before it
    EXPECT_EQ(clicks, 0);
    p.chart->dispatch(event(MouseAction::Down));
    // The canceller cancels this Up too, yet the click still counts, so the click is not subject
    // to the cancel flag.
    p.chart->dispatch(event(MouseAction::Up)); // cancelled, still a click
    EXPECT_EQ(clicks, 1);

    QMenu menu;
    menu.addAction(QStringLiteral("설정"));
    p.chart->setPopupMenu(&menu);
    p.chart->dispatch(event(MouseAction::Down, MouseButton::Right));
    // Suppression is set between the right press and its release, so this release shows no menu;
    // the next right press and release show it, so it lasts only one release.
    p.chart->suppressPopupMenu();
    p.chart->dispatch(event(MouseAction::Up, MouseButton::Right));
    EXPECT_FALSE(menu.isVisible());
    p.chart->dispatch(event(MouseAction::Down, MouseButton::Right));
    p.chart->dispatch(event(MouseAction::Up, MouseButton::Right));
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
    // Right-button releases never count as clicks: still one.
    EXPECT_EQ(clicks, 1);
}

class MenuParent : public QWidget {
public:
    int menus = 0;

protected:
    void contextMenuEvent(QContextMenuEvent*) override { ++menus; }
};

TEST(MousePipeline, NoContextMenuEventReachesTheParent)
{
    MenuParent parent;
    // The chart is owned by parent and goes with it at the end of the test.
    auto* chart = new kit::Chart(&parent);
    chart->resize(100, 100);
    QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
    QCoreApplication::sendEvent(chart, &ev);
    EXPECT_EQ(parent.menus, 0);
}

class MarkedLine : public kit::LineSeries {
public:
    using LineSeries::LineSeries;
};

TEST(ClickedPart, PrecedenceMarksSeriesAxisWallNone)
{
    kittest::Panes p;
    p.price->setMinMax(0, 100);
    kit::ShapeSeries box(p.chart.get());
    box.setVertAxis(p.price);
    box.setPoints(2, 40, 4, 80);
    MarkedLine line(p.chart.get());
    line.setVertAxis(p.price);
    line.addXY(6, 50);
    line.addXY(8, 50);
    line.marks().visible = true;
    const QRect mark = line.marks().bounds(line, 0);
    struct Case {
        const char* name;
        QPoint at;
        kit::ClickedPartKind kind;
        kit::Series* series;
        int index;
        kit::Axis* axis;
    };
    const Case cases[] = {
        {"inside the box", box.screenBounds().center(), kit::ClickedPartKind::Series, &box, 0, nullptr},
        {"on the line", QPoint(line.calcXPos(1) - 5, line.calcYPos(1) + 2), kit::ClickedPartKind::Series, &line, 1, nullptr},
        {"on a mark", mark.center(), kit::ClickedPartKind::SeriesMarks, &line, 0, nullptr},
        {"label area", QPoint(970, 100), kit::ClickedPartKind::Axis, nullptr, -1, p.price},
        {"lower label area", QPoint(970, 400), kit::ClickedPartKind::Axis, nullptr, -1, p.lower},
        {"bottom labels", QPoint(500, 590), kit::ClickedPartKind::Axis, nullptr, -1, &p.chart->bottomAxis()},
        {"empty plot", QPoint(500, 300), kit::ClickedPartKind::ChartRect, nullptr, -1, nullptr},
        {"left margin", QPoint(20, 300), kit::ClickedPartKind::None, nullptr, -1, nullptr},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const kit::ClickedPart part = p.chart->clickedPart(tc.at.x(), tc.at.y());
        EXPECT_EQ(part.kind, tc.kind);
        EXPECT_EQ(part.series, tc.series);
        EXPECT_EQ(part.pointIndex, tc.index);
        EXPECT_EQ(part.axis, tc.axis);
    }
    // an inactive series is not hit
    box.setActive(false);
    EXPECT_EQ(p.chart->clickedPart(box.screenBounds().center().x(), box.screenBounds().center().y()).kind,
              kit::ClickedPartKind::ChartRect);
}

} // namespace
