#pragma once
// "추세이탈(손등형)": on daily charts, one sell a month when the close falls
// under the closes of six or seven months ago and under the six-month
// average, in a month that is down so far, below the 5-bar average.
#include "UKivSignalMonthState.h"

struct TBackHandState {
    bool Sold = false;  // the month has its sell
    int Month = 0;      // YYYYMM of the last bar executed
};

class TBackHandSignal : public TMonthStateSignal<TBackHandState> {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Execute(int Index) override;
};
