/*
 * Draws the price board's previous close as a black base line on every execution. Each execution
 * rewrites the same board value. With no quote value or no group, the line is drawn at 0.
 */
#include "UKivSubLinePrePrice.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TPrePriceSubLine = MakeFunctionClass<::TPrePriceSubLine>("TPrePriceSubLine");
}  // namespace kivclass

void TPrePriceSubLine::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "주가보조선", "전일종가", ctChart, csCandle, true);
}

void TPrePriceSubLine::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("전일종가", "LINE", 1), {ltStrategy});
    SubLineBase(Item, "전일종가", 2, 0);
}

void TPrePriceSubLine::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    const TQuoteGroup* group = FQuoteValue ? FQuoteValue->Group() : nullptr;
    SetLine("전일종가", clBlack, group ? group->PrePrice() : 0);
}
