#pragma once
// The settings dialog of one chart cell ("차트설정"): the indicators on the
// chart, the price-pane indicators, the moving averages of price and volume,
// the signals, and chart options with alarms. Rows added or removed live in
// the pages until "확인", which applies only the page shown.
#include <functional>
#include <string>
#include <vector>

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTableWidget;
class QTimeEdit;
class QTreeWidget;
class TKivChart;
class TKivChartSetup;
class TSetupChartItem;
class TSetupChartItems;

// A page of the dialog: filled from the chart, applied to it.
class TfmSetupFrame : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    TKivChart* FChart = nullptr;
    TKivChartSetup* FSetup = nullptr;
    virtual void Initialize() = 0;
    virtual void ChartUpdate() = 0;
};

// The indicator pages: 1 "지표" (indicators), 2 "가격지표" (price-pane
// indicators), 4 "투자전략" (signals).
class TfmSetupTech : public TfmSetupFrame {
    Q_OBJECT
public:
    struct TRow {
        std::string chart_name;
        std::string chart_var;
        TSetupChartItem* chart_setup = nullptr;
        int chart_pos = 0;   // 1 on the chart, 0 added in this dialog
    };
    TfmSetupTech(int Kind, QWidget* Parent = nullptr);
    void Initialize() override;
    void ChartUpdate() override;
    void btn_AddClick();
    void btn_DelClick();
    // The "설정" button of a row.
    void SetupClick(int Row);

    std::vector<TRow> md_Tech;
    std::vector<TRow> md_Del;
    QTableWidget* grd_Tech = nullptr;
    QTreeWidget* tv_Setup = nullptr;     // pages 1 and 4
    QListWidget* lb_Setup = nullptr;     // page 2
    QCheckBox* cb_TopInsert = nullptr;   // pages 1 and 4

private:
    void ShowRows();
    int FKind;
};

class TfmSetup01 : public TfmSetupTech {
public:
    explicit TfmSetup01(QWidget* Parent = nullptr) : TfmSetupTech(1, Parent) {}
};
class TfmSetup02 : public TfmSetupTech {
public:
    explicit TfmSetup02(QWidget* Parent = nullptr) : TfmSetupTech(2, Parent) {}
};
class TfmSetup04 : public TfmSetupTech {
public:
    explicit TfmSetup04(QWidget* Parent = nullptr) : TfmSetupTech(4, Parent) {}
};

// The moving averages of price and volume.
class TfmSetup05 : public TfmSetupFrame {
    Q_OBJECT
public:
    explicit TfmSetup05(QWidget* Parent = nullptr);
    void Initialize() override;
    void ChartUpdate() override;
    QTableWidget* md_CandleMA = nullptr;
    QTableWidget* md_VolumeMA = nullptr;

private:
    int FCandleRows = 0;
    int FVolumeRows = 0;
};

// Chart options, alarms and sounds.
class TfmSetup03 : public TfmSetupFrame {
    Q_OBJECT
public:
    explicit TfmSetup03(QWidget* Parent = nullptr);
    void Initialize() override;
    void ChartUpdate() override;
    QCheckBox *cb_CandleSkip, *cb_CandleFront, *cb_CandleHighLow, *cb_AdjustStock, *cb_SignalSound, *cb_VisibleLock;
    QCheckBox* cb_Alarm[3];
    QTimeEdit* et_Alarm[3];
    QLineEdit* ed_AlarmTitle[3];
    QLineEdit* et_SignalBuy;
    QLineEdit* et_SignalSell;
};

class TfrmChartSetup : public QDialog {
    Q_OBJECT
public:
    TfrmChartSetup(TKivChart* Chart, TKivChartSetup* Setup, QWidget* Parent = nullptr);
    void btn_OkClick();
    void btn_DefaultClick();
    // Ends the chart's mouse mode when "초기값" resets it (normal without it).
    std::function<void(TKivChart*)> OnEndMode;

    QTabWidget* pg_Setup = nullptr;
    TfmSetup01* fmSetup011 = nullptr;
    TfmSetup02* fmSetup021 = nullptr;
    TfmSetup05* fmSetup051 = nullptr;
    TfmSetup04* fmSetup041 = nullptr;
    TfmSetup03* fmSetup031 = nullptr;

private:
    TKivChart* fChart;
};
