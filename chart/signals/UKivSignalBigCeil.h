/*
 * A monthly-candle signal that adds its own committed and pending 20-bar candle states.
 */
#pragma once
#include "UKivSignalMonthCandle.h"

class TBigCeilSignal : public TMonthCandleSignal {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    int FBC20 = 0, FOldBC20 = 0;
};
