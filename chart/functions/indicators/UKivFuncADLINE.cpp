/*
 * Computes the accumulation/distribution line bar by bar and an exponential signal line of it.
 * RegClass and RegSetup give the setup item the two plots, the signal period and two base lines.
 * Reset must run before Execute because it looks up the plot handles and the period and clears the
 * two running values. Execute then carries the running total and the previous signal from bar to
 * bar through FRun.
 */
#include "UKivFuncADLINE.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TADLINEfunction = MakeFunctionClass<::TADLINEfunction>("TADLINEfunction");
}  // namespace kivclass

void TADLINEfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "추세 지표", "AD LINE", ctChart, csChart, true);
}

void TADLINEfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("ADLINE", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddVar("시그널기간", N(10));
    Item.AddBase("하단", 10.0, 0, 1, 0, false);
    Item.AddBase("상단", 50.0, 0, 1, 0, false);
}

void TADLINEfunction::Reset()
{
    FPlotAdline = FindPlot("ADLINE");
    FPlotSignal = FindPlot("SIGNAL");
    FSignal = GetVarToInt("시그널기간", 0);
    FRun.Clear();
    TInterFunction::Reset();
}

void TADLINEfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FRun.Begin(FIsAdd);
    // The line starts from 0 on the first bar of every run.
    if (Index == 0) {
        FRun.Set(PreSig, 0);
        FRun.Set(PreADVal, 0);
        return;
    }
    if (!PeriodsValid({FSignal})) return;
    const TColumnView o = Col(FO), h = Col(FH), l = Col(FL), c = Col(FC), v = Col(FV);
    const double range = h[Index] - l[Index];
    // A bar whose high equals its low would divide by zero, so it sets and plots nothing.
    if (!(range > 0)) return;
    // The close's place is measured from the open, not from the low.
    const double ad = FRun.Prev(PreADVal) + v[Index] * (c[Index] - o[Index]) / range;
    const double signal = CalcEMA(Index, FSignal, ad, FRun.Prev(PreSig));
    FRun.Set(PreADVal, ad);
    FRun.Set(PreSig, signal);
    Plot(ad, FPlotAdline, -1);
    Plot(signal, FPlotSignal, -1);
}
