#pragma once
// "레인오버": one position on 30-minute charts for leveraged ("레버리지오버")
// and inverse ("인버스오버") entries, from the candle states against the 5-
// and 60-bar averages and the bar's traffic light; mode "2" also follows
// the candle state against the 20-bar average.
#include "UKivSignalFrame.h"

class TRainOverSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);
    void Reset() override;
    void Execute(int Index) override;

private:
    // The bar's traffic light from the 4- and 5-bar directions of the closes.
    void CalcMin();
    void CalcVip1();

    int FSignal = 0, FSignal_1 = 0;
    int FBC5 = 0, FOldBC5 = 0, FBC20 = 0, FOldBC20 = 0, FBC60 = 0, FOldBC60 = 0;
    TColor FSignalColor = clSignalYellow, FOldSignalColor = clSignalYellow;
};
