#pragma once
// "올킬": on daily charts, whether the last candle-body events against the
// 5-day and the 20-day average agree: two stacked red blocks up to 20 and
// "매수올킬" when both are bullish, two stacked blue blocks down to -20 and
// "매도올킬" when both are bearish, one small block each side and "혼조"
// otherwise.
#include "UKivFuncCorner.h"
#include "UKivFuncInter.h"

class TAllKillFunction : public TInterFunction {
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
    // The four blocks of the registration ("올킬1" to "올킬4"), found in Reset.
    TPlotHandle FBlocks[4];
    int FBC5 = 0, FOldBC5 = 0;    // body event against MA5: this bar, standing state
    int FBC20 = 0, FOldBC20 = 0;  // the same against MA20
    TColor FState = clGreen;
};
