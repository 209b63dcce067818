#include "UKivChartRegistry.h"
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalTriple.h"

using namespace kivreg;

const TFunctionClassInfo kivclass::TAttackTripleSignal = MakeFunctionClass<::TAttackTripleSignal>("TAttackTripleSignal");

void TAttackTripleSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "공격3중2필", ctSignal, csCandle, true);
    Item.AddMode("1", "3중2필 1번 신호");
    Item.AddMode("2", "3중2필 2번 신호");
    Item.AddMode("3", "3중2필 3번 신호");
}

void TAttackTripleSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("3중", "SELLBUY", 1), {ltStrategy, ltMode});
}
