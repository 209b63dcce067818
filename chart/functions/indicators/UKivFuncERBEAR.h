#pragma once
// "Elder Ray Bear": the low against the exponential average of the closes,
// as up/down bars.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TERBEARFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotElderRayBear;
    int FPeriod = 0;
    enum { PreAvg };
    classic::TRunning<1> FRun;
};
