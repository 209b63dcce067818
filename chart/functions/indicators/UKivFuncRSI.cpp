/*
 * Computes RSI from the one-bar rises and falls of the close summed over FPeriod bars, which
 * StrengthIndex turns into a value. An EMA signal of it is kept in FRun.
 */
#include "UKivFuncRSI.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TRSIfunction = MakeFunctionClass<::TRSIfunction>("TRSIfunction");
}  // namespace kivclass

void TRSIfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "변동성 지표", "RSI", ctChart, csChart, true);
}

void TRSIfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("RSI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    if (Item.Period > 0) {
        Item.AddVar("기간", N(14));
        Item.AddVar("시그널", N(9));
    }
    if (Item.Period > 0) {
        // Base lines at 30 and 70 bound the indicator's range.
        Item.AddBase("하단", 30.0, 0, 1, 0, false);
        Item.AddBase("상단", 70.0, 0, 1, 0, false);
    }
}

void TRSIfunction::Reset()
{
    FPlotRsi = FindPlot("RSI");
    FPlotSignal = FindPlot("SIGNAL");
    FPeriod = GetVarToInt("기간", 0);
    FSignal = GetVarToInt("시그널", 0);
    FRun.Clear();
    TInterFunction::Reset();
}

void TRSIfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FRun.Begin(FIsAdd);
    // Bars up to FPeriod + 3 are never plotted.
    if (!PeriodsValid({FPeriod, FSignal}) || Index <= FPeriod + 3) return;
    // Plain sums of the window's changes, not smoothed averages.
    double rsi = 0;
    // When StrengthIndex returns false the bar is left unplotted and the signal in FRun is not
    // updated.
    if (!StrengthIndex(SumMoves(Col(FC), Index, FPeriod, 1), rsi)) return;
    const double signal = CalcEMA(Index, FSignal, rsi, FRun.Prev(PreSig));
    FRun.Set(PreSig, signal);
    Plot(rsi, FPlotRsi, -1);
    Plot(signal, FPlotSignal, -1);
}
