#pragma once
// "5TT": on day charts, a double bottom (buy "매수") or double top (sell
// "매도") of the 5-bar average, judged on every bar on its own.
#include "UKivSignalFrame.h"

class TFiveTTSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int, std::string& Refusal);
    void Execute(int Index) override;
};
