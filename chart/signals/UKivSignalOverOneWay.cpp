#include "UKivChartRegistry.h"
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalOneWay.h"

using namespace kivreg;

const TFunctionClassInfo kivclass::TOverOneWaySignal = MakeFunctionClass<::TOverOneWaySignal>("TOverOneWaySignal");

void TOverOneWaySignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "해선원웨이", ctSignal, csCandle, true);
}

void TOverOneWaySignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("해선원웨이", "SELLBUY", 1), {ltStrategy, ltMode});
    Item.Bases.AddBaseLine(0, "해선원웨이")->Width = 2;
    Item.Bases.Find("해선원웨이")->ValueVisible = true;
}
