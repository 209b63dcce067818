#pragma once
// "DeMark": the projected high and low for the next bar from the bar's open,
// high, low and close, drawn at the bar.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TDeMarkfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotTgHigh, FPlotTgLow;
};
