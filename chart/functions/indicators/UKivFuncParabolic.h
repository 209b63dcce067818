#pragma once
// "ParabolicSAR": the stop-and-reverse points of the parabolic system; the
// first stop comes with the first turn of the close.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TParabolicfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotPsar;
    enum { MaxHigh, MinLow, Acce, trend, today, tomorrow };
    classic::TRunning<6> FRun;
};
