#pragma once
// "데이매도", on 5-minute charts: sells on bearish bars that close above the
// previous day's close, each later one of the same day closing higher than
// the last one marked.
#include "UKivSignalFrame.h"

class TDaySellSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue*, int iPeriod, int iStep, std::string& Refusal);
    void Reset() override;
    void Execute(int Index) override;

private:
    void CalcVip1();

    // The number of days in the day aggregate minus 2, as last seen.
    int FDayPos = 0;
    // The close of the last marked bar of the day (0: none).
    double FClearPrice = 0;
    // The bar carries a mark.
    bool FSignal = false;
};
