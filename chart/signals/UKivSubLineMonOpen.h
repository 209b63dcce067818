#pragma once
// "월시가": the opening price of the month of the last bar, blue while the
// price stands at or below it and red above it. Only the last bar sets it.
#include "UKivSubLineFrame.h"

class TMonOpenSubLine : public TSubLineFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Execute(int Index) override;
};
