#pragma once
// "Volume Ratio": the volume of rising bars against that of falling bars
// over n bars, in percent.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TVOLUMRTOFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotVolumrto;
    int FPeriod = 0;
};
