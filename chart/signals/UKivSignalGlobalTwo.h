#pragma once
// "GlobalTwo": from bar 1830 on, the trend entries long only above the
// 1380-bar average and short only below it; mode "3" adds "GlobalTwo2", the
// 5-bar pullback turns in the 30-minute trend on the same side of that
// average; modes "2" and "3" the clear marks.
#include "UKivSignalTrend.h"

class TGlobalTwoSignal : public TTrendSignal {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Execute(int Index) override;
};
