/*
 * Computes the fast stochastic: the raw position of the close in the high-low range of the last
 * D기간 bars, plus an exponential smoothing of it over K기간 bars. Reset looks up both plots, reads
 * the two periods and clears FRun. Execute gets the raw value from StochasticRaw, then smooths it
 * with CalcEMA, starting from the value the previous bar stored under PreAvg.
 */
#include "UKivFuncSTOC_FST.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TSTOC_FSTfunction = MakeFunctionClass<::TSTOC_FSTfunction>("TSTOC_FSTfunction");
}  // namespace kivclass

void TSTOC_FSTfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "변동성 지표", "Soch fast", ctChart, csChart, true);
}

void TSTOC_FSTfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("STOC_FST", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("STOC_KFST", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    if (Item.Period > 0) {
        Item.AddVar("D기간", N(5));
        Item.AddVar("K기간", N(3));
    }
    if (Item.Period > 0) {
        Item.AddBase("상단", 80.0, 0, 1, 0, false);
        Item.AddBase("하단", 20.0, 0, 1, 0, false);
    }
}

void TSTOC_FSTfunction::Reset()
{
    FPlotStocFst = FindPlot("STOC_FST");
    FPlotStocKfst = FindPlot("STOC_KFST");
    FPeriod = GetVarToInt("D기간", 0);
    FK = GetVarToInt("K기간", 0);
    FRun.Clear();
    TInterFunction::Reset();
}

void TSTOC_FSTfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // Begin comes before every early return, so it is called on each execution, including those
    // that plot nothing.
    FRun.Begin(FIsAdd);
    if (!PeriodsValid({FPeriod, FK})) return;
    double fast = 0;
    if (!StochasticRaw(Col(FH), Col(FL), Col(FC)[Index], Index, FPeriod, fast)) return;
    const double k = CalcEMA(Index, FK, fast, FRun.Prev(PreAvg));
    // The smoothed value is stored so that the next bar's CalcEMA continues from it.
    FRun.Set(PreAvg, k);
    Plot(fast, FPlotStocFst, -1);
    Plot(k, FPlotStocKfst, -1);
}
