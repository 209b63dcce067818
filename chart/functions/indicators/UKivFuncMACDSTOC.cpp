/*
 * Computes each bar's MACD into FMACDList and draws a slow stochastic of it. The raw value places
 * the latest MACD within the list's range, and SlowStep smooths it into K and D. The two averages,
 * K and D are carried between bars in FRun, which Begin opens on every Execute. Reset clears FRun
 * and the list.
 */
#include "UKivFuncMACDSTOC.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TMACDSTOCfunction = MakeFunctionClass<::TMACDSTOCfunction>("TMACDSTOCfunction");
}  // namespace kivclass

void TMACDSTOCfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "2차파생 지표", "MACDSTOC", ctChart, csChart, true);
}

void TMACDSTOCfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("STOC_DSLW", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("STOC_KSLW", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    if (Item.Period > 0) {
        Item.AddVar("기간", N(14));
        Item.AddVar("K기간", N(3));
        Item.AddVar("D기간", N(3));
        Item.AddVar("단기", N(12));
        Item.AddVar("장기", N(26));
    }
    if (Item.Period > 0) {
        Item.AddBase("상단", 80.0, 0, 1, 0, false);
        Item.AddBase("하단", 20.0, 0, 1, 0, false);
    }
}

void TMACDSTOCfunction::Reset()
{
    FPlotStocDslw = FindPlot("STOC_DSLW");
    FPlotStocKslw = FindPlot("STOC_KSLW");
    FPeriod = GetVarToInt("기간", 0);
    FK = GetVarToInt("K기간", 0);
    FD = GetVarToInt("D기간", 0);
    FShort = GetVarToInt("단기", 0);
    FLong = GetVarToInt("장기", 0);
    FRun.Clear();
    FMACDList.clear();
    TInterFunction::Reset();
}

void TMACDSTOCfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FRun.Begin(FIsAdd);
    // The list grows before any early return, so the view below always covers Index + 1 entries.
    if (FMACDList.size() < static_cast<size_t>(Index) + 1) FMACDList.resize(static_cast<size_t>(Index) + 1);
    if (!PeriodsValid({FPeriod, FK, FD, FShort, FLong}) || Index <= 1) return;
    // The averages are first updated on bar 2, from 0: the first MACD
    // values are large and decay.
    double es = FRun.Prev(PreSAvg), el = FRun.Prev(PreLAvg);
    const double macd = MacdStep(Index, FShort, FLong, Col(FC)[Index], es, el);
    FMACDList[Index] = macd;
    FRun.Set(PreSAvg, es);
    FRun.Set(PreLAvg, el);
    // Bars 0 and 1 and positions before the first bar count as 0.
    const TColumnView list(FMACDList.data(), Index + 1);
    double raw = 0;
    // The MACD list serves as both the high and the low series. A false result skips the update of
    // K and D and both plots.
    if (!StochasticRaw(list, list, macd, Index, FPeriod, raw)) return;
    double k = FRun.Prev(PreK), d = FRun.Prev(PreD);
    // k and d come in as the previous bar's values and leave updated.
    SlowStep(Index, FK, FD, raw, k, d);
    FRun.Set(PreK, k);
    FRun.Set(PreD, d);
    // D goes to STOC_DSLW and K goes to STOC_KSLW.
    Plot(d, FPlotStocDslw, -1);
    Plot(k, FPlotStocKslw, -1);
}
