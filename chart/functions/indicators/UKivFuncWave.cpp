/*
 * Each bar compares the short and the long average of the closes. The band between them is
 * coloured by their order. A buy or sell mark is placed at the short average when the order
 * differs from the last non-zero order of an earlier bar.
 */
#include "UKivFuncWave.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TWaveFunction = MakeFunctionClass<::TWaveFunction>("TWaveFunction");
}  // namespace kivclass

void TWaveFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "물결", ctChart, csCandle, true);
    Item.SingleLegend = true;
}

void TWaveFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    struct Defaults {
        int Start, Gap, Extra;
    };
    // The defaults for the start, gap and extra lengths depend on the chart period; unlisted
    // periods keep 20, 2 and 40.
    Defaults d{20, 2, 40};
    switch (Item.Period) {
    case 1: d = {120, 2, 120}; break;
    case 2: d = {26, 2, 26}; break;
    case 3: d = {24, 2, 48}; break;
    case 4: d = {10, 2, 10}; break;
    case 6: d = {60, 8, 180}; break;
    default: break;
    }
    Item.AddVar("시작", N(d.Start));
    Item.AddVar("간격", N(d.Gap));
    Item.AddVar("기간", N(d.Extra));
    // The band and its marks.
    Item.AddPlot("신물결", "HIGHLOW", 1);
    Item.AddPlot("물결신호", "SELLBUY", 1);
}

void TWaveFunction::Reset()
{
    FPlotWave = FindPlot("신물결");
    FPlotMarks = FindPlot("물결신호");
    FStart = GetVarToInt("시작", 0);
    FPeriod = GetVarToInt("기간", 0);
    // Both start at zero, so the first bar with an order gets a mark.
    FSignal = FOldSignal = 0;
    TInterFunction::Reset();
}

void TWaveFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue) return;
    CalcBand(Index);
}

void TWaveFunction::CalcBand(int Index)
{
    // On an appended bar, the previous bar's order becomes the reference if it is non-zero.
    // Recalculating the current bar keeps the reference, so the bar's own order never cancels its
    // mark.
    if (FIsAdd && FSignal != FOldSignal && FSignal != 0) FOldSignal = FSignal;
    if (FStart <= 0 || FPeriod <= 0) {
        FError = true;
        return;
    }
    const double a = Ma(FC, Index, FStart), b = Ma(FC, Index, FStart + FPeriod);
    TColor colour = clSignalYellow;
    FSignal = 0;
    if (a > b) {
        FSignal = 2;
        colour = clSignalRed;
    } else if (a < b) {
        FSignal = 1;
        colour = clSignalBlue;
    }
    PlotRange(a, b, FPlotWave, colour);
    // An equal bar never becomes the reference, so orders of 2, 0 and then 2 give one buy mark,
    // not two.
    if (FSignal != FOldSignal && FSignal == 2)
        PlotBuy(FPlotMarks, a, 0, "", Index);
    else if (FSignal != FOldSignal && FSignal == 1)
        PlotSell(FPlotMarks, a, 0, "", Index);
}
