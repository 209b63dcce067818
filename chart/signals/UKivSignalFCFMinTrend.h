#pragma once
// "해선분봉추세": on 30-minute futures charts, a candle whose body lies two
// thirds beyond the 5-bar average in the direction of the 60/230 order,
// marked with its close; mode "2" adds "해선분봉추가" where the bar's light
// changes colour in the direction of the position.
#include "UKivSignalFrame.h"

class TFCFMinTrendSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);
    void Reset() override;
    void Execute(int Index) override;

private:
    int FBC5 = 0, FOldBC5 = 0, FSignal1 = 0, FSignal1_1 = 0;
    TColor FSignalColor = clSignalYellow, FOldSignalColor = clSignalYellow;
};
