/*
 * Computes the slow stochastic: the raw stochastic over 기간 bars, smoothed by SlowStep with the K기간
 * and D기간 periods. Both smoothed values are carried from bar to bar in FRun under PreK and PreD. d
 * is drawn on STOC_DSLW and k on STOC_KSLW. Reset clears FRun and rereads the three periods before
 * any bar runs.
 */
#include "UKivFuncSTOC_SLW.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TSTOC_SLWfunction = MakeFunctionClass<::TSTOC_SLWfunction>("TSTOC_SLWfunction");
}  // namespace kivclass

void TSTOC_SLWfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "변동성 지표", "Soch slow", ctChart, csChart, true);
}

void TSTOC_SLWfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("STOC_DSLW", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("STOC_KSLW", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    if (Item.Period > 0) {
        Item.AddVar("기간", N(5));
        Item.AddVar("K기간", N(3));
        Item.AddVar("D기간", N(3));
    }
    if (Item.Period > 0) {
        Item.AddBase("상단", 80.0, 0, 1, 0, false);
        Item.AddBase("하단", 20.0, 0, 1, 0, false);
    }
}

void TSTOC_SLWfunction::Reset()
{
    FPlotStocDslw = FindPlot("STOC_DSLW");
    FPlotStocKslw = FindPlot("STOC_KSLW");
    FPeriod = GetVarToInt("기간", 0);
    FK = GetVarToInt("K기간", 0);
    FD = GetVarToInt("D기간", 0);
    FRun.Clear();
    TInterFunction::Reset();
}

void TSTOC_SLWfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FRun.Begin(FIsAdd);
    // An invalid period or bar 0 or 1 draws nothing. This check comes after Begin, so the running
    // state is still handled on those bars.
    if (!PeriodsValid({FPeriod, FK, FD}) || Index <= 1) return;
    double raw = 0;
    if (!StochasticRaw(Col(FH), Col(FL), Col(FC)[Index], Index, FPeriod, raw)) return;
    // Both smoothings are exponential and start here from 0.
    double k = FRun.Prev(PreK), d = FRun.Prev(PreD);
    SlowStep(Index, FK, FD, raw, k, d);
    // Both values go back into FRun so that the next bar's SlowStep resumes from this bar's k and
    // d.
    FRun.Set(PreK, k);
    FRun.Set(PreD, d);
    Plot(d, FPlotStocDslw, -1);
    Plot(k, FPlotStocKslw, -1);
}
