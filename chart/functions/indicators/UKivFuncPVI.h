#pragma once
// "PVI": the positive volume index (moves on rising volume), with a signal
// line.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TPVIfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotPvi, FPlotSignal;
    int FSignal = 0;
    enum { PreIndex, PreSig };  // PrePVI
    classic::TRunning<2> FRun;
};
