#pragma once
// "레인차트": a strip of blocks that says which of a leverage or an inverse
// product the market favours: an up block on a 5/60 average cross or a
// 5/20/60 order event upwards, or while the close is above the 20-bar
// average under a red traffic light; a down block for the mirror; the
// corner word "레버리지" (top right) or "인버스" (bottom right).
#include "UKivFuncCorner.h"
#include "UKivFuncInter.h"

class TETFOverFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Initialize() override;
    void Reset() override;
    void Execute(int Index) override;
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;

    // 2 leverage (up block), 1 inverse (down block), 0 none: the last bar executed.
    int Signal() const { return FSignal; }
    // The corner word of the last bar and whether it stands at the bottom.
    TCornerText CornerWord(bool& AtBottom) const;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
    // The traffic light of bar i by the chart period (the month rule
    // without its breakout, the 30-minute rule on tick charts).
    TColor Light(int i);

    int FSignal = 0;
    int FSignal1 = 0, FSignal1_1 = 0;  // 5/60 cross: standing state, this bar's event
    int FSignal2 = 0, FSignal2_1 = 0;  // 5/20/60 order: standing state, this bar's event
    double FHigh = 0, FOldHigh = 0;    // last close peak: this bar, before it
    TColor FSignalColor = clSignalYellow;
};
