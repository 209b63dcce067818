#include "UKivSubLineTC.h"

#include <algorithm>

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TTCSubLine = MakeFunctionClass<::TTCSubLine>("TTCSubLine");
}  // namespace kivclass

void TTCSubLine::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "주가보조선", "Turn&Cross", ctChart, csCandle, true);
}

void TTCSubLine::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("Turn&Cross", "LINE", 1), {ltStrategy});
    SubLineBase(Item, "Turn&Cross", 2, 0);
}

void TTCSubLine::Reset()
{
    FUseDay = Period() == 5;
    TInterFunction::Reset();
}

void TTCSubLine::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    const int n = FDayC ? FDayC->Count() : 0;
    // Other charts, and too few days, draw nothing and are no error.
    if (Period() != 5 || n < FMinDays) return;
    const int skip = DayForming() ? 1 : 0;
    // The trend of the last days: the first day (newest first) whose average
    // moved away from its close decides it.
    int trend = 1;
    for (int j = skip; j <= 8; ++j) {
        const double a = Ma(FDayC, n - 1 - j, FK), ap = Ma(FDayC, n - 2 - j, FK);
        const double x = FDayC->GetValue(n - 1 - j);
        if (a > ap && a < x) {
            trend = 1;
            break;
        }
        if (a < ap && a > x) {
            trend = 2;
            break;
        }
    }
    const int last = n - 1 - skip;
    const double turn = FDayC->GetValue(last - (FK - 1));
    const double cross = Ma(FDayC, last, FK - 1);
    SetLine(FName, FColor, trend == 1 ? std::min(turn, cross) : std::max(turn, cross));
}
