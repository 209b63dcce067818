#pragma once
// "Volume Ociliator": the gap of the short to the long exponential average of
// the volume in percent of the short one, as up/down bars.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TVOLUMOCIFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotVolumoci;
    int FLong = 0, FShort = 0;
    enum { PreSAvg, PreLAvg };
    classic::TRunning<2> FRun;
};
