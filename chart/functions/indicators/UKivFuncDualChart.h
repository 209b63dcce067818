#pragma once
// "듀얼차트": on futures tick charts, the 60-tick traffic light (the "분봉"
// strip from 11 to 20) beside the 30-minute one (the "듀얼차트" strip from 0
// to 9); a "듀얼" buy (sell) mark where both newly turn red (blue), exit
// marks from the 20-tick candle-body event and the 20-tick average's turn,
// and the corner word "상승동방향", "하락동방향" or "엇박자".
#include "UKivFuncCorner.h"
#include "UKivFuncInter.h"

class TDualChartFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);

    void Initialize() override;
    void Reset() override;
    void Execute(int Index) override;
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;

    TColor State() const { return FState; }
    TCornerText CornerWord() const;

    static constexpr TColor clGreen = 0x008000;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FDualPlot, FTickPlot, FMarkPlot;
    TColor FState = clSignalYellow, FOldState = clSignalYellow;
    TColor FColor = clSignalYellow, FOldColor = clSignalYellow;
    int FBC20 = 0, FOldBC20 = 0;
    int FTP20 = 0, FOldTP20 = 0;
};
