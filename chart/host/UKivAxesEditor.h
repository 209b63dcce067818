#pragma once
// The line and colour dialog of one chart ("색상설정 & 옵션"): the chart's
// helper lines (style, colour, shown) and its background; and the
// right-margin dialog ("차트 우측 여백조절").
#include <QDialog>

class QCheckBox;
class QSpinBox;
class TColorCombo;
class TKivChart;
class TLineStyleCombo;

class TfrmAxesSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAxesSetup(TKivChart* Chart, QWidget* Parent = nullptr);
    void btn_OkClick();

    QCheckBox* cb_Vert = nullptr;
    TLineStyleCombo* cb_VertLineStyle = nullptr;
    TColorCombo* cb_VertColor = nullptr;
    QCheckBox* cb_Horz = nullptr;
    TLineStyleCombo* cb_HorzLineStyle = nullptr;
    TColorCombo* cb_HorzColor = nullptr;
    QCheckBox* cb_Date = nullptr;
    TLineStyleCombo* cb_DateLineStyle = nullptr;
    TColorCombo* cb_DateColor = nullptr;
    TColorCombo* cb_BackColor = nullptr;

private:
    TKivChart* FChart;
};

class TfrmRightMargin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRightMargin(TKivChart* Chart, QWidget* Parent = nullptr);
    void btn_OkClick();
    QSpinBox* edt_Margin = nullptr;

private:
    TKivChart* FChart;
};
