#pragma once
// One cell of the chart grid: a borderless child form with a title bar
// (code name, period and cell number, maximise and restore buttons), the
// chart, and a bottom bar with scroll, zoom and invert buttons, a scroll bar
// and a zoom track bar, shown only while the cell is active. The chart's
// right-click menu holds the cell's setup and layout entries.
#include <QWidget>

class QFrame;
class QLabel;
class QMenu;
class QScrollBar;
class QSlider;
class QToolButton;
class TKivChart;
class TChartFormItem;
class TfrmMain;

class TfrmChart : public QWidget {
    Q_OBJECT
public:
    explicit TfrmChart(QWidget* Parent);
    ~TfrmChart() override;

    TKivChart* Chart() const { return FChart; }
    TChartFormItem* ChartFormItem() const { return FItem; }
    void SetChartFormItem(TChartFormItem* Value) { FItem = Value; }
    TfrmMain* frmMain() const { return FfrmMain; }
    void SetfrmMain(TfrmMain* Value) { FfrmMain = Value; }

    // Refreshes the title from the chart's series (nothing without one).
    void ChangeCode();
    void SetupChart();
    // Active looks: title colour and bottom bar.
    void SetTitleColor(int Rgb);
    void SetTitleVisible(bool Value);
    void SetBottomVisible(bool Value);
    // Maximise or restore the grid around this cell.
    void btn_MaxClick();
    // Brings the scroll bar and the track bar up to the chart's positions.
    void SyncBar();

    // For tests and the menus.
    QLabel* CodeNameLabel() const { return lb_CodeName; }
    QLabel* ChartLabel() const { return lb_Chart; }
    QWidget* TitleBar() const;
    QWidget* BottomBar() const;
    QToolButton* MaxButton() const { return btn_Max; }
    QToolButton* MinButton() const { return btn_Min; }
    QMenu* SetupMenu() const { return pm_Setup; }
    QMenu* TimeMenu() const { return pm_Time; }
    QSlider* TrackBar() const { return Track; }
    // The layout dialogs' start folder and filter.
    QString LayoutFolder() const;
    static QString LayoutFilter(bool Load);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void BuildMenus();
    void Activate();
    void ChartChangeView(int TotalCount, int ViewCount);
    void ScrollClick(int Direct, bool Down);
    void StopScroll();
    void btn_UpDownClick();
    void PlaceTitleButtons();

    TChartFormItem* FItem = nullptr;
    TfrmMain* FfrmMain = nullptr;
    TKivChart* FChart = nullptr;
    QFrame* pan_title = nullptr;
    QLabel* lb_CodeName = nullptr;
    QLabel* lb_Chart = nullptr;
    QToolButton* btn_Min = nullptr;
    QToolButton* btn_Max = nullptr;
    QFrame* pan_Bottom = nullptr;
    QToolButton* btn_LeftScrol = nullptr;
    QToolButton* btn_StopScrol = nullptr;
    QToolButton* btn_RightScrol = nullptr;
    QToolButton* btn_UpDown = nullptr;
    QScrollBar* Scrol = nullptr;
    QSlider* Track = nullptr;
    QMenu* pm_Setup = nullptr;
    QMenu* pm_Time = nullptr;
};
