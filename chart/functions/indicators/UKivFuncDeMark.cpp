/*
 * Registers "DeMark" and plots, on every bar, the projected high and low from that bar's open,
 * high, low and close.
 */
#include "UKivFuncDeMark.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TDeMarkfunction = MakeFunctionClass<::TDeMarkfunction>("TDeMarkfunction");
}  // namespace kivclass

void TDeMarkfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "가격 지표", "DeMark", ctChart, csCandle, true);
}

void TDeMarkfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("TG_HIGH", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("TG_LOW", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
}

void TDeMarkfunction::Reset()
{
    FPlotTgHigh = FindPlot("TG_HIGH");
    FPlotTgLow = FindPlot("TG_LOW");
    TInterFunction::Reset();
}

void TDeMarkfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // Col gives 0 for a missing column or an out-of-range bar.
    const double o = Col(FO)[Index], h = Col(FH)[Index], l = Col(FL)[Index], c = Col(FC)[Index];
    double x;
    // Where the close lies against the open picks which price counts double. For o 10, h 12, l 8,
    // c 11: x = (11 + 8 + 24) / 2 = 21.5, TG_HIGH 13.5, TG_LOW 9.5.
    if (o > c) x = (c + h + 2 * l) / 2;
    else if (o == c) x = (h + l + 2 * c) / 2;
    else x = (c + l + 2 * h) / 2;
    Plot(x - l, FPlotTgHigh, -1);
    Plot(x - h, FPlotTgLow, -1);
}
