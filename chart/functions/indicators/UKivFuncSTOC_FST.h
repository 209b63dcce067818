#pragma once
// "Soch fast": where the close lies in the range of the last n bars, with
// its exponential average.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TSTOC_FSTfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotStocFst, FPlotStocKfst;
    int FPeriod = 0;  // D기간: the look-back window
    int FK = 0;       // K기간: the smoothing
    enum { PreAvg };
    classic::TRunning<1> FRun;
};
