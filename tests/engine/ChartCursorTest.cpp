// The mouse modes of a chart, driven by mouse scripts on an offscreen chart
// of the real price, volume and average functions: the cross-hair and its
// labels (overlay only), the data view, the data tip, the legends' clicks
// and double clicks, the indicator menu with the setup-dialog hook, the
// magnifier, the selector and the drawing mode.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <filesystem>

#include "KitMagnifyTool.h"
#include "KitMarksTipTool.h"
#include "KitSeriesKinds.h"
#include "UKivChart.h"
#include "UKivChartSetup.h"
#include "UKivChartUtil.h"
#include "UKivCursorTool.h"
#include "UKivDragPointTool.h"
#include "UKivDrawShapeTool.h"
#include "UKivLegendTool.h"
#include "UKivSelectorTool.h"
#include "UKivSetupItem.h"
#include "func_harness.h"
#include "test_env.h"

using namespace kivtest;

namespace {

// Drives an offscreen TKivChart with scripted mouse events and checks how its chart cursor changes
// mode and what each mode draws or reports. CursorFixture builds the chart from a new series on
// each Build. It records each cursor-change callback in Moves and each mode-change and delete
// callback in Events as text. It also offers helpers that send an event, find a row inside a pane
// and find a painted legend. Every test calls Build, then Add for its strategies, then Update
// before sending events, because the panes and axes read by RowIn and the cursor exist only after
// that. Mouse fills an event, and for a Move it sets no button whatever Button says.
kit::MouseEvent Mouse(kit::MouseAction Action, int X, int Y, kit::MouseButton Button = kit::MouseButton::Left,
                      bool Double = false)
{
    kit::MouseEvent e;
    e.action = Action;
    e.button = Action == kit::MouseAction::Move ? kit::MouseButton::None : Button;
    e.shift.doubleClick = Double;
    e.x = X;
    e.y = Y;
    return e;
}

// One OnChangeCursor call: the screen point, the pane index Pos (0 for the first pane, 1 for the
// second in these tests) and the axis values at that point.
struct CursorEvent {
    int X, Y, Pos;
    double XValue, YValue;
};

class CursorFixture : public ::testing::Test {
protected:
    // Quote store shared by MakeSeries and the chart; it outlives each Chart built on it.
    TKivChartQuote Store;
    TKivChartSetup Setup;
    std::unique_ptr<TKivChart> Chart;
    TQuoteValuePtr Series;
    // Filled only by OnChangeCursor, so its size counts the moves the cursor reported.
    std::vector<CursorEvent> Moves;
    std::vector<std::string> Events;
    // Bumped before use, so the series keys run "300001", "300002" and so on, one per Build.
    int Builds = 0;

    void Build(const std::vector<TBar>& Bars)
    {
        Series = MakeSeries(Store, Bars, 1, 0, std::to_string(300000 + ++Builds));
        Chart = std::make_unique<TKivChart>();
        // Lets show() and painting run without a window appearing; the tests that call show() stay
        // offscreen.
        Chart->setAttribute(Qt::WA_DontShowOnScreen);
        Chart->resize(1000, 600);
        Chart->SetQuote(&Store);
        Chart->SetSetup(&Setup);
        Chart->Prop().FirstAdd = false;
        Chart->SetQuoteValue(Series);
        Chart->OnChangeCursor = [this](void*, int X, int Y, int Pos, double XV, double YV) {
            Moves.push_back({X, Y, Pos, XV, YV});
        };
        // The sender is compared with the chart's cursor, so a change raised by the cursor logs
        // as, e.g., "cursor mode 거래량 1".
        Chart->OnModeStrategy = [this](void* Sender, TChartType, const std::string& s, int m) {
            Events.push_back(std::string(Sender == &Chart->ChartCursor() ? "cursor" : "other") + " mode " + s +
                             " " + std::to_string(m));
        };
        // Logs "chart del X" when the chart itself is the sender and "cursor del X" otherwise; the
        // delete test expects one of each, in that order.
        Chart->OnDelStrategy = [this](void* Sender, TChartType, const std::string& s, int) {
            Events.push_back(std::string(Sender == Chart.get() ? "chart" : "cursor") + " del " + s);
        };
    }
    TSubChartItem* Add(const char* Strategy)
    {
        TSubChartItem* sub = Chart->Add(ctChart, Strategy, -1);
        // EXPECT rather than ASSERT, so the helper still returns null and callers ASSERT where
        // they need the pointer.
        EXPECT_NE(sub, nullptr) << Strategy;
        return sub;
    }
    // Recalculates the series with an empty change list; the panes and axes that RowIn and
    // LegendOf use exist only after this.
    void Update() { Chart->ChartUpdate(Series->Key(), {}); }
    void Send(const kit::MouseEvent& e) { Chart->dispatch(e); }
    TChartCursor& Cursor() { return Chart->ChartCursor(); }
    // A legend of the indicator that was drawn in the last paint.
    TLegendTool* LegendOf(TSubChartItem* Sub)
    {
        // Matches on the setup item rather than the sub-chart, skips legends with empty text and
        // returns the first match in tool order; call it after a snapshot so the texts are
        // current.
        for (int i = 0; i < Chart->toolCount(); ++i)
            if (auto* legend = dynamic_cast<TLegendTool*>(Chart->tool(i)))
                if (legend->ownerAs<TSetupChartItem>() == Sub->SetupItem() && !legend->Text().isEmpty())
                    return legend;
        return nullptr;
    }
    // A row inside pane i.
    int RowIn(int i)
    {
        const kit::Axis* a = Chart->ChartGroup().Items(i)->RightAxis();
        // The midpoint of the axis' start and end pixels works in either order, e.g. start 20 and
        // end 300 give row 160.
        return (a->iStartPos() + a->iEndPos()) / 2;
    }
};

}  // namespace

TEST_F(CursorFixture, ModesFollowTheMouseAndTheHost)
{
    Build(RandomWalk(5, 120));
    Add("가격");
    Update();
    TChartCursor& c = Cursor();
    ASSERT_NE(c.CursorTool(), nullptr);
    EXPECT_EQ(c.Mode(), cmNormal);
    EXPECT_FALSE(c.CursorTool()->active());
    // A row in the middle of the first pane, so each press lands on the plot and not on a legend
    // or axis.
    const int y = RowIn(0);

    // A left press shows the cross-hair until the release; a right press does not.
    Send(Mouse(kit::MouseAction::Down, 400, y));
    EXPECT_EQ(c.Mode(), cmCrossLine);
    EXPECT_TRUE(c.CursorTool()->active());
    EXPECT_EQ(c.CursorTool()->screenPoint(), QPoint(400, y));
    Send(Mouse(kit::MouseAction::Up, 400, y));
    EXPECT_EQ(c.Mode(), cmNormal);
    EXPECT_FALSE(c.CursorTool()->active());
    Send(Mouse(kit::MouseAction::Down, 400, y, kit::MouseButton::Right));
    EXPECT_EQ(c.Mode(), cmNormal);
    EXPECT_FALSE(c.CursorTool()->active());
    Send(Mouse(kit::MouseAction::Up, 400, y, kit::MouseButton::Right));

    // The magnifier: every press while it is on; off again at the next press.
    c.MagnifyTool()->setActive(true);
    // With the magnifier on, a left press enters cmMagnify instead of the cross-hair.
    Send(Mouse(kit::MouseAction::Down, 400, y));
    EXPECT_EQ(c.Mode(), cmMagnify);
    Send(Mouse(kit::MouseAction::Up, 400, y));
    // In cmMagnify the 150 x 150 lens follows the mouse, drawn over the frame.
    Chart->snapshot();
    // Counts the frame renders before the move, to show that the lens does not re-render the
    // frame.
    const quint64 renders = Chart->frameRenders();
    Send(Mouse(kit::MouseAction::Move, 450, y + 10));
    // The lens is centred on the mouse: 450 - 75 gives the left edge 375, and y + 10 - 75 gives
    // the top.
    EXPECT_EQ(c.MagnifyTool()->lensRect(), QRect(375, y + 10 - 75, 150, 150));
    EXPECT_NE(Chart->snapshot(), Chart->frame());
    EXPECT_EQ(Chart->frameRenders(), renders);
    // A right press keeps cmMagnify while the magnifier is on; only after setActive(false) does
    // the next press return to cmNormal.
    Send(Mouse(kit::MouseAction::Down, 400, y, kit::MouseButton::Right));
    EXPECT_EQ(c.Mode(), cmMagnify);
    c.MagnifyTool()->setActive(false);
    Send(Mouse(kit::MouseAction::Down, 400, y, kit::MouseButton::Right));
    EXPECT_EQ(c.Mode(), cmNormal);

    // The host's drawing buttons.
    c.SetMode(cmDrawShape);
    EXPECT_TRUE(c.DrawTool()->EnableDraw());
    EXPECT_FALSE(c.DrawTool()->EnableSelect());
    Send(Mouse(kit::MouseAction::Down, 400, y));
    EXPECT_EQ(c.Mode(), cmDrawShape);
    EXPECT_FALSE(c.CursorTool()->active());
    Send(Mouse(kit::MouseAction::Up, 400, y));
    c.SetMode(cmNormal);
    EXPECT_FALSE(c.DrawTool()->EnableDraw());
    EXPECT_TRUE(c.DrawTool()->EnableSelect());
}

TEST_F(CursorFixture, CrossLabelsAndMovesRedrawOnlyTheOverlay)
{
    Build(RandomWalk(5, 120));
    Add("가격");
    Update();
    // Shown so that painting and frame dirtiness take effect as they would on screen.
    Chart->show();
    Chart->snapshot();
    TChartCursor& c = Cursor();
    const int y = RowIn(0);
    Send(Mouse(kit::MouseAction::Down, 400, y));
    // Renders any pending frame first, so the count below measures only the moves.
    Chart->renderFrameIfDirty();
    const quint64 frames = Chart->frameRenders();
    // Forty moves, x = 300, 310, ..., 690, each reported once through OnChangeCursor.
    for (int x = 300; x < 700; x += 10)
        Send(Mouse(kit::MouseAction::Move, x, y));
    EXPECT_FALSE(Chart->frameDirty());
    ASSERT_EQ(Moves.size(), 40u);
    const CursorEvent& last = Moves.back();
    EXPECT_EQ(last.Pos, 0);
    EXPECT_NEAR(last.XValue, Chart->bottomAxis().calcPosPoint(690), 1e-9);
    EXPECT_NEAR(last.YValue, Chart->ChartGroup().Items(0)->RightAxis()->calcPosPoint(y), 1e-9);
    // The cursor keeps the time value rounded to the nearest integer.
    EXPECT_EQ(c.XValue(), static_cast<int>(std::lround(last.XValue)));

    const QImage shot = Chart->snapshot();
    EXPECT_EQ(Chart->frameRenders(), frames);
    // Labels at the left margin, the right margin (each moved in as far as
    // the chart's edge needs) and under the time axis.
    EXPECT_NEAR(c.OldLeft().right(), std::max(51, c.OldLeft().width()), 1);
    // On a 1000 px chart the right label starts at 950 unless it is wider than 50, e.g. an 80 px
    // label starts at 920.
    EXPECT_NEAR(c.OldRight().left(), std::min(Chart->width() - 50, Chart->width() - c.OldRight().width()), 1);
    EXPECT_NEAR(c.OldBottom().top(), Chart->rightAxis().iEndPos(), 1);
    EXPECT_TRUE(c.OldBottom().contains(690, c.OldBottom().center().y()));
    // A pixel just inside the right label's top-left corner, compared in the composed snapshot and
    // in the bare frame.
    const QPoint inside(c.OldRight().left() + 1, c.OldRight().top() + 1);
    const QColor label = shot.pixelColor(inside);
    EXPECT_EQ(kit::fromQColor(label), kit::Color(Chart->Prop().CrossLabelColor));
    // Nothing of it is in the frame itself.
    EXPECT_NE(kit::fromQColor(Chart->frame().pixelColor(inside)),
              kit::Color(Chart->Prop().CrossLabelColor));
    // The label rectangles stay valid after the release.
    Send(Mouse(kit::MouseAction::Up, 690, y));
    EXPECT_TRUE(c.OldRight().isValid());

    // At the chart's corners every label lies wholly on the chart.
    const QRect chart = Chart->rect();
    const kit::Axis* pane = Chart->ChartGroup().Items(0)->RightAxis();
    const int top = std::min(pane->iStartPos(), pane->iEndPos());
    const int left = Chart->bottomAxis().iStartPos(), right = Chart->bottomAxis().iEndPos();
    // Just inside both ends of the time axis, on the first pane's top pixel row.
    for (const QPoint at : {QPoint(left + 1, top), QPoint(right - 1, top)}) {
        SCOPED_TRACE(at.x());
        Send(Mouse(kit::MouseAction::Down, at.x(), at.y()));
        Send(Mouse(kit::MouseAction::Move, at.x(), at.y()));
        Chart->snapshot();
        for (const QRect& label : {c.OldLeft(), c.OldRight(), c.OldBottom()})
            EXPECT_TRUE(chart.contains(label)) << label.x() << "," << label.y() << " " << label.width() << "x"
                                               << label.height();
        Send(Mouse(kit::MouseAction::Up, at.x(), at.y()));
    }
}

TEST_F(CursorFixture, TheDataViewFollowsTheMouseWithoutAButtonInsidePanes)
{
    Build(RandomWalk(5, 120));
    Add("가격");
    Add("거래량");
    Update();
    // The data view needs no button: plain moves over a pane drive the cross-hair.
    Cursor().SetMode(cmDataView);
    // The mouse is over no chart on screen: the cross-hair waits for its
    // next move over a pane.
    EXPECT_FALSE(Cursor().CursorTool()->active());
    Send(Mouse(kit::MouseAction::Move, 300, RowIn(0)));
    EXPECT_TRUE(Cursor().CursorTool()->active());
    Send(Mouse(kit::MouseAction::Move, 310, RowIn(1)));
    // y 595 on a 600 px chart lies below the time axis, so no callback fires and the cursor
    // resets.
    Send(Mouse(kit::MouseAction::Move, 320, 595));  // under the time axis: no pane
    // Two moves over panes are reported; the third, outside every pane, is not.
    ASSERT_EQ(Moves.size(), 2u);
    EXPECT_EQ(Moves[0].Pos, 0);
    EXPECT_EQ(Moves[1].Pos, 1);
    // Leaving the panes sets both the pane index and the time value to -1.
    EXPECT_EQ(Cursor().Pos(), -1);
    EXPECT_EQ(Cursor().XValue(), -1);
    Cursor().SetMode(cmNormal);
    EXPECT_FALSE(Cursor().CursorTool()->active());
}

TEST(ChartCursorTexts, ValueLabelsAndDataTipNames)
{
    // Each value is followed by padding spaces; a third argument of 3 adds a second line "(-3)",
    // while 0 and -1 add nothing.
    EXPECT_EQ(TChartCursor::CrossValueText(0, 12345, 0).toStdString(), "12345     ");
    EXPECT_EQ(TChartCursor::CrossValueText(2, 12.5, 3).toStdString(), "12.50     \r(-3)");
    EXPECT_EQ(TChartCursor::CrossValueText(1, -3.24, -1).toStdString(), "-3.2      ");
    // Never cut inside a character, never cut at all: padded to 15 less the
    // character count, in CP949 bytes.
    EXPECT_EQ(TChartCursor::DataTipName("이동평균").toStdString(), "이동평균   ");
    EXPECT_EQ(TChartCursor::DataTipName("MACDSIGNAL").toStdString(), "MACDSIGNAL");
    EXPECT_EQ(TChartCursor::DataTipName("MA_5").toStdString(), "MA_5       ");
}

TEST_F(CursorFixture, TheDataTipListsTheBarAndEveryPlotOfThePane)
{
    std::vector<TBar> bars = RandomWalk(5, 10);
    // Three hand-set bars give known prices for the tip's differences; the other seven keep their
    // random values.
    const double O[] = {100, 104, 99}, H[] = {110, 112, 103}, L[] = {95, 101, 90}, C[] = {105, 102, 100};
    for (int i = 0; i < 3; ++i)
        bars[i].O = O[i], bars[i].H = H[i], bars[i].L = L[i], bars[i].C = C[i];
    Build(bars);
    Add("가격");
    TSubChartItem* ma = Add("MA");
    ma->SetupItem()->SetVar("PERIOD", TSetupValue::Const(2));
    // Reset after SetVar, so the average is rebuilt with period 2 before Update.
    ma->Reset();
    Update();
    TChartCursor& c = Cursor();
    // Moves to a bar's x in the first pane, checks the cursor landed on that bar, and returns the
    // tip text.
    auto at = [&](int bar) {
        const int x = Chart->bottomAxis().calcPosValue(bar);
        Send(Mouse(kit::MouseAction::Move, x, RowIn(0)));
        EXPECT_EQ(c.XValue(), bar);
        return c.DataTipText().toStdString();
    };
    const std::string first = at(0);
    const std::string date0 = FormatDateText(bars[0].Date);
    // Bar 0 compares with its own close; no average yet.
    EXPECT_EQ(first.rfind("일자          : " + date0 + "(-9)\r", 0), 0u) << first;
    // Open 100 against close 105: 100 - 105 = -5, and -5 / 105 gives -4.76%.
    EXPECT_NE(first.find("시가          : 100 (-5/-4.76%)\r"), std::string::npos) << first;
    EXPECT_NE(first.find("종가          : 105 (0/0.00%)"), std::string::npos) << first;
    EXPECT_EQ(first.find("MA_2"), std::string::npos) << first;
    EXPECT_EQ(first.back(), ' ');

    const std::string last = at(2);
    EXPECT_EQ(last.rfind("일자          : " + FormatDateText(bars[2].Date) + "(-7)\r", 0), 0u) << last;
    // High 103 against the previous close 102: +1, and 1 / 102 gives 0.98%.
    EXPECT_NE(last.find("고가          : 103 (1/0.98%)"), std::string::npos) << last;
    EXPECT_EQ(last.find("\r\r"), std::string::npos);
    // The average's first value is on a later bar; its line aligns on the last bar.
    const std::string end = at(9);
    // A period-2 average on the last bar is the mean of closes 8 and 9.
    const double average = (Series->Close()->GetValue(8) + Series->Close()->GetValue(9)) / 2;
    // The name is padded with seven spaces to the width that DataTipName gives "MA_2".
    EXPECT_NE(end.find("MA_2" + std::string(7, ' ') + " : " + FormatNumberText(0, average) + "\r"), std::string::npos)
        << end;

    // Outside every pane, or in the drag mode: nothing.
    Send(Mouse(kit::MouseAction::Move, 300, 595));
    EXPECT_TRUE(c.DataTipText().isEmpty());
    // The kit's tip asks the controller.
    const std::string again = at(2);
    // The kit's tip tool is wired to the same text, so it returns what the cursor shows at bar 2.
    ASSERT_TRUE(c.MarksTipTool()->onGetText);
    EXPECT_EQ(c.MarksTipTool()->onGetText(*c.MarksTipTool(), nullptr, 0).toStdString(), again);
}

TEST_F(CursorFixture, LegendDoubleClicksStepTheModeOrHideThePlot)
{
    Build(RandomWalk(5, 120));
    Add("가격");
    TSubChartItem* volume = Add("거래량");
    TSubChartItem* vma = Add("VMA");
    Update();
    Chart->snapshot();
    TLegendTool* legend = LegendOf(volume);
    ASSERT_NE(legend, nullptr);
    TSetupChartItem* entry = volume->SetupItem();
    // Needs at least three modes so that the sequence of double clicks wraps around.
    const int modes = entry->ModeCount();
    ASSERT_GE(modes, 3);
    std::vector<int> seen;
    // One double click more than there are modes. With 3 modes and a start at 0 the modes go 1, 2,
    // 0, 1.
    for (int k = 0; k < modes + 1; ++k) {
        const QRect r = legend->Bounds();
        Send(Mouse(kit::MouseAction::Down, r.center().x(), r.center().y(), kit::MouseButton::Left, true));
        Send(Mouse(kit::MouseAction::Up, r.center().x(), r.center().y()));
        seen.push_back(entry->Mode());
        // Repaints and looks the legend up again, since its bounds can change with the mode.
        Chart->snapshot();
        legend = LegendOf(volume);
        ASSERT_NE(legend, nullptr);
    }
    std::vector<int> expected;
    for (int k = 0; k < modes + 1; ++k)
        expected.push_back((k + 1) % modes);
    EXPECT_EQ(seen, expected);
    // Each double click raises one mode-change event.
    ASSERT_EQ(Events.size(), static_cast<std::size_t>(modes + 1));
    EXPECT_EQ(Events[0], "cursor mode 거래량 1");

    // Without modes the plot is hidden and shown again.
    vma->SetupItem()->ModeTitle.clear();
    TLegendTool* vl = LegendOf(vma);
    ASSERT_NE(vl, nullptr);
    kit::Series* plot = vl->PlotItem->Series();
    ASSERT_TRUE(plot->active());
    Cursor().LegendDblClick(vl, kit::MouseButton::Left, {}, 0, 0);
    EXPECT_FALSE(plot->active());
    Cursor().LegendDblClick(vl, kit::MouseButton::Left, {}, 0, 0);
    EXPECT_TRUE(plot->active());
}

namespace {

// Shared by the test and each recording dialog; it holds the counts and the last item and chart
// passed in.
struct DialogLog {
    int Created = 0, Shown = 0;
    TSubChartItem* Item = nullptr;
    TKivChart* Chart = nullptr;
};

// Dialog returned by the factory that records what the cursor hands it; ShowModal returns the
// running show count.
class TRecordingDialog : public TSetupStrategyDialog {
public:
    explicit TRecordingDialog(DialogLog& L) : Log(L) { ++Log.Created; }
    void SetSubItem(TSubChartItem* Value) override { Log.Item = Value; }
    void SetChart(TKivChart* Value) override { Log.Chart = Value; }
    int ShowModal() override { return ++Log.Shown; }
    DialogLog& Log;
};

}  // namespace

TEST_F(CursorFixture, TheLegendMenuOpensBelowTheLegendAndRunsItsCommandsAfterTheClick)
{
    Build(RandomWalk(5, 120));
    Add("가격");
    TSubChartItem* volume = Add("거래량");
    Update();
    Chart->show();
    Chart->snapshot();
    TLegendTool* legend = LegendOf(volume);
    ASSERT_NE(legend, nullptr);
    const QRect r = legend->Bounds();
    Send(Mouse(kit::MouseAction::Down, r.center().x(), r.center().y(), kit::MouseButton::Right));
    // The menu opens at the horizontal centre under the legend's bottom edge, e.g. bounds (100,
    // 20, 60 x 14) give (130, 34).
    EXPECT_EQ(Cursor().LastPopup(), QPoint(r.left() + r.width() / 2, r.top() + r.height()));
    EXPECT_TRUE(volume->Menu()->isVisible());
    volume->Menu()->hide();
    Send(Mouse(kit::MouseAction::Up, r.center().x(), r.center().y(), kit::MouseButton::Right));

    // "설정" through the host's dialog, after the click.
    DialogLog log;
    SetSetupStrategyDialogFactory([&log](TKivChart*) { return std::make_unique<TRecordingDialog>(log); });
    Cursor().MenuClick(volume, TSubChartItem::MenuSetup);
    // The command is queued: no dialog exists until the event loop runs.
    EXPECT_EQ(log.Created, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.Shown, 1);
    EXPECT_EQ(log.Item, volume);
    EXPECT_EQ(log.Chart, Chart.get());
    // The chart's own handler wins when there is one.
    TSubChartItem* asked = nullptr;
    // With OnMenuSetup set, the chart's handler receives the item and the factory's dialog is not
    // shown again.
    Chart->OnMenuSetup = [&asked](void*, TSubChartItem* Item) { asked = Item; };
    Cursor().MenuClick(volume, TSubChartItem::MenuSetup);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, volume);
    EXPECT_EQ(log.Shown, 1);
    // Reset so that no later test reaches the lambda, which holds this test's local log.
    SetSetupStrategyDialogFactory(nullptr);

    // "삭제": the indicator goes once the menu's click is over.
    Cursor().MenuClick(volume, TSubChartItem::MenuDelete);
    // Deletion is deferred as well: the item is still found until the queued work runs.
    EXPECT_EQ(Chart->ChartGroup().Find(ctChart, "거래량"), volume);
    QCoreApplication::processEvents();
    EXPECT_EQ(Chart->ChartGroup().Find(ctChart, "거래량"), nullptr);
    EXPECT_EQ(Events, (std::vector<std::string>{"chart del 거래량", "cursor del 거래량"}));
}

TEST_F(CursorFixture, SelectingTheWallClearsItAndABoxStartsTheDragMode)
{
    Build(RandomWalk(5, 120));
    Add("가격");
    Update();
    TKivSelectorTool* selector = Cursor().SelectorTool();
    // An empty spot of the plot area: the wall, cleared at once.
    Send(Mouse(kit::MouseAction::Down, 60, 5));
    EXPECT_FALSE(selector->HasSelection());
    EXPECT_EQ(Cursor().Mode(), cmCrossLine);
    Send(Mouse(kit::MouseAction::Up, 60, 5));

    kit::ShapeSeries box;
    box.setChart(Chart.get());
    box.setVertAxis(Chart->ChartGroup().Items(0)->RightAxis());
    // A box from time 10 to 20 spanning the pane's full value range, used only as a series to
    // select.
    box.setPoints(10, 0, 20, 1e9);
    // Selecting a series switches the cursor to cmDragChart and hands the series to the drag tool;
    // the data tip is then empty.
    selector->SetSeries(&box);
    EXPECT_EQ(Cursor().Mode(), cmDragChart);
    EXPECT_EQ(Cursor().DragTool()->series(), &box);
    EXPECT_TRUE(Cursor().DataTipText().isEmpty());
    // Hiding the selected series drops the selection; the next selection
    // brings the mode back.
    box.setActive(false);
    EXPECT_EQ(selector->Series(), nullptr);
    EXPECT_EQ(Cursor().Mode(), cmNormal);
    box.setActive(true);
    selector->SetSeries(&box);
    EXPECT_EQ(Cursor().Mode(), cmDragChart);
    // Selecting the wall again clears the selection and leaves the drag mode.
    selector->SetWall(true);
    EXPECT_EQ(Cursor().Mode(), cmNormal);
    EXPECT_FALSE(selector->HasSelection());
    // With nothing selected the handles frame the whole chart.
    EXPECT_EQ(selector->HandleRects(), std::vector<QRect>{Chart->rect().adjusted(3, 3, -3, -3)});
}

TEST_F(CursorFixture, SelectorDragsTheTitleOfAChartThatShowsOne)
{
    Build(RandomWalk(5, 120));
    Add("가격");
    Update();
    TKivSelectorTool* selector = Cursor().SelectorTool();
    // A cell's chart shows no title: a press at the top is on the plot.
    Chart->title().shape.text = QStringLiteral("삼성전자");
    const QPoint top(500, 8);
    // The title has text but is not visible, so its bounds are null and a press at the top goes to
    // the plot.
    EXPECT_TRUE(Chart->title().bounds().isNull());
    Send(Mouse(kit::MouseAction::Down, top.x(), top.y()));
    EXPECT_EQ(selector->DraggingShape(), nullptr);
    Send(Mouse(kit::MouseAction::Up, top.x(), top.y()));

    Chart->title().setVisible(true);
    const QRect before = Chart->title().bounds();
    ASSERT_TRUE(before.contains(top));
    Send(Mouse(kit::MouseAction::Down, top.x(), top.y()));
    // Once visible, a press inside the title selects it, and the move drags it.
    EXPECT_EQ(selector->SelectedTitle(), &Chart->title());
    Send(Mouse(kit::MouseAction::Move, top.x() + 100, top.y() + 50));
    Send(Mouse(kit::MouseAction::Up, top.x() + 100, top.y() + 50));
    // The title moved by the drag's offset, (100, 50), and the handles frame its new place.
    EXPECT_EQ(Chart->title().bounds(), before.translated(100, 50));
    EXPECT_EQ(Cursor().Mode(), cmNormal);
    EXPECT_EQ(selector->HandleRects(), std::vector<QRect>{before.translated(100, 50)});
}

TEST_F(CursorFixture, DrawingModeDrawsOnThePaneUnderTheMouseAndDeletes)
{
    Build(RandomWalk(5, 120));
    Add("가격");
    Add("거래량");
    Update();
    TChartCursor& c = Cursor();
    c.SetMode(cmDrawShape);
    c.DrawTool()->Style = dlLine;
    // Two rows 10 px above and below the middle of the second pane.
    const int y0 = RowIn(1) - 10, y1 = RowIn(1) + 10;
    Send(Mouse(kit::MouseAction::Move, 300, y0));
    Send(Mouse(kit::MouseAction::Down, 300, y0));
    Send(Mouse(kit::MouseAction::Move, 400, y1));
    Send(Mouse(kit::MouseAction::Up, 400, y1));
    ASSERT_EQ(c.DrawTool()->Count(), 1);
    TDrawShape* line = c.DrawTool()->Lines(0);
    // The line takes the vertical axis of the pane under the press, here the second pane.
    EXPECT_EQ(line->VertAxis, Chart->ChartGroup().Items(1)->RightAxis());
    EXPECT_EQ(line->P0(), QPoint(300, y0));
    EXPECT_EQ(line->P1(), QPoint(400, y1));
    // Selected in the normal mode, deleted by the host.
    c.SetMode(cmNormal);
    // A press at the line's midpoint in the normal mode selects it instead of showing the
    // cross-hair.
    Send(Mouse(kit::MouseAction::Down, 350, (y0 + y1) / 2));
    Send(Mouse(kit::MouseAction::Up, 350, (y0 + y1) / 2));
    EXPECT_EQ(c.DrawTool()->Selected(), line);
    // Deletes the selected line only; DeleteAll below removes every line.
    c.DeleteSelect();
    EXPECT_EQ(c.DrawTool()->Count(), 0);
    c.SetMode(cmDrawShape);
    Send(Mouse(kit::MouseAction::Down, 300, y0));
    Send(Mouse(kit::MouseAction::Move, 320, y1));
    Send(Mouse(kit::MouseAction::Up, 320, y1));
    EXPECT_EQ(c.DrawTool()->Count(), 1);
    c.DeleteAll();
    EXPECT_EQ(c.DrawTool()->Count(), 0);
}

// A picture for people: a daily chart with its dated time axis, two trend
// lines drawn with the mouse, the cross-hair with its labels and the data
// tip of the bar under it.
TEST_F(CursorFixture, RendersTheCrossHairDataTipAndTrendLines)
{
    Build(RandomWalk(11, 260));
    Add("가격");
    // Period and colour of the two averages; the colour is set on each average's first plot.
    const std::pair<int, int> averages[] = {{5, 0x00A000}, {20, 0x0000FF}};
    for (auto [period, color] : averages) {
        TSubChartItem* ma = Add("MA");
        ma->SetupItem()->SetVar("PERIOD", TSetupValue::Const(period));
        ma->SetupItem()->Plots.Items(0)->PlotVars.Find("COLOR")->SetValue(TSetupValue(color));
        ma->Reset();
    }
    Add("거래량");
    // Resized after the indicators are added and before Update, so the layout uses 1200 x 700.
    Chart->resize(1200, 700);
    Update();
    Chart->show();
    Chart->snapshot();
    TChartCursor& c = Cursor();
    kit::Axis* price = Chart->ChartGroup().Items(0)->RightAxis();
    kit::Axis& bottom = Chart->bottomAxis();
    auto at = [&](int bar, double value) { return QPoint(bottom.calcPosValue(bar), price->calcPosValue(value)); };
    auto low = [&](int bar) { return Series->Low()->GetValue(bar); };
    auto high = [&](int bar) { return Series->High()->GetValue(bar); };

    // Two trend lines: one under two lows, one over two highs.
    c.SetMode(cmDrawShape);
    c.DrawTool()->Pen = kit::Pen{0x008000, 2, kit::PenStyle::Solid};
    // Twenty bars past the first bar on the time axis, so both lines and the cross-hair fall on
    // the chart.
    const int first = static_cast<int>(bottom.minimum()) + 20;
    // The first line joins two lows 120 bars apart, the second two highs 120 bars apart, starting
    // 30 bars later.
    const std::pair<QPoint, QPoint> lines[] = {{at(first, low(first)), at(first + 120, low(first + 120))},
                                               {at(first + 30, high(first + 30)), at(first + 150, high(first + 150))}};
    for (const auto& [from, to] : lines) {
        Send(Mouse(kit::MouseAction::Move, from.x(), from.y()));
        Send(Mouse(kit::MouseAction::Down, from.x(), from.y()));
        Send(Mouse(kit::MouseAction::Move, to.x(), to.y()));
        Send(Mouse(kit::MouseAction::Up, to.x(), to.y()));
    }
    ASSERT_EQ(c.DrawTool()->Count(), 2);
    c.SetMode(cmNormal);

    // The cross-hair on a candle's close, and the tip after the rest.
    const int bar = first + 90;
    const QPoint p = at(bar, Series->Close()->GetValue(bar));
    Send(Mouse(kit::MouseAction::Move, p.x(), p.y()));
    Send(Mouse(kit::MouseAction::Down, p.x(), p.y()));
    Send(Mouse(kit::MouseAction::Move, p.x(), p.y()));
    // Ends the tip's delay at once, so the tip shows without a timer.
    c.MarksTipTool()->delayElapsed();
    ASSERT_TRUE(c.MarksTipTool()->tipVisible());
    EXPECT_TRUE(c.MarksTipTool()->tipText().startsWith(QString::fromUtf8("일자")));

    const QImage image = Chart->snapshot();
    const std::filesystem::path out = outputDir() / "chart_interaction.png";
    EXPECT_TRUE(image.save(QString::fromStdString(out.string())));
    // The lines are drawn in the frame, the cross-hair and labels only over it.
    const QPoint mid = (lines[0].first + lines[0].second) / 2;
    bool green = false;
    for (int dy = -2; dy <= 2; ++dy)
        green = green || kit::fromQColor(Chart->frame().pixelColor(mid.x(), mid.y() + dy)) == 0x008000;
    EXPECT_TRUE(green);
    // The snapshot has 0x000000 on the cross-hair's column 40 px below the price pane's top.
    EXPECT_EQ(kit::fromQColor(image.pixelColor(p.x(), price->iStartPos() + 40)), kit::Color(0x000000));
    EXPECT_TRUE(c.OldBottom().isValid());
    Send(Mouse(kit::MouseAction::Up, p.x(), p.y()));
}
