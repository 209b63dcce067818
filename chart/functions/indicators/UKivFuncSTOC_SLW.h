#pragma once
// "Soch slow": the fast stochastic smoothed twice with the exponential step.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TSTOC_SLWfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotStocDslw, FPlotStocKslw;
    int FPeriod = 0, FK = 0, FD = 0;
    enum { PreK, PreD };
    classic::TRunning<2> FRun;
};
