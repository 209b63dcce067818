#pragma once
// "MACD": the short minus the long exponential average of the closes, with
// its exponential signal line.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TMACDFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotMacd, FPlotSignal;
    classic::TMacdRun FMacd;
};
