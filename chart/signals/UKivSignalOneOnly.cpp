/*
 * Registers "온리1", the OnlyOne variant of TSixTwoFiveSignal, in the VEZ system group with one mark
 * plot.
 */
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalOneOnly.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TOneOnlySignal = MakeFunctionClass<::TOneOnlySignal>("TOneOnlySignal");
}  // namespace kivclass

void TOneOnlySignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "온리1", ctSignal, csCandle, true);
}

void TOneOnlySignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("온리1", "SELLBUY", 1), {ltStrategy, ltMode});
}
