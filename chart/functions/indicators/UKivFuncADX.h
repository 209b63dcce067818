#pragma once
// "ADX": the exponential average of the directional index, with the two
// directional indicators it comes from.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TADXfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotAdx, FPlotPdi, FPlotMdi;
    int FPeriod = 0;
    enum { PSPDM, PSMDM, PSTR, PADX };
    classic::TRunning<4> FRun;
};
