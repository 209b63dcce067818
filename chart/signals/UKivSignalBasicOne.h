#pragma once
// "BasicOne": the trend entries judged on the 30-minute closes, marked only
// when the close lies between (buy) or above (sell) the 20- and 60-bucket
// averages.
#include "UKivSignalTrend.h"

class TBasicOneSignal : public TTrendSignal {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Execute(int Index) override;
};
