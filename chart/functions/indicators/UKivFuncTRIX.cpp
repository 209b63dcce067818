/*
 * Registers "TRIX" with a TRIX line, a signal line, the inputs "기간" and "시그널기간", and two bases.
 * Each bar chains three exponential averages of the close. The third average's percent change
 * against its value on the bar before is TRIX, and an exponential average of TRIX is the signal.
 * All four values of the bar before are carried in FRun.
 */
#include "UKivFuncTRIX.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TTRIXfunction = MakeFunctionClass<::TTRIXfunction>("TTRIXfunction");
}  // namespace kivclass

void TTRIXfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "추세 지표", "TRIX", ctChart, csChart, true);
}

void TTRIXfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("TRIX", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddVar("기간", N(12));
    Item.AddVar("시그널기간", N(9));
    Item.AddBase("하단", 10.0, 0, 1, 0, false);
    Item.AddBase("상단", 50.0, 0, 1, 0, false);
}

void TTRIXfunction::Reset()
{
    FPlotTrix = FindPlot("TRIX");
    FPlotSignal = FindPlot("SIGNAL");
    FPeriod = GetVarToInt("기간", 0);
    FSignal = GetVarToInt("시그널기간", 0);
    // Clearing FRun makes a new run start without values carried from the previous one.
    FRun.Clear();
    TInterFunction::Reset();
}

void TTRIXfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // Begin runs on every bar, before any early return, so FRun is set up even for bars that plot
    // nothing.
    FRun.Begin(FIsAdd);
    if (!PeriodsValid({FPeriod, FSignal}) || Index < FPeriod) return;
    // The three averages start on bar n from 0 (unless n is below 2).
    const double e1 = CalcEMA(Index, FPeriod, Col(FC)[Index], FRun.Prev(PTRIX1));
    const double e2 = CalcEMA(Index, FPeriod, e1, FRun.Prev(PTRIX2));
    const double e3 = CalcEMA(Index, FPeriod, e2, FRun.Prev(PTRIX3));
    // The third average of the bar before is read before Set overwrites it with this bar's value.
    const double p3 = FRun.Prev(PTRIX3);
    // A carried value of zero or below gives TRIX 0 instead of a division. For example, p3 100 and
    // e3 101 give 1.0.
    const double trix = p3 > 0 ? (e3 - p3) / p3 * 100.0 : 0.0;
    const double signal = CalcEMA(Index, FSignal, trix, FRun.Prev(PSIGNAL));
    FRun.Set(PTRIX1, e1);
    FRun.Set(PTRIX2, e2);
    FRun.Set(PTRIX3, e3);
    FRun.Set(PSIGNAL, signal);
    // The averages are still carried on these bars, but plotting waits until bar FPeriod + 4: with
    // the default 12, that is bar 16.
    if (Index <= FPeriod + 3) return;
    Plot(trix, FPlotTrix, -1);
    Plot(signal, FPlotSignal, -1);
}
