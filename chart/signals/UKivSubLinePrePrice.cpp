// "전일종가": a black line at the previous day's close of the price board.
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSubLineFrame.h"

using namespace kivreg;

class TPrePriceSubLine : public TSubLineFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Execute(int Index) override
    {
        TSignalFunction::Execute(Index);
        const TQuoteGroup* group = FQuoteValue ? FQuoteValue->Group() : nullptr;
        SetLine("전일종가", clBlack, group ? group->PrePrice() : 0);
    }
};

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
