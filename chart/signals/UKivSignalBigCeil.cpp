/*
 * Registers "대천정" and gives at most one sell a month. The 20-bar candle state is kept up on every
 * bar; the month test follows only when OpenMonth passes, and MarkMonth records the sell.
 */
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalBigCeil.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TBigCeilSignal = MakeFunctionClass<::TBigCeilSignal>("TBigCeilSignal");
}  // namespace kivclass

void TBigCeilSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "대천정", ctSignal, csCandle, true);
}

void TBigCeilSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("대천정", "SELLBUY", 1), {ltStrategy});
}

void TBigCeilSignal::Reset()
{
    FBC20 = FOldBC20 = 0;
    TMonthCandleSignal::Reset();
}

void TBigCeilSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    // On a new bar the previous bar's pending candle state is committed first.
    if (FIsAdd) signalrule::CommitCandle(FBC20, FOldBC20);
    // The candle state runs on every bar, before the month gate.
    const double ma20 = Ma(FC, 20);
    FOldBC20 = signalrule::CandleState(O(), C(), ma20, FBC20);
    if (!OpenMonth() || FError) return;
    const int n = FMonC ? FMonC->Count() : 0;
    // Needs 14 monthly buckets; Simrido reads 12 of them, ending at the month before the current
    // one.
    if (n < 14) {
        FError = true;
        return;
    }
    const bool bearishMonth = FMonC->GetValue(n - 1) < FMonO->GetValue(n - 1);
    // Sell when the current month is down, the Simrido reading is at least 75, and the candle
    // state is 1.
    if (bearishMonth && Simrido(FMonC, n - 2, 12) >= 75 && FOldBC20 == 1) {
        Sell("대천정", 2, "");
        MarkMonth();
    } else {
        NotSellBuy("대천정", -1);
    }
}
