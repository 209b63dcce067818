#pragma once
// "삼박자": on daily charts, a buy on the first bar of a run where the 20-
// and 120-bar averages rise and the month is up so far.
#include "UKivSignalMonthState.h"

// The state: inside a run of qualifying bars.
class TThreeMeterSignal : public TMonthStateSignal<bool> {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Execute(int Index) override;
};
