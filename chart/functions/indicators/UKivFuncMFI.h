#pragma once
// "MFI": the money flow index of the typical price over n bars, with a signal
// line.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TMFIfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotMfi, FPlotSignal;
    int FPeriod = 0, FSignal = 0;
    enum { PreSig };
    classic::TRunning<1> FRun;
};
