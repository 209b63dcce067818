/*
 * Registers the futures six-two-five signal as "해선육이오", plotted as "육이오". All computation comes
 * from TSixTwoFiveSignal built with the Futures variant.
 */
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalFCFSixTwoFive.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TFCFSixTwoFiveSignal =
    MakeFunctionClass<::TFCFSixTwoFiveSignal>("TFCFSixTwoFiveSignal");
}  // namespace kivclass

void TFCFSixTwoFiveSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "해선육이오", ctSignal, csCandle, true);
}

void TFCFSixTwoFiveSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("육이오", "SELLBUY", 1), {ltStrategy, ltMode});
}
