#pragma once
// "물결": a band between the short ("시작") and the long ("시작" + "기간")
// moving average of the closes, red while the short one is above, blue
// below, yellow where they meet, with a buy (sell) mark where the order
// turns up (down).
#include "UKivFuncInter.h"

class TWaveFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotWave, FPlotMarks;
    void CalcBand(int Index);

    int FStart = 0, FPeriod = 0;
    int FSignal = 0;     // 2 short above, 1 below, 0 equal: this bar
    int FOldSignal = 0;  // the last non-zero order of an earlier bar
};
