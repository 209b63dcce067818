#pragma once
// "Envelop": the simple average of the closes with lines a chosen percentage
// above and below.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TEnvelopfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotEnvM, FPlotEnvH, FPlotEnvL;
    int FPeriod = 0;
    int FUpper = 0, FLower = 0;  // percent
};
