/*
 * Builds and runs the chart settings dialog as a tab widget of five pages, each a TfmSetupFrame.
 * The dialog constructor hands every page the chart and its setup catalogue, and each page fills
 * its widgets in Initialize and writes them back in ChartUpdate. The three indicator pages share
 * TfmSetupTech, which keeps md_Tech (rows shown in the grid) and md_Del (rows removed). On apply,
 * removed entries are deleted from the chart before rows marked new are added. The moving-average
 * page edits the current property's candle and volume lists in place, and the options page copies
 * flags and alarms into the chart's property.
 */
#include "UChartSetupEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "HostWidgets.h"
#include "UKivChart.h"
#include "UKivChartItem.h"
#include "UKivChartSetup.h"
#include "UKivChartSetupBand.h"
#include "UKivChartUtil.h"
#include "UKivSetupStrategy.h"
#include "UProp.h"
#include "platform/qt.h"

namespace {

// The template argument picks the concrete table class, such as TNoKeySearch<QTableWidget>, while
// callers keep a plain QTableWidget pointer. The table starts with no rows and one column per
// title, selects whole rows one at a time, hides the row header and uses a 22-pixel default row
// height.
template <class TTable = QTableWidget>
QTableWidget* MakeGrid(QWidget* Parent, const QStringList& Titles)
{
    auto* t = new TTable(0, Titles.size(), Parent);
    t->setHorizontalHeaderLabels(Titles);
    t->verticalHeader()->hide();
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->setDefaultSectionSize(22);
    return t;
}

// A cell that is only a check box: without ItemIsEditable there is no text to edit, but
// ItemIsUserCheckable still lets the user toggle it.
QTableWidgetItem* Check(bool On)
{
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(On ? Qt::Checked : Qt::Unchecked);
    return item;
}

// A missing item reads as unchecked, so an unfilled cell gives false instead of dereferencing
// null.
bool Checked(const QTableWidget* t, int r, int c)
{
    return t->item(r, c) && t->item(r, c)->checkState() == Qt::Checked;
}

// Trims and parses the cell; a missing item or non-numeric text gives 0, because QString::toInt
// returns 0 on failure. For example, " 20 " gives 20 and "2a" gives 0.
int Number(const QTableWidget* t, int r, int c)
{
    return t->item(r, c) ? t->item(r, c)->text().trimmed().toInt() : 0;
}

// The combo's index is the stored code, and ChartUpdate reads currentIndex back as that code. An
// out-of-range code shows the first entry: code 7 with four names selects index 0, and so does -1.
QComboBox* Codes(QWidget* Parent, const QStringList& Names, int Code)
{
    auto* box = new QComboBox(Parent);
    box->addItems(Names);
    box->setCurrentIndex(Code >= 0 && Code < Names.size() ? Code : 0);
    return box;
}

// Keeps the wheel from the widget it watches: ignored there, the wheel goes
// on to the widget's parents.
class TWheelPassesOn : public QObject {
public:
    using QObject::QObject;
    // Every other event type returns false and reaches the watched widget untouched.
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() != QEvent::Wheel)
            return false;
        Event->ignore();
        return true;
    }
};

// Position in each list is the numeric code stored in the entry: TP_CHECK and BC_CHECK use
// kArrowCodes, UD_BLINK uses kBlinkCodes. Reordering an entry would change what a stored code
// means.
const QStringList kArrowCodes = {QStringLiteral("없음"), QStringLiteral("↕"), QStringLiteral("↑"), QStringLiteral("↓")};
const QStringList kBlinkCodes = {QStringLiteral("없음"), QStringLiteral("상승"), QStringLiteral("하락"),
                                 QStringLiteral("상승·하락")};

}  // namespace

// ---- indicator pages ----------------------------------------------------------------------

TfmSetupTech::TfmSetupTech(int Kind, QWidget* Parent) : TfmSetupFrame(Parent), FKind(Kind)
{
    auto* box = new QVBoxLayout(this);
    auto* caption = new QLabel(Kind == 4 ? QStringLiteral("전략설정") : QStringLiteral(" 지표설정"), this);
    QFont f = caption->font();
    f.setBold(true);
    caption->setFont(f);
    box->addWidget(caption);
    auto* row = new QHBoxLayout;
    // Only one catalogue widget is created: page 2 gets the flat list lb_Setup and leaves tv_Setup
    // null, the others get the tree and leave lb_Setup null. Every later use branches on FKind the
    // same way. A double click adds the item just like "추가 ▶".
    if (Kind == 2) {
        lb_Setup = new TNoKeySearch<QListWidget>(this);
        lb_Setup->setObjectName("lb_Setup");
        lb_Setup->setFixedWidth(170);
        row->addWidget(lb_Setup);
        connect(lb_Setup, &QListWidget::itemDoubleClicked, this, [this] { btn_AddClick(); });
    } else {
        tv_Setup = new TNoKeySearch<QTreeWidget>(this);
        tv_Setup->setObjectName("tv_Setup");
        tv_Setup->setHeaderHidden(true);
        tv_Setup->setFixedWidth(190);
        row->addWidget(tv_Setup);
        connect(tv_Setup, &QTreeWidget::itemDoubleClicked, this, [this] { btn_AddClick(); });
    }
    auto* middle = new QVBoxLayout;
    auto* add = new QPushButton(QStringLiteral("추가 ▶"), this);
    add->setObjectName("btn_Add");
    auto* del = new QPushButton(QStringLiteral("◀ 삭제"), this);
    del->setObjectName("btn_Del");
    middle->addStretch(1);
    middle->addWidget(add);
    middle->addWidget(del);
    middle->addStretch(1);
    row->addLayout(middle);
    // Cells are read-only; a row's values change only through the dialog opened by the "설정" button
    // that ShowRows puts in column 2.
    grd_Tech = MakeGrid<TNoKeySearch<QTableWidget>>(this, {QStringLiteral("가격지표"), QStringLiteral("변수"), QString()});
    grd_Tech->setObjectName("grd_Tech");
    grd_Tech->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_Tech->setColumnWidth(0, 140);
    grd_Tech->setColumnWidth(1, 120);
    grd_Tech->setColumnWidth(2, 44);
    row->addWidget(grd_Tech, 1);
    box->addLayout(row, 1);
    // Page 2 has no check box, so cb_TopInsert stays null there; btn_AddClick tests it for null
    // before use.
    if (Kind != 2) {
        cb_TopInsert = new QCheckBox(Kind == 1 ? QStringLiteral("상단에 지표 추가") : QStringLiteral("복수 전략 허용"),
                                     this);
        cb_TopInsert->setObjectName("cb_TopInsert");
        box->addWidget(cb_TopInsert);
    }
    connect(add, &QPushButton::clicked, this, [this] { btn_AddClick(); });
    connect(del, &QPushButton::clicked, this, [this] { btn_DelClick(); });
}

void TfmSetupTech::Initialize()
{
    // Both lists are cleared so that a repeated Initialize does not duplicate rows or replay old
    // deletions.
    md_Tech.clear();
    md_Del.clear();
    if (FSetup) {
        if (FKind == 1)
            FillSetupTree(tv_Setup, &FSetup->ChartSetup());
        else if (FKind == 4)
            FillSetupTree(tv_Setup, &FSetup->SignalSetup());
        else
            for (TSetupChartItem* e : FSetup->ChartSetup())
                if (e && e->BandType == csCandle && e->Strategy != "가격" && e->Strategy != "MA") {
                    // Page 2's catalogue lists candle-band chart entries, leaving out "가격" and
                    // "MA".
                    auto* item = new QListWidgetItem(QString::fromStdString(e->Strategy), lb_Setup);
                    // The entry pointer is stored untyped and cast back in btn_AddClick, so the
                    // entry must stay alive while the list item exists.
                    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(e)));
                }
        // Only page 1 restores its box from FirstAdd; page 4's box keeps whatever state it already
        // has.
        if (FKind == 1 && FChart)
            cb_TopInsert->setChecked(FChart->Prop().FirstAdd);
    }
    if (FChart) {
        TChartGroup& group = FChart->ChartGroup();
        for (int p = 0; p < group.Count(); ++p) {
            TChartItem* pane = group.Items(p);
            for (int i = 0; i < pane->SubChart().Count(); ++i) {
                TSubChartItem* sub = pane->SubChart().Items(i);
                TSetupChartItem* e = sub ? sub->SetupItem() : nullptr;
                if (e == nullptr)
                    continue;
                // The rows each page takes from the chart: page 1 takes every chart-type entry,
                // page 2 takes chart entries of the candle band except "MA", and page 4 takes
                // signal entries. For example, an "MA" entry shows on page 1 but not on page 2,
                // while "가격" can show on page 2 although its catalogue list leaves it out.
                const bool take = FKind == 1   ? e->ChartType == ctChart
                                  : FKind == 2 ? e->ChartType == ctChart && e->BandType == csCandle && e->Strategy != "MA"
                                               : e->ChartType == ctSignal;
                if (take)
                    md_Tech.push_back({e->Strategy, e->DespSetup(), e, 1});
            }
        }
    }
    ShowRows();
}

void TfmSetupTech::ShowRows()
{
    // Every row is rebuilt from md_Tech; setItem and setCellWidget replace the old items and
    // buttons. Each button captures its row index r, which stays correct because the grid is
    // rebuilt after every change.
    const int current = grd_Tech->currentRow();
    grd_Tech->setRowCount(static_cast<int>(md_Tech.size()));
    for (int r = 0; r < grd_Tech->rowCount(); ++r) {
        const TRow& row = md_Tech[static_cast<std::size_t>(r)];
        grd_Tech->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(row.chart_name)));
        grd_Tech->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(row.chart_var)));
        auto* button = new QPushButton(QStringLiteral("설정"), grd_Tech);
        connect(button, &QPushButton::clicked, this, [this, r] { SetupClick(r); });
        grd_Tech->setCellWidget(r, 2, button);
    }
    // Keeps the earlier selection, clamped to the new range. With current row 4 and three rows
    // left, row 2 is selected; with no selection (-1), row 0 is selected.
    if (grd_Tech->rowCount() > 0)
        grd_Tech->setCurrentCell(std::clamp(current, 0, grd_Tech->rowCount() - 1), 0);
}

void TfmSetupTech::btn_AddClick()
{
    TSetupChartItem* entry = nullptr;
    if (FKind == 2) {
        QListWidgetItem* item = lb_Setup->currentItem();
        entry = item ? static_cast<TSetupChartItem*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
        if (entry == nullptr)
            return;
        const QString name = QString::fromStdString(entry->Strategy);
        // Page 2 refuses a strategy already in the grid, comparing names without regard to case.
        for (const TRow& row : md_Tech)
            if (QString::fromStdString(row.chart_name).compare(name, Qt::CaseInsensitive) == 0)
                return;
    } else {
        entry = NodeSetupItem(tv_Setup->currentItem());
        if (entry == nullptr)
            return;
        // On the other pages a duplicate is refused only for a Single entry, and the names must
        // match exactly.
        if (entry->Single)
            for (const TRow& row : md_Tech)
                if (row.chart_name == entry->Strategy)
                    return;
    }
    // The row stands for the entry that "확인" will copy onto the chart: the
    // catalogue's entry of the chart's period, which holds the parameters
    // (the master lists hold none), so that they show and can be set now.
    if (TChartSetupBands* bands = FChart ? FChart->Prop().CurrentBands() : nullptr; bands && bands->SetupGroup())
        if (TSetupChartItem* own = bands->SetupGroup()->Find(entry->ChartType, entry->Strategy))
            entry = own;
    // chart_pos 0 marks the row as added in this dialog; ChartUpdate adds only such rows.
    const TRow row{entry->Strategy, entry->DespSetup(), entry, 0};
    // When the box is checked the row goes to the top; page 2 has no box, so it always appends.
    if (cb_TopInsert && cb_TopInsert->isChecked())
        md_Tech.insert(md_Tech.begin(), row);
    else
        md_Tech.push_back(row);
    ShowRows();
}

void TfmSetupTech::btn_DelClick()
{
    // No row is removed when nothing is selected or the list is empty.
    const int r = grd_Tech->currentRow();
    if (md_Tech.empty() || r < 0 || r >= static_cast<int>(md_Tech.size()))
        return;
    // Every removed row is remembered, whether it came from the chart or was added in this dialog;
    // ChartUpdate passes each remembered row's entry to Delete.
    md_Del.push_back(md_Tech[static_cast<std::size_t>(r)]);
    md_Tech.erase(md_Tech.begin() + r);
    ShowRows();
}

void TfmSetupTech::SetupClick(int Row)
{
    // Ignores a stale row index and a row with no entry.
    if (Row < 0 || Row >= static_cast<int>(md_Tech.size()) || md_Tech[static_cast<std::size_t>(Row)].chart_setup == nullptr)
        return;
    TRow& row = md_Tech[static_cast<std::size_t>(Row)];
    TfrmSetupStrategy dialog(this);
    dialog.SetSetupItem(row.chart_setup);
    dialog.SetChart(FChart);
    // The result of ShowModal is not checked, so the row is refreshed however the dialog closes.
    dialog.ShowModal();
    // The parameter text is read again from the entry, so whatever the dialog changed on it now
    // shows in the grid.
    row.chart_var = row.chart_setup->DespSetup();
    ShowRows();
}

void TfmSetupTech::ChartUpdate()
{
    if (FChart == nullptr)
        return;
    // Deletions run before additions, so a strategy removed and added again in one session is
    // deleted first and then added anew.
    for (const TRow& row : md_Del)
        if (row.chart_setup)
            FChart->Delete(*row.chart_setup);
    // cb_TopInsert exists on page 1, and only page 1 stores its state.
    if (FKind == 1)
        FChart->Prop().FirstAdd = cb_TopInsert->isChecked();
    for (const TRow& row : md_Tech)
        if (row.chart_pos == 0 && row.chart_setup)
            FChart->Add(*row.chart_setup);
}

// ---- moving averages --------------------------------------------------------------------------

TfmSetup05::TfmSetup05(QWidget* Parent) : TfmSetupFrame(Parent)
{
    auto* box = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("  이동평균 설정"), this);
    QFont f = caption->font();
    f.setBold(true);
    caption->setFont(f);
    box->addWidget(caption);
    auto* candle = new QGroupBox(QStringLiteral("가격(지수) 이동평균"), this);
    auto* cbox = new QVBoxLayout(candle);
    // Candle columns: 0 active, 1 TC, 2 GD, 3 PERIOD, 4 line width, 5 line style, 6 colour, 7 UD,
    // 8 TP_CHECK, 9 BC_CHECK, 10 UD_BLINK, 11 BX_WIDTH. Initialize and ChartUpdate both use these
    // indices, so they must change together.
    md_CandleMA = MakeGrid(candle, {QString(), "T&C", "G&D", QStringLiteral("평균값"), QStringLiteral("너비"),
                                    QStringLiteral("모양"), QStringLiteral("선색상"), QStringLiteral("상하"), "TP", "BC",
                                    QStringLiteral("깜박"), QStringLiteral("너비")});
    md_CandleMA->setObjectName("md_CandleMA");
    for (int c : {0, 1, 2, 7})
        md_CandleMA->setColumnWidth(c, 34);
    md_CandleMA->setColumnWidth(3, 50);
    md_CandleMA->setColumnWidth(4, 36);
    md_CandleMA->setColumnWidth(5, 70);
    md_CandleMA->setColumnWidth(6, 80);
    cbox->addWidget(md_CandleMA);
    box->addWidget(candle, 3);
    auto* volume = new QGroupBox(QStringLiteral("거래량 이동평균"), this);
    auto* vbox = new QVBoxLayout(volume);
    // Volume columns: 0 active, 1 PERIOD, 2 line width, 3 line style, 4 colour, 5 UD, shared the
    // same way with Initialize and ChartUpdate.
    md_VolumeMA = MakeGrid(volume, {QString(), QStringLiteral("평균값"), QStringLiteral("너비"), QStringLiteral("모양"),
                                    QStringLiteral("선색상"), QStringLiteral("상하")});
    md_VolumeMA->setObjectName("md_VolumeMA");
    md_VolumeMA->setColumnWidth(0, 34);
    md_VolumeMA->setColumnWidth(3, 70);
    md_VolumeMA->setColumnWidth(4, 80);
    vbox->addWidget(md_VolumeMA);
    box->addWidget(volume, 2);
}

void TfmSetup05::Initialize()
{
    md_CandleMA->setRowCount(0);
    md_VolumeMA->setRowCount(0);
    // The row counters are reset with the tables; ChartUpdate writes back only this many rows.
    FCandleRows = FVolumeRows = 0;
    if (FChart == nullptr || FChart->Prop().CurrentProp() == nullptr)
        return;
    FChart->ChartGroup().ChangeCandleMA();
    FChart->ChartGroup().ChangeVolumeMA();
    // Plot variables come from the first plot only, and a missing variable reads as 0. The loops
    // below call this only after checking that Plots is not empty.
    auto plotVar = [](const TSetupChartItem* e, const char* name) {
        return e->Plots.Items(0)->PlotVars.Find(name) ? e->Plots.Items(0)->PlotVars.Find(name)->AsInteger() : 0;
    };
    for (const TSetupChartItem* e : FChart->Prop().CurrentProp()->CandleMA()) {
        // This is break, not continue: the first null or plotless entry ends the list, so no later
        // entry is shown or written back.
        if (e == nullptr || e->Plots.Count() == 0)
            break;
        // r is the count so far, so table row r always matches list item r by index, which
        // ChartUpdate relies on.
        const int r = FCandleRows++;
        md_CandleMA->insertRow(r);
        md_CandleMA->setItem(r, 0, Check(e->Active));
        md_CandleMA->setItem(r, 1, Check(e->GetVar("TC").AsBoolean()));
        md_CandleMA->setItem(r, 2, Check(e->GetVar("GD").AsBoolean()));
        md_CandleMA->setItem(r, 3, new QTableWidgetItem(QString::number(e->GetVar("PERIOD").AsInteger())));
        md_CandleMA->setItem(r, 4, new QTableWidgetItem(QString::number(plotVar(e, "LINEWIDTH"))));
        auto* style = new TLineStyleCombo(md_CandleMA);
        style->SetStyle(plotVar(e, "LINESTYLE"));
        md_CandleMA->setCellWidget(r, 5, style);
        auto* color = new TColorCombo(md_CandleMA);
        color->SetColor(plotVar(e, "COLOR"));
        md_CandleMA->setCellWidget(r, 6, color);
        md_CandleMA->setItem(r, 7, Check(e->GetVar("UD").AsBoolean()));
        md_CandleMA->setCellWidget(r, 8, Codes(md_CandleMA, kArrowCodes, e->GetVar("TP_CHECK").AsInteger()));
        md_CandleMA->setCellWidget(r, 9, Codes(md_CandleMA, kArrowCodes, e->GetVar("BC_CHECK").AsInteger()));
        md_CandleMA->setCellWidget(r, 10, Codes(md_CandleMA, kBlinkCodes, e->GetVar("UD_BLINK").AsInteger()));
        md_CandleMA->setItem(r, 11, new QTableWidgetItem(QString::number(e->GetVar("BX_WIDTH").AsInteger())));
    }
    for (const TSetupChartItem* e : FChart->Prop().CurrentProp()->VolumeMA()) {
        if (e == nullptr || e->Plots.Count() == 0)
            break;
        const int r = FVolumeRows++;
        md_VolumeMA->insertRow(r);
        md_VolumeMA->setItem(r, 0, Check(e->Active));
        md_VolumeMA->setItem(r, 1, new QTableWidgetItem(QString::number(e->GetVar("PERIOD").AsInteger())));
        md_VolumeMA->setItem(r, 2, new QTableWidgetItem(QString::number(plotVar(e, "LINEWIDTH"))));
        auto* style = new TLineStyleCombo(md_VolumeMA);
        style->SetStyle(plotVar(e, "LINESTYLE"));
        md_VolumeMA->setCellWidget(r, 3, style);
        auto* color = new TColorCombo(md_VolumeMA);
        color->SetColor(plotVar(e, "COLOR"));
        md_VolumeMA->setCellWidget(r, 4, color);
        md_VolumeMA->setItem(r, 5, Check(e->GetVar("UD").AsBoolean()));
    }
}

void TfmSetup05::ChartUpdate()
{
    if (FChart == nullptr || FChart->Prop().CurrentProp() == nullptr)
        return;
    // Writes into the first plot by its name, the same plot that plotVar reads in Initialize.
    auto setPlot = [](TSetupChartItem* e, const char* name, int value) {
        e->Plots.SetPlotVar(e->Plots.Items(0)->Name, name, TSetupValue(value));
    };
    // Reads the index of the cell's combo box as the stored code, the reverse of what Initialize
    // set.
    auto combo = [](QTableWidget* t, int r, int c) { return static_cast<QComboBox*>(t->cellWidget(r, c))->currentIndex(); };
    TSetupChartItems& candle = FChart->Prop().CurrentProp()->CandleMA();
    // Bounded both by the rows shown and by the current list length, so a list that became shorter
    // since Initialize is not overrun.
    for (int r = 0; r < FCandleRows && r < candle.Count(); ++r) {
        TSetupChartItem* e = candle.Items(r);
        e->Active = Checked(md_CandleMA, r, 0);
        e->SetVar("TC", TSetupValue(Checked(md_CandleMA, r, 1)));
        e->SetVar("GD", TSetupValue(Checked(md_CandleMA, r, 2)));
        e->SetVar("PERIOD", TSetupValue(Number(md_CandleMA, r, 3)));
        setPlot(e, "LINEWIDTH", Number(md_CandleMA, r, 4));
        setPlot(e, "LINESTYLE", combo(md_CandleMA, r, 5));
        setPlot(e, "COLOR", static_cast<TColorCombo*>(md_CandleMA->cellWidget(r, 6))->Color());
        e->SetVar("UD", TSetupValue(Checked(md_CandleMA, r, 7)));
        e->SetVar("TP_CHECK", TSetupValue(combo(md_CandleMA, r, 8)));
        e->SetVar("BC_CHECK", TSetupValue(combo(md_CandleMA, r, 9)));
        e->SetVar("UD_BLINK", TSetupValue(combo(md_CandleMA, r, 10)));
        e->SetVar("BX_WIDTH", TSetupValue(Number(md_CandleMA, r, 11)));
    }
    TSetupChartItems& volume = FChart->Prop().CurrentProp()->VolumeMA();
    for (int r = 0; r < FVolumeRows && r < volume.Count(); ++r) {
        TSetupChartItem* e = volume.Items(r);
        e->Active = Checked(md_VolumeMA, r, 0);
        e->SetVar("PERIOD", TSetupValue(Number(md_VolumeMA, r, 1)));
        setPlot(e, "LINEWIDTH", Number(md_VolumeMA, r, 2));
        setPlot(e, "LINESTYLE", combo(md_VolumeMA, r, 3));
        setPlot(e, "COLOR", static_cast<TColorCombo*>(md_VolumeMA->cellWidget(r, 4))->Color());
        e->SetVar("UD", TSetupValue(Checked(md_VolumeMA, r, 5)));
    }
    // The chart group is updated only after every MA item has been written.
    FChart->ChartGroup().UpdateCandleMA();
    FChart->ChartGroup().UpdateVolumeMA();
}

// ---- options ------------------------------------------------------------------------------------------

TfmSetup03::TfmSetup03(QWidget* Parent) : TfmSetupFrame(Parent)
{
    auto* box = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral(" 사용자 정의 기능들"), this);
    QFont f = caption->font();
    f.setBold(true);
    caption->setFont(f);
    box->addWidget(caption);
    auto check = [&](const QString& text, const char* name) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(name);
        box->addWidget(c);
        return c;
    };
    cb_CandleSkip = check(QStringLiteral("중복 캔들값 미반영"), "cb_CandleSkip");
    cb_CandleFront = check(QStringLiteral("봉차트 맨 앞으로 가져오기"), "cb_CandleFront");
    cb_CandleHighLow = check(QStringLiteral("가격중심으로 최대/최소값 표시"), "cb_CandleHighLow");
    cb_AdjustStock = check(QStringLiteral("수정주가 사용"), "cb_AdjustStock");
    cb_SignalSound = check(QStringLiteral("사운드사용"), "cb_SignalSound");
    cb_VisibleLock = check(QStringLiteral("배당락/권리락 표시"), "cb_VisibleLock");
    auto* alarms = new QGridLayout;
    // Default alarm times shown until Initialize replaces them; they stay when there is no chart,
    // because Initialize returns early.
    const QTime design[3] = {QTime(9, 30), QTime(10, 30), QTime(14, 0)};
    for (int i = 0; i < 3; ++i) {
        cb_Alarm[i] = new QCheckBox(QStringLiteral("알람%1").arg(i + 1), this);
        cb_Alarm[i]->setObjectName(QString("cb_Alarm%1").arg(i + 1));
        et_Alarm[i] = new QTimeEdit(design[i], this);
        et_Alarm[i]->setObjectName(QString("et_Alarm%1").arg(i + 1));
        et_Alarm[i]->setDisplayFormat("HH:mm");
        ed_AlarmTitle[i] = new QLineEdit(this);
        ed_AlarmTitle[i]->setObjectName(QString("ed_AlarmTitle%1").arg(i + 1));
        alarms->addWidget(cb_Alarm[i], i, 0);
        alarms->addWidget(et_Alarm[i], i, 1);
        alarms->addWidget(ed_AlarmTitle[i], i, 2);
    }
    box->addLayout(alarms);
    auto* sounds = new QFormLayout;
    et_SignalBuy = new QLineEdit(this);
    // Read-only: the sound paths are shown but not edited, and ChartUpdate does not write them
    // back.
    et_SignalBuy->setReadOnly(true);
    et_SignalSell = new QLineEdit(this);
    et_SignalSell->setReadOnly(true);
    sounds->addRow(QStringLiteral("매수신호"), et_SignalBuy);
    sounds->addRow(QStringLiteral("매도신호"), et_SignalSell);
    box->addLayout(sounds);
    box->addStretch(1);
}

void TfmSetup03::Initialize()
{
    if (FChart == nullptr)
        return;
    const TChartSetupProp& p = FChart->Prop();
    cb_CandleSkip->setChecked(p.CandleSkip);
    cb_CandleFront->setChecked(p.CandleFront);
    cb_CandleHighLow->setChecked(p.CandleHighLow);
    cb_AdjustStock->setChecked(p.AdjustStock);
    cb_SignalSound->setChecked(p.SignalSound);
    cb_VisibleLock->setChecked(p.VisibleLock);
    for (std::size_t i = 0; i < 3; ++i) {
        cb_Alarm[i]->setChecked(p.AlarmCheck[i]);
        // An empty or malformed time shows the current time.
        const platform::DateTime t = TimeStrToTime(p.AlarmTime[i]);
        // Seconds are dropped, since the editor shows only HH:mm.
        et_Alarm[i]->setTime(QTime(t.hour, t.minute));
        ed_AlarmTitle[i]->setText(QString::fromStdString(p.AlarmTitle[i]));
    }
    et_SignalBuy->setText(QString::fromStdString(p.SignalBuySound));
    et_SignalSell->setText(QString::fromStdString(p.SignalSellSound));
}

void TfmSetup03::ChartUpdate()
{
    if (FChart == nullptr)
        return;
    TChartSetupProp& p = FChart->Prop();
    p.CandleSkip = cb_CandleSkip->isChecked();
    p.CandleFront = cb_CandleFront->isChecked();
    p.CandleHighLow = cb_CandleHighLow->isChecked();
    p.AdjustStock = cb_AdjustStock->isChecked();
    p.SignalSound = cb_SignalSound->isChecked();
    p.VisibleLock = cb_VisibleLock->isChecked();
    for (std::size_t i = 0; i < 3; ++i) {
        p.AlarmCheck[i] = cb_Alarm[i]->isChecked();
        // Stored as HHmm plus "00", so seconds are always zero; for example, 09:30 is stored as
        // "093000".
        p.AlarmTime[i] = et_Alarm[i]->time().toString("HHmm").toStdString() + "00";
        p.AlarmTitle[i] = ed_AlarmTitle[i]->text().toStdString();
    }
}

// ---- the dialog --------------------------------------------------------------------------------------------

TfrmChartSetup::TfrmChartSetup(TKivChart* Chart, TKivChartSetup* Setup, QWidget* Parent)
    : QDialog(Parent), fChart(Chart)
{
    setObjectName("frmChartSetup");
    setWindowTitle(QStringLiteral("차트설정"));
    resize(820, 520);
    auto* box = new QVBoxLayout(this);
    pg_Setup = new QTabWidget(this);
    pg_Setup->setObjectName("pg_Setup");
    // Pages are created without a parent; addTab reparents them to the tab widget, which deletes
    // them along with the dialog.
    fmSetup011 = new TfmSetup01;
    fmSetup021 = new TfmSetup02;
    fmSetup051 = new TfmSetup05;
    fmSetup041 = new TfmSetup04;
    fmSetup031 = new TfmSetup03;
    pg_Setup->addTab(fmSetup011, QStringLiteral("지표"));
    pg_Setup->addTab(fmSetup021, QStringLiteral("가격지표"));
    pg_Setup->addTab(fmSetup051, QStringLiteral("이동평균"));
    pg_Setup->addTab(fmSetup041, QStringLiteral("투자전략"));
    pg_Setup->addTab(fmSetup031, QStringLiteral("편리한 기능"));
    box->addWidget(pg_Setup, 1);
    auto* buttons = new QHBoxLayout;
    auto* def = new QPushButton(QStringLiteral("초기값"), this);
    def->setObjectName("btn_Default");
    auto* ok = new QPushButton(QStringLiteral("확인"), this);
    ok->setObjectName("btn_Ok");
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setObjectName("btn_Cancle");
    buttons->addWidget(def);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    box->addLayout(buttons);
    connect(def, &QPushButton::clicked, this, [this] { btn_DefaultClick(); });
    connect(ok, &QPushButton::clicked, this, [this] { btn_OkClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // "확인" applies the page shown: Enter in a list must not press it, nor
    // "추가 ▶" add a row.
    platform::qt::enterPressesNoButton(this);
    // The page changes on a click of its tab; a wheel passing over the tab
    // row would leave the page whose edits the user means to apply.
    pg_Setup->tabBar()->installEventFilter(new TWheelPassesOn(pg_Setup->tabBar()));

    // Every page gets the chart and setup before any Initialize runs, because Initialize reads
    // both.
    for (TfmSetupFrame* frame :
         std::initializer_list<TfmSetupFrame*>{fmSetup011, fmSetup021, fmSetup051, fmSetup041, fmSetup031}) {
        frame->FChart = Chart;
        frame->FSetup = Setup;
    }
    // Each page is filled once here, so edits on a page survive switching tabs while the dialog
    // stays open.
    for (TfmSetupFrame* frame :
         std::initializer_list<TfmSetupFrame*>{fmSetup011, fmSetup021, fmSetup031, fmSetup041, fmSetup051})
        frame->Initialize();
}

void TfrmChartSetup::btn_OkClick()
{
    // The cast yields null for a widget that is not a page, in which case nothing is written.
    if (auto* frame = qobject_cast<TfmSetupFrame*>(pg_Setup->currentWidget()))
        frame->ChartUpdate();
    if (fChart) {
        // After the page writes, the chart is reset, its bottom axis and Y range are recomputed,
        // and a repaint is scheduled. The dialog then closes as accepted.
        fChart->Reset();
        fChart->ChartBar().ChangeBottomAxis();
        fChart->ChartGroup().FindYMinMax();
        fChart->update();
    }
    accept();
}

void TfrmChartSetup::btn_DefaultClick()
{
    if (fChart) {
        // Clears the chart cursor's items and ends its mouse mode; no page's ChartUpdate runs, so
        // any edits in the pages are dropped.
        fChart->ChartCursor().DeleteAll();
        if (OnEndMode)
            OnEndMode(fChart);
        else
            fChart->ChartCursor().SetMode(cmNormal);
        fChart->Reset();
        fChart->ChartGroup().FindYMinMax();
        fChart->update();
    }
    accept();
}
