#pragma once
// "Price Ocillator": the gap of the short to the long simple average of the
// closes in percent of the short one, with an exponential signal line.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TPRI_OSCfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotPriOsc, FPlotSignal;
    // Parameters, read in Reset.
    int FShort = 0, FLong = 0, FSignal = 0;
    enum { PreSig };
    classic::TRunning<1> FRun;
};
