#include "UKivChartRegistry.h"
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalOpenTrade.h"

using namespace kivreg;

const TFunctionClassInfo kivclass::TFCFOpenTradeSignal = MakeFunctionClass<::TFCFOpenTradeSignal>("TFCFOpenTradeSignal");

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
