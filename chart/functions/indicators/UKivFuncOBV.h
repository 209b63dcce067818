#pragma once
// "OBV": the on-balance volume, with a signal line.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TOBVfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotObv, FPlotSignal;
    int FSignal = 0;
    enum { PreOBV, PreSig };
    classic::TRunning<2> FRun;
};
