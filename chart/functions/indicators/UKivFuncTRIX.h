#pragma once
// "TRIX": the one-bar change in percent of the triple exponential average
// of the closes, with a signal line.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TTRIXfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotTrix, FPlotSignal;
    int FPeriod = 0, FSignal = 0;
    enum { PTRIX1, PTRIX2, PTRIX3, PSIGNAL };
    classic::TRunning<4> FRun;
};
