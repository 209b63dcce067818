#pragma once
// "AD LINE": the accumulation/distribution line, the running sum of the
// volume weighted by where the close lies against the open within the range,
// with a signal line.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TADLINEfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotAdline, FPlotSignal;
    int FSignal = 0;
    enum { PreADVal, PreSig };
    classic::TRunning<2> FRun;
};
