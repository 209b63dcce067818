#pragma once
// "기준선": a line at a level the user types in the indicator settings. On
// the last bar it blinks while the price is within 0.03 % of the level and
// sounds the chart's buy sound (price at or below the level) or sell sound
// (above), ten times in a row at most. Its legend shows the level. A chart
// may hold several of them.
#include "UKivSubLineFrame.h"

class TBaseSubLine : public TSubLineFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;

private:
    int FSound = 0;
};
