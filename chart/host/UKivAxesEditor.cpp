/*
 * Two small dialogs that edit a chart's setup record in place. TfrmAxesSetup fills its helper-line
 * rows and its background colour from that record. On confirm it writes them back, pushes the line
 * settings onto the chart's axes and repaints. TfrmRightMargin does the same for one margin value.
 * Both accept a null chart, in which case they show defaults and confirming changes nothing.
 */
#include "UKivAxesEditor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "HostWidgets.h"
#include "KitAxis.h"
#include "UKivChart.h"
#include "UKivChartItem.h"
#include "UKivChartPen.h"
#include "UKivChartUtil.h"

TfrmAxesSetup::TfrmAxesSetup(TKivChart* Chart, QWidget* Parent)
    : QDialog(Parent, Qt::WindowStaysOnTopHint), FChart(Chart)
{
    setObjectName("frmAxesSetup");
    setWindowTitle(QStringLiteral("색상설정 & 옵션"));
    auto* box = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    auto* lines = new QWidget;
    auto* grid = new QGridLayout(lines);
    // Builds one helper-line row with a check box, a style combo and a colour combo in grid
    // columns 0 to 2, and stores the new widgets in the member pointers passed by reference. Blue
    // is only the colour shown when no chart is given, because the block at the end of the
    // constructor overwrites it.
    auto row = [&](int r, const QString& caption, QCheckBox*& check, TLineStyleCombo*& style, TColorCombo*& color) {
        check = new QCheckBox(caption, lines);
        style = new TLineStyleCombo(lines);
        color = new TColorCombo(lines);
        color->SetColor(chartcolor::Blue);
        grid->addWidget(check, r, 0);
        grid->addWidget(style, r, 1);
        grid->addWidget(color, r, 2);
    };
    // cb_Vert carries the 가로선 caption and cb_Horz the 세로선 one. btn_OkClick picks the axis by
    // member, not by caption.
    row(0, QStringLiteral("가로선"), cb_Vert, cb_VertLineStyle, cb_VertColor);
    row(1, QStringLiteral("세로선"), cb_Horz, cb_HorzLineStyle, cb_HorzColor);
    row(2, QStringLiteral("날짜구분선"), cb_Date, cb_DateLineStyle, cb_DateColor);
    pages->addTab(lines, QStringLiteral("보조선"));
    auto* back = new QWidget;
    auto* backRow = new QHBoxLayout(back);
    backRow->addWidget(new QLabel(QStringLiteral("차트"), back));
    cb_BackColor = new TColorCombo(back);
    cb_BackColor->setObjectName("cb_BackColor");
    backRow->addWidget(cb_BackColor, 1);
    pages->addTab(back, QStringLiteral("바탕색"));
    box->addWidget(pages);
    AddDialogButtons(this, box, QStringLiteral("확인"), "btn_Ok", "btn_Cancel", [this] { btn_OkClick(); });
    if (FChart) {
        const TChartSetupProp& p = FChart->Prop();
        cb_Vert->setChecked(p.VertLineVisible);
        cb_VertLineStyle->SetStyle(p.VertLineStyle);
        cb_VertColor->SetColor(p.VertLineColor);
        cb_Horz->setChecked(p.HorzLineVisible);
        cb_HorzLineStyle->SetStyle(p.HorzLineStyle);
        cb_HorzColor->SetColor(p.HorzLineColor);
        cb_Date->setChecked(p.DateLineVisible);
        cb_DateLineStyle->SetStyle(p.DateLineStyle);
        cb_DateColor->SetColor(p.DateLineColor);
        cb_BackColor->SetColor(p.BackColor);
    }
}

void TfrmAxesSetup::btn_OkClick()
{
    if (FChart == nullptr)
        return;
    TChartSetupProp& p = FChart->Prop();
    p.VertLineVisible = cb_Vert->isChecked();
    // The style is kept as the combo's index, so the combo's item order has to match the style
    // numbers that SetStyle and LineStyleToKitPen read.
    p.VertLineStyle = cb_VertLineStyle->currentIndex();
    p.VertLineColor = cb_VertColor->Color();
    p.HorzLineVisible = cb_Horz->isChecked();
    p.HorzLineStyle = cb_HorzLineStyle->currentIndex();
    p.HorzLineColor = cb_HorzColor->Color();
    p.DateLineVisible = cb_Date->isChecked();
    p.DateLineStyle = cb_DateLineStyle->currentIndex();
    p.DateLineColor = cb_DateColor->Color();
    p.BackColor = cb_BackColor->Color();
    // The time axis grid takes the "세로선" row, every pane's value axis grid
    // the "가로선" row.
    kit::Axis& bottom = FChart->bottomAxis();
    // Grid pens are always one pixel wide; only colour and style come from the dialog.
    bottom.gridPen = kit::Pen{static_cast<kit::Color>(p.HorzLineColor), 1, LineStyleToKitPen(p.HorzLineStyle)};
    bottom.gridVisible = p.HorzLineVisible;
    TChartGroup& group = FChart->ChartGroup();
    // Panes without a right axis are skipped. The date-line row is only stored in the setup
    // record; nothing here pushes it to an axis.
    for (int i = 0; i < group.Count(); ++i)
        if (kit::Axis* axis = group.Items(i)->RightAxis()) {
            axis->gridPen = kit::Pen{static_cast<kit::Color>(p.VertLineColor), 1, LineStyleToKitPen(p.VertLineStyle)};
            axis->gridVisible = p.VertLineVisible;
        }
    // UpdateProp runs once, after every field is written. update() then schedules a repaint so the
    // new grid and background show.
    p.UpdateProp();
    FChart->update();
}

TfrmRightMargin::TfrmRightMargin(TKivChart* Chart, QWidget* Parent)
    : QDialog(Parent, Qt::WindowStaysOnTopHint), FChart(Chart)
{
    setObjectName("frmRightMargin");
    setWindowTitle(QStringLiteral("차트 우측 여백조절"));
    auto* box = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("우측 여백 픽셀"), this));
    edt_Margin = new QSpinBox(this);
    edt_Margin->setObjectName("edt_Margin");
    edt_Margin->setRange(0, 4999);
    // With no chart the spin box shows 20, and confirming then does nothing because btn_OkClick
    // needs the chart.
    edt_Margin->setValue(FChart ? FChart->Prop().RightMargin() : 20);
    row->addWidget(edt_Margin);
    box->addLayout(row);
    AddDialogButtons(this, box, QStringLiteral("적용"), "btn_Ok", "btn_Cancel", [this] { btn_OkClick(); });
}

void TfrmRightMargin::btn_OkClick()
{
    if (FChart)
        FChart->Prop().SetRightMargin(edt_Margin->value());
}
