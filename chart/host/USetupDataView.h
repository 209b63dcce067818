#pragma once
// The data view window ("데이터 조회창"): a small always-on-top window that
// lists, for the bar under the mouse of the active chart, its date, the
// candles' open, high, low and close and the value of every indicator plot.
// It follows the chart it is bound to and keeps out of the mouse's way.
#include <functional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

class TKivChart;
class TKivStringGrid;

class TfrmDataView : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDataView(QWidget* Owner = nullptr);

    TKivChart* Chart() const;
    // Binds the window to a chart: the chart reports its cursor moves here.
    void SetChart(TKivChart* Value);
    // Shown: the chart's mouse mode is the data view; hidden: normal.
    void ShowView();
    void HideView();
    // An action that ends a chart's own mouse mode (a drawing tool let go,
    // the drawings deleted, a code change) leaves it in normal mode; the
    // chart this window follows while it shows goes back to the data view
    // instead, so that the window keeps following it.
    void EndMode(TKivChart* Chart);
    // Called after the window hid itself (its close box).
    std::function<void()> OnHide;

    // The chart's cursor report; reports of any other chart are ignored.
    void OnChangeCursor(void* Sender, int X, int Y, int Pos, double XValue, double YValue);
    // Moves the window horizontally when Mouse (screen) comes within 30
    // pixels of it; ScreenWidth is the screen's width.
    void CheckPos(const QPoint& Mouse, int ScreenWidth);
    // The chart's report that it shows other bars (another series, its
    // history drawn anew); reports of any other chart are ignored.
    void OnChangeData(void* Sender);
    // Rebuilds the rows for bar a.
    void ShowBar(int a);
    // Moves the window over the top right of Chart (the first show does).
    void PlaceOver(const QWidget& Chart);

    int fIndex = -1;
    std::vector<std::string> fTitle;
    std::vector<std::string> fData;
    TKivStringGrid* grd_Data = nullptr;

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    // The rows of the chart's bar under the place of the mouse (the bar
    // shown last when that place is on no pane); none when the chart has
    // no such bar.
    void Follow();
    void ClearRows();

    QPointer<TKivChart> fChart;
    bool fPlaced = false;
};
