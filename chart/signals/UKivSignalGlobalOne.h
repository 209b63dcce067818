#pragma once
// "GlobalOne": the trend entries that also need the candle state against the
// 60-bar average; "GlobalOne3" marks the first candle of a run across the
// 120-bar average beyond all short averages, "GlobalOne4" the pullback turns
// of the 20-bar average against the 120; mode "3" adds "GlobalOne2", the
// 5-bar pullback turns in the direction of the position; modes "2" and "3"
// the clear marks.
#include "UKivSignalTrend.h"

class TGlobalOneSignal : public TTrendSignal {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);
    void Reset() override;
    void Execute(int Index) override;

private:
    int FBC60 = 0, FOldBC60 = 0, FBC120 = 0, FOldBC120 = 0;
};
