#pragma once
// "색깔매매": futures entries ("LeverInver") from a candle across the 20-bar
// average together with the 30-minute trend, above or below the 60- or
// 240-bar average; buys and sells alternate, and a further candle in the
// direction of the position adds a mark "청산". The first bar of a trading
// day carries "G" after its label.
#include "UKivSignalFrame.h"

class TColorTradeSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int, int, std::string& Refusal);
    void Reset() override;
    void Execute(int Index) override;

private:
    int FSignal1 = 0, FSignal1_1 = 0, FMa30Signal = 0, FMa30Signal_1 = 0, FBC20 = 0, FOldBC20 = 0;
};
