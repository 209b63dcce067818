// "추세선": on minute charts, a blue line at the 4-day average of the daily
// closes ending at the last finished day.
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSubLineFrame.h"

using namespace kivreg;

class TTrendSubLine : public TSubLineFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override
    {
        FUseDay = Period() == 5;
        TInterFunction::Reset();
    }

    void Execute(int Index) override
    {
        TSignalFunction::Execute(Index);
        const int n = FDayC ? FDayC->Count() : 0;
        // Other charts, and too few days, draw nothing and are no error.
        if (Period() != 5 || n - 1 <= 9) return;
        SetLine("추세선", clSignalBlue, Ma(FDayC, n - 1 - (DayForming() ? 1 : 0), 4));
    }
};

namespace kivclass {
extern const TFunctionClassInfo TTrendSubLine = MakeFunctionClass<::TTrendSubLine>("TTrendSubLine");
}  // namespace kivclass

void TTrendSubLine::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "주가보조선", "추세선", ctChart, csCandle, true);
}

void TTrendSubLine::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("추세선", "LINE", 1), {ltStrategy});
    SubLineBase(Item, "추세선", 3, 1);
}
