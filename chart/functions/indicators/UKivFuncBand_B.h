#pragma once
// "Band_B": the Bollinger band with the deviation multiplied by a chosen
// integer.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TBand_Bfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotBbandM, FPlotBbandH, FPlotBbandL;
    int FPeriod = 0;
    int FMultiplier = 0;
};
