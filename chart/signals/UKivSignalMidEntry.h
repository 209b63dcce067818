#pragma once
// "중간진입": a buy on a turn up of the short averages (or of the 20-bar
// average) inside the order of the 20- and 60-bar averages, after the
// 5-bar average fell for two bars, confirmed by a close above the month's
// open. A matched pattern blocks the next bar.
#include "UKivSignalMonthState.h"

// The state: the bar of the last matched pattern.
class TMidEntrySignal : public TMonthStateSignal<int> {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Execute(int Index) override;

private:
    // Bars since the last golden cross of the 20- and 60-bar averages among
    // the bars from the current one back Depth bars; -1 when none.
    int BarsSinceGoldenCross(int Depth);
};
