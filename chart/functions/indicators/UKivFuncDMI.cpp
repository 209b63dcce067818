/*
 * Computes the DMI from three exponential averages carried bar to bar in FRun: +DM, -DM and the
 * true range. The first computation is on bar 1, and lines are drawn only after a warm-up.
 */
#include "UKivFuncDMI.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TDMIfunction = MakeFunctionClass<::TDMIfunction>("TDMIfunction");
}  // namespace kivclass

void TDMIfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "추세 지표", "DMI", ctChart, csChart, true);
}

void TDMIfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("PDI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("MDI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
    Item.AddVar("기간", N(14));
    Item.AddBase("하단", 10.0, 0, 1, 0, false);
    Item.AddBase("상단", 50.0, 0, 1, 0, false);
}

void TDMIfunction::Reset()
{
    FPlotPdi = FindPlot("PDI");
    FPlotMdi = FindPlot("MDI");
    FPeriod = GetVarToInt("기간", 0);
    FRun.Clear();
    TInterFunction::Reset();
}

void TDMIfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FRun.Begin(FIsAdd);
    // Begin runs before any early return, so the running values stay aligned with the bars. Bar 0
    // has no previous bar to compare with.
    if (!PeriodsValid({FPeriod}) || Index < 1) return;
    // On bar 1 the exponential step returns the raw values, which seeds the averages.
    TDirectional d{FRun.Prev(PSPDM), FRun.Prev(PSMDM), FRun.Prev(PSTR)};
    // When the averaged range is not positive, nothing is stored, and the averages keep what the
    // last computing bar left.
    if (!DirectionalStep(Index, FPeriod, Col(FH), Col(FL), Col(FC), d)) return;
    FRun.Set(PSPDM, d.SP);
    FRun.Set(PSMDM, d.SM);
    FRun.Set(PSTR, d.STR);
    // The averages keep advancing during the warm-up. With period 14, bar 18 is the first one
    // plotted.
    if (Index <= FPeriod + 3) return;
    Plot(d.PDI, FPlotPdi, -1);
    Plot(d.MDI, FPlotMdi, -1);
}
