/*
 * Registers "오북" with its three modes in the order "5북1", "5북2", "20북", which Execute reads back
 * as Mode() 0, 1 and 2. The plot is a line, not a sell/buy mark.
 */
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalFiveEdge.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TFiveEdgeSignal = MakeFunctionClass<::TFiveEdgeSignal>("TFiveEdgeSignal");
}  // namespace kivclass

void TFiveEdgeSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "오북", ctSignal, csCandle, true);
    Item.AddMode("5북1", "5 북1");
    Item.AddMode("5북2", "5 북2");
    Item.AddMode("20북", "20 북");
}

void TFiveEdgeSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("오북", "LINE", 1), {ltStrategy, ltMode});
}
