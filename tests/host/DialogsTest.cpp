// The setup dialogs driven through their widgets: the indicator setup dialog
// with its plot-style editors (opened from the chart's "설정"), the chart
// setup dialog's pages (opened from the toolbar), the line/colour and
// right-margin dialogs, and the data view following the active chart.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "HostWidgets.h"
#include "UChartSetupEditor.h"
#include "UKivAxesEditor.h"
#include "UKivChartItem.h"
#include "UKivSetupPlot.h"
#include "UKivSetupStrategy.h"
#include "UProp.h"
#include "USetupDataView.h"
#include "UTool.h"
#include "panel_fixture.h"
#include "wheel.h"

using namespace hosttest;

namespace {

// Writes straight into the cell's existing item, so no cell editor or key is involved and only
// what the dialog reads back from the grid on apply is tested; the item at r, c must already
// exist.
void SetCell(QTableWidget* t, int r, int c, const QString& text)
{
    t->item(r, c)->setText(text);
}

// The widget of the modal dialog that has the focus.
QWidget* Focused()
{
    // Returns null when the focus lies outside the active modal dialog, so Type and Press fail
    // their assertion instead of sending keys to some other window.
    QWidget* focused = QApplication::focusWidget();
    return focused && focused->window() == QApplication::activeModalWidget() ? focused : nullptr;
}

// Keys as the user types them: each goes to the widget that has the focus
// at that moment, and Qt passes it on to the parents when it is not taken.
void Type(const QString& Keys)
{
    // The focus is looked up again for every key because a key can move it; each character goes
    // through toLatin1, so only plain ASCII keys such as "30" or "m" mean anything here.
    for (const QChar c : Keys) {
        QWidget* focused = Focused();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, c.toLatin1());
    }
}

// A failed assertion returns only from this helper; the calling case goes on without the key
// having been sent.
void Press(Qt::Key Key)
{
    QWidget* focused = Focused();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Key);
    // A few rounds of event processing let work posted by the key, such as a dialog closing,
    // finish before the caller checks the result.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Scrolling first keeps the cell's visual rect inside the viewport, and the click goes to the
// viewport at that rect's centre, so selection and the current cell change the way a user's click
// changes them.
void ClickCell(QAbstractItemView* View, int Row, int Col)
{
    const QModelIndex index = View->model()->index(Row, Col);
    View->scrollTo(index);
    QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, View->visualRect(index).center());
}

// Clicks the tab's own rect on the tab bar rather than calling setCurrentIndex, so the page turns
// through the same path a user's click takes.
void ClickTab(QTabWidget* Pages, int Index)
{
    QTest::mouseClick(Pages->tabBar(), Qt::LeftButton, {}, Pages->tabBar()->tabRect(Index).center());
}

void ClickButton(QWidget* Dialog, const char* Name)
{
    // findChild searches all descendants by object name, so a page widget can be passed as well as
    // the whole dialog; the name is added to the failure message.
    auto* b = Dialog->findChild<QPushButton*>(Name);
    ASSERT_NE(b, nullptr) << Name;
    QTest::mouseClick(b, Qt::LeftButton);
}

QTreeWidgetItem* CatalogueNode(QTreeWidget* Tree, const std::string& Strategy)
{
    // Walks every item of the tree depth-first and returns the first one whose setup item has that
    // strategy; items without a setup item are skipped, and null comes back when nothing matches.
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if (NodeSetupItem(*it) && NodeSetupItem(*it)->Strategy == Strategy)
            return *it;
    return nullptr;
}

// An entry with a number, a text parameter, two plots and two base lines.
struct Entry {
    // PERIOD starts as an integer value, which lets the first test see it become a floating-point
    // 20 on apply; the second mode's text is what the dialog joins to the mode name with " - ".
    Entry()
    {
        item.Strategy = "시험지표";
        item.ChartType = ctChart;
        item.AddVar("PERIOD", TSetupValue(20));
        item.AddVar("FIELD", TSetupValue(std::string("종가")));
        item.AddPlot("선1", "LINE", 1);
        item.AddPlot("점1", "POINT", 1);
        item.AddBase("상단", 70, 0xFF0000, 1, 0, true);
        item.AddBase("하단", 30, 0x0000FF, 1, 0, true);
        item.AddMode("기본", "");
        item.AddMode("반전", "값이 기준을 넘으면");
    }
    // The dialogs are handed a pointer to this item, so each Entry is declared before its dialog
    // and outlives it.
    TSetupChartItem item;
};

}  // namespace

TEST(HostSetupStrategy, ParametersTextAndModesRoundTrip)
{
    platform::qt::install();
    Entry e;
    TfrmSetupStrategy dialog;
    EXPECT_EQ(dialog.ShowModal(), QDialog::Rejected);   // no entry: closes at once
    // The entry must be set before FormShow, which fills the grids, the plot editor and the mode
    // buttons from it; the dialog is never shown, and btn_OkClick is called directly.
    dialog.SetSetupItem(&e.item);
    dialog.FormShow();
    EXPECT_EQ(dialog.windowTitle(), "시험지표");
    ASSERT_EQ(dialog.md_Var->rowCount(), 2);
    EXPECT_EQ(dialog.md_Var->item(0, 1)->text(), "20");
    EXPECT_EQ(dialog.md_Var->item(1, 1)->text(), "종가");
    ASSERT_EQ(dialog.rg_Mode->findChildren<QRadioButton*>().size(), 2);
    EXPECT_EQ(dialog.rg_Mode->findChildren<QRadioButton*>()[1]->text(), "반전 - 값이 기준을 넘으면");
    // Unchanged: the number becomes a floating-point 20, the text stays text.
    dialog.btn_OkClick();
    EXPECT_EQ(e.item.Vars.Find("PERIOD")->Value().Kind(), TSetupValue::vtDouble);
    EXPECT_DOUBLE_EQ(e.item.Vars.Find("PERIOD")->AsDouble(), 20);
    EXPECT_TRUE(e.item.Vars.Find("FIELD")->Value().IsText());
    EXPECT_EQ(e.item.Vars.Find("FIELD")->AsString(), "종가");
    // Applying twice gives the same; an edited text is taken as text.
    dialog.btn_OkClick();
    EXPECT_DOUBLE_EQ(e.item.Vars.Find("PERIOD")->AsDouble(), 20);
    // Row 0 is PERIOD and row 1 is FIELD, in the order the entry added them.
    SetCell(dialog.md_Var, 0, 1, "14");
    SetCell(dialog.md_Var, 1, 1, "시가");
    dialog.rg_Mode->findChildren<QRadioButton*>()[1]->setChecked(true);
    dialog.btn_OkClick();
    EXPECT_DOUBLE_EQ(e.item.Vars.Find("PERIOD")->AsDouble(), 14);
    EXPECT_EQ(e.item.Vars.Find("FIELD")->AsString(), "시가");
    EXPECT_EQ(e.item.Mode(), 1);
}

TEST(HostSetupStrategy, PlotEditorsAndBaseLinesWorkOnCopies)
{
    platform::qt::install();
    Entry e;
    TfrmSetupStrategy dialog;
    dialog.SetSetupItem(&e.item);
    dialog.FormShow();
    ASSERT_NE(dialog.frmPlot(), nullptr);
    EXPECT_EQ(dialog.frmPlot()->objectName(), "frmSetupLine");
    // A style change replaces the editor at once; the entry changes on "적용".
    auto* style = qobject_cast<QComboBox*>(dialog.md_Plot->cellWidget(0, 1));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->currentText(), "선 차트");
    // Index 6 is the style whose editor is frmSetupPoint, as the next check shows; the entry's
    // series name stays LINE until apply.
    style->setCurrentIndex(6);
    EXPECT_EQ(dialog.frmPlot()->objectName(), "frmSetupPoint");
    EXPECT_EQ(e.item.Plots.Find("선1")->SeriesName(), "LINE");
    // Row 1 is the entry's POINT plot, so moving to it keeps a point editor, and the legend
    // choices below are made for that plot.
    dialog.md_Plot->setCurrentCell(1, 0);
    EXPECT_EQ(dialog.frmPlot()->objectName(), "frmSetupPoint");
    // The legend choice of the editor shown is saved.
    dialog.frmPlot()->rb_Value[1]->setChecked(true);
    dialog.frmPlot()->cb_Strategy->setChecked(true);

    // Base lines: only the focused line is written.
    EXPECT_EQ(dialog.cb_Color->Color(), 0xFF0000);
    // Row 0 is still focused, but the check after apply shows that its red stays, so a colour set
    // before moving rows is dropped.
    dialog.cb_Color->SetColor(0x008000);
    dialog.md_Base->setCurrentCell(1, 0);
    EXPECT_EQ(dialog.cb_Color->Color(), 0x0000FF);
    dialog.edt_LineWidth->setValue(3);
    // Row 1 is focused when apply runs, so its 25 and width 3 land on 하단, while the 80 typed into
    // 상단's row is ignored and 70 stays.
    SetCell(dialog.md_Base, 1, 1, "25");
    SetCell(dialog.md_Base, 0, 1, "80");
    dialog.btn_OkClick();
    EXPECT_EQ(e.item.Plots.Find("선1")->SeriesName(), "POINT");
    EXPECT_TRUE(e.item.Plots.Find("점1")->LegendType.Has(ltValue));
    EXPECT_TRUE(e.item.Plots.Find("점1")->LegendType.Has(ltStrategy));
    EXPECT_EQ(e.item.Bases.Find("상단")->Color, 0xFF0000);
    EXPECT_DOUBLE_EQ(e.item.Bases.Find("상단")->Value(), 70);
    EXPECT_DOUBLE_EQ(e.item.Bases.Find("하단")->Value(), 25);
    EXPECT_EQ(e.item.Bases.Find("하단")->Width, 3);

    // A signal shows only the parameter and mode pages.
    Entry s;
    // A signal entry shows only tabs 0 and 3, as checked below.
    s.item.ChartType = ctSignal;
    TfrmSetupStrategy signal;
    signal.SetSetupItem(&s.item);
    signal.FormShow();
    EXPECT_TRUE(signal.pg_Setup->isTabVisible(0));
    EXPECT_FALSE(signal.pg_Setup->isTabVisible(1));
    EXPECT_FALSE(signal.pg_Setup->isTabVisible(2));
    EXPECT_TRUE(signal.pg_Setup->isTabVisible(3));
}

TEST(HostSetupStrategy, EveryStyleHasItsEditor)
{
    platform::qt::install();
    const std::pair<const char*, const char*> styles[] = {
        {"LINE", "frmSetupLine"},     {"AREA", "frmSetupArea"},     {"VOLUME", "frmSetupVol"},
        {"UPDOWN", "frmSetupUpDown"}, {"CANDLE", "frmSetupCandle"}, {"UDAREA", "frmSetupUDArea"},
        {"POINT", "frmSetupPoint"},
    };
    // Each style name maps to exactly one editor class, and the editor's object name identifies
    // it.
    for (const auto& [style, name] : styles) {
        auto editor = CreatePlotEditor(style, nullptr);
        ASSERT_TRUE(editor) << style;
        EXPECT_EQ(editor->objectName(), name);
    }
    // The lookup is case-sensitive, and a style without an editor, such as SIGNAL, gives null.
    EXPECT_FALSE(CreatePlotEditor("line", nullptr));
    EXPECT_FALSE(CreatePlotEditor("SIGNAL", nullptr));
    // A candle editor writes its colours and blink timing into the plot.
    TSetupChartPlot plot;
    plot.SetSeriesName("CANDLE");
    plot.PlotVars.AddVar("EFFECT_TIME", TSetupValue(30));
    plot.PlotVars.AddVar("COLOR_UP", TSetupValue(0xFF0000));
    auto editor = CreatePlotEditor("CANDLE", nullptr);
    // The editor needs both the plot and its variable list before Load; here both point into the
    // same plot.
    editor->FPlot = &plot;
    editor->FPlotVars = &plot.PlotVars;
    editor->Load();
    // The editor's widgets are named after the plot variables they edit, which is how this test
    // and the cases below reach them.
    auto* time = editor->findChild<QSpinBox*>("EFFECT_TIME");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->value(), 30);
    time->setValue(45);
    editor->findChild<TColorCombo*>("COLOR_UP")->SetColor(0x800080);
    // Save writes the widget values back as integers under the same variable names.
    editor->Save();
    EXPECT_EQ(plot.PlotVars.Find("EFFECT_TIME")->AsInteger(), 45);
    EXPECT_EQ(plot.PlotVars.Find("COLOR_UP")->AsInteger(), 0x800080);
}

TEST_F(PanelFixture, IndicatorSetupOpensFromTheChartAndRecomputes)
{
    Start();
    TKivChart* chart = Active();
    TSubChartItem* ma = chart->ChartGroup().Find(ctChart, "MA");
    ASSERT_NE(ma, nullptr);
    TSetupChartVar* first = ma->SetupItem()->Vars.Items(0);
    ASSERT_NE(first, nullptr);
    const double before = first->AsDouble();
    bool opened = false;
    // The callback receives the modal widget once it opens; assertions inside it return only from
    // the callback.
    OnModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TfrmSetupStrategy*>(w);
        ASSERT_NE(dialog, nullptr);
        opened = true;
        EXPECT_EQ(dialog->windowTitle(), "MA");
        dialog->md_Var->item(0, 1)->setText(QString::number(before + 1));
        Shot(*dialog, "dialog_setup_strategy.png");
        // Ok applies and Cancel then closes the dialog; the final check shows that the applied
        // value outlives the cancel.
        Click(dialog, "btn_Ok");
        Click(dialog, "btn_Cancle");
    });
    // Opening goes through the chart cursor's menu action, as a user's choice of "설정" on the MA
    // entry would.
    chart->ChartCursor().MenuClick(ma, TSubChartItem::MenuSetup);
    // A bounded wait: if the dialog never opens, the test fails instead of hanging.
    for (int i = 0; i < 50 && !opened; ++i)
        Pump();
    EXPECT_TRUE(opened);
    // MA is looked up again in the group rather than read through the earlier pointer.
    EXPECT_DOUBLE_EQ(chart->ChartGroup().Find(ctChart, "MA")->SetupItem()->Vars.Items(0)->AsDouble(), before + 1);
}

TEST_F(PanelFixture, ChartSetupFromTheToolbarAppliesOnlyThePageShown)
{
    Start();
    TKivChart* chart = Active();
    TfrmTool& tool = *form->frmTool();
    // Cancel changes nothing.
    OnModal([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmChartSetup*>(w);
        ASSERT_NE(dlg, nullptr);
        // Clearing the list of the chart's entries would remove MA if it were applied; Cancel must
        // leave it.
        dlg->fmSetup011->md_Tech.clear();
        Click(dlg, "btn_Cancle");
    });
    // The handler runs while the click opens the modal dialog, so the checks right after it see
    // the result.
    tool.btn_Setup->click();
    EXPECT_NE(chart->ChartGroup().Find(ctChart, "MA"), nullptr);

    // Page "지표": two entries added at the top, the second first.
    OnModal([this](QWidget* w) {
        auto* dlg = qobject_cast<TfrmChartSetup*>(w);
        ASSERT_NE(dlg, nullptr);
        TfmSetup01& page = *dlg->fmSetup011;
        EXPECT_EQ(page.grd_Tech->item(0, 0)->text(), "가격");
        // With top insert on, each add goes to row 0, so RSI, added after MACD, ends up first.
        page.cb_TopInsert->setChecked(true);
        for (const char* name : {"MACD", "RSI"})
            for (QTreeWidgetItemIterator it(page.tv_Setup); *it; ++it)
                if (NodeSetupItem(*it) && NodeSetupItem(*it)->Strategy == name) {
                    page.tv_Setup->setCurrentItem(*it);
                    page.btn_AddClick();
                    // The check below needs only two new rows, which holds because the second add
                    // of each entry adds nothing.
                    page.btn_AddClick();   // single-instance entries are not added twice
                    break;
                }
        ASSERT_GE(page.md_Tech.size(), 2u);
        EXPECT_EQ(page.md_Tech[0].chart_name, "RSI");
        EXPECT_EQ(page.md_Tech[1].chart_name, "MACD");
        // Edit the options page too: it must not apply.
        dlg->fmSetup031->cb_CandleSkip->setChecked(!Active()->Prop().CandleSkip);
        dlg->pg_Setup->setCurrentIndex(0);
        Shot(*dlg, "dialog_chart_setup.png");
        Click(dlg, "btn_Ok");
    });
    // Read before the click because the dialog applies its changes inside the click.
    const bool skip = chart->Prop().CandleSkip;
    tool.btn_Setup->click();
    EXPECT_NE(chart->ChartGroup().Find(ctChart, "MACD"), nullptr);
    EXPECT_NE(chart->ChartGroup().Find(ctChart, "RSI"), nullptr);
    EXPECT_EQ(chart->Prop().CandleSkip, skip);

    // Page "편리한 기능": an alarm at 09:30 is stored as six digits.
    OnModal([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmChartSetup*>(w);
        // Page 4 holds the alarms; 09:30 is stored as "093000", hours, minutes and seconds with
        // two digits each.
        dlg->pg_Setup->setCurrentIndex(4);
        dlg->fmSetup031->cb_Alarm[0]->setChecked(true);
        dlg->fmSetup031->et_Alarm[0]->setTime(QTime(9, 30));
        dlg->fmSetup031->ed_AlarmTitle[0]->setText("장초반");
        Click(dlg, "btn_Ok");
    });
    tool.btn_Setup->click();
    EXPECT_TRUE(chart->Prop().AlarmCheck[0]);
    EXPECT_EQ(chart->Prop().AlarmTime[0], "093000");
    EXPECT_EQ(chart->Prop().AlarmTitle[0], "장초반");

    // Page "이동평균": the first average's period.
    OnModal([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmChartSetup*>(w);
        // On page 2 the moving-average grid's column 3 holds the period, read back below as the
        // first average's PERIOD.
        dlg->pg_Setup->setCurrentIndex(2);
        QTableWidget* t = dlg->fmSetup051->md_CandleMA;
        ASSERT_GT(t->rowCount(), 0);
        t->item(0, 3)->setText("7");
        Shot(*dlg, "dialog_chart_setup_ma.png");
        Click(dlg, "btn_Ok");
    });
    tool.btn_Setup->click();
    EXPECT_EQ(chart->Prop().CurrentProp()->CandleMA().Items(0)->GetVar("PERIOD").AsInteger(), 7);

    // Page "지표": removing a row added in the same dialog leaves the chart;
    // removing a row on the chart takes it off.
    OnModal([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmChartSetup*>(w);
        TfmSetup01& page = *dlg->fmSetup011;
        // RSI was applied by an earlier dialog, so it is already on the chart, and deleting its
        // row takes it off, while MACD stays.
        for (std::size_t r = 0; r < page.md_Tech.size(); ++r)
            if (page.md_Tech[r].chart_name == "RSI") {
                page.grd_Tech->setCurrentCell(static_cast<int>(r), 0);
                page.btn_DelClick();
                break;
            }
        Click(dlg, "btn_Ok");
    });
    tool.btn_Setup->click();
    EXPECT_EQ(chart->ChartGroup().Find(ctChart, "RSI"), nullptr);
    EXPECT_NE(chart->ChartGroup().Find(ctChart, "MACD"), nullptr);
}

TEST_F(PanelFixture, AxesAndRightMarginDialogs)
{
    Start();
    TKivChart* chart = Active();
    // The margin is set before the dialog is built, and the spin box shows 35, so the dialog reads
    // the chart's value when it is constructed.
    chart->Prop().SetRightMargin(35);
    TfrmRightMargin margin(chart);
    EXPECT_EQ(margin.edt_Margin->value(), 35);
    // Applying the unchanged value keeps 35; only the later edit to 60 changes the chart.
    margin.btn_OkClick();
    EXPECT_EQ(chart->Prop().RightMargin(), 35);
    margin.edt_Margin->setValue(60);
    Shot(margin, "dialog_right_margin.png");
    margin.btn_OkClick();
    EXPECT_EQ(chart->Prop().RightMargin(), 60);

    TfrmAxesSetup axes(chart);
    EXPECT_EQ(axes.cb_Horz->isChecked(), chart->Prop().HorzLineVisible);
    axes.cb_Vert->setChecked(true);
    // Style 2 comes out on the first chart item's right-axis grid pen as a dash pen.
    axes.cb_VertLineStyle->SetStyle(2);
    axes.cb_BackColor->SetColor(0xFFFFE0);
    Shot(axes, "dialog_axes.png");
    axes.btn_OkClick();
    EXPECT_TRUE(chart->Prop().VertLineVisible);
    EXPECT_EQ(chart->Prop().VertLineStyle, 2);
    EXPECT_EQ(chart->Prop().BackColor, 0xFFFFE0);
    ASSERT_GT(chart->ChartGroup().Count(), 0);
    EXPECT_EQ(chart->ChartGroup().Items(0)->RightAxis()->gridPen.style, kit::PenStyle::Dash);

    // Both open from the cell's menu through the form's dialogs.
    OnModal([](QWidget* w) {
        EXPECT_NE(qobject_cast<TfrmRightMargin*>(w), nullptr);
        // Rejecting returns from the modal call, so RightMargin below comes back and the test can
        // end.
        qobject_cast<QDialog*>(w)->reject();
    });
    form->Dialogs()->RightMargin(chart);
}

TEST_F(PanelFixture, DataViewFollowsTheActiveChartAndItsBar)
{
    Start();
    TfrmTool& tool = *form->frmTool();
    TfrmDataView& view = *tool.frmDataView();
    TKivChart* day = Active();
    // The button opens the data view and ties it to the active daily chart.
    tool.btn_DataView->click();
    const int count = day->QuoteValue()->Count();
    // A position of count-2+0.2 falls on bar count-2, the same bar later passed as count-2
    // exactly; that bar is one before the last, and the date cell shows " (-1)".
    view.OnChangeCursor(day, 10, 10, 0, count - 2 + 0.2, 0);
    ASSERT_FALSE(view.fTitle.empty());
    EXPECT_EQ(view.fTitle[0], "일자");
    EXPECT_NE(view.fData[0].find(" (-1)"), std::string::npos);
    EXPECT_EQ(view.fData[0].find(':'), std::string::npos);   // a daily chart shows the date only
    EXPECT_NE(std::find(view.fTitle.begin(), view.fTitle.end(), "종가"), view.fTitle.end());
    // The same bar again does not rebuild; the early bars of an average read N/A.
    view.fTitle.clear();
    view.OnChangeCursor(day, 12, 10, 0, count - 2, 0);
    EXPECT_TRUE(view.fTitle.empty());
    // Bar 1 is too early for a moving average, so at least one cell reads "N/A".
    view.OnChangeCursor(day, 12, 10, 0, 1, 0);
    EXPECT_NE(std::find(view.fData.begin(), view.fData.end(), "N/A"), view.fData.end());
    Shot(view, "dialog_data_view.png");

    // The next active chart (5 minutes) is followed; the old one is ignored.
    form->ChartMgr().SetActiveItem(form->ChartMgr().Items(1));
    TKivChart* minute = Active();
    ASSERT_NE(minute, day);
    EXPECT_EQ(view.Chart(), minute);
    EXPECT_EQ(minute->ChartCursor().Mode(), cmDataView);
    view.OnChangeCursor(minute, 0, 0, 0, minute->QuoteValue()->Count() - 1, 0);
    EXPECT_NE(view.fData[0].find(':'), std::string::npos);
    const std::string shown = view.fData[0];
    // Events from the daily chart, no longer the one followed, leave the shown data as it was.
    view.OnChangeCursor(day, 0, 0, 0, 3, 0);
    EXPECT_EQ(view.fData[0], shown);
    // Out of the mouse's way: at the right of the screen it jumps to left 100.
    view.move(900, 100);
    // The mouse point passed lies 20 to the left of the view's frame at x 900, with 1000 as the
    // limit; the view then moves to x 100.
    view.CheckPos(view.frameGeometry().topLeft() - QPoint(20, 0), 1000);
    EXPECT_EQ(view.x(), 100);
}

// In the indicator setup and the chart setup only the user's own choice
// acts: Enter in an input presses no button, a letter typed on a read-only
// list moves no row, and the wheel over the tab row turns no page; a click
// on a button, a row or a tab and Escape still act.
TEST_F(PanelFixture, SetupDialogsActOnlyOnTheUsersChoice)
{
    Start();
    TKivChart* chart = Active();
    // MACD is added so that the cases have a plot with LINEWIDTH, a second plot named SIGNAL and a
    // first parameter to edit.
    ASSERT_NE(chart->Add(ctChart, "MACD", 0), nullptr);
    Pump();
    auto macd = [chart] { return chart->ChartGroup().Find(ctChart, "MACD"); };
    auto width = [&] { return macd()->SetupItem()->Plots.Find("MACD")->PlotVars.Find("LINEWIDTH")->AsInteger(); };
    auto longPeriod = [&] { return macd()->SetupItem()->Vars.Items(0)->AsDouble(); };
    auto maPeriod = [chart] { return chart->Prop().CurrentProp()->CandleMA().Items(0)->GetVar("PERIOD").AsInteger(); };
    const int width0 = width();
    const double long0 = longPeriod();
    // Each starting value must differ from the value a case types (4, 30 and 7), otherwise a
    // change taking effect could not be told from no change.
    ASSERT_NE(width0, 4);
    ASSERT_NE(long0, 30);
    ASSERT_NE(maPeriod(), 7);
    // The casts rely on each case's Open value matching the dialog that opens: indicator setup for
    // the first three cases, chart setup for the rest.
    auto strategy = [](QDialog& d) -> TfrmSetupStrategy& { return static_cast<TfrmSetupStrategy&>(d); };
    auto setup = [](QDialog& d) -> TfrmChartSetup& { return static_cast<TfrmChartSetup&>(d); };

    enum TOpen { IndicatorSetup, ChartSetup };
    struct TCase {
        const char* Name;
        TOpen Open;
        // Act runs inside the modal handler while the dialog is open; Check runs after it has
        // closed and the opener's call has returned.
        std::function<void(QDialog&)> Act;
        std::function<void()> Check;
    };
    const TCase cases[] = {
        {"Enter in a plot's line width presses no button; Escape closes without applying", IndicatorSetup,
         [&](QDialog& d) {
             ClickTab(strategy(d).pg_Setup, 1);
             ASSERT_NE(strategy(d).frmPlot(), nullptr);
             // The focus is given the way Tab gives it, so the typed "4" goes to the line-width
             // spin box as keys the user types.
             strategy(d).frmPlot()->findChild<QSpinBox*>("LINEWIDTH")->setFocus(Qt::TabFocusReason);
             Type("4");
             Press(Qt::Key_Return);
             EXPECT_TRUE(d.isVisible());
             EXPECT_EQ(width(), width0);
             Press(Qt::Key_Escape);
             EXPECT_FALSE(d.isVisible());
         },
         [&] { EXPECT_EQ(width(), width0); }},
        {"Enter twice in the parameter grid presses no button", IndicatorSetup,
         [&](QDialog& d) {
             ClickCell(strategy(d).md_Var, 0, 1);
             Type("30");
             Press(Qt::Key_Return);
             Press(Qt::Key_Return);
             // The typed "30" stays in the grid after both Enters, but the MACD parameter does not
             // change, since no button was pressed.
             EXPECT_EQ(strategy(d).md_Var->item(0, 1)->text(), "30");
             EXPECT_TRUE(d.isVisible());
             EXPECT_EQ(longPeriod(), long0);
         },
         [&] { EXPECT_EQ(longPeriod(), long0); }},
        {"a letter on the plot list keeps the row and the editor's change; a click moves it", IndicatorSetup,
         [&](QDialog& d) {
             TfrmSetupStrategy& s = strategy(d);
             ClickTab(s.pg_Setup, 1);
             s.frmPlot()->findChild<QSpinBox*>("LINEWIDTH")->setFocus(Qt::TabFocusReason);
             Type("4");
             ClickCell(s.md_Plot, 0, 0);
             // A letter on the list would normally jump to a matching row; here the row stays 0
             // and the editor's width edit is not lost.
             Type("s");
             EXPECT_EQ(s.md_Plot->currentRow(), 0);
             // Ok applies width 4 and, as the later clicks show, leaves the dialog open; Cancel
             // afterwards does not undo it, as Check confirms.
             ClickButton(&d, "btn_Ok");
             EXPECT_EQ(width(), 4);
             ClickCell(s.md_Plot, 1, 0);
             EXPECT_EQ(s.md_Plot->currentRow(), 1);
             // Row 1 of the plot list is MACD's SIGNAL plot.
             EXPECT_EQ(s.frmPlot()->FPlotName, "SIGNAL");
             ClickButton(&d, "btn_Cancle");
         },
         [&] { EXPECT_EQ(width(), 4); }},
        {"a click on \"추가 ▶\" adds a row; Escape cancels", ChartSetup,
         [&](QDialog& d) {
             TfmSetup01& page = *setup(d).fmSetup011;
             const std::size_t rows = page.md_Tech.size();
             page.tv_Setup->setCurrentItem(CatalogueNode(page.tv_Setup, "RSI"));
             // The search starts from the page, since the add button is found among the page's
             // descendants.
             ClickButton(&page, "btn_Add");
             ASSERT_EQ(page.md_Tech.size(), rows + 1);
             EXPECT_EQ(page.md_Tech.back().chart_name, "RSI");
             // Escape closes without applying, so the row added in the dialog never reaches the
             // chart.
             Press(Qt::Key_Escape);
             EXPECT_FALSE(d.isVisible());
         },
         [&] { EXPECT_EQ(chart->ChartGroup().Find(ctChart, "RSI"), nullptr); }},
        {"Enter on a row of the chart's list adds nothing", ChartSetup,
         [&](QDialog& d) {
             TfmSetup01& page = *setup(d).fmSetup011;
             const std::size_t rows = page.md_Tech.size();
             page.tv_Setup->setCurrentItem(CatalogueNode(page.tv_Setup, "RSI"));
             ClickCell(page.grd_Tech, 0, 0);
             // RSI is selected in the catalogue, but Enter on the chart's list must not act as the
             // add button.
             Press(Qt::Key_Return);
             EXPECT_TRUE(d.isVisible());
             EXPECT_EQ(page.md_Tech.size(), rows);
             // Ok applies the unchanged list, so RSI is still absent afterwards.
             ClickButton(&d, "btn_Ok");
         },
         [&] { EXPECT_EQ(chart->ChartGroup().Find(ctChart, "RSI"), nullptr); }},
        {"a letter on the chart's list keeps the row; a click moves it", ChartSetup,
         [&](QDialog& d) {
             QTableWidget* list = setup(d).fmSetup011->grd_Tech;
             ASSERT_EQ(list->item(0, 0)->text(), "가격");
             ClickCell(list, 0, 0);
             Type("m");
             EXPECT_EQ(list->currentRow(), 0);
             ClickCell(list, 1, 0);
             EXPECT_EQ(list->currentRow(), 1);
         },
         [] {}},
        {"the wheel over the tab row keeps the page; a click on a tab turns it", ChartSetup,
         [&](QDialog& d) {
             TfrmChartSetup& dlg = setup(d);
             // Page 2 is the moving-average page; the period typed into column 3 must survive the
             // wheel and be applied by Ok.
             ClickTab(dlg.pg_Setup, 2);
             ASSERT_EQ(dlg.pg_Setup->currentIndex(), 2);
             QTableWidget* averages = dlg.fmSetup051->md_CandleMA;
             ClickCell(averages, 0, 3);
             Type("7");
             Press(Qt::Key_Return);
             EXPECT_EQ(averages->item(0, 3)->text(), "7");
             // One wheel step over tab 2's centre on the tab bar; the page must stay the same
             // after the events are pumped.
             testwheel::notch(dlg.pg_Setup->tabBar(), dlg.pg_Setup->tabBar()->tabRect(2).center());
             Pump();
             EXPECT_EQ(dlg.pg_Setup->currentIndex(), 2);
             ClickButton(&d, "btn_Ok");
         },
         [&] { EXPECT_EQ(maPeriod(), 7); }},
    };
    // Each case opens a fresh dialog through its own opener, so no state in a dialog carries over
    // between cases.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        bool ran = false;
        OnModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            ran = true;
            // The dialog is activated and awaited, because Type and Press send keys only to a
            // focus inside the active modal window.
            Pump();
            dialog->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            c.Act(*dialog);
            // A dialog still open after Act is rejected so that the opening call returns and the
            // loop can go on.
            if (dialog->isVisible())
                dialog->reject();
        });
        if (c.Open == IndicatorSetup)
            chart->ChartCursor().MenuClick(macd(), TSubChartItem::MenuSetup);
        else
            form->frmTool()->btn_Setup->click();
        // A bounded wait, as above, so a dialog that never opens fails the case.
        for (int i = 0; i < 50 && !ran; ++i)
            Pump();
        ASSERT_TRUE(ran);
        // Check runs only after the dialog has closed, so it sees what was applied and nothing
        // that was only typed.
        c.Check();
    }
}
