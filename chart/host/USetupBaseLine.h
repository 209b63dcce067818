#pragma once
// The base-line dialog of the quick "기준선" button ("기준선 설정"): the level,
// colour, style, width and value label of the base line named "기준선" of
// the new base-line indicator.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class TColorCombo;
class TLineStyleCombo;
class TSetupChartBaseLine;
class TSetupChartItem;

class TfrmSetupBaseLine : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetupBaseLine(TSetupChartItem* SetupItem, QWidget* Parent = nullptr);
    TSetupChartBaseLine* Base() const { return FBase; }
    void btn_OkClick();

    QLineEdit* edt_Value = nullptr;
    TColorCombo* cb_Color = nullptr;
    TLineStyleCombo* cb_LineStyle = nullptr;
    QSpinBox* edt_LineWidth = nullptr;
    QCheckBox* cb_ValueVisible = nullptr;

private:
    TSetupChartBaseLine* FBase = nullptr;
    TSetupChartItem* FSetupItem;
};
