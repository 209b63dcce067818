#pragma once
// "DMI": the plus and minus directional indicators (exponential averages of
// the directional movements over the averaged true range).
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TDMIfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotPdi, FPlotMdi;
    int FPeriod = 0;
    enum { PSPDM, PSMDM, PSTR };
    classic::TRunning<3> FRun;
};
