#pragma once
// "시가": the opening price of the month (day and week charts), of the year
// (month charts) or of the day (minute and tick charts, from the price
// board), blue while the price stands at or below it and red above it, with
// the caption "바람의방향" pointing the way. In mode "깜박" the line blinks
// while the price is within 0.06 % of the level and sounds the chart's sell
// sound (price above) or buy sound (at or below), ten times in a row at most.
#include "UKivSubLineFrame.h"

class TOpenSubLine : public TSubLineFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;

private:
    int FSound = 0;
};
