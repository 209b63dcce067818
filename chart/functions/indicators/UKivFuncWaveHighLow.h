#pragma once
// "파동고저": a line through the running lows and highs of the bars: a new
// low restarts the tracking of the high and a new high that of the low; the
// point of a bar is its new high, or its new low when it made no new high.
#include "UKivFuncInter.h"

class TWaveHighLowFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
    struct TState {
        bool HighReset = true, LowReset = true;
        double High = 0, Low = 0;
    };
    TState FState;     // after this bar
    TState FOldState;  // what the bars before it left
};
