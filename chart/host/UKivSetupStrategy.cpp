/*
 * Builds and runs the indicator setup dialog: four tabs for parameters, plots, base lines and
 * modes, filled from the entry by FormShow and written back by btn_OkClick. FormShow copies the
 * entry's plots and base lines into FPlots and FBases, and the plot editor made by ChangePlot
 * points into FPlots, so edits stay in these copies until btn_OkClick hands them to the entry
 * through AssignInPlace. FFilling keeps the row-change handlers quiet while the tables are
 * rebuilt, and FormShow calls ChangePlot and ChangeBase itself once they are full. After writing,
 * btn_OkClick resets the entry's function, finds the Y range of its chart item again and repaints
 * the chart.
 */
#include "UKivSetupStrategy.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "HostWidgets.h"
#include "UKivChart.h"
#include "UKivChartFunction.h"
#include "UKivChartItem.h"
#include "UKivChartUtil.h"
#include "UKivSetupItem.h"
#include "UKivSetupPlot.h"
#include "UKivXmlUtil.h"
#include "platform/qt.h"

namespace {

// Captions in the order of the style codes: a row's combo index is passed as the code to
// SeriesStyleToCode and SeriesCodeToStyle, so this order has to match those functions' codes.
const char* const kStyleNames[] = {"선 차트", "봉 차트", "캔들 차트", "신호등 차트", "상하 봉차트", "상하 신호등", "점 차트"};

// Makes a table with no rows and one column per title, hidden row numbers and single whole-row
// selection; TTable lets md_Plot and md_Base use the TNoKeySearch variant while the caller still
// gets a plain QTableWidget pointer.
template <class TTable = QTableWidget>
QTableWidget* MakeTable(QWidget* Parent, const char* Name, const QStringList& Titles)
{
    auto* t = new TTable(0, Titles.size(), Parent);
    t->setObjectName(Name);
    t->setHorizontalHeaderLabels(Titles);
    t->verticalHeader()->hide();
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->setDefaultSectionSize(20);
    return t;
}

// Cells made here can be selected but not typed into; the name and default columns use it, so only
// the value cells accept edits.
QTableWidgetItem* ReadOnly(const QString& Text)
{
    auto* item = new QTableWidgetItem(Text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// A cell with no item reads as an empty string instead of being dereferenced, and surrounding
// spaces never reach a lookup or a number parse.
QString Trimmed(const QTableWidget* Table, int Row, int Col)
{
    const QTableWidgetItem* item = Table->item(Row, Col);
    return item ? item->text().trimmed() : QString();
}

// Copies Source into Target keeping Target's items where the two hold the
// same names in the same order: the chart's plots and base lines point at
// them.
template <class TList>
void AssignInPlace(TList& Target, const TList& Source)
{
    // Same shape means equal counts and equal names at every index: plots A,B against B,A differ
    // and fall back to the whole-list Assign.
    bool same = Target.Count() == Source.Count();
    for (int i = 0; same && i < Target.Count(); ++i)
        same = Target.Items(i)->Name == Source.Items(i)->Name;
    if (!same) {
        Target.Assign(Source);
        return;
    }
    // Item-wise copy: the list keeps its own item objects and only their settings change.
    for (int i = 0; i < Target.Count(); ++i)
        Target.Items(i)->Assign(*Source.Items(i));
}

}  // namespace

TfrmSetupStrategy::TfrmSetupStrategy(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("frmSetupStrategy");
    resize(439, 351);
    auto* box = new QVBoxLayout(this);
    // The tabs are added in this order: parameters, plots, base lines, modes; FPlotPage and
    // FBasePage are kept so FormShow can hide them for a signal.
    pg_Setup = new QTabWidget(this);
    pg_Setup->setObjectName("pg_Setup");
    pg_Setup->setMinimumHeight(308);
    box->addWidget(pg_Setup, 1);

    auto* varPage = new QWidget;
    auto* varBox = new QVBoxLayout(varPage);
    md_Var = MakeTable(varPage, "md_Var", {QStringLiteral("변수명"), QStringLiteral("변수값"), QStringLiteral("기본값")});
    varBox->addWidget(md_Var);
    pg_Setup->addTab(varPage, QStringLiteral("변수 설정"));

    FPlotPage = new QWidget;
    auto* plotRow = new QHBoxLayout(FPlotPage);
    md_Plot = MakeTable<TNoKeySearch<QTableWidget>>(FPlotPage, "md_Plot", {QStringLiteral("차트명"), QStringLiteral("종류")});
    md_Plot->setFixedWidth(153);
    plotRow->addWidget(md_Plot);
    // pan_Plot holds the current plot editor; FPlotBox is its margin-free layout, to which
    // ChangePlot adds each new editor.
    pan_Plot = new QWidget(FPlotPage);
    pan_Plot->setObjectName("pan_Plot");
    FPlotBox = new QVBoxLayout(pan_Plot);
    FPlotBox->setContentsMargins(0, 0, 0, 0);
    plotRow->addWidget(pan_Plot, 1);
    pg_Setup->addTab(FPlotPage, QStringLiteral("차트 설정"));

    FBasePage = new QWidget;
    auto* baseRow = new QHBoxLayout(FBasePage);
    md_Base = MakeTable<TNoKeySearch<QTableWidget>>(FBasePage, "md_Base", {QStringLiteral("기준선"), QStringLiteral("기준값")});
    baseRow->addWidget(md_Base, 1);
    auto* form = new QFormLayout;
    cb_Color = new TColorCombo(FBasePage);
    cb_Color->setObjectName("cb_Color");
    cb_Color->SetColor(chartcolor::Blue);
    cb_InvertColor = new TColorCombo(FBasePage);
    cb_InvertColor->setObjectName("cb_InvertColor");
    cb_InvertColor->SetColor(chartcolor::Blue);
    cb_LineStyle = new TLineStyleCombo(FBasePage);
    cb_LineStyle->setObjectName("cb_LineStyle");
    edt_LineWidth = new QSpinBox(FBasePage);
    edt_LineWidth->setObjectName("edt_LineWidth");
    // Width runs from 0 to 100 and starts at 1; ChangeBase overwrites it with the focused base
    // line's width.
    edt_LineWidth->setRange(0, 100);
    edt_LineWidth->setValue(1);
    cb_ValueVisible = new QCheckBox(QStringLiteral("값 표시"), FBasePage);
    cb_ValueVisible->setObjectName("cb_ValueVisible");
    form->addRow(QStringLiteral("선 색상"), cb_Color);
    form->addRow(QStringLiteral("반전 색상"), cb_InvertColor);
    form->addRow(QStringLiteral("선 모양"), cb_LineStyle);
    form->addRow(QStringLiteral("선 굵기"), edt_LineWidth);
    form->addRow(QString(), cb_ValueVisible);
    baseRow->addLayout(form);
    pg_Setup->addTab(FBasePage, QStringLiteral("기준선 설정"));

    auto* modePage = new QWidget;
    auto* modeBox = new QVBoxLayout(modePage);
    rg_Mode = new QGroupBox(modePage);
    rg_Mode->setObjectName("rg_Mode");
    // The group box gets a vertical layout here that FormShow fills with one radio per mode;
    // FModeGroup only numbers the radios by mode index and does not own them.
    new QVBoxLayout(rg_Mode);
    FModeGroup = new QButtonGroup(this);
    modeBox->addWidget(rg_Mode);
    modeBox->addStretch(1);
    pg_Setup->addTab(modePage, QStringLiteral("조건설정"));

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("적용"), this);
    ok->setObjectName("btn_Ok");
    auto* close = new QPushButton(QStringLiteral("닫기"), this);
    close->setObjectName("btn_Cancle");
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    box->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { btn_OkClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The plot editor is rebuilt only when the row really changes and the tables are not being
    // refilled; moving between columns of the same row does nothing.
    connect(md_Plot, &QTableWidget::currentCellChanged, this, [this](int row, int, int before, int) {
        if (!FFilling && row != before)
            ChangePlot();
    });
    connect(md_Base, &QTableWidget::currentCellChanged, this, [this](int row, int, int before, int) {
        if (!FFilling && row != before)
            ChangeBase();
    });
    // "적용" applies at once and the dialog stays open: Enter in a parameter
    // or a plot's spin box must not press it.
    platform::qt::enterPressesNoButton(this);
}

TfrmSetupStrategy::~TfrmSetupStrategy() = default;

void TfrmSetupStrategy::SetSubItem(TSubChartItem* Value)
{
    // A null sub item clears FSubItem but keeps the previous FSetupItem and window title.
    FSubItem = Value;
    if (Value == nullptr)
        return;
    setWindowTitle(QString::fromStdString(Value->Strategy));
    FSetupItem = Value->SetupItem();
}

void TfrmSetupStrategy::SetSetupItem(TSetupChartItem* Value)
{
    FSetupItem = Value;
    if (Value)
        setWindowTitle(QString::fromStdString(Value->Strategy));
}

int TfrmSetupStrategy::ShowModal()
{
    // Without an entry there is nothing to edit: the dialog closes at once.
    if (FSetupItem == nullptr)
        return QDialog::Rejected;
    FormShow();
    return exec();
}

void TfrmSetupStrategy::FormShow()
{
    if (FSetupItem == nullptr)
        return;
    // FFilling stays true until every table and radio is rebuilt, so the setCurrentCell calls
    // below do not reach ChangePlot or ChangeBase; those run once at the end.
    FFilling = true;
    setWindowTitle(QString::fromStdString(FSetupItem->Strategy));
    // Parameters: numbers as floating-point values, text as it stands.
    md_Var->setRowCount(0);
    // FShownText gets one entry per parameter row, in the order of Vars, so btn_OkClick can
    // compare row i with the text shown here.
    FShownText.clear();
    for (const auto& var : FSetupItem->Vars) {
        const int r = md_Var->rowCount();
        md_Var->insertRow(r);
        md_Var->setItem(r, 0, ReadOnly(QString::fromStdString(var->Name)));
        const QString value = var->Value().IsText() ? QString::fromStdString(var->AsString())
                                                    : QString::fromStdString(kivxml::FloatToText(var->AsDouble()));
        md_Var->setItem(r, 1, new QTableWidgetItem(value));
        const TSetupValue& def = var->DefaultValue();
        md_Var->setItem(r, 2,
                        ReadOnly(def.IsText() ? QString::fromStdString(def.AsString())
                                              : QString::fromStdString(kivxml::FloatToText(def.AsDouble()))));
        FShownText.push_back(value);
    }
    // A signal has no plots or base lines: both tabs are hidden and their tables stay empty.
    const bool signal = FSetupItem->ChartType == ctSignal;
    pg_Setup->setTabVisible(pg_Setup->indexOf(FPlotPage), !signal);
    pg_Setup->setTabVisible(pg_Setup->indexOf(FBasePage), !signal);
    md_Plot->setRowCount(0);
    md_Base->setRowCount(0);
    if (!signal) {
        // FPlots is the working copy that the style combos and the plot editor change; the entry's
        // own plots are untouched until btn_OkClick.
        FPlots.Assign(FSetupItem->Plots);
        for (const auto& plot : FPlots) {
            const int r = md_Plot->rowCount();
            md_Plot->insertRow(r);
            md_Plot->setItem(r, 0, ReadOnly(QString::fromStdString(plot->Name)));
            // Each row gets its own combo parented to the table; its handler finds its row by
            // scanning for itself, so changing the combo of row 2 to index 4 calls
            // ChangePlotStyle(2, 4).
            auto* style = new QComboBox(md_Plot);
            for (const char* s : kStyleNames)
                style->addItem(QString::fromUtf8(s));
            style->setCurrentIndex(SeriesStyleToCode(plot->SeriesName()));
            md_Plot->setCellWidget(r, 1, style);
            connect(style, &QComboBox::currentIndexChanged, this, [this, style](int code) {
                for (int row = 0; row < md_Plot->rowCount(); ++row)
                    if (md_Plot->cellWidget(row, 1) == style)
                        ChangePlotStyle(row, code);
            });
        }
        FBases.Assign(FSetupItem->Bases);
        for (const auto& base : FBases) {
            const int r = md_Base->rowCount();
            md_Base->insertRow(r);
            md_Base->setItem(r, 0, ReadOnly(QString::fromStdString(base->Name)));
            md_Base->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(kivxml::FloatToText(base->Value()))));
        }
        if (md_Plot->rowCount() > 0)
            md_Plot->setCurrentCell(0, 0);
        if (md_Base->rowCount() > 0)
            md_Base->setCurrentCell(0, 0);
    }
    // Modes: title, " - " and the memo when there is one.
    for (QAbstractButton* b : FModeGroup->buttons()) {
        // Radios from an earlier show are removed and deleted first, so showing the dialog again
        // does not double them.
        FModeGroup->removeButton(b);
        delete b;
    }
    for (int i = 0; i < FSetupItem->ModeCount(); ++i) {
        QString text = QString::fromStdString(FSetupItem->ModeTitle[static_cast<std::size_t>(i)]);
        // ModeMemo may be shorter than the mode count; a missing memo adds no suffix, while title
        // "A" with memo "B" shows "A - B".
        const std::string memo = i < static_cast<int>(FSetupItem->ModeMemo.size())
                                     ? FSetupItem->ModeMemo[static_cast<std::size_t>(i)]
                                     : std::string();
        if (!memo.empty())
            text += " - " + QString::fromStdString(memo);
        auto* radio = new QRadioButton(text, rg_Mode);
        rg_Mode->layout()->addWidget(radio);
        FModeGroup->addButton(radio, i);
        // Only the radio whose index equals the entry's mode starts checked; a mode outside 0 to
        // count-1 leaves none checked, which btn_OkClick stores as mode 0.
        radio->setChecked(i == FSetupItem->Mode());
    }
    FFilling = false;
    if (!signal) {
        ChangePlot();
        ChangeBase();
    }
}

// A row with no name or no matching plot leaves the old editor in place; a style without an editor
// leaves the panel empty after the reset.
void TfrmSetupStrategy::ChangePlot()
{
    const int row = md_Plot->currentRow();
    const std::string name = row >= 0 ? Trimmed(md_Plot, row, 0).toStdString() : std::string();
    TSetupChartPlot* plot = name.empty() ? nullptr : FPlots.Find(name);
    if (plot == nullptr)
        return;
    // Edits reach the plot only through an editor's Save, which btn_OkClick calls on the editor
    // open at that moment.
    FfrmPlot.reset();
    FfrmPlot = CreatePlotEditor(plot->SeriesName(), pan_Plot);
    if (!FfrmPlot)
        return;
    // The plot, its variables and the chart are set before Load, which reads them.
    FfrmPlot->FPlotName = name;
    FfrmPlot->FPlot = plot;
    FfrmPlot->FPlotVars = &plot->PlotVars;
    FfrmPlot->FChart = FChart;
    FfrmPlot->Load();
    FPlotBox->addWidget(FfrmPlot.get());
    FfrmPlot->show();
}

// Choosing the style the plot already has does nothing; otherwise the plot takes the new style and
// its editor is rebuilt, either by moving focus to that row, whose change signal calls ChangePlot,
// or directly when the row already has focus.
void TfrmSetupStrategy::ChangePlotStyle(int Row, int Code)
{
    TSetupChartPlot* plot = FPlots.Find(Trimmed(md_Plot, Row, 0).toStdString());
    if (plot == nullptr || SeriesStyleToCode(plot->SeriesName()) == Code)
        return;
    // A new style starts from that style's default variables.
    plot->SetSeriesName(SeriesCodeToStyle(Code));
    if (md_Plot->currentRow() != Row)
        md_Plot->setCurrentCell(Row, 0);
    else
        ChangePlot();
}

// The colour, style, width and visibility controls are shared by all base lines and show the
// focused one; when no base line matches, they keep what they held.
void TfrmSetupStrategy::ChangeBase()
{
    const int row = md_Base->currentRow();
    TSetupChartBaseLine* base = row >= 0 ? FBases.Find(Trimmed(md_Base, row, 0).toStdString()) : nullptr;
    if (base == nullptr)
        return;
    cb_Color->SetColor(base->Color);
    cb_InvertColor->SetColor(base->InvertColor);
    cb_LineStyle->SetStyle(base->Style);
    edt_LineWidth->setValue(base->Width);
    cb_ValueVisible->setChecked(base->ValueVisible);
}

// The plot editor's Save runs before AssignInPlace so its edits are in FPlots when they are copied
// into the entry.
void TfrmSetupStrategy::btn_OkClick()
{
    if (FSetupItem == nullptr)
        return;
    // 1. Parameters: numbers as floating-point values; a text parameter
    // keeps its value unless its text was edited.
    int i = 0;
    for (const auto& var : FSetupItem->Vars) {
        // Rows and Vars are matched by index; the loop stops at the shorter of the two.
        if (i >= md_Var->rowCount())
            break;
        const QString text = Trimmed(md_Var, i, 1);
        // Texts are compared trimmed, so adding or removing spaces alone does not count as an
        // edit.
        if (var->Value().IsText()) {
            if (text != FShownText[static_cast<std::size_t>(i)].trimmed())
                var->SetValue(TSetupValue(text.toStdString()));
        } else {
            // Text that does not parse is stored as 0: "2.50" gives 2.5, "1.5x" gives 0. A
            // parameter with no default takes the new value as its default.
            bool ok = false;
            const double v = text.toDouble(&ok);
            var->SetValue(TSetupValue(ok ? v : 0.0));
            if (var->DefaultValue().IsEmpty())
                var->SetDefaultValue(var->Value());
        }
        ++i;
    }
    // 2. The focused base line only.
    const int baseRow = md_Base->currentRow();
    // The shared controls hold only the focused line's settings, so only that line is written;
    // values typed into other rows' cells are not read.
    if (baseRow >= 0)
        if (TSetupChartBaseLine* base = FBases.Find(Trimmed(md_Base, baseRow, 0).toStdString())) {
            bool ok = false;
            const double v = Trimmed(md_Base, baseRow, 1).toDouble(&ok);
            base->SetValue(ok ? v : 0);
            base->Color = cb_Color->Color();
            base->InvertColor = cb_InvertColor->Color();
            base->Style = cb_LineStyle->currentIndex();
            base->Width = edt_LineWidth->value();
            base->ValueVisible = cb_ValueVisible->isChecked();
        }
    // 3. The mode (none selected: mode 0).
    FSetupItem->SetMode(FModeGroup->checkedId() < 0 ? 0 : FModeGroup->checkedId());
    // 4. Plots and base lines of an indicator.
    if (FSetupItem->ChartType != ctSignal) {
        if (FfrmPlot)
            FfrmPlot->Save();
        AssignInPlace(FSetupItem->Plots, FPlots);
        AssignInPlace(FSetupItem->Bases, FBases);
    }
    // 5. The indicator alone recomputes and redraws with the new settings (a
    // plot whose style changed gets a series of the new kind); the other
    // indicators, the panes and the drawings on them stay as they are.
    if (FSetupItem->Func) {
        FSetupItem->Func->Reset();
        // The indicator of the entry: the one given, else the chart's for an
        // entry given alone (the chart settings' list of indicators).
        TSubChartItem* sub = FSubItem;
        // FSubItem is used only while it still belongs to this entry; otherwise the chart group is
        // asked, and with no chart no Y range is found and nothing is repainted.
        if (sub == nullptr || sub->SetupItem() != FSetupItem)
            sub = FChart ? FChart->ChartGroup().SubItemOf(FSetupItem) : nullptr;
        if (sub && sub->ChartItem())
            sub->ChartItem()->FindYMinMax();
        if (FChart)
            FChart->repaintChart();
    }
}
