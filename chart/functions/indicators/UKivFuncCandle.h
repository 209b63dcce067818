#pragma once
// "가격": the anchor of the price pane. Draws the bar series as candles on
// the plot "가격" (whose signal plot receives every function's buy and sell
// marks), marks corporate events of stock codes, and in its alarm mode
// ("경보") flags a close beyond the last local top or bottom so that candle
// blinks in the effect colours.
#include <string>

#include "UKivFuncInter.h"


class TCandleFunction : public TInterFunction {
public:
    TCandleFunction();
    ~TCandleFunction() override;

    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;
    // The last-price box at the right margin and the labels of the highest
    // high and the lowest low in view.
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;
    // In the alarm mode, the awaited breakout level at the bottom left.
    void DrawReverse(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                     QPoint& RightTop, QPoint& RightBottom) override;

    // The text of a corporate-event code of the K column; empty for none.
    static std::string EventText(int K);

    // The breakout level shown at the pane's bottom left in the alarm mode:
    // "H <level>(<level - close>)" in red while an upward breakout is
    // awaited, "L ..." in blue while a downward one is; empty otherwise.
    struct TLevelText {
        std::string Text;
        TColor Color = clNone;
    };
    TLevelText LevelText() const;

    // The three rows of the last-price box: the price, the change and the
    // rate (empty when not shown), in colour K (red up, blue down, grey flat).
    struct TPriceBox {
        bool Valid = false;
        double Change = 0;
        TColor Color = 0;
        std::string Price, Delta, Rate;
    };
    TPriceBox PriceBox() const;

    int HighLow() const { return FHighLow; }

    // The texts of the extreme-price labels: " 최고가 <price> (<date>) " and
    // " 최저가 ...", dates as times on minute and tick charts.
    std::string HighLabel(int Pos) const;
    std::string LowLabel(int Pos) const;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
    void ProcHighLow(int Index);
    int Digits() const;
    std::string ExtremeLabel(const char* Title, double Price, int Pos) const;
    void DrawPriceBox(TFunctionCanvas& Canvas);
    void DrawHighLowLabels(TFunctionCanvas& Canvas);

    bool FVisibleLock = false;
    int FHighLowPos = 0;
    int FLastHighLow = 0;
    int FHighLow = 0;
    int FCheckHigh = 0;
    int FCheckLow = 0;
    double FPreHigh = 0;
    double FPreLow = 0;
};
