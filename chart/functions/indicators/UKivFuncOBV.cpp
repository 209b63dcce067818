/*
 * Computes on-balance volume and an EMA signal of it. Reset finds the plots, reads the signal
 * period and clears FRun. Execute starts the balance at 0 on bar 0, then moves it by each bar's
 * volume in the close's direction, and stores balance and signal in FRun for the next bar to read.
 */
#include "UKivFuncOBV.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TOBVfunction = MakeFunctionClass<::TOBVfunction>("TOBVfunction");
}  // namespace kivclass

void TOBVfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "거래량 지표", "OBV", ctChart, csChart, true);
}

void TOBVfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("OBV", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    if (Item.Period > 0) {
        Item.AddVar("시그널", N(9));
    }
}

void TOBVfunction::Reset()
{
    FPlotObv = FindPlot("OBV");
    FPlotSignal = FindPlot("SIGNAL");
    FSignal = GetVarToInt("시그널", 0);
    FRun.Clear();
    TInterFunction::Reset();
}

void TOBVfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FRun.Begin(FIsAdd);
    // Every run starts the balance from 0 on its first bar.
    if (Index == 0) {
        FRun.Set(PreOBV, 0);
        return;
    }
    // An invalid signal period skips the bar, leaving FRun without this bar's balance.
    if (!PeriodsValid({FSignal})) return;
    const TColumnView c = Col(FC), v = Col(FV);
    double obv = FRun.Prev(PreOBV);
    // A rising close adds the bar's volume, a falling one subtracts it, and an unchanged close
    // keeps the balance. For example, closes 10 then 11 with volume 500 take a balance of 2000 to
    // 2500.
    if (c[Index] > c[Index - 1]) obv += v[Index];
    else if (c[Index] < c[Index - 1]) obv -= v[Index];
    // CalcEMA gets the new balance and the previous signal held in FRun.
    const double signal = CalcEMA(Index, FSignal, obv, FRun.Prev(PreSig));
    FRun.Set(PreOBV, obv);
    FRun.Set(PreSig, signal);
    Plot(obv, FPlotObv, -1);
    Plot(signal, FPlotSignal, -1);
}
