/*
 * Computes the average directional index together with its plus and minus directional indicators.
 * Reset reads the period and clears the four running values. Execute hands the previous smoothed
 * plus, minus and range sums to DirectionalStep in d and stores the updated sums it leaves there.
 * It then smooths the directional index with CalcEMA against the previous ADX.
 */
#include "UKivFuncADX.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TADXfunction = MakeFunctionClass<::TADXfunction>("TADXfunction");
}  // namespace kivclass

void TADXfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "추세 지표", "ADX", ctChart, csChart, true);
}

void TADXfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("ADX", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
    Item.AddPlot("PDI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("MDI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddVar("기간", N(14));
    Item.AddBase("하단", 10.0, 0, 1, 0, false);
    Item.AddBase("상단", 50.0, 0, 1, 0, false);
}

void TADXfunction::Reset()
{
    FPlotAdx = FindPlot("ADX");
    FPlotPdi = FindPlot("PDI");
    FPlotMdi = FindPlot("MDI");
    FPeriod = GetVarToInt("기간", 0);
    FRun.Clear();
    TInterFunction::Reset();
}

void TADXfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FRun.Begin(FIsAdd);
    if (!PeriodsValid({FPeriod}) || Index < 1) return;
    TDirectional d{FRun.Prev(PSPDM), FRun.Prev(PSMDM), FRun.Prev(PSTR)};
    if (!DirectionalStep(Index, FPeriod, Col(FH), Col(FL), Col(FC), d)) return;
    const double sum = d.PDI + d.MDI;
    if (!(sum > 0)) return;
    // Example: PDI 30 and MDI 10 give |20| / 40 * 100 = 50.
    const double dx = std::fabs(d.PDI - d.MDI) / sum * 100.0;
    const double adx = CalcEMA(Index, FPeriod, dx, FRun.Prev(PADX));
    FRun.Set(PSPDM, d.SP);
    FRun.Set(PSMDM, d.SM);
    FRun.Set(PSTR, d.STR);
    FRun.Set(PADX, adx);
    // The running values are kept from the start, but drawing begins only at index FPeriod + 4.
    // With a period of 14, the first plotted bar is index 18.
    if (Index <= FPeriod + 3) return;
    Plot(adx, FPlotAdx, -1);
    Plot(d.PDI, FPlotPdi, -1);
    Plot(d.MDI, FPlotMdi, -1);
}
