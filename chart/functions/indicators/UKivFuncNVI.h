#pragma once
// "NVI": the negative volume index (moves on falling volume), with a signal
// line.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TNVIfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotNvi, FPlotSignal;
    int FSignal = 0;
    enum { PreIndex, PreSig };  // PreNVI
    classic::TRunning<2> FRun;
};
