#pragma once
// "표준편차": the population standard deviation of the last n closes.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TStdDevFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotStddev;
    int FPeriod = 0;
};
