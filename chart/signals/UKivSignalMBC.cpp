/*
 * Registers the "추세전환" system and marks the month's candle against its 6-month average on each
 * bar. Execute picks the path by period: the day-chart path (period 1) reads the monthly
 * aggregate, and the month-chart path (period 3) reads the bars. Both paths first commit the state
 * the bar before left, then compute the candle state, then let Marks turn it into a buy, a sell or
 * a cleared mark on the system's plot.
 */
#include "UKivSignalMBC.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TMBCSignal = MakeFunctionClass<::TMBCSignal>("TMBCSignal");
}  // namespace kivclass

void TMBCSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "추세전환", ctSignal, csCandle, true);
}

void TMBCSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("추세전환", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TMBCSignal::Reset()
{
    FPlot = FindPlot("추세전환");
    FUseMon = true;
    FSignal = FSignal_1 = FBC6 = FOldBC6 = 0;
    TInterFunction::Reset();
}

void TMBCSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    switch (Period()) {
    case 1:
        CalcVip1();
        break;
    case 3:
        CalcVip2();
        break;
    default:
        if (Index < 40) FError = true;
        break;
    }
}

void TMBCSignal::Commit()
{
    // Only a new bar commits, so repeated updates of one bar all start from the values the bars
    // before it left.
    if (!FIsAdd) return;
    CommitPair(FSignal, FSignal_1);
    CommitCandle(FBC6, FOldBC6);
}

void TMBCSignal::CalcVip1()
{
    Commit();
    if (!FMonC || FMonC->Count() < 7) {
        FError = true;
        return;
    }
    const int last = FMonC->Count() - 1;
    const double m6 = Ma(FMonC, last, 6);
    MaUpDown(FC, FIndex, 20);  // keeps the first bars of the chart silent
    FOldBC6 = CandleState(FMonO->GetValue(last), FMonC->GetValue(last), m6, FBC6);
    Marks();
}

void TMBCSignal::CalcVip2()
{
    Commit();
    if (FIndex < 20) {
        FError = true;
        return;
    }
    FOldBC6 = CandleState(O(), C(), Ma(FC, 6), FBC6);
    Marks();
}

void TMBCSignal::Marks()
{
    // Candle state 2 buys at the bar's low and state 1 sells at its high; any other value clears
    // the bar's mark and sets the pending position to neutral.
    if (FOldBC6 == 2) {
        FSignal_1 = 1;
        PlotBuy(FPlot, FL->GetValue(FIndex), 2, "매수", -1);
    } else if (FOldBC6 == 1) {
        FSignal_1 = -1;
        PlotSell(FPlot, FH->GetValue(FIndex), 2, "매도", -1);
    } else {
        FSignal_1 = 0;
        PlotNotSellBuy(FPlot, -1);
    }
}
