/*
 * Registers and runs Elder Ray Bull, which matches the Bear indicator except that it passes the
 * high. Reset reads the 기간 length and clears the running store. On each bar, Execute feeds the
 * previous average, the close and the high to ElderStep. It keeps the new average and, after bar
 * 2, plots the power as up/down bars coloured by sign.
 */
#include "UKivFuncERBULL.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TERBULLFunction = MakeFunctionClass<::TERBULLFunction>("TERBULLFunction");
}  // namespace kivclass

void TERBULLFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "변동성 지표", "Elder Ray Bull", ctChart, csChart, true);
}

void TERBULLFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("Elder Ray Bull", "UPDOWN", 1);
    // The length variable and base line are registered only when the period is positive.
    if (Item.Period > 0) {
        Item.AddVar("기간", N(13));
    }
    if (Item.Period > 0) {
        Item.AddBase("기준", 0.0, 0, 1, 0, false);
    }
}

void TERBULLFunction::Reset()
{
    FPlotElderRayBull = FindPlot("Elder Ray Bull");
    FPeriod = GetVarToInt("기간", 0);
    FRun.Clear();
    TInterFunction::Reset();
}

void TERBULLFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FRun.Begin(FIsAdd);
    // With an invalid length, nothing is computed or drawn.
    if (!PeriodsValid({FPeriod})) return;
    // The average carried from the last bar is kept across a repeat by Begin with FIsAdd.
    double average = FRun.Prev(PreAvg), power = 0;
    if (!ElderStep(Index, FPeriod, Col(FC)[Index], Col(FH)[Index], average, power)) return;
    FRun.Set(PreAvg, average);
    // The first three bars only warm up the average.
    if (Index <= 2) return;
    PlotEx(power, FPlotElderRayBull, UpDownColor(power));
}
