#pragma once
// "FORECASTING": the expected high and low of the current day as two dotted
// lines over the last twenty bars of the price pane, from the average daily
// range of the five days before and the day's open, high and low so far,
// snapped onto the market's tick grid; labelled with both prices and the
// expected amplitude. The second mode (day charts) uses the average range of
// the five months before, on every bar.
#include <string>
#include <vector>

#include "UKivFuncInter.h"

class TForcastFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Initialize() override;
    void Reset() override;
    void Execute(int Index) override;
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;

    // The expected band of a day from its open, high and low and the
    // average range F; Strict selects the month rule (the band is rebuilt
    // around the open only when the day's range exceeds 2F, not at 2F).
    static void Band(double Open, double High, double Low, double F, bool Strict, double& Lo, double& Hi);

    TFunctionShape* HighLine() const { return FHigh; }
    TFunctionShape* LowLine() const { return FLow; }
    double LimitRange() const { return FLimitRange; }
    // The label rows of each line; empty while the line is not placed.
    std::vector<std::string> HighLabel() const;
    std::vector<std::string> LowLabel() const;

private:
    // The mean of (high - low) over the five buckets before the newest.
    static double SmallRange(const TValueListPtr& High, const TValueListPtr& Low);
    std::string Price(double Value) const;

    TFunctionShape* FHigh = nullptr;
    TFunctionShape* FLow = nullptr;
    double FLimitRange = 0;
    bool FCheckTime = false;
    int FMode = 0;
};
