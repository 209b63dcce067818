#pragma once
// "CCI": the typical price's distance from its average in units of 0.015
// times the mean of the bars' own absolute deviations, with a signal line.
#include <vector>

#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TCCIFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotCci, FPlotSignal;
    int FPeriod = 0, FSignal = 0;
    enum { PreSig };
    classic::TRunning<1> FRun;
    // Per bar: the typical price, its average and its absolute deviation from
    // that average (a repeated bar replaces its entries).
    std::vector<double> dMidList, dAvgList, dRstList;
};
