// The embedded form's panels: the price strip's texts and colours, the
// toolbar acting on the grid and the active chart, the left panel's trees
// and lists, and the quick strategy buttons with their editor.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QSpinBox>
#include <QTreeWidgetItemIterator>
#include <QLineEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>

#include <set>
#include <sstream>

#include <fstream>

#include "UKivChartItem.h"
#include "HostWidgets.h"
#include "UKivDrawShapeTool.h"
#include "UPrice.h"
#include "UProp.h"
#include "UShortBtnEditor.h"
#include "USetupBaseLine.h"
#include "USetupDataView.h"
#include "UTool.h"
#include "UToolBarMgr.h"
#include "full_disk.h"
#include "panel_fixture.h"

using namespace hosttest;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Quote {
    double close, diff, rate, sell, buy, open, high, low, maxPrice, minPrice, preVolume;
};

TQuoteGroupPtr StockGroup(TKivChartQuote& store, const std::string& market, const std::string& code, const Quote& q)
{
    TQuoteValuePtr v = store.AddNoEvent(market, code, 1, 0, 800);
    TQuoteGroup* g = v->Group();
    g->SetValue(kQuoteClosePrice, q.close);
    g->SetValue(kQuoteDiffPrice, q.diff);
    g->SetValue(kQuoteRate, q.rate);
    g->SetValue(kQuoteSellPrice, q.sell);
    g->SetValue(kQuoteBuyPrice, q.buy);
    g->SetValue(kQuotePrePrice, q.close - q.diff);
    g->SetValue(kQuotePreVolume, q.preVolume);
    g->SetValue(kQuoteTodayVolume, 1200);
    g->SetValue(kQuoteLastTime, 10305500);
    g->SetOpenPrice(q.open);
    g->SetHighPrice(q.high);
    g->SetLowPrice(q.low);
    g->SetMaxPrice(q.maxPrice);
    g->SetMinPrice(q.minPrice);
    return store.FindGroup(market, code);
}

}  // namespace

// ---- price strip -------------------------------------------------------------------------------

TEST(HostPrice, ColoursAndTextsOfUpDownLimitAndUnchanged)
{
    platform::qt::install();
    const QColor red(255, 0, 0), blue(0, 0, 255), black(0, 0, 0), white(255, 255, 255);
    struct Case {
        const char* name;
        Quote q;
        QString close, diff;
        QColor closeFont, closeFill, highFill;
    } cases[] = {
        {"up", {71000, 1500, 2.16, 71100, 71000, 69800, 71200, 69500, 90300, 48700, 1000}, "71,000", "+1,500", red,
         QColor(), QColor()},
        {"down", {68000, -1500, -2.16, 68100, 68000, 69800, 70000, 67900, 90300, 48700, 1000}, "68,000", "-1,500",
         blue, QColor(), QColor()},
        {"limit up", {90300, 20800, 29.93, 0, 90300, 70000, 90300, 69800, 90300, 48700, 1000}, "*90,300", "+20,800",
         white, red, red},
        {"unchanged", {69500, 0, 0, 69600, 69500, 69500, 69800, 69300, 90300, 48700, 0}, "69,500", "0", black,
         QColor(), QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKivChartQuote store;
        TfrmPrice strip;
        strip.SetQuote(&store);
        strip.Update(StockGroup(store, "1", "005930", c.q).get());
        ASSERT_EQ(strip.ColCount(), 17);
        EXPECT_EQ(strip.Cell(0, 1), "현재가");
        EXPECT_EQ(strip.Look(1, 1).Text, c.close);
        EXPECT_EQ(strip.Look(1, 2).Text, c.diff);
        EXPECT_EQ(strip.Look(1, 1).Font, c.closeFont);
        EXPECT_EQ(strip.Look(1, 1).Fill, c.closeFill);
        EXPECT_EQ(strip.Look(1, 3).Font, c.closeFont);
        EXPECT_EQ(strip.Look(1, 11).Fill, c.highFill);   // 고가 at the upper limit
        EXPECT_TRUE(strip.Look(1, 1).Bold);
        EXPECT_EQ(strip.Cell(1, 0), "[10:30:55]");
        EXPECT_EQ(strip.Cell(1, 5), c.q.preVolume > 0 ? "120.00%" : "0");
        // Titles are white on dark grey.
        EXPECT_EQ(strip.Look(0, 4).Fill, QColor(100, 100, 100));
        EXPECT_EQ(strip.Look(0, 4).Font, white);
    }
}

// The strip's cells come out as the plain drawing of their looks paints
// them (the grid's colour, the fill, a one-pixel frame, the text centred by
// drawText), for prices up, down, at either limit and unchanged.
TEST(HostPrice, CellsLookAsThePlainDrawingOfTheirLooks)
{
    platform::qt::install();
    const Quote quotes[] = {
        {71000, 1500, 2.16, 71100, 71000, 69800, 71200, 69500, 90300, 48700, 1000},
        {68000, -1500, -2.16, 68100, 68000, 69800, 70000, 67900, 90300, 48700, 1000},
        {90300, 20800, 29.93, 0, 90300, 70000, 90300, 69800, 90300, 48700, 1000},
        {48700, -20800, -29.93, 48700, 0, 70000, 70100, 48700, 90300, 48700, 1000},
        {69500, 0, 0, 69600, 69500, 69500, 69800, 69300, 90300, 48700, 0},
    };
    for (const Quote& q : quotes) {
        SCOPED_TRACE(q.close);
        TKivChartQuote store;
        TfrmPrice strip;
        strip.SetQuote(&store);
        strip.resize(1300, 40);
        TQuoteGroupPtr g = StockGroup(store, "1", "005930", q);
        g->SetValue(kQuoteTodayMoney, 6.25e9);   // "6,250백만"
        g->SetValue(kQuoteTraderVol2, -125000);
        g->SetValue(kQuoteTraderVol3, 98000);
        strip.Update(g.get());
        strip.show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QWidget* view = strip.grd_Price->viewport();
        const QImage drawn = view->grab().toImage();
        QImage plain(drawn.size(), drawn.format());
        const QColor ground = strip.grd_Price->palette().color(QPalette::Base);
        plain.fill(ground);
        {
            QPainter p(&plain);
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < strip.ColCount(); ++col) {
                    const QRect r = strip.grd_Price->visualRect(strip.grd_Price->model()->index(row, col));
                    const TfrmPrice::TCellLook look = strip.Look(row, col);
                    p.fillRect(r, ground);
                    if (look.Fill.isValid())
                        p.fillRect(row == 0 ? r : r.adjusted(1, 1, -1, -1), look.Fill);
                    p.setPen(QPen(QColor(0, 0, 0), 1));
                    p.drawRect(r.adjusted(0, 0, -1, -1));
                    QFont f = strip.grd_Price->font();
                    f.setBold(look.Bold);
                    p.setFont(f);
                    p.setPen(look.Font);
                    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, look.Text);
                }
        }
        EXPECT_EQ(strip.Cell(1, 16), "6,250백만");
        EXPECT_TRUE(drawn == plain);
        if (drawn != plain || q.sell == 0) {
            const std::string name = "price-strip-" + std::to_string(int(q.close));
            drawn.save(QString::fromStdString((kivtest::outputDir() / (name + ".png")).string()));
            if (drawn != plain)
                plain.save(QString::fromStdString((kivtest::outputDir() / (name + "-plain.png")).string()));
        }
    }
}

TEST(HostPrice, LimitRuleLayoutsAndFormats)
{
    platform::qt::install();
    // Rates in percent: 14 (12 below a price of 500) with no quotes on the other side.
    EXPECT_EQ(TfrmPrice::HighLowType(14.5, 9000, 0, 9000), 1);
    EXPECT_EQ(TfrmPrice::HighLowType(12.5, 480, 0, 480), 1);
    EXPECT_EQ(TfrmPrice::HighLowType(12.5, 500, 0, 500), 0);
    EXPECT_EQ(TfrmPrice::HighLowType(-14, 9000, 9000, 0), 2);
    EXPECT_EQ(TfrmPrice::HighLowType(14.5, 9000, 9010, 9000), 0);
    EXPECT_EQ(TfrmPrice::TimeText("24000001"), "장마감");
    EXPECT_EQ(TfrmPrice::TimeText("09000000"), "[09:00:00]");

    TKivChartQuote store;
    TfrmPrice strip;
    strip.SetQuote(&store);
    TQuoteGroupPtr stock = StockGroup(store, "1", "005930", {1000, 10, 1, 1010, 1000, 990, 1010, 980, 1300, 700, 0});
    stock->SetValue(kQuoteTodayMoney, 2400000);
    strip.Update(stock.get());
    EXPECT_EQ(strip.Cell(1, 16), "2백만");
    stock->SetValue(kQuoteTodayMoney, 1000000);
    strip.Update(stock.get());
    EXPECT_EQ(strip.Cell(1, 16), "1,000,000");

    // A sector index: 12 columns, investor figures in columns 6 and 7 under
    // the day type's titles, coloured by sign.
    TQuoteGroupPtr index = StockGroup(store, "2", "001", {2650.5, -3.25, -0.12, 0, 0, 2655, 2660, 2640, 0, 0, 500});
    index->SetValue(kQuoteTraderDayType, 1);
    index->SetValue(kQuoteTraderVol2, 1500);
    index->SetValue(kQuoteTraderVol3, -300);
    strip.Update(index.get());
    ASSERT_EQ(strip.ColCount(), 12);
    EXPECT_EQ(strip.Cell(0, 6), "기관(당일)");
    EXPECT_EQ(strip.Cell(0, 7), "외국인(당일)");
    EXPECT_EQ(strip.Cell(1, 6), "1,500");
    EXPECT_EQ(strip.Look(1, 6).Font, QColor(255, 0, 0));
    EXPECT_EQ(strip.Look(1, 7).Font, QColor(0, 0, 255));
    EXPECT_EQ(strip.Cell(1, 1), "2,650.50");
    EXPECT_EQ(strip.Code(), "001");

    // Futures then an option: the layout follows the code's class.
    TQuoteGroupPtr fut = StockGroup(store, "4", "101V3000", {350.25, 1.5, 43, 350.3, 350.2, 349, 351, 348, 0, 0, 0});
    strip.Update(fut.get());
    EXPECT_EQ(strip.ColCount(), 15);
    EXPECT_EQ(strip.Cell(0, 13), "15%");
    TQuoteGroupPtr opt = StockGroup(store, "4", "201V3350", {2.5, 0.1, 400, 2.6, 2.5, 2.4, 2.7, 2.3, 0, 0, 0});
    strip.Update(opt.get());
    EXPECT_EQ(strip.ColCount(), 12);
    EXPECT_EQ(strip.Cell(0, 10), "미결제약정");
    EXPECT_EQ(strip.Code(), "201V3350");
}

// A tick repaints the cells whose look changed, those whose text stayed but
// whose colours follow another cell among them (the day's high turning red
// when the close reaches the upper limit), and no others.
TEST(HostPrice, ATickRepaintsTheCellsWhoseLookChanged)
{
    platform::qt::install();
    TKivChartQuote store;
    TfrmPrice strip;
    strip.SetQuote(&store);
    strip.resize(1100, 40);
    std::set<std::pair<int, int>> painted;
    const auto draw = strip.grd_Price->OnDrawCell;
    strip.grd_Price->OnDrawCell = [&](QPainter& p, const QRect& r, int row, int col, bool selected) {
        painted.insert({row, col});
        return draw(p, r, row, col, selected);
    };
    const auto settle = [&] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    const auto looks = [&] {
        std::vector<TfrmPrice::TCellLook> all;
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < strip.ColCount(); ++col)
                all.push_back(strip.Look(row, col));
        return all;
    };
    // The high already stands at the upper limit; the close is below it.
    TQuoteGroupPtr g = StockGroup(store, "1", "005930", {88000, 18500, 26.6, 88100, 88000, 70000, 90300, 69800, 90300, 48700, 1000});
    g->SetValue(kQuoteTraderDayType, 1);   // investor titles of the day
    strip.Update(g.get());
    strip.show();
    settle();
    ASSERT_EQ(strip.ColCount(), 17);
    ASSERT_EQ(strip.Cell(0, 8), "기관(당일)");
    ASSERT_TRUE(painted.count({1, 11}));   // the first paint draws every cell

    painted.clear();
    strip.Update(g.get());
    settle();
    EXPECT_TRUE(painted.empty()) << painted.size() << " cells repainted by a tick that changed nothing";

    // Exactly the cells whose look differs from `before` were repainted.
    const auto expectRepainted = [&](const std::vector<TfrmPrice::TCellLook>& before, const char* tick) {
        const std::vector<TfrmPrice::TCellLook> after = looks();
        ASSERT_EQ(before.size(), after.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            const std::pair<int, int> cell{int(i) / 17, int(i) % 17};
            EXPECT_EQ(painted.count(cell) == 1, !(after[i] == before[i]))
                << tick << ": cell " << cell.first << "," << cell.second << " '" << after[i].Text.toStdString()
                << "'";
        }
    };
    std::vector<TfrmPrice::TCellLook> before = looks();
    g->SetValue(kQuoteClosePrice, 90300);
    g->SetValue(kQuoteDiffPrice, 20800);
    g->SetValue(kQuoteRate, 29.93);
    g->SetValue(kQuoteSellPrice, 0);
    g->SetValue(kQuoteBuyPrice, 90300);
    painted.clear();
    strip.Update(g.get());
    settle();
    EXPECT_EQ(strip.Look(1, 11).Text, before[17 + 11].Text);   // the high's text stayed ...
    EXPECT_NE(strip.Look(1, 11).Fill, before[17 + 11].Fill);   // ... and its fill turned red
    expectRepainted(before, "to the upper limit");

    // Off the limit, only the change cell's sign moves: the close and the
    // rate keep their texts but take the change's colour.
    g->SetValue(kQuoteSellPrice, 90400);
    strip.Update(g.get());
    settle();
    before = looks();
    g->SetValue(kQuoteDiffPrice, -20800);
    painted.clear();
    strip.Update(g.get());
    settle();
    EXPECT_EQ(strip.Look(1, 1).Text, before[17 + 1].Text);
    EXPECT_NE(strip.Look(1, 1).Font, before[17 + 1].Font);
    expectRepainted(before, "change turned down");
}

// ---- toolbar -------------------------------------------------------------------------------------

TEST_F(PanelFixture, ToolbarShareButtonsAndGridPicker)
{
    Start();
    TfrmTool& tool = *form->frmTool();
    TChartFormMgr& mgr = form->ChartMgr();
    tool.btn_ShareCode->click();
    EXPECT_EQ(mgr.ShareType, kShareCode);
    tool.btn_SharePeriod->click();
    EXPECT_FALSE(tool.btn_ShareCode->isChecked());
    EXPECT_EQ(mgr.ShareType, kSharePeriod);
    tool.btn_SharePeriod->click();
    EXPECT_FALSE(tool.btn_SharePeriod->isChecked());
    EXPECT_EQ(mgr.ShareType, kShareNone);

    // The grid picker keeps one spare column beyond the mouse.
    {
        TfrmGrid grid;
        grid.grd_CellMouseMove(4, 0);
        EXPECT_EQ(grid.grd_Cell->columnCount(), 6);
        EXPECT_EQ(grid.width(), 140);
        grid.grd_CellMouseMove(1, 0);
        EXPECT_EQ(grid.grd_Cell->columnCount(), 6);
        for (int a : {5, 6, 7})
            grid.grd_CellMouseMove(a, 0);
        EXPECT_EQ(grid.grd_Cell->columnCount(), 9);
        grid.grd_CellMouseMove(3, 0);
        EXPECT_EQ(grid.grd_Cell->columnCount(), 4);
        EXPECT_EQ(grid.pan_Title->text(), "4 X 1");
    }
    OnModal([](QWidget* w) {
        auto* grid = qobject_cast<TfrmGrid*>(w);
        ASSERT_NE(grid, nullptr);
        grid->grd_CellMouseMove(2, 1);
        grid->accept();
    });
    tool.btn_Grid->click();
    EXPECT_EQ(mgr.ColCount(), 3);
    EXPECT_EQ(mgr.RowCount(), 2);
    EXPECT_EQ(mgr.CellCount(), 6);
    EXPECT_EQ(tool.lb_ChartGrid->text(), "3X2");
}

TEST_F(PanelFixture, ToolbarDrawingAlarmPenAndDataView)
{
    Start();
    TfrmTool& tool = *form->frmTool();
    TKivChart* chart = Active();
    ASSERT_NE(chart, nullptr);
    QToolButton* angle = tool.DrawButtons[1];
    angle->click();
    EXPECT_EQ(chart->ChartCursor().Mode(), cmDrawShape);
    EXPECT_EQ(chart->ChartCursor().DrawTool()->Style, dlAngle);
    tool.DrawButtons[10]->click();
    EXPECT_FALSE(angle->isChecked());
    EXPECT_EQ(chart->ChartCursor().DrawTool()->Style, dlRightArrow);
    tool.DrawButtons[10]->click();   // a pressed button released: normal mode, the style still taken
    EXPECT_EQ(chart->ChartCursor().Mode(), cmNormal);
    EXPECT_EQ(chart->ChartCursor().DrawTool()->Style, dlRightArrow);
    tool.DrawButtons[0]->click();
    tool.btn_DeleteAll->click();
    EXPECT_EQ(tool.DrawButtons[0]->isChecked(), false);
    EXPECT_EQ(chart->ChartCursor().Mode(), cmNormal);

    EXPECT_EQ(tool.AlarmPicture(), 1);
    tool.btn_Alarm->click();
    EXPECT_EQ(tool.AlarmPicture(), 0);
    EXPECT_TRUE(form->ChartMgr().Alarm());
    tool.btn_Alarm->click();
    EXPECT_FALSE(form->ChartMgr().Alarm());

    // The pen dialog shows the dashed pen as code 2 and keeps it on OK.
    chart->ChartCursor().DrawTool()->Pen = kit::Pen{0x00FF00, 3, kit::PenStyle::Dash};
    OnModal([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmDrawShapeTool*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), "도구 설정");
        EXPECT_EQ(dlg->cb_LineStyle->currentIndex(), 2);
        EXPECT_EQ(dlg->edt_LineWidth->value(), 3);
        dlg->edt_LineWidth->setValue(4);
        dlg->findChild<QPushButton*>("btn_OK")->click();
    });
    tool.btn_Color->click();
    EXPECT_EQ(chart->ChartCursor().DrawTool()->Pen.style, kit::PenStyle::Dash);
    EXPECT_EQ(chart->ChartCursor().DrawTool()->Pen.width, 4);
    EXPECT_EQ(chart->ChartCursor().DrawTool()->Pen.color, 0x00FF00u);

    // The data view follows the active chart's cursor.
    tool.btn_DataView->click();
    EXPECT_TRUE(tool.DataViewVisible());
    EXPECT_EQ(chart->ChartCursor().Mode(), cmDataView);
    tool.frmDataView()->close();
    EXPECT_FALSE(tool.DataViewVisible());
    EXPECT_FALSE(tool.btn_DataView->isChecked());
    EXPECT_EQ(chart->ChartCursor().Mode(), cmNormal);
}

TEST_F(PanelFixture, ToolbarLoadMenuListsPresetsThenUserLayouts)
{
    ChartLib().DefaultExt = "DMS";
    Start();
    TfrmTool& tool = *form->frmTool();
    form->ChartMgr().ChangeGridCount(1, 1);
    ASSERT_TRUE(form->ChartMgr().Save(folder + "a.b.XMS"));
    ASSERT_TRUE(form->ChartMgr().Save(folder + "c.xms"));
    ASSERT_TRUE(form->ChartMgr().Save(folder + "preset.DMS"));
    std::ofstream(folder + "other.XMSX") << "x";
    form->ChartMgr().ChangeGridCount(2, 2);
    tool.BuildLoadMenu();
    tool.BuildLoadMenu();
    QStringList captions;
    for (QAction* a : tool.pm_Load->actions())
        captions << (a->isSeparator() ? QString("-") : a->text());
    EXPECT_EQ(captions, QStringList({"자동저장", "초기설정", "-", "preset", "-", "a.b", "c"}));
    EXPECT_TRUE(tool.pm_Load->actions()[3]->font().bold());
    EXPECT_FALSE(tool.pm_Load->actions()[5]->font().bold());
    tool.pm_Load->actions()[5]->trigger();
    EXPECT_EQ(form->ChartMgr().CellCount(), 1);
    EXPECT_EQ(tool.lb_ChartGrid->text(), "1X1");
    tool.mm_AutoLoadClick(-2);   // no default layout: nothing happens
    EXPECT_EQ(form->ChartMgr().CellCount(), 1);
    tool.mm_AutoLoadClick(-1);
    EXPECT_EQ(form->ChartMgr().CellCount(), 4);
}

// A layout the trader saves ("설정 저장하기" of the toolbar, of a chart's
// menu and of the price strip's menu) onto a full disk: a message names the
// file and the cause, and the file keeps the layout it held.
TEST_F(PanelFixture, ATradersSaveOnAFullDiskIsToldAndKeepsTheOldFile)
{
    Start();
    const std::string file = folder + "mine.XMS";
    ASSERT_TRUE(form->ChartMgr().Save(file));
    const std::string old = ReadFile(file);
    std::vector<std::string> boxes;
    platform::ui::setMessageBoxHandler([&](const platform::ui::MbRequest& r) {
        boxes.push_back(r.text);
        return platform::ui::MbResult::Ok;
    });
    const auto entry = [](QMenu* menu) {
        for (QAction* a : menu->actions())
            if (a->text() == "설정 저장하기")
                return a;
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_NE(entry(form->ChartMgr().Items(0)->ChartForm()->SetupMenu()), nullptr);
    ASSERT_NE(entry(form->dmMain()->pm_Setup()), nullptr);
    const std::pair<const char*, std::function<void()>> saves[] = {
        {"toolbar", [&] { form->frmTool()->btn_Save->click(); }},
        {"chart menu", [&] { entry(form->ChartMgr().Items(0)->ChartForm()->SetupMenu())->trigger(); }},
        {"price strip menu", [&] { entry(form->dmMain()->pm_Setup())->trigger(); }},
    };
    kivtest::FullDisk disk(folder);
    for (const auto& [where, save] : saves) {
        SCOPED_TRACE(where);
        boxes.clear();
        bool replaceAsked = false;
        OnModal([&](QWidget* w) {
            // The trader types the name and presses the dialog's save
            // button once the dialog holds the file, then agrees to replace
            // the file that is there. A dialog that cannot be driven so is
            // closed, so the save returns and the test goes on.
            auto* dlg = qobject_cast<QFileDialog*>(w);
            auto* name = dlg ? dlg->findChild<QLineEdit*>("fileNameEdit") : nullptr;
            if (name == nullptr) {
                ADD_FAILURE() << "no file dialog with a file-name field: " << w->metaObject()->className();
                if (auto* other = qobject_cast<QDialog*>(w))
                    other->reject();
                return;
            }
            name->setText("mine.XMS");
            if (!QTest::qWaitFor([&] { return dlg->selectedFiles() == QStringList{QString::fromStdString(file)}; })) {
                ADD_FAILURE() << "the dialog holds " << dlg->selectedFiles().join(", ").toStdString();
                dlg->reject();
                return;
            }
            OnModal(
                [&](QWidget* box) {
                    auto* question = qobject_cast<QMessageBox*>(box);
                    replaceAsked = question != nullptr;
                    if (question != nullptr)
                        question->button(QMessageBox::Yes)->click();
                    else if (auto* other = qobject_cast<QDialog*>(box))
                        other->reject();
                },
                dlg);
            dlg->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
        });
        save();
        EXPECT_TRUE(replaceAsked);
        EXPECT_EQ(boxes, std::vector<std::string>{"설정을 저장하지 못했습니다.\r" + file + "\r디스크 공간이 부족합니다."});
        EXPECT_EQ(ReadFile(file), old);
    }
}

// ---- left panel ------------------------------------------------------------------------------------

TEST_F(PanelFixture, LeftPanelTreesListsAndNotices)
{
    Start();
    TfrmProp& prop = *form->frmProp();
    EXPECT_EQ(prop.Kind(), 1);
    EXPECT_EQ(prop.lb_Title->text(), "기술적지표");
    // Every registered indicator stands in the tree once, under its section.
    int leaves = 0;
    std::set<std::string> seen;
    for (QTreeWidgetItemIterator it(prop.tv_Setup); *it; ++it)
        if (TSetupChartItem* e = NodeSetupItem(*it)) {
            ++leaves;
            EXPECT_EQ((*it)->parent()->text(0).toStdString(), e->Section);
            EXPECT_EQ((*it)->text(0).toStdString(), e->Strategy);
        }
    for (TSetupChartItem* e : form->Setup().ChartSetup())
        seen.insert(e->Section + "/" + e->Strategy);
    EXPECT_EQ(leaves, static_cast<int>(seen.size()));

    // A double click on a leaf adds it to the active chart.
    TKivChart* chart = Active();
    QTreeWidgetItem* leaf = nullptr;
    for (QTreeWidgetItemIterator it(prop.tv_Setup); *it && !leaf; ++it)
        if (NodeSetupItem(*it) && NodeSetupItem(*it)->Strategy == "MACD")
            leaf = *it;
    ASSERT_NE(leaf, nullptr);
    ASSERT_EQ(chart->ChartGroup().Find(ctChart, "MACD"), nullptr);
    prop.tv_Setup->setCurrentItem(leaf);
    prop.tv_SetupDblClick();
    EXPECT_NE(chart->ChartGroup().Find(ctChart, "MACD"), nullptr);

    prop.btn_Signal->click();
    EXPECT_EQ(prop.Kind(), 2);
    EXPECT_EQ(prop.lb_Title->text(), "시스템신호");
    EXPECT_GT(prop.tv_Setup->topLevelItemCount(), 0);

    // The interest page: groups and rows from the host's lists.
    THostLists& lists = form->Lists();
    for (const char* g : {"관심1", "관심2", "우량주"})
        lists.InterestGroups.push_back(g), lists.OnChanged(2);
    lists.InterestRows = {"005930=삼성전자", "000660=SK하이닉스", " =빈코드"};
    lists.FloatList = {0, 0, 0};
    lists.MarketList = {"1", "1", "1"};
    lists.OnChanged(2);
    notices.clear();
    prop.btn_Interest->click();
    ASSERT_EQ(notices.size(), 1u);   // the first group is chosen and reported
    EXPECT_EQ(notices[0].first, zelhost::CHN_INTEREST_SELECT);
    EXPECT_EQ(notices[0].second, "관심1.0. ");
    TfrmProp01& interest = *prop.frmInterest;
    interest.cb_Interest->setCurrentIndex(2);
    interest.cb_InterestChange();
    EXPECT_EQ(notices.back().second, "우량주.2. ");
    interest.lt_Interest->setCurrentItem(interest.lt_Interest->topLevelItem(1));
    interest.lt_InterestDblClick();
    EXPECT_EQ(chart->Prop().Code, "000660");
    // Rotation: "60" steps every 30 seconds, wrapping to the first row.
    interest.cb_Auto->setCurrentText("60");
    interest.btn_Auto->click();
    EXPECT_TRUE(interest.tm_Interest->isActive());
    EXPECT_EQ(interest.tm_Interest->interval(), 30000);
    EXPECT_EQ(interest.btn_Auto->text(), "정지");
    interest.tm_InterestTimer();   // row 2: the blank code is loaded as it stands
    EXPECT_EQ(chart->Prop().Code, " ");
    interest.tm_InterestTimer();
    EXPECT_EQ(chart->Prop().Code, "005930");
    interest.btn_Auto->click();
    EXPECT_FALSE(interest.tm_Interest->isActive());

    // The search page: a group choice is reported; a blank code is ignored.
    lists.SearchGroups = {"돌파"};
    lists.SearchRows = {" =빈코드", "035420=NAVER"};
    lists.SearchTime = "10:31:02";
    lists.OnChanged(3);
    prop.btn_Search->click();
    TfrmProp02& search = *prop.frmCodeSearch;
    EXPECT_EQ(search.lb_SearchTime->text(), "10:31:02");
    search.cb_Search->setCurrentIndex(0);
    search.btn_Search->click();
    EXPECT_EQ(notices.back(), std::make_pair(zelhost::CHN_SEARCH_SELECT, std::string("돌파")));
    search.lt_Search->setCurrentItem(search.lt_Search->topLevelItem(0));
    search.lt_SearchDblClick();
    EXPECT_EQ(chart->Prop().Code, "005930");
    search.lt_Search->setCurrentItem(search.lt_Search->topLevelItem(1));
    search.lt_SearchDblClick();
    EXPECT_EQ(chart->Prop().Code, "035420");
}

// The search page as a trader reads it: a search sent and not answered yet,
// an answer that found stocks, one that found none (with its time), and a
// list the host cleared (no time left over from an earlier answer).
TEST_F(PanelFixture, TheSearchPageTellsAWaitingSearchAnAnswerWithNoStockAndAClearedList)
{
    Start();
    TfrmProp& prop = *form->frmProp();
    prop.btn_Search->click();
    TfrmProp02& search = *prop.frmCodeSearch;
    THostLists& lists = form->Lists();
    lists.SearchGroups = {"정배열 초기", "골든크로스"};
    lists.OnChanged(3);
    // What the exports ClearGroup and AddGroupList do with an answer: the
    // list cleared, a row per stock, or a row with neither code nor name
    // carrying the time of an answer that found none.
    auto answer = [&lists](const std::vector<std::pair<std::string, std::string>>& Stocks, const char* Time) {
        lists.Clear(3);
        for (const auto& [code, name] : Stocks)
            lists.AddSearchRow(code, name, Time);
        if (Stocks.empty())
            lists.AddSearchRow("", "", Time);
    };
    auto shows = [&search](int Rows, const char* Time, bool None) {
        EXPECT_EQ(search.lt_Search->topLevelItemCount(), Rows);
        EXPECT_EQ(search.lb_SearchTime->text().toStdString(), Time);
        EXPECT_EQ(search.lb_SearchEmpty->isVisible(), None);
    };
    shows(0, "", false);   // no search yet

    search.cb_Search->setCurrentIndex(0);
    search.btn_Search->click();
    EXPECT_EQ(notices.back(), std::make_pair(zelhost::CHN_SEARCH_SELECT, std::string("정배열 초기")));
    shows(0, "검색 중...", false);
    answer({{"005930", "삼성전자"}, {"000660", "SK하이닉스"}}, "11:01:04");
    shows(2, "11:01:04", false);

    // The next search waits; the rows shown are the last answer's until its
    // own comes, and it found none: told so, with its own time.
    search.cb_Search->setCurrentIndex(1);
    search.btn_Search->click();
    EXPECT_EQ(notices.back().second, "골든크로스");
    shows(2, "검색 중...", false);
    answer({}, "11:02:10");
    shows(0, "11:02:10", true);
    EXPECT_EQ(search.lb_SearchEmpty->text().toStdString(), "조건에 맞는 종목이 없습니다");
    const QRect place = search.lb_SearchEmpty->geometry();
    EXPECT_TRUE(search.lt_Search->viewport()->rect().contains(place)) << "inside the list";
    EXPECT_GE(place.height(), search.lb_SearchEmpty->fontMetrics().height());
    Shot(search, "search_page_no_stock.png");

    // The host clears the list: its time goes with its rows.
    answer({{"005930", "삼성전자"}}, "11:03:00");
    shows(1, "11:03:00", false);
    lists.Clear(3);
    shows(0, "", false);
}

// ---- quick strategy buttons ---------------------------------------------------------------------------

TEST_F(PanelFixture, QuickButtonsOnlyForTheStrategiesTheLibraryCarriesPicturesOf)
{
    Start();
    TToolBarMgr& mgr = *form->frmTool()->ToolBarMgr();
    std::vector<std::string> names;
    for (int i = 0; i < mgr.Count(); ++i)
        names.push_back((mgr.Items(i)->FChartType == ctSignal ? "S:" : "C:") + mgr.Items(i)->FStrategy);
    // The five special buttons, then the catalogue's indicators and signals
    // whose picture (NAME, or NAME0 for one with modes) is among the
    // library's; the catalogue's other entries (MACD, RSI, ...) get none.
    const std::vector<std::string> expected = {
        "C:박스", "C:상하", "C:번개", "C:쌍번개", "C:오바디", "C:더블차트", "C:신호등", "C:동방향", "C:물결",
        "C:육각형", "C:시5", "C:일중 순매매", "C:일중KOSPI순매매", "C:Option Band", "C:빅", "C:탑캔들", "C:동캔들",
        "C:합격불합격", "C:종목분석", "C:EPS", "C:종합분석", "C:녹색캔들", "C:주식비율", "C:3크라운", "C:탑다운",
        "C:포캐스팅", "C:정렬", "C:롱숏차트", "C:듀얼차트", "C:장단기수급", "C:레인차트", "C:올킬", "C:시가",
        "C:현재가", "C:월시가", "C:기준선", "C:과열구간", "C:선물삼색", "C:FORECASTING", "C:HIGHLOW", "S:대천정",
        "S:3중2필", "S:공격3중2필", "S:배기", "S:파워60", "S:딱1", "S:밤야", "S:캔", "S:오강제", "S:오상하",
        "S:공격형레인보우", "S:안전형레인보우", "S:LevelOne", "S:DT", "S:추세전환", "S:원웨이", "S:해선원웨이",
        "S:데이트레이드", "S:Cross", "S:중방", "S:BasicOne", "S:녹색꿀벌", "S:GlobalOne", "S:GlobalTwo", "S:레인",
        "S:레인단타", "S:레인오버", "S:5TT", "S:20TT", "S:Global30", "S:월일동", "S:데이매도", "S:육이오", "S:오북",
        "S:색깔매매", "S:시가매매", "S:해선시가매매", "S:배열매매", "S:해선육이오", "S:해선분봉추세", "S:대자",
        "S:온리1", "S:공격형 꿀벌", "S:안정형 꿀벌", "S:슈퍼사이클", "S:기간수익률", "S:추세이탈(손등형)", "S:삼박자"};
    EXPECT_EQ(names, expected);
    // A strategy with n modes shows NAME0..NAMEn (박스: four pictures).
    EXPECT_EQ(mgr.Find(ctChart, "박스")->FImages.size(), 4u);

    // Every picture legible on its 22 x 22 button: a 20 x 20 picture whose
    // caption fits it whole, in letters at least 7 pixels tall, a font of
    // at least 9 pixels.
    const int across = 16;
    QImage strip(across * 66, (mgr.Count() + across - 1) / across * 66, QImage::Format_ARGB32);
    strip.fill(QColor(67, 67, 67));
    QPainter paint(&strip);
    for (int i = 0; i < mgr.Count(); ++i) {
        TToolBarItem* item = mgr.Items(i);
        SCOPED_TRACE(item->FStrategy);
        EXPECT_EQ(item->FBtn->size(), QSize(22, 22));
        EXPECT_EQ(item->Glyph.size(), QSize(20, 20));
        const QString caption = TStrategyPictures::Caption(TStrategyPictures::NormalName(item->FStrategy));
        ASSERT_FALSE(caption.isEmpty());
        const QFont font = TStrategyPictures::CaptionFont(caption);
        EXPECT_GE(font.pixelSize(), TStrategyPictures::kCaptionMinPixels);
        const QStringList lines = caption.split('\n');
        for (const QString& line : lines)
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(line), 19) << line.toStdString();
        // The letters' height: the white rows of the first line's half.
        const QImage glyph = item->Glyph.toImage();
        const int rows = lines.size() > 1 ? 10 : 20;
        int top = rows, bottom = -1;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < 20; ++x)
                if (qGray(glyph.pixel(x, y)) > 200 && qAlpha(glyph.pixel(x, y)) == 255) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_GE(bottom - top + 1, 7);
        paint.drawPixmap(QRect(i % across * 66 + 3, i / across * 66 + 3, 60, 60), item->Glyph);
    }
    paint.end();
    ASSERT_TRUE(strip.save(QString::fromStdString((kivtest::outputDir() / "quick_strip_x3.png").string())));
}

TEST_F(PanelFixture, QuickButtonsActOnTheActiveChart)
{
    Start();
    TToolBarMgr& mgr = *form->frmTool()->ToolBarMgr();
    TKivChart* chart = Active();
    // An on/off button adds and removes its indicator; two may be down.
    TToolBarItem* highLow = mgr.Find(ctChart, "HIGHLOW");
    TToolBarItem* wave = mgr.Find(ctChart, "물결");
    ASSERT_TRUE(highLow && wave);
    highLow->FBtn->click();
    wave->FBtn->click();
    EXPECT_TRUE(highLow->FBtn->isChecked() && wave->FBtn->isChecked());
    EXPECT_NE(chart->ChartGroup().Find(ctChart, "HIGHLOW"), nullptr);
    highLow->FBtn->click();
    EXPECT_EQ(chart->ChartGroup().Find(ctChart, "HIGHLOW"), nullptr);

    // The box button steps the moving average through its modes and never removes it.
    TToolBarItem* box = mgr.Find(ctChart, "박스");
    TSubChartItem* ma = chart->ChartGroup().Find(ctChart, "MA");
    ASSERT_NE(ma, nullptr);
    const int modes = ma->SetupItem()->ModeCount();
    for (int i = 0; i < modes + 1; ++i) {
        box->FBtn->click();
        ASSERT_NE(chart->ChartGroup().Find(ctChart, "MA"), nullptr);
        EXPECT_EQ(box->Picture(), chart->ChartGroup().Find(ctChart, "MA")->SetupItem()->Mode());
    }
    // "상하" switches the moving average's UD setting and is read back after
    // the active cell changed.
    TToolBarItem* ud = mgr.Find(ctChart, "상하");
    ud->FBtn->click();
    EXPECT_TRUE(chart->ChartGroup().GetStrategyValue(ctChart, "MA", "UD").AsBoolean());
    form->ChartMgr().SetActiveItem(form->ChartMgr().Items(1));
    form->ChartMgr().SetActiveItem(form->ChartMgr().Items(0));
    EXPECT_TRUE(ud->FBtn->isChecked());
    EXPECT_TRUE(wave->FBtn->isChecked());
    EXPECT_FALSE(highLow->FBtn->isChecked());

    // The base-line button: cancel removes the new indicator, OK keeps it.
    TToolBarItem* base = mgr.Find(ctChart, "기준선");
    ASSERT_NE(base, nullptr);
    OnModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    base->FBtn->click();
    EXPECT_EQ(chart->ChartGroup().Find(ctChart, "기준선"), nullptr);
    EXPECT_FALSE(base->FBtn->isChecked());
    OnModal([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmSetupBaseLine*>(w);
        ASSERT_NE(dlg, nullptr);
        ASSERT_NE(dlg->Base(), nullptr);
        dlg->edt_Value->setText("71500");
        dlg->findChild<QPushButton*>("btn_Ok")->click();
    });
    base->FBtn->click();
    TSubChartItem* line = chart->ChartGroup().Find(ctChart, "기준선");
    ASSERT_NE(line, nullptr);
    EXPECT_DOUBLE_EQ(line->SetupItem()->Bases.Find("기준선")->Value(), 71500);
}

TEST_F(PanelFixture, QuickButtonEditorSavesAndReloadsTheButtonList)
{
    Start();
    TfrmTool& tool = *form->frmTool();
    TToolBarMgr& mgr = *tool.ToolBarMgr();
    OnModal([](QWidget* w) {
        auto* editor = qobject_cast<TfrmShortBtnEditor*>(w);
        ASSERT_NE(editor, nullptr);
        for (QListWidget* list : {editor->lst_Chart, editor->lst_Signal})
            for (int r = 0; r < list->count(); ++r)
                if (list->item(r)->text() == "일중 순매매" || list->item(r)->text() == "HIGHLOW")
                    list->item(r)->setCheckState(Qt::Unchecked);
        editor->findChild<QPushButton*>("btn_Ok")->click();
    });
    tool.btn_BtnSetup->click();
    EXPECT_FALSE(mgr.Find(ctChart, "HIGHLOW")->Visible());
    EXPECT_FALSE(mgr.Find(ctChart, "일중 순매매")->Visible());
    EXPECT_TRUE(mgr.Find(ctChart, "정렬")->Visible());

    // Cancel changes nothing.
    OnModal([](QWidget* w) {
        auto* editor = qobject_cast<TfrmShortBtnEditor*>(w);
        for (int r = 0; r < editor->lst_Chart->count(); ++r)
            editor->lst_Chart->item(r)->setCheckState(Qt::Unchecked);
        editor->findChild<QPushButton*>("btn_Cancel")->click();
    });
    tool.btn_BtnSetup->click();
    EXPECT_TRUE(mgr.Find(ctChart, "정렬")->Visible());

    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("TOOLBAR");
    tool.SaveXml(node);
    EXPECT_STREQ(node.attribute("COUNT").value(), "2");
    EXPECT_STREQ(node.child("CHARTHIGHLOW").attribute("VISIBLE").value(), "0");
    std::ostringstream text;
    doc.save(text);
    pugi::xml_document again;
    ASSERT_TRUE(again.load_string(text.str().c_str()));   // the blank is encoded, the file parses

    // A fresh form reads the list back.
    TfrmTool other(form.get());
    other.InitializeQuickButtons(Active());
    ASSERT_TRUE(other.ToolBarMgr()->Find(ctChart, "HIGHLOW")->Visible());
    other.LoadXml(again.child("TOOLBAR"));
    EXPECT_FALSE(other.ToolBarMgr()->Find(ctChart, "HIGHLOW")->Visible());
    EXPECT_FALSE(other.ToolBarMgr()->Find(ctChart, "일중 순매매")->Visible());
    EXPECT_TRUE(other.ToolBarMgr()->Find(ctChart, "정렬")->Visible());
}

TEST_F(PanelFixture, PictureOfTheWholeHost)
{
    Start();
    TKivChartQuote& store = form->Quote();
    TQuoteGroupPtr g = store.FindGroup("1", "005930");
    ASSERT_TRUE(g);
    g->SetValue(kQuoteClosePrice, 71200);
    g->SetValue(kQuoteDiffPrice, 1700);
    g->SetValue(kQuoteRate, 2.45);
    g->SetValue(kQuoteSellPrice, 71300);
    g->SetValue(kQuoteBuyPrice, 71200);
    g->SetValue(kQuotePrePrice, 69500);
    g->SetValue(kQuotePreVolume, 14500000);
    g->SetValue(kQuoteTodayVolume, 12034500);
    g->SetValue(kQuoteTodayMoney, 856300000000.0);
    g->SetValue(kQuoteLastTime, 13452100);
    g->SetValue(kQuotePer, 13.2);
    g->SetValue(kQuotePbr, 1.41);
    g->SetValue(kQuoteRoe, 9.8);
    g->SetValue(kQuoteTraderDayType, 1);
    g->SetValue(kQuoteTraderVol2, 812300);
    g->SetValue(kQuoteTraderVol3, -403100);
    g->SetOpenPrice(69800);
    g->SetHighPrice(71500);
    g->SetLowPrice(69600);
    form->frmPrice()->Update(g.get());
    form->frmTool()->ToolBarMgr()->ChangeChart();
    form->Lists().InterestGroups = {"관심종목1"};
    form->Lists().OnChanged(2);
    EXPECT_EQ(form->frmTool()->lb_ChartGrid->text(), "2X2");
    Shot(*form, "host_panels.png");
}
