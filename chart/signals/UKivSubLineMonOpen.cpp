// "월시가": the opening price of the month of the last bar, blue while the
// price stands at or below it and red above it. Only the last bar sets it.
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSubLineFrame.h"

using namespace kivreg;

class TMonOpenSubLine : public TSubLineFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Execute(int Index) override
    {
        TSignalFunction::Execute(Index);
        if (BarCount() != FIndex + 1) return;
        const double x = MonthOpen(-1);
        SetLine("월시가", x >= C() ? clSignalBlue : clSignalRed, x);
    }
};

namespace kivclass {
extern const TFunctionClassInfo TMonOpenSubLine = MakeFunctionClass<::TMonOpenSubLine>("TMonOpenSubLine");
}  // namespace kivclass

void TMonOpenSubLine::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "주가보조선", "월시가", ctChart, csCandle, true);
}

void TMonOpenSubLine::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("월시가", "LINE", 1), {ltStrategy});
    SubLineBase(Item, "월시가", 2, 0);
}
