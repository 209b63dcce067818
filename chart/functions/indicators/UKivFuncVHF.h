#pragma once
// "VHF": the close's range over n bars against the sum of its one-bar moves.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TVHFfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotVhf;
    int FPeriod = 0;
};
