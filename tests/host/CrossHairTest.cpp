// A cell's cross-hair and data view as a trader meets them, through real
// mouse events on the embedded form: the data view follows its chart through
// code, period and history changes; no cross-hair stays behind a menu, a
// dialog, or a code or period change made with the mouse elsewhere; dragging
// a moving average's box ends with the cross-hair gone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <cmath>
#include <functional>

#include "KitSeriesKinds.h"
#include "UKivChartItem.h"
#include "UKivChartUtil.h"
#include "UKivCursorTool.h"
#include "UKivLegendTool.h"
#include "UKivSetupItem.h"
#include "USetupDataView.h"
#include "UToolBarMgr.h"
#include "UTool.h"
#include "panel_fixture.h"

using namespace hosttest;

namespace {

// The cross-hair's pen: no candle, line or label of the charts has it.
const QColor kOrange(255, 128, 0);

// The X11 window system reports a leave only when the pointer crosses the
// window's edge, and none while a popup holds the pointer: a cell hears of
// no leave when its menu opens over it, however the mouse goes on. The
// offscreen platform reports one as the menu shows; this takes it away.
struct X11Leaves : QObject {
    explicit X11Leaves(QWidget* Cell) : cell(Cell) { cell->installEventFilter(this); }
    ~X11Leaves() override { cell->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* Event) override
    {
        return Event->type() == QEvent::Leave &&
               (QApplication::activePopupWidget() != nullptr ||
                cell->rect().contains(cell->mapFromGlobal(QCursor::pos())));
    }
    QWidget* cell;
};

struct CrossHair : PanelFixture {
    TKivChart* chart = nullptr;

    void StartWithPen()
    {
        Start();
        chart = Active();
        ASSERT_NE(chart, nullptr);
        chart->ChartCursor().SetCrossHairColor(kit::fromQColor(kOrange));
    }
    // The mouse moves without a button: through the window, which tells
    // the widgets it leaves and enters.
    void Over(QPoint At)
    {
        QTest::mouseMove(chart, At);
        Pump();
    }
    // Presses the left button at From, drags to To and lets go: the mouse's
    // own events on the cell.
    void Drag(QPoint From, QPoint To)
    {
        Over(From);
        QTest::mousePress(chart, Qt::LeftButton, {}, From);
        QTest::mouseMove(chart, (From + To) / 2);
        QTest::mouseMove(chart, To);
        QTest::mouseRelease(chart, Qt::LeftButton, {}, To);
        Pump();
    }
    void Elsewhere()
    {
        QTest::mouseMove(form->frmTool()->btn_Setup, QPoint(5, 5));
        Pump();
    }
    void RightClick(QPoint At)
    {
        QWindow* window = chart->window()->windowHandle();
        const QPoint at = chart->mapTo(chart->window(), At);
        QTest::mousePress(window, Qt::RightButton, {}, at);
        QTest::mouseRelease(window, Qt::RightButton, {}, at);
        Pump();
    }
    // Pixels of the cross-hair's pen in the cell's chart as it is on screen;
    // the picture goes to the test output.
    int CrossPixels(const std::string& Picture, TKivChart* Of = nullptr)
    {
        Pump();
        const QImage image = (Of ? Of : chart)->grab().toImage();
        image.save(QString::fromStdString((kivtest::outputDir() / Picture).string()));
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == kOrange ? 1 : 0;
        return n;
    }
    QRect Legend(const char* Strategy)
    {
        TSubChartItem* sub = chart->ChartGroup().Find(ctChart, Strategy);
        (void)chart->grab();   // the legends are placed as they are drawn
        for (int i = 0; sub && i < chart->toolCount(); ++i)
            if (auto* tool = dynamic_cast<TLegendTool*>(chart->tool(i));
                tool && tool->ownerAs<TSetupChartItem>() == sub->SetupItem() && !tool->Bounds().isEmpty())
                return tool->Bounds();
        return {};
    }
    // A point of the first pane over bar Back bars before the last.
    QPoint InPricePane(int Back, TKivChart* Of = nullptr)
    {
        TKivChart* c = Of ? Of : chart;
        const kit::Axis* axis = c->ChartGroup().Items(0)->RightAxis();
        const int x = c->bottomAxis().calcPosValue(c->QuoteValue()->Count() - 1 - Back) + 1;
        return {x, (axis->iStartPos() + axis->iEndPos()) / 2};
    }
    // A cell that shows another series than the active one.
    TKivChart* OtherCell() const
    {
        TChartFormMgr& mgr = form->ChartMgr();
        for (int i = 0; i < mgr.CellCount(); ++i)
            if (TKivChart* c = mgr.Items(i)->Chart(); c->QuoteValue() && c->Prop().Key() != chart->Prop().Key())
                return c;
        return nullptr;
    }
    // The series of Of gets other bars, as a history reload brings them.
    void Reload(TKivChart* Of)
    {
        TQuoteValuePtr v = Of->QuoteValue();
        v->ChangeMaxCount();
        for (const kivtest::TBar& b : kivtest::RandomWalk(3, 150, v->Period(), v->Step(), 40000))
            v->AddOHLC(b.Date, b.Time, b.O, b.H, b.L, b.C, b.V, 0, 0);
        v->SetState(1);
        form->ChartMgr().ChartUpdate(v.get(), {});
        Pump();
    }
    // What the screen's code box and period bar send.
    void CodeBox(const std::string& Code, const std::string& Name)
    {
        const TChartSetupProp& p = chart->Prop();
        form->ChartMgr().ChangeCode(1, p.Period, p.Step, 0, p.MaxCount(), "1", Code, Name, "", "");
        Pump();
    }
    void PeriodBar(int Period, int Step)
    {
        // The layout's cells carry panes for their own period only: the new
        // period gets the same.
        TChartSetupProp& p = chart->Prop();
        p.GetProp(Period)->Assign(*p.CurrentProp());
        form->ChartMgr().ChangeCode(2, Period, Step, 0, p.MaxCount(), p.Market, p.Code, p.CodeName, "", "");
        Pump();
    }
};

}  // namespace

TEST_F(CrossHair, TheDataViewFollowsItsChartThroughCodePeriodAndHistoryChanges)
{
    StartWithPen();
    TfrmTool& tool = *form->frmTool();
    TfrmDataView& view = *tool.frmDataView();
    tool.btn_DataView->click();
    const QPoint at = InPricePane(20);
    Over(at);
    auto row = [&view](const std::string& Title) {
        for (std::size_t i = 0; i < view.fTitle.size(); ++i)
            if (view.fTitle[i] == Title)
                return view.fData[i];
        return std::string("(none)");
    };
    // The rows are the chart's figures of the bar under the cross-hair, and
    // the cross-hair stays under the mouse.
    auto followed = [&](const char* When) {
        SCOPED_TRACE(When);
        const TQuoteValuePtr& v = chart->QuoteValue();
        ASSERT_TRUE(v && v->Count() > 0);
        const int bar = static_cast<int>(std::lround(chart->bottomAxis().calcPosPoint(at.x())));
        ASSERT_TRUE(bar >= 0 && bar < v->Count());
        const std::string date = FormatDateText(v->Date()[static_cast<std::size_t>(bar)]);
        EXPECT_EQ(row("일자").substr(0, date.size()), date);
        EXPECT_EQ(row("종가"), FormatNumberTextA(0, v->Close()->GetValue(bar)));
        EXPECT_EQ(row("고가"), FormatNumberTextA(0, v->High()->GetValue(bar)));
        EXPECT_EQ(chart->ChartCursor().Mode(), cmDataView);
        EXPECT_TRUE(chart->ChartCursor().CursorTool()->active());
        EXPECT_EQ(chart->ChartCursor().CursorTool()->screenPoint().x(), at.x());
    };
    followed("first");
    EXPECT_GT(CrossPixels("data_view_before_code_change.png"), 0);

    // A code another cell shows: its bars are at hand.
    CodeBox("000660", "SK하이닉스");
    ASSERT_EQ(chart->Prop().Code, "000660");
    followed("code at hand");
    EXPECT_GT(CrossPixels("data_view_after_code_change.png"), 0);
    Shot(view, "data_view_after_code_change_rows.png");

    // A code whose history is still asked for shows nothing of another
    // stock meanwhile; its history brings the rows.
    CodeBox("035720", "카카오");
    EXPECT_EQ(row("종가"), "(none)");
    Feed();
    followed("code with history");

    // A period change and its history.
    PeriodBar(2, 0);
    ASSERT_EQ(chart->QuoteValue()->Period(), 2);
    Feed();
    followed("period");

    // The same series reloaded with other bars.
    Reload(chart);
    followed("history reload");
    tool.btn_DataView->click();
}

// While the data view window shows, every action that ends the active
// chart's own mouse mode leaves it in the data view: the window goes on
// following the mouse over it, with its cross-hair.
TEST_F(CrossHair, TheDataViewStaysThroughEveryActionThatEndsAMode)
{
    StartWithPen();
    TfrmTool& tool = *form->frmTool();
    TfrmDataView& view = *tool.frmDataView();
    tool.btn_DataView->click();
    ASSERT_EQ(chart->ChartCursor().Mode(), cmDataView);
    TChartGroup& group = chart->ChartGroup();
    ASSERT_GE(group.Count(), 2);

    struct Action {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Action> actions = {
        {"전체삭제 (delete all drawings)", [&] { tool.btn_DeleteAll->click(); }},
        {"a drawing tool taken and let go",
         [&] {
             tool.DrawButtons[0]->click();
             EXPECT_EQ(chart->ChartCursor().Mode(), cmDrawShape);
             tool.DrawButtons[0]->click();
         }},
        {"전체삭제 with a drawing tool down",
         [&] {
             tool.DrawButtons[2]->click();
             tool.btn_DeleteAll->click();
             EXPECT_FALSE(tool.DrawButtons[2]->isChecked());
         }},
        {"the chart setup's 초기값",
         [&] {
             bool done = false;
             OnModal([&done](QWidget* w) {
                 Click(w, "btn_Default");
                 done = true;
             });
             tool.btn_Setup->click();
             Pump();
             ASSERT_TRUE(done);
         }},
        {"a pane separator dragged",
         [&] {
             // Down on the line between the first two panes, up 40 pixels higher.
             const double before = group.Items(1)->VertStart();
             const QPoint from(chart->width() / 2, group.Items(1)->ColorLine()->LinePosition());
             Drag(from, from - QPoint(0, 40));
             EXPECT_LT(group.Items(1)->VertStart(), before) << "the separator moved";
         }},
        {"a code change with a drawing tool down",
         [&] {
             tool.DrawButtons[1]->click();
             CodeBox("000660", "SK하이닉스");
             EXPECT_FALSE(tool.DrawButtons[1]->isChecked());
         }},
    };
    int back = 3;
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        a.run();
        EXPECT_EQ(chart->ChartCursor().Mode(), cmDataView);
        // The window follows the mouse to another bar, and the cross-hair is
        // the data view's, both lines.
        back += 7;
        const QPoint at = InPricePane(back);
        Over(at);
        const TQuoteValuePtr& v = chart->QuoteValue();
        const int bar = static_cast<int>(std::lround(chart->bottomAxis().calcPosPoint(at.x())));
        ASSERT_TRUE(v && bar >= 0 && bar < v->Count());
        EXPECT_EQ(view.fIndex, bar);
        const std::string date = FormatDateText(v->Date()[static_cast<std::size_t>(bar)]);
        ASSERT_FALSE(view.fData.empty());
        EXPECT_EQ(view.fData[0].substr(0, date.size()), date);
        EXPECT_TRUE(chart->ChartCursor().CursorTool()->active());
        EXPECT_EQ(chart->ChartCursor().CursorTool()->style, kit::CursorTool::Style::Both);
        EXPECT_GT(CrossPixels("data_view_kept_" + std::to_string(back) + ".png"), 0);
    }
    // Hidden, the window leaves the chart in normal mode, and the same
    // actions keep it there.
    tool.btn_DataView->click();
    EXPECT_EQ(chart->ChartCursor().Mode(), cmNormal);
    tool.DrawButtons[0]->click();
    tool.btn_DeleteAll->click();
    EXPECT_EQ(chart->ChartCursor().Mode(), cmNormal);
}

TEST_F(CrossHair, NoneStaysBehindAMenuADialogOrACodeOrPeriodChangeWithTheMouseElsewhere)
{
    StartWithPen();
    form->frmTool()->btn_DataView->click();
    X11Leaves x11(chart);
    const QRect legend = Legend("MA");
    ASSERT_FALSE(legend.isEmpty());

    // The legend's menu: the mouse goes elsewhere while the menu holds it.
    Over(legend.center() + QPoint(0, 40));
    Over(legend.center());
    ASSERT_GT(CrossPixels("crosshair_hover.png"), 0);
    RightClick(legend.center());
    std::vector<QMenu*> menus = OpenMenus();
    ASSERT_EQ(menus.size(), 1u);
    Elsewhere();
    QTest::keyClick(menus[0], Qt::Key_Escape);
    Pump();
    ASSERT_TRUE(OpenMenus().empty());
    EXPECT_EQ(CrossPixels("crosshair_after_menu.png"), 0);

    // The indicator dialog from the same menu, applied and closed.
    Over(legend.center() + QPoint(0, 40));
    Over(legend.center());
    RightClick(legend.center());
    menus = OpenMenus();
    ASSERT_EQ(menus.size(), 1u);
    Elsewhere();
    QAction* setup = nullptr;
    for (QAction* a : menus[0]->actions())
        if (a->data().toInt() == TSubChartItem::MenuSetup)
            setup = a;
    ASSERT_NE(setup, nullptr);
    bool closed = false;
    OnModal([&closed](QWidget* w) {
        Click(w, "btn_Ok");
        Click(w, "btn_Cancle");
        closed = true;
    });
    const QPoint item = menus[0]->actionGeometry(setup).center();
    QTest::mouseMove(menus[0], item);
    QTest::mouseClick(menus[0], Qt::LeftButton, {}, item);
    for (int i = 0; i < 50 && !closed; ++i)
        Pump();
    ASSERT_TRUE(closed);
    EXPECT_EQ(CrossPixels("crosshair_after_dialog.png"), 0);

    // A code change and a period change made from elsewhere, with their histories.
    Over(InPricePane(10));
    ASSERT_GT(CrossPixels("crosshair_hover_price.png"), 0);
    Elsewhere();
    CodeBox("035720", "카카오");
    Feed();
    EXPECT_EQ(CrossPixels("crosshair_after_code_change.png"), 0);
    PeriodBar(2, 0);
    Feed();
    EXPECT_EQ(CrossPixels("crosshair_after_period_change.png"), 0);
    // Back over the chart the data view's cross-hair follows the mouse again.
    Over(InPricePane(10));
    EXPECT_GT(CrossPixels("crosshair_back_over.png"), 0);

    // Another cell is clicked: the cell left keeps its data view mode, and
    // new bars of its own bring no cross-hair while the mouse is on the other.
    TKivChart* other = OtherCell();
    ASSERT_NE(other, nullptr);
    QTest::mouseMove(other, InPricePane(10, other));
    QTest::mouseClick(other, Qt::LeftButton, {}, InPricePane(10, other));
    Pump();
    ASSERT_EQ(Active(), other);
    ASSERT_EQ(chart->ChartCursor().Mode(), cmDataView);
    Reload(chart);
    EXPECT_EQ(CrossPixels("crosshair_after_reload_of_cell_left.png"), 0);
    form->frmTool()->btn_DataView->click();
}

TEST_F(CrossHair, APressWhoseReleaseAModalDialogTakesLeavesNoneBehind)
{
    StartWithPen();
    const QPoint at = InPricePane(10);
    QWindow* window = chart->window()->windowHandle();
    auto inWindow = [this](QPoint P) { return chart->mapTo(chart->window(), P); };
    Over(at);
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(at));
    Pump();
    ASSERT_EQ(chart->ChartCursor().Mode(), cmCrossLine);
    ASSERT_GT(CrossPixels("crosshair_pressed_before_dialog.png"), 0);
    // A dialog opens while the button is held (a message from the server,
    // say): the release goes nowhere, since the dialog blocks the form.
    QDialog dialog(form.get());
    dialog.setModal(true);
    dialog.show();
    Pump();
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(at));
    dialog.reject();
    Pump();
    // The mouse moves over the chart with no button held.
    Over(at + QPoint(20, 5));
    Over(at + QPoint(40, 10));
    EXPECT_EQ(chart->ChartCursor().Mode(), cmNormal);
    EXPECT_EQ(CrossPixels("crosshair_after_press_and_dialog.png"), 0);
}

TEST_F(CrossHair, DraggingTheBoxEndsWithTheCrossHairGone)
{
    StartWithPen();
    TToolBarItem* box = form->frmTool()->ToolBarMgr()->Find(ctChart, "박스");
    ASSERT_NE(box, nullptr);
    box->FBtn->click();
    Pump();
    (void)chart->grab();
    kit::ShapeSeries* shape = nullptr;
    for (int i = 0; i < chart->seriesCount() && !shape; ++i)
        if (auto* s = dynamic_cast<kit::ShapeSeries*>(chart->series(i));
            s && s->active() && s->style == kit::ShapeSeries::Style::Rectangle && !s->screenBounds().isEmpty())
            shape = s;
    ASSERT_NE(shape, nullptr);
    const QRect before = shape->screenBounds();
    // A point where the box is the topmost part of the chart.
    QPoint from(-1, -1);
    for (int y = before.top() + 2; y < before.bottom() - 2 && from.x() < 0; y += 3)
        for (int x = before.left() + 2; x < before.right() - 2 && from.x() < 0; x += 3)
            if (chart->clickedPart(x, y).series == shape)
                from = QPoint(x, y);
    ASSERT_GE(from.x(), 0);
    const QPoint to = from - QPoint(80, 0);

    // Press on the box, drag it, let go.
    Drag(from, to);
    (void)chart->grab();
    EXPECT_LT(shape->screenBounds().center().x(), before.center().x());
    // The mouse moves on with no button held: no cross-hair follows it.
    Over(to + QPoint(0, 30));
    Over(to + QPoint(30, 40));
    EXPECT_EQ(chart->ChartCursor().Mode(), cmNormal);
    EXPECT_FALSE(chart->ChartCursor().CursorTool()->active());
    EXPECT_EQ(CrossPixels("crosshair_after_box_drag.png"), 0);

    // The next click is an ordinary one: the cross-hair while pressed only.
    QTest::mousePress(chart, Qt::LeftButton, {}, to + QPoint(30, 40));
    EXPECT_GT(CrossPixels("crosshair_click_after_box_drag.png"), 0);
    QTest::mouseRelease(chart, Qt::LeftButton, {}, to + QPoint(30, 40));
    EXPECT_EQ(CrossPixels("crosshair_release_after_box_drag.png"), 0);
}
