#pragma once
// "VMA": the simple moving average of the volumes on the volume pane,
// optionally coloured by its direction.
#include <string>

#include "UKivFuncInter.h"

class TVolMovAvgFunction : public TInterFunction {
public:
    TVolMovAvgFunction();
    ~TVolMovAvgFunction() override;

    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // Settings read once per Reset: a settings change always resets.
    int FPeriod = 5;
    bool FUD = false;
    std::string FPlot;
    // The plot of the registration, found in Reset after its rename.
    TPlotHandle FLinePlot;
};
