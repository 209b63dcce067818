/*
 * Over the last n bars, the volume of bars closing above the previous close is summed as up and
 * the volume of bars closing below as down. Unchanged bars split half to each. The plot is up /
 * down × 100.
 */
#include "UKivFuncVOLUMRTO.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TVOLUMRTOFunction = MakeFunctionClass<::TVOLUMRTOFunction>("TVOLUMRTOFunction");
}  // namespace kivclass

void TVOLUMRTOFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "거래량 지표", "Volume Ratio", ctChart, csChart, true);
}

void TVOLUMRTOFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("VOLUMRTO", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    if (Item.Period > 0) {
        Item.AddVar("기간", N(20));
    }
    if (Item.Period > 0) {
        Item.AddBase("기준", 0.0, 0, 1, 0, false);
    }
}

void TVOLUMRTOFunction::Reset()
{
    FPlotVolumrto = FindPlot("VOLUMRTO");
    FPeriod = GetVarToInt("기간", 0);
    TInterFunction::Reset();
}

void TVOLUMRTOFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // Index >= n + 1 keeps the first k at 2 or more, so c[k - 1] stays inside the data.
    if (!PeriodsValid({FPeriod}) || Index < FPeriod + 1 || Index <= 2) return;
    const TColumnView c = Col(FC), v = Col(FV);
    double up = 0, down = 0;
    for (int k = Index - FPeriod + 1; k <= Index; ++k) {
        if (c[k] > c[k - 1]) up += v[k];
        else if (c[k] < c[k - 1]) down += v[k];
        else up += v[k] / 2, down += v[k] / 2;
    }
    if (!(down > 0)) return;
    // For example, 100 up, 50 down and 40 unchanged give 120 / 70 × 100 ≈ 171.4. No down volume
    // gives no point.
    Plot(up / down * 100.0, FPlotVolumrto, -1);
}
