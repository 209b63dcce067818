#pragma once
// The indicator setup dialog: the parameters, the drawing style of each
// plot, the base lines and the mode of one indicator or signal on a chart.
// Parameters and mode are written into the entry directly; plots and base
// lines are edited on working copies that "적용" copies into the entry.
// "적용" keeps the dialog open and recomputes the indicator; "닫기" closes it.
#include <memory>
#include <vector>

#include <QDialog>

#include "UKivChartCursor.h"
#include "UKivSetupObject.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
class TColorCombo;
class TLineStyleCombo;
class TSetupChartItem;
class TSubChartItem;
class TfrmSetupPlot;

class TfrmSetupStrategy : public QDialog, public TSetupStrategyDialog {
    Q_OBJECT
public:
    explicit TfrmSetupStrategy(QWidget* Parent = nullptr);
    ~TfrmSetupStrategy() override;

    // TSetupStrategyDialog (the chart's "설정" entry).
    void SetSubItem(TSubChartItem* Value) override;
    void SetChart(TKivChart* Value) override { FChart = Value; }
    int ShowModal() override;

    // The chart setup dialog's lists set the entry directly.
    void SetSetupItem(TSetupChartItem* Value);
    TSetupChartItem* SetupItem() const { return FSetupItem; }
    // Fills the pages from the entry (the dialog's show).
    void FormShow();
    void btn_OkClick();
    // The focused plot row changed (also after a style change).
    void ChangePlot();
    // The "종류" of a plot row changed to Code.
    void ChangePlotStyle(int Row, int Code);
    // The focused base-line row changed.
    void ChangeBase();

    const TSetupChartPlots& Plots() const { return FPlots; }
    const TSetupChartBaseLines& Bases() const { return FBases; }
    TfrmSetupPlot* frmPlot() const { return FfrmPlot.get(); }

    QTabWidget* pg_Setup = nullptr;
    QTableWidget* md_Var = nullptr;
    QTableWidget* md_Plot = nullptr;
    QWidget* pan_Plot = nullptr;
    QTableWidget* md_Base = nullptr;
    TColorCombo* cb_Color = nullptr;
    TColorCombo* cb_InvertColor = nullptr;
    TLineStyleCombo* cb_LineStyle = nullptr;
    QSpinBox* edt_LineWidth = nullptr;
    QCheckBox* cb_ValueVisible = nullptr;
    QGroupBox* rg_Mode = nullptr;
    QButtonGroup* FModeGroup = nullptr;

private:
    TKivChart* FChart = nullptr;
    TSubChartItem* FSubItem = nullptr;
    TSetupChartItem* FSetupItem = nullptr;
    std::unique_ptr<TfrmSetupPlot> FfrmPlot;
    TSetupChartPlots FPlots;
    TSetupChartBaseLines FBases;
    // The texts shown for parameters that hold text, to see whether they
    // were edited.
    std::vector<QString> FShownText;
    QWidget* FPlotPage = nullptr;
    QWidget* FBasePage = nullptr;
    QVBoxLayout* FPlotBox = nullptr;
    bool FFilling = false;
};
