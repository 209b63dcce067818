#pragma once
// "과열구간": on the price pane, marks the bar on which a close far above its
// 120-bar average falls back under its 5-bar average.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TEightMntFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
    enum { FPSPR_S };  // the previous bar's disparity to the 120-bar average
    classic::TRunning<1> FRun;
};
