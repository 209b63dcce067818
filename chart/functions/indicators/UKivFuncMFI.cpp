/*
 * Computes a money flow index over FPeriod bars from typical price times volume. An exponential
 * signal line is carried in FRun between bars.
 */
#include "UKivFuncMFI.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TMFIfunction = MakeFunctionClass<::TMFIfunction>("TMFIfunction");
}  // namespace kivclass

void TMFIfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "거래량 지표", "MFI", ctChart, csChart, true);
}

void TMFIfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("MFI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    if (Item.Period > 0) {
        Item.AddVar("기간", N(14));
        Item.AddVar("시그널", N(9));
    }
}

void TMFIfunction::Reset()
{
    FPlotMfi = FindPlot("MFI");
    FPlotSignal = FindPlot("SIGNAL");
    FPeriod = GetVarToInt("기간", 0);
    FSignal = GetVarToInt("시그널", 0);
    FRun.Clear();
    TInterFunction::Reset();
}

void TMFIfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FRun.Begin(FIsAdd);
    // With period 14 the first value is on bar 19, so the earliest bar read, Index - FPeriod, is 5
    // or later.
    if (!PeriodsValid({FPeriod, FSignal}) || Index < FPeriod + 5) return;
    const TColumnView c = Col(FC), h = Col(FH), l = Col(FL), v = Col(FV);
    auto typical = [&](int k) { return (c[k] + h[k] + l[k]) / 3.0; };
    double positive = 0, negative = 0;
    for (int k = Index - FPeriod + 1; k <= Index; ++k) {
        const double tp = typical(k), before = typical(k - 1);
        // A bar whose typical price equals the previous one adds to neither flow.
        if (tp > before) positive += tp * v[k];
        else if (tp < before) negative += tp * v[k];
    }
    // Without negative flow nothing is plotted and the signal is not advanced.
    if (!(negative > 0)) return;
    // A positive flow of 300 and a negative flow of 100 give 100 - 100 / 4 = 75.
    const double mfi = 100.0 - 100.0 / (positive / negative + 1.0);
    const double signal = CalcEMA(Index, FSignal, mfi, FRun.Prev(PreSig));
    FRun.Set(PreSig, signal);
    Plot(mfi, FPlotMfi, -1);
    Plot(signal, FPlotSignal, -1);
}
