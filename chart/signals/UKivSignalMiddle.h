#pragma once
// The middle-line rule "중방": a candle that crosses the 20-bar average
// against the order of the 20- and 60-bar averages. Shared by "중방" and the
// "중방" signal of "레인단타".
#include "UKivSignalFrame.h"

namespace signalrule {

// The direction of a middle-line mark: 1 (buy) for a bullish candle state
// (2) while the 20-bar average lies under the 60-bar one and the position
// (Committed) is not long, -1 for the mirror, 0 otherwise (equal averages
// give neither).
inline int MiddleDirection(int Committed, double MA20, double MA60, int CandleState)
{
    if (Committed != 1 && MA20 < MA60 && CandleState == 2) return 1;
    if (Committed != -1 && MA20 > MA60 && CandleState == 1) return -1;
    return 0;
}

}  // namespace signalrule

// "중방": on tick charts, a candle whose body lies two thirds across the
// 20-tick average against the order of the 20- and 60-tick averages, marked
// with its close; buys and sells alternate.
class TMiddleSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue*, int iPeriod, int, std::string& Refusal);
    void Reset() override;
    void Execute(int Index) override;

private:
    int FSignal = 0, FSignal_1 = 0, FBC20 = 0, FOldBC20 = 0;
};
