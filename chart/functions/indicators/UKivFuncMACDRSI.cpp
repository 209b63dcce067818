/*
 * Computes each bar's MACD into FMACDList, then the RSI of that list's moves and an exponential
 * signal of the RSI. The running averages live in FRun, which each Execute opens with Begin before
 * reading Prev and writing Set. Reset clears FRun and the list, so a rerun starts from zero.
 */
#include "UKivFuncMACDRSI.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TMACDRSIfunction = MakeFunctionClass<::TMACDRSIfunction>("TMACDRSIfunction");
}  // namespace kivclass

void TMACDRSIfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "2차파생 지표", "MACD+RSI", ctChart, csChart, true);
}

void TMACDRSIfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("MACDRSI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    if (Item.Period > 0) {
        Item.AddVar("RSI기간", N(14));
        Item.AddVar("단기", N(12));
        Item.AddVar("장기", N(26));
        Item.AddVar("시그널", N(9));
    }
    if (Item.Period > 0) {
        Item.AddBase("하단", 30.0, 0, 1, 0, false);
        Item.AddBase("상단", 70.0, 0, 1, 0, false);
    }
}

void TMACDRSIfunction::Reset()
{
    FPlotMacdrsi = FindPlot("MACDRSI");
    FPlotSignal = FindPlot("SIGNAL");
    FRsi = GetVarToInt("RSI기간", 0);
    FShort = GetVarToInt("단기", 0);
    FLong = GetVarToInt("장기", 0);
    FSignal = GetVarToInt("시그널", 0);
    FRun.Clear();
    FMACDList.clear();
    TInterFunction::Reset();
}

void TMACDRSIfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FRun.Begin(FIsAdd);
    // The list grows before the period check, so FMACDList[Index] exists even on bars that return
    // early; unfilled entries stay 0.
    if (FMACDList.size() < static_cast<size_t>(Index) + 1) FMACDList.resize(static_cast<size_t>(Index) + 1);
    if (!PeriodsValid({FRsi, FShort, FLong, FSignal})) return;
    double es = FRun.Prev(PreSAvg), el = FRun.Prev(PreLAvg);
    FMACDList[Index] = MacdStep(Index, FShort, FLong, Col(FC)[Index], es, el);
    FRun.Set(PreSAvg, es);
    FRun.Set(PreLAvg, el);
    // With a long period of 26, the RSI starts on bar 37.
    if (Index <= FLong + 10) return;
    double rsi = 0;
    // The RSI reads only the first Index + 1 entries; a false result leaves the signal unchanged.
    if (!StrengthIndex(SumMoves(TColumnView(FMACDList.data(), Index + 1), Index, FRsi, 1), rsi)) return;
    const double signal = CalcEMA(Index, FSignal, rsi, FRun.Prev(PreSig));
    FRun.Set(PreSig, signal);
    // The signal is updated before plotting starts, so it has already run for several bars by the
    // first plotted one.
    if (Index <= FRsi + 10) return;
    Plot(rsi, FPlotMacdrsi, -1);
    Plot(signal, FPlotSignal, -1);
}
