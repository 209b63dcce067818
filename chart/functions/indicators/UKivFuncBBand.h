#pragma once
// "BBand": the simple average of the closes with bands two population
// standard deviations above and below.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TBBandfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotBbandM, FPlotBbandH, FPlotBbandL;
    int FPeriod = 0;
};
