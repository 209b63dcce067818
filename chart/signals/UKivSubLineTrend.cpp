/*
 * Draws the 추세선 line on minute charts from the daily closes. Reset requests daily aggregates only
 * for period 5, before the base Reset runs.
 */
#include "UKivSubLineTrend.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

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

void TTrendSubLine::Reset()
{
    FUseDay = Period() == 5;
    TInterFunction::Reset();
}

void TTrendSubLine::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    const int n = FDayC ? FDayC->Count() : 0;
    // Other charts, and too few days, draw nothing and are no error.
    if (Period() != 5 || n - 1 <= 9) return;
    // Needs at least 11 daily closes. Example with n 20: a forming day gives the 4-day average
    // ending at index 18; after the close it ends at 19.
    SetLine("추세선", clSignalBlue, Ma(FDayC, n - 1 - (DayForming() ? 1 : 0), 4));
}
