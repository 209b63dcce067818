#pragma once
// "MACD Ociliator": MACD minus its signal line as up/down bars.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TMACDOCIFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotMacdoci;
    classic::TMacdRun FMacd;
};
