#pragma once
// "RMI": the relative strength of the m-bar momenta of the close over n bars.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TRMIfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotRmi;
    int FPeriod = 0;    // RS기간
    int FMomentum = 0;  // RMI기간
};
