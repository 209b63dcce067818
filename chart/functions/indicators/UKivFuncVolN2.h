#pragma once
// "2N": on daily charts, two dotted lines at twice the 20-day average true
// range from the last bar (red above its low, blue below its high), drawn
// over the previous and the current month, with their values.
#include <string>

#include "UKivFuncInter.h"

class TVolN2Function : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Initialize() override;
    void Reset() override;
    void Execute(int Index) override;
    void FindYMinMax(int aStartPos, int aEndPos, int& aMinPos, int& aMaxPos, double& aMinValue,
                     double& aMaxValue) override;
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;

    // The true range of bar Pos.
    double CalcVolN2(int Pos) const;
    TFunctionShape* HighLine() const { return FHigh; }
    TFunctionShape* LowLine() const { return FLow; }
    bool Placed() const { return FPlaced; }
    // "2N " and the line's value.
    std::string LineText(double Value) const;

private:
    void CalcVolN2Day(int Pos);

    TFunctionShape* FHigh = nullptr;
    TFunctionShape* FLow = nullptr;
    bool FPlaced = false;  // the lines were placed in this run
};
