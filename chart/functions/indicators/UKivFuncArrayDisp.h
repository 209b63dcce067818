#pragma once
// "정렬": on tick charts, a large circled "정" (red: the 60-tick average at
// or above the 240-tick one) or "역" (blue) in the price pane's top-left
// corner.
#include <QRect>

#include "UKivFuncCorner.h"
#include "UKivFuncInter.h"

class TArrayDispFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);

    void Reset() override;
    void Execute(int Index) override;
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;

    TCornerText Character() const;
    // The ellipse around a character of width W and height H.
    static QRect CircleRect(int Left, int Top, int W, int H);

private:
    int FSignal = 0;     // the previous bar's alignment
    int FOldSignal = 0;  // this bar's: 2 forward, 1 reverse, 0 not computed
};
