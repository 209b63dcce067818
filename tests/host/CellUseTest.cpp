// A chart cell used as a trader uses it, through real mouse events where the
// mouse matters: drawings that keep their place while the panes behind them
// are rebuilt, one menu per right click, the cross-hair leaving with the
// mouse, and the data view's pen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QTableWidget>
#include <QTabWidget>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "KitSeriesKinds.h"

#include "HostWidgets.h"
#include "UChartSetupEditor.h"
#include "UKivAxesEditor.h"
#include "UKivChartItem.h"
#include "UKivChartUtil.h"
#include "UProp.h"
#include "UKivCursorTool.h"
#include "UKivDrawShapeTool.h"
#include "UKivFuncInter.h"
#include "UKivLegendTool.h"
#include "UKivScriptObject.h"
#include "UKivSetupPlot.h"
#include "UKivSetupStrategy.h"
#include "USetupBaseLine.h"
#include "USetupDataView.h"
#include "UToolBarMgr.h"
#include "UTool.h"
#include "panel_fixture.h"

using namespace hosttest;

namespace {

// Picks the entry of a colour list by its name, as a user does.
void Choose(TColorCombo* Combo, const char* Name)
{
    ASSERT_NE(Combo, nullptr);
    const int i = Combo->findText(QString::fromUtf8(Name));
    ASSERT_GE(i, 0) << Name;
    Combo->setCurrentIndex(i);
}

// Pixels of Image of exactly Colour, in Row (all rows when Row < 0).
int CountPixels(const QImage& Image, QColor Colour, int Row = -1)
{
    int n = 0;
    for (int y = Row < 0 ? 0 : Row; y < (Row < 0 ? Image.height() : Row + 1); ++y)
        for (int x = 0; x < Image.width(); ++x)
            n += Image.pixelColor(x, y) == Colour ? 1 : 0;
    return n;
}

// The colour the chart gives plot i of an indicator.
kit::Color PlotColour(TSubChartItem* Sub, int i)
{
    auto* func = Sub ? dynamic_cast<TInterFunction*>(Sub->Func()) : nullptr;
    auto* output = func ? dynamic_cast<TKivScriptObject*>(func->Script()) : nullptr;
    TPlotItem* plot = output && i < output->PlotList().Count() ? output->PlotList()[i] : nullptr;
    return plot && plot->ChartSeries() ? plot->ChartSeries()->color : kit::clNone;
}

const QColor kPureRed(255, 0, 0), kPureBlue(0, 0, 255);

void CloseMenus()
{
    for (QMenu* menu : OpenMenus())
        menu->close();
}

struct CellUse : PanelFixture {
    TChartItem* PricePane(TKivChart* Chart) const
    {
        TSubChartItem* price = Chart->ChartGroup().Find(ctChart, "가격");
        return price ? price->ChartItem() : nullptr;
    }
    // A trend line drawn with the mouse across the middle of the price pane.
    TDrawShape* DrawTrendLine(TKivChart* Chart)
    {
        form->frmTool()->DrawButtons[0]->click();
        const kit::Axis* axis = PricePane(Chart)->RightAxis();
        const int top = std::min(axis->iStartPos(), axis->iEndPos());
        const int bottom = std::max(axis->iStartPos(), axis->iEndPos());
        const int left = Chart->bottomAxis().iStartPos(), right = Chart->bottomAxis().iEndPos();
        const QPoint from(left + (right - left) / 4, top + (bottom - top) * 3 / 4);
        const QPoint to(left + (right - left) * 3 / 4, top + (bottom - top) / 4);
        QTest::mouseMove(Chart, from);
        QTest::mousePress(Chart, Qt::LeftButton, {}, from);
        QTest::mouseMove(Chart, (from + to) / 2);
        QTest::mouseMove(Chart, to);
        QTest::mouseRelease(Chart, Qt::LeftButton, {}, to);
        form->frmTool()->DrawButtons[0]->click();
        TDrawShapeTool* tool = Chart->ChartCursor().DrawTool();
        return tool->Count() == 1 ? tool->Lines(0) : nullptr;
    }
    // Where the chart draws the line now: its two ends in pixels.
    static std::pair<QPoint, QPoint> Ends(TKivChart* Chart)
    {
        TDrawShapeTool* tool = Chart->ChartCursor().DrawTool();
        if (tool->Count() != 1 || tool->Lines(0)->Orphan())
            return {};
        return {tool->Lines(0)->P0(), tool->Lines(0)->P1()};
    }
};

}  // namespace

TEST_F(CellUse, DrawingsKeepTheirPlaceAcrossApplyOkAndAHistoryUpdate)
{
    Start();
    TKivChart* chart = Active();
    TDrawShape* line = DrawTrendLine(chart);
    ASSERT_NE(line, nullptr);
    const auto ends = Ends(chart);
    ASSERT_TRUE(chart->chartRect().contains(ends.first) && chart->chartRect().contains(ends.second));
    ASSERT_NE(ends.first, ends.second);

    // "적용" in the indicator setup dialog, without a change: only the
    // indicator is recomputed, its pane and the line stay.
    TChartItem* pane = PricePane(chart);
    TSubChartItem* ma = chart->ChartGroup().Find(ctChart, "MA");
    ASSERT_NE(ma, nullptr);
    bool applied = false;
    OnModal([&](QWidget* w) {
        Click(w, "btn_Ok");
        applied = true;
        Click(w, "btn_Cancle");
    });
    chart->ChartCursor().MenuClick(ma, TSubChartItem::MenuSetup);
    for (int i = 0; i < 50 && !applied; ++i)
        Pump();
    ASSERT_TRUE(applied);
    EXPECT_EQ(PricePane(chart), pane);
    EXPECT_EQ(chart->ChartGroup().Find(ctChart, "MA"), ma);
    EXPECT_EQ(Ends(chart), ends);
    TChartFormItem* cell = form->ChartMgr().ActiveItem();
    Shot(*cell->ChartForm(), "cell_trend_line_after_apply.png");

    // "확인" in the chart setup dialog rebuilds the panes; the line keeps
    // its pixels.
    OnModal([](QWidget* w) { Click(w, "btn_Ok"); });
    form->frmTool()->btn_Setup->click();
    EXPECT_NE(PricePane(chart), nullptr);
    EXPECT_EQ(Ends(chart), ends);

    // A full history update of the cell's series.
    form->ChartMgr().ChartUpdate(chart->QuoteValue().get(), {});
    Pump();
    EXPECT_EQ(Ends(chart), ends);
    EXPECT_EQ(chart->ChartCursor().DrawTool()->Clicked(ends.first.x(), ends.first.y()), line);

    // A pane closed with its drawings takes them along.
    TChartItem* price = PricePane(chart);
    chart->ChartGroup().DeleteItem(price);
    EXPECT_EQ(chart->ChartCursor().DrawTool()->Count(), 0);
}

// A layout chosen in the toolbar's load menu that cannot be read is named
// in one message and changes nothing on the screen, the drawings included:
// an empty file, one cut short, one that is not XML, one without the grid's
// element, one removed after the menu listed it, and ones whose grid has
// more cells than the screen holds or none.
TEST_F(CellUse, ALayoutThatCannotBeReadLeavesTheScreenAsItWas)
{
    Start();
    TKivChart* chart = Active();
    ASSERT_NE(DrawTrendLine(chart), nullptr);
    const auto ends = Ends(chart);
    Pump();
    const QImage before = form->grab().toImage();
    std::vector<std::string> said;
    platform::ui::setMessageBoxHandler([&](const platform::ui::MbRequest& r) {
        said.push_back(r.text);
        return platform::ui::MbResult::Ok;
    });
    ASSERT_TRUE(form->ChartMgr().Save(folder + "whole.XMS"));
    std::ifstream in(folder + "whole.XMS", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), {});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"cut", whole.substr(0, whole.size() / 2)},
        {"notxml", "PK\x03\x04 not a layout"},
        {"nogrid", "<?xml version=\"1.0\"?><root><Chart0X0 MARKET=\"1\" CODE=\"000660\" PERIOD=\"1\"/></root>"},
        {"gone", "<root><ChartMgr ColCount=\"1\" RowCount=\"1\"/></root>"},
        // Whole layouts whose grid the screen cannot hold.
        {"huge", "<root><ChartMgr ColCount=\"1000\" RowCount=\"1000\"/></root>"},
        {"nocolumn", "<root><ChartMgr ColCount=\"0\" RowCount=\"2\"/></root>"},
    };
    TfrmTool& tool = *form->frmTool();
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        said.clear();
        const std::string file = folder + name + ".XMS";
        std::ofstream(file, std::ios::binary) << bytes;
        tool.BuildLoadMenu();
        if (name == "gone")
            std::filesystem::remove(file);
        QAction* entry = nullptr;
        for (QAction* a : tool.pm_Load->actions())
            if (a->text().toStdString() == name)
                entry = a;
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        Pump();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(file), std::string::npos) << said[0];
        EXPECT_EQ(form->ChartMgr().CellCount(), 4);
        EXPECT_EQ(tool.lb_ChartGrid->text(), "2X2");
        EXPECT_EQ(Active(), chart);
        EXPECT_EQ(Ends(chart), ends) << "the drawing stays";
        EXPECT_TRUE(form->grab().toImage() == before) << "the screen looks as it did";
    }
}

TEST(HostColourList, ListsChartColoursUnderTheirNames)
{
    platform::qt::install();
    TColorCombo combo;
    // Red and blue read differently in the two byte orders: the list holds
    // chart colours ($BBGGRR) and shows and names them as they are drawn.
    const struct {
        const char* name;
        int colour;
        QColor seen;
    } cases[] = {{"빨강", 0x0000FF, kPureRed}, {"파랑", 0xFF0000, kPureBlue}, {"노랑", 0x00FFFF, QColor(255, 255, 0)}};
    for (const auto& c : cases) {
        Choose(&combo, c.name);
        EXPECT_EQ(combo.Color(), c.colour) << c.name;
        EXPECT_EQ(combo.itemIcon(combo.currentIndex()).pixmap(16, 12).toImage().pixelColor(8, 6), c.seen) << c.name;
        combo.SetColor(0);
        combo.SetColor(c.colour);
        EXPECT_EQ(combo.currentText(), QString::fromUtf8(c.name));
    }
}

TEST_F(CellUse, ColoursChosenInEveryDialogReachTheChart)
{
    Start();
    TKivChart* chart = Active();
    const QRect area = chart->chartRect();

    // "색상설정 & 옵션": a red background, listed as red when opened again.
    {
        TfrmAxesSetup axes(chart);
        Choose(axes.cb_BackColor, "빨강");
        Shot(axes, "dialog_axes_red.png");
        axes.btn_OkClick();
    }
    EXPECT_EQ(chart->Prop().BackColor, chartcolor::Red);
    Pump();
    EXPECT_GT(CountPixels(chart->grab().toImage(), kPureRed), area.width() * area.height() / 4);
    {
        TfrmAxesSetup axes(chart);
        EXPECT_EQ(axes.cb_BackColor->currentText(), "빨강");
        Choose(axes.cb_BackColor, "흰색");
        axes.btn_OkClick();
    }

    // The drawing pen dialog: a blue horizontal line.
    OnModal([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmDrawShapeTool*>(w);
        ASSERT_NE(dlg, nullptr);
        Choose(dlg->cb_LineColor, "파랑");
        Shot(*dlg, "dialog_pen_blue.png");
        dlg->findChild<QPushButton*>("btn_OK")->click();
    });
    form->frmTool()->btn_Color->click();
    EXPECT_EQ(chart->ChartCursor().DrawTool()->Pen.color, kit::Color(chartcolor::Blue));
    const kit::Axis* price = PricePane(chart)->RightAxis();
    const int y = (price->iStartPos() + price->iEndPos()) / 2;
    form->frmTool()->DrawButtons[2]->click();
    QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(area.center().x(), y));
    form->frmTool()->DrawButtons[2]->click();
    ASSERT_EQ(chart->ChartCursor().DrawTool()->Count(), 1);
    Pump();
    const int line = chart->ChartCursor().DrawTool()->Lines(0)->P0().y();
    EXPECT_GT(CountPixels(chart->grab().toImage(), kPureBlue, line), area.width() / 2);

    // "이동평균": the first average of the price drawn red.
    OnModal([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmChartSetup*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->pg_Setup->setCurrentIndex(2);
        Choose(qobject_cast<TColorCombo*>(dlg->fmSetup051->md_CandleMA->cellWidget(0, 6)), "빨강");
        Shot(*dlg, "dialog_chart_setup_ma_red.png");
        Click(dlg, "btn_Ok");
    });
    form->frmTool()->btn_Setup->click();
    EXPECT_EQ(PlotColour(chart->ChartGroup().Find(ctChart, "MA"), 0), kit::Color(chartcolor::Red));

    // The indicator setup dialog: the average's line blue through its plot
    // editor, shown as blue when opened again.
    TSubChartItem* ma = chart->ChartGroup().Find(ctChart, "MA");
    OnModal([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmSetupStrategy*>(w);
        ASSERT_NE(dlg, nullptr);
        ASSERT_NE(dlg->frmPlot(), nullptr);
        auto* colour = dlg->frmPlot()->findChild<TColorCombo*>("COLOR");
        EXPECT_EQ(colour->currentText(), "빨강");
        Choose(colour, "파랑");
        Shot(*dlg, "dialog_setup_strategy_blue.png");
        Click(dlg, "btn_Ok");
        Click(dlg, "btn_Cancle");
    });
    chart->ChartCursor().MenuClick(ma, TSubChartItem::MenuSetup);
    auto maColour = [chart] { return PlotColour(chart->ChartGroup().Find(ctChart, "MA"), 0); };
    for (int i = 0; i < 50 && maColour() != kit::Color(chartcolor::Blue); ++i)
        Pump();
    EXPECT_EQ(maColour(), kit::Color(chartcolor::Blue));

    // "기준선 설정" from the quick button, then its line's colour in the
    // indicator setup dialog's base-line editor.
    TToolBarItem* base = form->frmTool()->ToolBarMgr()->Find(ctChart, "기준선");
    ASSERT_NE(base, nullptr);
    OnModal([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmSetupBaseLine*>(w);
        ASSERT_NE(dlg, nullptr);
        Choose(dlg->cb_Color, "빨강");
        Shot(*dlg, "dialog_base_line_red.png");
        dlg->findChild<QPushButton*>("btn_Ok")->click();
    });
    base->FBtn->click();
    TSubChartItem* level = chart->ChartGroup().Find(ctChart, "기준선");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->SetupItem()->Bases.Find("기준선")->Color, chartcolor::Red);
    OnModal([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmSetupStrategy*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->cb_Color->currentText(), "빨강");
        Choose(dlg->cb_Color, "파랑");
        Click(dlg, "btn_Ok");
        Click(dlg, "btn_Cancle");
    });
    chart->ChartCursor().MenuClick(level, TSubChartItem::MenuSetup);
    auto levelColour = [chart] {
        TSubChartItem* sub = chart->ChartGroup().Find(ctChart, "기준선");
        return sub ? sub->SetupItem()->Bases.Find("기준선")->Color : -1;
    };
    for (int i = 0; i < 50 && levelColour() != chartcolor::Blue; ++i)
        Pump();
    EXPECT_EQ(levelColour(), chartcolor::Blue);
}

TEST_F(CellUse, ARightClickOpensOneMenu)
{
    Start();
    TKivChart* chart = Active();
    TSubChartItem* ma = chart->ChartGroup().Find(ctChart, "MA");
    ASSERT_NE(ma, nullptr);
    Pump();
    (void)chart->grab();   // the legends are placed as they are drawn
    QRect legend;
    for (int i = 0; i < chart->toolCount() && legend.isEmpty(); ++i)
        if (auto* tool = dynamic_cast<TLegendTool*>(chart->tool(i)); tool && tool->ownerAs<TSetupChartItem>() == ma->SetupItem())
            legend = tool->Bounds();
    ASSERT_FALSE(legend.isEmpty());
    // Through the cell's window, as a user's click comes: the window makes a
    // context-menu event of the right button besides the mouse events.
    QWindow* window = chart->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    auto rightClick = [chart, window](QPoint At) {
        const QPoint at = chart->mapTo(chart->window(), At);
        QTest::mouseMove(window, at);
        QTest::mousePress(window, Qt::RightButton, {}, at);
        QTest::mouseRelease(window, Qt::RightButton, {}, at);
        Pump();
    };

    // On the average's legend: its own menu ("설정", "삭제"), nothing else.
    rightClick(legend.center());
    std::vector<QMenu*> open = OpenMenus();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0], ma->Menu());
    CloseMenus();

    // Elsewhere on the chart: the cell's menu alone.
    const kit::Axis* price = PricePane(chart)->RightAxis();
    rightClick(QPoint(chart->chartRect().center().x(), std::max(price->iStartPos(), price->iEndPos()) - 5));
    open = OpenMenus();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_NE(open[0], ma->Menu());
    EXPECT_FALSE(open[0]->actions().isEmpty());
    EXPECT_EQ(open[0]->actions().first()->text(), "차트 설정");
    CloseMenus();
}

TEST_F(CellUse, TheDataViewPenKeepsItsColourAndTheCrossHairLeavesWithTheMouse)
{
    Start();
    TKivChart* chart = Active();
    TfrmTool& tool = *form->frmTool();
    // "수치조회선색상" from the price strip's menu acts on the active chart.
    // Orange: no candle has it, and it reads light blue in the other byte order.
    const QColor orange(255, 128, 0);
    OnModal([orange](QWidget* w) {
        auto* dlg = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->setCurrentColor(orange);
        dlg->accept();
    });
    QAction* entry = nullptr;
    for (QAction* a : form->dmMain()->pm_Setup()->actions())
        if (a->text() == "수치조회선색상")
            entry = a;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_EQ(chart->ChartCursor().CrossHairColor(), kit::Color(0x0080FF));

    // An ordinary left click shows and hides the cross-hair; the pen keeps
    // its colour.
    const kit::Axis* price = PricePane(chart)->RightAxis();
    const QPoint at(chart->chartRect().center().x(), (price->iStartPos() + price->iEndPos()) / 2);
    QTest::mouseClick(chart, Qt::LeftButton, {}, at);
    tool.btn_DataView->click();
    ASSERT_EQ(chart->ChartCursor().Mode(), cmDataView);
    const QPoint over = at + QPoint(7, 3);
    QTest::mouseMove(chart, over);
    Pump();
    QImage image = chart->grab().toImage();
    const int column = chart->ChartCursor().CursorTool()->screenPoint().x();
    auto inColumn = [&image, orange](int X) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            n += image.pixelColor(X, y) == orange ? 1 : 0;
        return n;
    };
    EXPECT_GT(inColumn(column), image.height() / 3);

    // The mouse leaves the cell for the toolbar: the lines go with it.
    QTest::mouseMove(tool.btn_Setup, QPoint(5, 5));
    Pump();
    image = chart->grab().toImage();
    EXPECT_EQ(inColumn(column), 0);
    EXPECT_FALSE(chart->ChartCursor().CursorTool()->active());
    // and come back with it.
    QTest::mouseMove(chart, over);
    Pump();
    image = chart->grab().toImage();
    EXPECT_GT(inColumn(chart->ChartCursor().CursorTool()->screenPoint().x()), image.height() / 3);
    tool.btn_DataView->click();
}

TEST_F(CellUse, TheDataViewOpensOverItsChartWithTheRowsAndFiguresTheChartShows)
{
    Start();
    TKivChart* chart = Active();
    TfrmTool& tool = *form->frmTool();
    TfrmDataView& view = *tool.frmDataView();
    tool.btn_DataView->click();
    Pump();
    const QRect cell(chart->mapToGlobal(QPoint(0, 0)), chart->size());
    EXPECT_TRUE(cell.contains(view.frameGeometry().topLeft())) << view.frameGeometry().x() << "," << view.frameGeometry().y();

    const int last = chart->QuoteValue()->Count() - 1;
    view.OnChangeCursor(chart, 10, 10, 0, last, 0);
    ASSERT_FALSE(view.fTitle.empty());
    auto row = [&view](const std::string& Title) {
        for (std::size_t i = 0; i < view.fTitle.size(); ++i)
            if (view.fTitle[i] == Title)
                return view.fData[i];
        return std::string("(none)");
    };
    auto plots = [chart](const char* Strategy) -> const TPlotList* {
        TSubChartItem* sub = chart->ChartGroup().Find(ctChart, Strategy);
        auto* func = sub ? dynamic_cast<TInterFunction*>(sub->Func()) : nullptr;
        auto* output = func ? dynamic_cast<TKivScriptObject*>(func->Script()) : nullptr;
        return output ? &output->PlotList() : nullptr;
    };
    // A stock's prices and volumes in whole numbers, as the chart writes them.
    auto* candles = dynamic_cast<kit::CandleSeries*>(plots("가격")->operator[](0)->ChartSeries());
    ASSERT_NE(candles, nullptr);
    EXPECT_EQ(row("종가"), FormatNumberTextA(0, candles->close(last)));
    kit::Series* volume = plots("거래량")->operator[](0)->ChartSeries();
    EXPECT_EQ(row(plots("거래량")->operator[](0)->ChartName()), FormatNumberTextA(0, volume->y(volume->count() - 1)));
    // A row for every line of the averages the chart shows, none for a
    // hidden one.
    const TPlotList* averages = plots("MA");
    ASSERT_NE(averages, nullptr);
    int shown = 0;
    for (int i = 0; i < averages->Count(); ++i) {
        TPlotItem* plot = (*averages)[i];
        if (plot->ChartSeries() == nullptr || plot->SeriesClass() == TPlotSeriesClass::Signal ||
            plot->SeriesClass() == TPlotSeriesClass::SellBuy)
            continue;
        const bool listed = row(plot->ChartName()) != "(none)";
        EXPECT_EQ(listed, plot->ChartSeries()->active()) << plot->ChartName();
        shown += plot->ChartSeries()->active() ? 1 : 0;
    }
    EXPECT_GT(shown, 0);
    Shot(view, "dialog_data_view_figures.png");
    tool.btn_DataView->click();
}

TEST_F(CellUse, ANewIndicatorsParametersShowAndTakeEffectBeforeOk)
{
    Start();
    TKivChart* chart = Active();
    OnModal([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmChartSetup*>(w);
        TfmSetup01& page = *dlg->fmSetup011;
        for (QTreeWidgetItemIterator it(page.tv_Setup); *it; ++it)
            if (NodeSetupItem(*it) && NodeSetupItem(*it)->Strategy == "MACD") {
                page.tv_Setup->setCurrentItem(*it);
                page.btn_AddClick();
                break;
            }
        EXPECT_EQ(page.md_Tech.back().chart_name, "MACD");
        // The row lists the parameters it will add with.
        EXPECT_EQ(page.md_Tech.back().chart_var, "26,12,9");
        // Its "설정" shows them, and what is set there is what "확인" adds.
        OnModal([](QWidget* setup) {
            auto* strategy = qobject_cast<TfrmSetupStrategy*>(setup);
            EXPECT_EQ(strategy->md_Var->rowCount(), 3);
            if (strategy->md_Var->rowCount() > 0) {
                EXPECT_EQ(strategy->md_Var->item(0, 0)->text(), "장기");
                strategy->md_Var->item(0, 1)->setText("30");
            }
            Click(setup, "btn_Ok");
            Click(setup, "btn_Cancle");
        });
        page.SetupClick(static_cast<int>(page.md_Tech.size()) - 1);
        EXPECT_EQ(page.md_Tech.back().chart_var, "30,12,9");
        Click(dlg, "btn_Ok");
    });
    form->frmTool()->btn_Setup->click();
    TSubChartItem* macd = chart->ChartGroup().Find(ctChart, "MACD");
    ASSERT_NE(macd, nullptr);
    ASSERT_NE(macd->SetupItem()->Vars.Find("장기"), nullptr);
    EXPECT_DOUBLE_EQ(macd->SetupItem()->Vars.Find("장기")->AsDouble(), 30);
}
