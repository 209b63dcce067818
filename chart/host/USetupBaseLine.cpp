/*
 * Builds the base-line form (level, colour, line style, width and value label) and fills it from
 * the setup item's base named "기준선" when that base exists. The apply button's handler writes the
 * form back into that same base object.
 */
#include "USetupBaseLine.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "HostWidgets.h"
#include "UKivSetupItem.h"
#include "UKivXmlUtil.h"

TfrmSetupBaseLine::TfrmSetupBaseLine(TSetupChartItem* SetupItem, QWidget* Parent)
    : QDialog(Parent), FSetupItem(SetupItem)
{
    setObjectName("frmSetupBaseLine");
    setWindowTitle(QStringLiteral("기준선 설정"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edt_Value = new QLineEdit(this);
    edt_Value->setObjectName("edt_Value");
    cb_Color = new TColorCombo(this);
    cb_Color->setObjectName("cb_Color");
    cb_Color->SetColor(chartcolor::Blue);
    cb_LineStyle = new TLineStyleCombo(this);
    cb_LineStyle->setObjectName("cb_LineStyle");
    edt_LineWidth = new QSpinBox(this);
    edt_LineWidth->setObjectName("edt_LineWidth");
    edt_LineWidth->setRange(0, 100);
    edt_LineWidth->setValue(1);
    cb_ValueVisible = new QCheckBox(QStringLiteral("값 표시"), this);
    cb_ValueVisible->setObjectName("cb_ValueVisible");
    form->addRow(QStringLiteral("기준가"), edt_Value);
    form->addRow(QStringLiteral("선 색상"), cb_Color);
    form->addRow(QStringLiteral("선 모양"), cb_LineStyle);
    form->addRow(QStringLiteral("선 굵기"), edt_LineWidth);
    form->addRow(QString(), cb_ValueVisible);
    box->addLayout(form);
    AddDialogButtons(this, box, QStringLiteral("적용"), "btn_Ok", "btn_Cancel", [this] { btn_OkClick(); });

    // FBase stays null when there is no setup item or no base of that name. The form then keeps
    // its defaults (blue, width 1, empty level), and btn_OkClick writes nothing.
    FBase = FSetupItem ? FSetupItem->Bases.Find("기준선") : nullptr;
    if (FBase) {
        cb_Color->SetColor(FBase->Color);
        cb_LineStyle->SetStyle(FBase->Style);
        edt_LineWidth->setValue(FBase->Width);
        cb_ValueVisible->setChecked(FBase->ValueVisible);
        edt_Value->setText(QString::fromStdString(kivxml::FloatToText(FBase->Value())));
    }
}

void TfrmSetupBaseLine::btn_OkClick()
{
    if (FBase == nullptr)
        return;
    FBase->Color = cb_Color->Color();
    // The style is read back as the combo's row index, so it round-trips only if SetStyle selects
    // the row of that same number.
    FBase->Style = cb_LineStyle->currentIndex();
    FBase->Width = edt_LineWidth->value();
    FBase->ValueVisible = cb_ValueVisible->isChecked();
    bool ok = false;
    // Surrounding spaces are trimmed before parsing: " 12.5 " gives 12.5. An empty field or text
    // such as "abc" fails to parse and sets the level to 0.
    const double v = edt_Value->text().trimmed().toDouble(&ok);
    FBase->SetValue(ok ? v : 0);
}
