// "공격형 꿀벌": the honey-bee cycle armed by every sell setup and buying on
// the first buy rule that holds ("꿀벌" for the rising averages, "공격형
// 꿀벌" for the others).
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalHoneyBeeAtt.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo THoneyBeeAttSignal = MakeFunctionClass<::THoneyBeeAttSignal>("THoneyBeeAttSignal");
}  // namespace kivclass

void THoneyBeeAttSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "공격형 꿀벌", ctSignal, csCandle, true);
}

void THoneyBeeAttSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("공격형 꿀벌", "SELLBUY", 1), {ltStrategy});
}
