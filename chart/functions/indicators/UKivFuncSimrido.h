#pragma once
// "심리선": the psychological line, the percentage of the last N bars
// ("기간") whose close rose against the bar before, between the lower and
// upper base lines (30 and 70; 25 and 75 on monthly charts).
#include "UKivFuncInter.h"

class TSimridoFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
    int FPeriod = 0;
};
