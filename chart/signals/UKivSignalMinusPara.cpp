/*
 * Registers the sell system "음포선" behind the month gate of TMonthCandleSignal. On each bar it
 * judges the monthly closes and opens. A bearish engulfing month that passes the 6-month wave test
 * and the 12-month strength test gives the sell and marks the month as done.
 */
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalMinusPara.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TMinusParaSignal = MakeFunctionClass<::TMinusParaSignal>("TMinusParaSignal");
}  // namespace kivclass

void TMinusParaSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "음포선", ctSignal, csCandle, true);
}

void TMinusParaSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("음포선", "SELLBUY", 1), {ltStrategy});
}

void TMinusParaSignal::Reset() { TMonthCandleSignal::Reset(); }

void TMinusParaSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (!OpenMonth()) return;
    const int n = FMonC ? FMonC->Count() : 0;
    // The 12-month Simrido at the current month needs twelve earlier months, hence 13.
    if (n < 13) {
        FError = true;
        return;
    }
    // S: the current, possibly unfinished month.
    const int s = n - 1;
    const double c = FMonC->GetValue(s), o = FMonO->GetValue(s);
    const double cp = FMonC->GetValue(s - 1), op = FMonO->GetValue(s - 1);
    // Bearish current month, bullish previous one, current body covering it: for example previous
    // open 100, close 110 against current open 112, close 98.
    const bool engulfing = c < o && cp > op && op > c && cp < o;
    bool marked = false;
    if (engulfing) {
        const int wave = MaWave(FMonC, s, 6);
        marked = wave >= 1 && wave <= 4 && Simrido(FMonC, s, 12) > 50;
    }
    if (marked) {
        Sell("음포선", 0, "");
        MarkMonth();
    } else {
        NotSellBuy("음포선", -1);
    }
}
