#pragma once
// "FOMULAR": the one-bar change of the simple average of the closes, scaled
// by 180 / 3.14.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TFomulafunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotFomula;
    int FPeriod = 0;
};
