/*
 * Registers the 20-day Turn&Cross under its own identity and plot. Reset and Execute come
 * unchanged from TTCSubLine, driven by the constructor's parameters.
 */
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSubLineTC20.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TTC20SubLine = MakeFunctionClass<::TTC20SubLine>("TTC20SubLine");
}  // namespace kivclass

void TTC20SubLine::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "주가보조선", "Turn&Cross20", ctChart, csCandle, true);
}

void TTC20SubLine::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("Turn&Cross20", "LINE", 1), {ltStrategy});
    SubLineBase(Item, "Turn&Cross20", 2, 0);
}
