/*
 * Per-series style editors. Each editor is built from a list of control descriptions, one grid row
 * per plot variable, placed under a shared block for the legend's name and value options. Load
 * copies the plot's legend flags and matching variables into the widgets, and Save copies them
 * back. Both need FPlot set first, and variables are touched only when FPlotVars is set too. A
 * variable is tied to a control by exact name, and the widget for control i sits at FWidgets[i].
 * CreatePlotEditor picks the editor class from the series name.
 */
#include "UKivSetupPlot.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "HostWidgets.h"
#include "UKivSetupObject.h"

namespace {

using V = TfrmSetupPlot::TVarControl;

// The four editors of the area-like styles are alike.
const std::vector<V> kAreaControls = {
    {"COLOR_UP", "상승 색상", V::Color, chartcolor::Red, nullptr},
    {"COLOR", "중립 색상", V::Color, chartcolor::Blue, nullptr},
    {"COLOR_DOWN", "하락 색상", V::Color, chartcolor::Blue, nullptr},
    {"TRANSPARENT", "투명도", V::Spin, 0, nullptr},
};

}  // namespace

// The widget pushed for each control lands at the same index in FWidgets as its description in
// FControls. Control and ForEachVar depend on that pairing, so rows must not be skipped or
// reordered.
TfrmSetupPlot::TfrmSetupPlot(const std::vector<TVarControl>& Controls, QWidget* Parent)
    : QWidget(Parent), FControls(Controls)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    auto* names = new QGroupBox(QStringLiteral("이름 표시"), this);
    auto* nameRow = new QHBoxLayout(names);
    cb_Strategy = new QCheckBox(QStringLiteral("전략명"), names);
    cb_Strategy->setObjectName("cb_Strategy");
    cb_Title = new QCheckBox(QStringLiteral("차트명"), names);
    cb_Title->setObjectName("cb_Title");
    nameRow->addWidget(cb_Strategy);
    nameRow->addWidget(cb_Title);
    auto* values = new QGroupBox(QStringLiteral("(값표시)"), this);
    auto* valueRow = new QHBoxLayout(values);
    auto* group = new QButtonGroup(values);
    const char* captions[] = {"조건", "값", "색깔값", "없음"};
    // Button ids 0 to 3 equal the rb_Value index, which Load and Save map to ltMode, ltValue,
    // ltColorValue and no value flag.
    for (int i = 0; i < 4; ++i) {
        rb_Value[i] = new QRadioButton(QString::fromUtf8(captions[i]), values);
        group->addButton(rb_Value[i], i);
        valueRow->addWidget(rb_Value[i]);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(names);
    top->addWidget(values);
    box->addLayout(top);
    auto* grid = new QGridLayout;
    int row = 0;
    for (const TVarControl& c : FControls) {
        grid->addWidget(new QLabel(QString::fromUtf8(c.Caption), this), row, 0);
        QWidget* w = nullptr;
        switch (c.Kind) {
        case V::Color: {
            auto* combo = new TColorCombo(this);
            combo->SetColor(c.Initial);
            w = combo;
            break;
        }
        case V::LineStyle: {
            auto* combo = new TLineStyleCombo(this);
            combo->SetStyle(c.Initial);
            w = combo;
            break;
        }
        case V::Spin: {
            auto* spin = new QSpinBox(this);
            // QSpinBox clamps setValue to this range, so an initial or loaded value above 1000
            // shows as 1000 and is saved back that way.
            spin->setRange(0, 1000);
            spin->setValue(c.Initial);
            w = spin;
            break;
        }
        case V::Check: {
            auto* check = new QCheckBox(this);
            // Any non-zero initial value starts checked.
            check->setChecked(c.Initial != 0);
            w = check;
            break;
        }
        }
        // The variable name also serves as the widget's object name.
        w->setObjectName(QString::fromUtf8(c.Name));
        grid->addWidget(w, row, 1);
        if (c.Unit)
            grid->addWidget(new QLabel(QString::fromUtf8(c.Unit), this), row, 2);
        FWidgets.push_back(w);
        ++row;
    }
    box->addLayout(grid);
    box->addStretch(1);
}

// Linear search over the descriptions. It returns the first widget whose name matches exactly, or
// nullptr when none does.
QWidget* TfrmSetupPlot::Control(const std::string& Name) const
{
    for (std::size_t i = 0; i < FControls.size(); ++i)
        if (Name == FControls[i].Name)
            return FWidgets[i];
    return nullptr;
}

void TfrmSetupPlot::Load()
{
    if (FPlot == nullptr)
        return;
    const TLegendType& legend = FPlot->LegendType;
    cb_Strategy->setChecked(legend.Has(ltStrategy));
    cb_Title->setChecked(legend.Has(ltTitle));
    // The flags are tried in the order mode, value, colour value. A legend holding both ltValue
    // and ltColorValue selects button 1, and one holding none of the three selects button 3.
    const int value = legend.Has(ltMode) ? 0 : legend.Has(ltValue) ? 1 : legend.Has(ltColorValue) ? 2 : 3;
    rb_Value[value]->setChecked(true);
    // The static_cast calls rely on each Kind matching the widget type the constructor created for
    // it.
    ForEachVar([](TSetupChartVar& var, const TVarControl& c, QWidget* w) {
            switch (c.Kind) {
            case V::Color: static_cast<TColorCombo*>(w)->SetColor(var.AsInteger()); break;
            case V::LineStyle: static_cast<TLineStyleCombo*>(w)->SetStyle(var.AsInteger()); break;
            case V::Spin: static_cast<QSpinBox*>(w)->setValue(var.AsInteger()); break;
            case V::Check: static_cast<QCheckBox*>(w)->setChecked(var.AsBoolean()); break;
            }
    });
}

void TfrmSetupPlot::Save()
{
    if (FPlot == nullptr)
        return;
    TLegendType& legend = FPlot->LegendType;
    legend.Set(ltTitle, cb_Title->isChecked());
    legend.Set(ltStrategy, cb_Strategy->isChecked());
    // Clearing all three flags first keeps at most one value flag set. With button 3 checked, the
    // legend ends with none of them.
    legend.Exclude(ltMode);
    legend.Exclude(ltValue);
    legend.Exclude(ltColorValue);
    if (rb_Value[0]->isChecked())
        legend.Include(ltMode);
    else if (rb_Value[1]->isChecked())
        legend.Include(ltValue);
    else if (rb_Value[2]->isChecked())
        legend.Include(ltColorValue);
    ForEachVar([](TSetupChartVar& var, const TVarControl& c, QWidget* w) {
        switch (c.Kind) {
        case V::Color: var.SetValue(TSetupValue(static_cast<TColorCombo*>(w)->Color())); break;
        // Line style is saved as the combo index and a check box as a boolean, matching what Load
        // reads back with AsInteger and AsBoolean.
        case V::LineStyle: var.SetValue(TSetupValue(static_cast<TLineStyleCombo*>(w)->currentIndex())); break;
        case V::Spin: var.SetValue(TSetupValue(static_cast<QSpinBox*>(w)->value())); break;
        case V::Check: var.SetValue(TSetupValue(static_cast<QCheckBox*>(w)->isChecked())); break;
        }
    });
}

// Pairs every plot variable with every control of exactly the same name. A control without a
// variable and a variable without a control are both left alone, and if two variables share a
// name, each is visited.
void TfrmSetupPlot::ForEachVar(const std::function<void(TSetupChartVar&, const TVarControl&, QWidget*)>& Fn)
{
    if (FPlotVars == nullptr)
        return;
    // Every plot variable whose name is one of the editor's (exact names).
    for (const auto& var : *FPlotVars)
        for (std::size_t i = 0; i < FControls.size(); ++i)
            if (var->Name == FControls[i].Name)
                Fn(*var, FControls[i], FWidgets[i]);
}

// The line editor uses COLOR_CENTER for the neutral colour where the area list uses COLOR, so a
// variable named COLOR gets the line colour row here.
TfrmSetupLine::TfrmSetupLine(QWidget* Parent)
    : TfrmSetupPlot({{"COLOR", "선 색상", V::Color, chartcolor::Blue, nullptr},
                     {"LINESTYLE", "선 모양", V::LineStyle, 0, nullptr},
                     {"LINEWIDTH", "선 굵기", V::Spin, 1, nullptr},
                     {"TRANSPARENT", "투명도", V::Spin, 0, nullptr},
                     {"COLOR_UP", "상승 색상", V::Color, chartcolor::Red, nullptr},
                     {"COLOR_CENTER", "중립 색상", V::Color, chartcolor::Black, nullptr},
                     {"COLOR_DOWN", "하락 색상", V::Color, chartcolor::Blue, nullptr},
                     {"BLINK", "깜박이", V::Check, 0, nullptr},
                     {"COLOR_TARGET", "깜박 대상", V::Color, chartcolor::Red, nullptr},
                     {"COLOR_INVERT", "깜박 반전", V::Color, chartcolor::Blue, nullptr}},
                    Parent)
{
    setObjectName("frmSetupLine");
}

// The four area-like editors differ only in object name; all their rows come from kAreaControls.
TfrmSetupArea::TfrmSetupArea(QWidget* Parent) : TfrmSetupPlot(kAreaControls, Parent)
{
    setObjectName("frmSetupArea");
}

TfrmSetupVol::TfrmSetupVol(QWidget* Parent) : TfrmSetupPlot(kAreaControls, Parent)
{
    setObjectName("frmSetupVol");
}

TfrmSetupUpDown::TfrmSetupUpDown(QWidget* Parent) : TfrmSetupPlot(kAreaControls, Parent)
{
    setObjectName("frmSetupUpDown");
}

TfrmSetupUDArea::TfrmSetupUDArea(QWidget* Parent) : TfrmSetupPlot(kAreaControls, Parent)
{
    setObjectName("frmSetupUDArea");
}

// Only the candle editor gives units, which appear in a third grid column.
TfrmSetupCandle::TfrmSetupCandle(QWidget* Parent)
    : TfrmSetupPlot({{"COLOR_UP", "양봉 색상", V::Color, chartcolor::Red, nullptr},
                     {"COLOR_DOWN", "음봉 색상", V::Color, chartcolor::Blue, nullptr},
                     {"EFFECT_COLOR_UP", "양봉 효과", V::Color, 0xFF0080, nullptr},
                     {"EFFECT_COLOR_DOWN", "음봉 효과", V::Color, chartcolor::Aqua, nullptr},
                     {"EFFECT_TIME", "깜박이주기", V::Spin, 30, "1/10초"},
                     {"EFFECT_KEEP", "깜박이유지", V::Spin, 2, "1/10초"}},
                    Parent)
{
    setObjectName("frmSetupCandle");
}

TfrmSetupPoint::TfrmSetupPoint(QWidget* Parent)
    : TfrmSetupPlot({{"COLOR", "선 색상", V::Color, chartcolor::Blue, nullptr},
                     {"LINEWIDTH", "선 굵기", V::Spin, 1, nullptr},
                     {"TRANSPARENT", "투명도", V::Spin, 0, nullptr}},
                    Parent)
{
    setObjectName("frmSetupPoint");
}

// The series name is matched exactly and case-sensitively, and any other name yields nullptr, so
// callers must check the result. The caller owns the returned editor.
std::unique_ptr<TfrmSetupPlot> CreatePlotEditor(const std::string& SeriesName, QWidget* Parent)
{
    if (SeriesName == "LINE")
        return std::make_unique<TfrmSetupLine>(Parent);
    if (SeriesName == "AREA")
        return std::make_unique<TfrmSetupArea>(Parent);
    if (SeriesName == "VOLUME")
        return std::make_unique<TfrmSetupVol>(Parent);
    if (SeriesName == "UPDOWN")
        return std::make_unique<TfrmSetupUpDown>(Parent);
    if (SeriesName == "CANDLE")
        return std::make_unique<TfrmSetupCandle>(Parent);
    if (SeriesName == "POINT")
        return std::make_unique<TfrmSetupPoint>(Parent);
    if (SeriesName == "UDAREA")
        return std::make_unique<TfrmSetupUDArea>(Parent);
    return nullptr;
}
