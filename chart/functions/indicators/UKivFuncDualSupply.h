#pragma once
// "장단기수급": on daily charts, the short term as the sign of the day's
// foreign plus institutional net buying (the "단기" strip above 0) and the
// long term as the direction of the month's candle so far (the "장기" strip
// below 0).
#include "UKivFuncInter.h"

class TDualSupplyFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);

    void Initialize() override;
    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotShort, FPlotLong;
    TColor FColor1 = clSignalYellow, FOldColor1 = clSignalYellow;  // short term: this bar, the bar before
    TColor FColor2 = clSignalYellow, FOldColor2 = clSignalYellow;  // long term
};
