/*
 * Registers "쌍바닥쌍봉" among the basic systems with a line plot. Its bars run through
 * TUpperLowerSignal's Execute, with the twin routine selected by its constructor.
 */
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalTwinEdge.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TTwinEdgeSignal = MakeFunctionClass<::TTwinEdgeSignal>("TTwinEdgeSignal");
}  // namespace kivclass

void TTwinEdgeSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "기본 시스템", "쌍바닥쌍봉", ctSignal, csCandle, true);
}

void TTwinEdgeSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("쌍바닥쌍봉", "LINE", 1), {ltStrategy, ltMode});
}
