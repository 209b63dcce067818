#pragma once
// "전일종가": a black line at the previous day's close of the price board.
#include "UKivSubLineFrame.h"

class TPrePriceSubLine : public TSubLineFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Execute(int Index) override;
};
