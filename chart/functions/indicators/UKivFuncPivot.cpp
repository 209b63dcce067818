/*
 * Computes the floor pivot of each bar from its own high, low and close, and plots it with two
 * resistance and two support levels. Nothing is kept between bars, so each bar depends only on its
 * own values.
 */
#include "UKivFuncPivot.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TPivotfunction = MakeFunctionClass<::TPivotfunction>("TPivotfunction");
}  // namespace kivclass

void TPivotfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "가격 지표", "Pivot", ctChart, csCandle, true);
}

void TPivotfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("PIVOT", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    Item.AddPlot("RST_01", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000080));
    Item.AddPlot("RST_02", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("SPO_01", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    Item.AddPlot("SPO_02", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
}

void TPivotfunction::Reset()
{
    FPlotPivot = FindPlot("PIVOT");
    FPlotRst01 = FindPlot("RST_01");
    FPlotRst02 = FindPlot("RST_02");
    FPlotSpo01 = FindPlot("SPO_01");
    FPlotSpo02 = FindPlot("SPO_02");
    TInterFunction::Reset();
}

void TPivotfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    const double h = Col(FH)[Index], l = Col(FL)[Index], c = Col(FC)[Index];
    // Example: high 110, low 90 and close 100 give pivot 100, resistances 110 and 120, and
    // supports 90 and 80.
    const double p = (h + l + c) / 3;
    Plot(p, FPlotPivot, -1);
    Plot(2 * p - l, FPlotRst01, -1);
    Plot(p + (h - l), FPlotRst02, -1);
    Plot(2 * p - h, FPlotSpo01, -1);
    Plot(p - (h - l), FPlotSpo02, -1);
}
