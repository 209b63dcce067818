#pragma once
// "큰매도": on daily charts, a sell on every falling bar of a month that
// opened below the month before and trades below its open.
#include "UKivSignalFrame.h"

class TBigSellSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;
};
