#include "UKivChartRegistry.h"
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalUpperLower.h"

using namespace kivreg;

const TFunctionClassInfo kivclass::TTwinEdgeSignal = MakeFunctionClass<::TTwinEdgeSignal>("TTwinEdgeSignal");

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
