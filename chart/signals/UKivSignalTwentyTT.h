#pragma once
// "20TT": a double bottom (buy "매수") or double top (sell "매도") of the
// 20-bar average on any chart, judged on every bar on its own.
#include "UKivSignalFrame.h"

class TTwentyTTSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int, int, std::string&) { return Value != nullptr; }

    void Execute(int Index) override;
};
