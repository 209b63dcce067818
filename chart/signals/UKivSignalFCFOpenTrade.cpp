/*
 * Registers the futures open-price trade as "해선시가매매". All computation is inherited from
 * TOpenTradeSignal, built with the GroupOpen filter, and its legend lists only the strategy.
 */
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalFCFOpenTrade.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TFCFOpenTradeSignal = MakeFunctionClass<::TFCFOpenTradeSignal>("TFCFOpenTradeSignal");
}  // namespace kivclass

void TFCFOpenTradeSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "해선시가매매", ctSignal, csCandle, true);
}

void TFCFOpenTradeSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("해선시가매매", "SELLBUY", 1), {ltStrategy});
}
