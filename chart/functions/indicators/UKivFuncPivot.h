#pragma once
// "Pivot": the floor pivot and its two resistance and support levels that a
// bar gives for the next period, drawn at the bar.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TPivotfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotPivot, FPlotRst01, FPlotRst02, FPlotSpo01, FPlotSpo02;
};
