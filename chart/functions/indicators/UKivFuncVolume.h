#pragma once
// "거래량": the anchor of the volume pane. Every bar's volume becomes a bar of
// the plot "거래량", coloured up, down or centre by the rule of the mode.
#include "UKivFuncInter.h"

class TVolumeFunction : public TInterFunction {
public:
    TVolumeFunction();
    ~TVolumeFunction() override;

    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Initialize() override;
    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
    // The plot's up, down and centre colours, read in Reset.
    TColor FUpColor = 0, FDownColor = 0, FCenterColor = 0;
};
