/*
 * Registers the 파동고저 function with one line plot and, for each bar, compares the bar's low and
 * high from FL and FH with the kept running values. It plots at that bar whichever side moved and
 * zeroes the other side's kept value. FState holds the values after the current bar and FOldState
 * those the earlier bars left, so Reset must run before Execute to find the plot and clear both.
 */
#include "UKivFuncWaveHighLow.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TWaveHighLowFunction =
    MakeFunctionClass<::TWaveHighLowFunction>("TWaveHighLowFunction");
}  // namespace kivclass

void TWaveHighLowFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "시장 지표", "파동고저", ctChart, csChart, false);
}

void TWaveHighLowFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("파동고저", "LINE", 1), {ltTitle, ltValue});
}

void TWaveHighLowFunction::Reset()
{
    FPlot = FindPlot("파동고저");
    FState = FOldState = TState{};
    TInterFunction::Reset();
}

void TWaveHighLowFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue) return;
    // A repeat of the bar starts again from what the bars before it left.
    if (FIsAdd) FOldState = FState;
    FState = FOldState;
    const double low = FL->GetValue(Index), high = FH->GetValue(Index);
    bool newLow = false, newHigh = false;
    if (FState.LowReset || low < FState.Low) {
        FState.Low = low;
        newLow = true;
    }
    if (FState.HighReset || high > FState.High) {
        FState.High = high;
        newHigh = true;
    }
    if (newLow) {
        Plot(low, FPlot, Index);
        FState.HighReset = true;
        FState.High = 0;
    }
    if (newHigh) {
        Plot(high, FPlot, Index);
        FState.LowReset = true;
        FState.Low = 0;
    }
}
