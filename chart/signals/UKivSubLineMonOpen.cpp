/*
 * Draws the opening price of the month as a base line, coloured by where the close stands. Only
 * the last bar's execution writes it, so the line reflects the newest bar.
 */
#include "UKivSubLineMonOpen.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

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

void TMonOpenSubLine::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    // Every earlier bar returns before SetLine, so executing history leaves the line untouched.
    if (BarCount() != FIndex + 1) return;
    const double x = MonthOpen(-1);
    // Example: open 50000 with close 50000 is blue; with close 50100 it is red.
    SetLine("월시가", x >= C() ? clSignalBlue : clSignalRed, x);
}
