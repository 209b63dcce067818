#pragma once
// "추세선": on minute charts, a blue line at the 4-day average of the daily
// closes ending at the last finished day.
#include "UKivSubLineFrame.h"

class TTrendSubLine : public TSubLineFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;
};
