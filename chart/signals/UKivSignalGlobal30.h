#pragma once
// "Global30": a position "G30" opened by a crossing candle or the 20-bar
// trend; mode "2" adds one "G30P" per direction while it lasts, on a 5-bar
// pullback turn or a new 30-minute trend (taken from the chart's own bars on
// a 30-minute chart).
#include "UKivSignalTrend.h"

class TGlobal30Signal : public TTrendSignal {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;

private:
    // The 30-minute trend keeps the state of the bar before when the bar
    // shows none: that state, taken when the bar opens.
    int FMa30Before = 0;
};
