#pragma once
// "Cross" on tick charts: one position, opened by the first of the trend
// entry, the three tick detectors and a crossing candle under the 60-tick
// average.
#include "UKivSignalTrend.h"

class TCrossSignal : public TTrendSignal {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;

private:
    TSpacedSignal FTurn[3];
};
