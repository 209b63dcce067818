/*
 * From index n on, each bar gets the distance between the highest and lowest close over n bars,
 * divided by the sum of the absolute one-bar close changes over the same stretch. The first n bars
 * and invalid periods get no point.
 */
#include "UKivFuncVHF.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TVHFfunction = MakeFunctionClass<::TVHFfunction>("TVHFfunction");
}  // namespace kivclass

void TVHFfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "추세 지표", "VHF", ctChart, csChart, true);
}

void TVHFfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("VHF", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddVar("기간", N(14));
    Item.AddBase("기준", 0.5, 0, 1, 0, false);
}

void TVHFfunction::Reset()
{
    FPlotVhf = FindPlot("VHF");
    FPeriod = GetVarToInt("기간", 0);
    TInterFunction::Reset();
}

void TVHFfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // Index >= n keeps the first k at 1 or more, so c[k - 1] exists.
    if (!PeriodsValid({FPeriod}) || Index < FPeriod) return;
    const TColumnView c = Col(FC);
    const double hc = Highest(c, Index, FPeriod);
    const double lc = Lowest(c, Index, FPeriod);
    double sum = 0;
    for (int k = Index - FPeriod + 1; k <= Index; ++k) sum += std::fabs(c[k] - c[k - 1]);
    // This rejects a zero sum, where every close in the stretch is unchanged, and a NaN sum.
    if (!(sum > 0)) return;
    // A ratio, not a percentage.
    Plot(std::fabs(hc - lc) / sum, FPlotVhf, -1);
}
