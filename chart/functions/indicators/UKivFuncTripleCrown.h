#pragma once
// "3크라운": on futures daily charts, the phrase "상승트리플크라운" (red),
// "하락트리플크라운" (blue) or "트리플엇박자 " (green) in the price pane's
// top-right corner, by the candle against the 5-bar average and its
// direction, or by the candle-body event against that average.
#include "UKivFuncCorner.h"
#include "UKivFuncInter.h"

class TTripleCrownFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);

    void Reset() override;
    void Execute(int Index) override;
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;

    TCornerText Phrase() const;

    static constexpr TColor clGreen = 0x008000;

private:
    void CalcDay(int i);

    TColor FColor = clNone;
    int FBC5 = 0;     // standing state of the body event against MA5
    int FOldBC5 = 0;  // this bar's event
};
