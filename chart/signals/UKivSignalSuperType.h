#pragma once
// "슈퍼사이클": on monthly charts of the sector indices, a buy on a bullish
// month while the 12-month up-ratio is low (not above 25 for both this month
// and the month before), never on two months in a row.
#include "UKivSignalMonthState.h"

// The state: the bar before bought.
class TSuperTypeSignal : public TMonthStateSignal<bool> {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int, std::string& Refusal);
    void Execute(int Index) override;
};
