/*
 * Computes the price oscillator and its EMA signal. Reset reads the three periods and clears FRun.
 * Execute takes simple averages of the closes over the short and long periods, expresses their gap
 * in percent of the short one, and passes it to CalcEMA with the previous signal from FRun.
 */
#include "UKivFuncPRI_OSC.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TPRI_OSCfunction = MakeFunctionClass<::TPRI_OSCfunction>("TPRI_OSCfunction");
}  // namespace kivclass

void TPRI_OSCfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "추세 지표", "Price Ocillator", ctChart, csChart, false);
}

void TPRI_OSCfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("PRI_OSC", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000080));
    if (Item.Period > 0) {
        Item.AddVar("단기", N(5));
        Item.AddVar("장기", N(20));
        Item.AddVar("시그널", N(9));
    }
    if (Item.Period > 0) {
        // The zero base line marks where the two averages are equal.
        Item.AddBase("기준", 0.0, 0, 1, 0, false);
    }
}

void TPRI_OSCfunction::Reset()
{
    FPlotPriOsc = FindPlot("PRI_OSC");
    FPlotSignal = FindPlot("SIGNAL");
    FShort = GetVarToInt("단기", 0);
    FLong = GetVarToInt("장기", 0);
    FSignal = GetVarToInt("시그널", 0);
    FRun.Clear();
    TInterFunction::Reset();
}

void TPRI_OSCfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FRun.Begin(FIsAdd);
    // Bars up to 60 are never plotted, whatever the periods.
    if (!PeriodsValid({FShort, FLong, FSignal}) || Index <= 60) return;
    const double s = Ma(FC, FShort);
    const double l = Ma(FC, FLong);
    // The short average is the denominator.
    if (s <= 0) return;
    // Example: short average 105 and long average 100 give (105 - 100) / 105 * 100, about 4.76.
    const double osc = (s - l) / s * 100.0;
    const double signal = CalcEMA(Index, FSignal, osc, FRun.Prev(PreSig));
    FRun.Set(PreSig, signal);
    Plot(osc, FPlotPriOsc, -1);
    Plot(signal, FPlotSignal, -1);
}
