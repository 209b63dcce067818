/*
 * Draws the year-opening line on day charts. It relies on bars executing in order, keeping the
 * current year and its first open between executions; Reset clears both.
 */
#include "UKivSubLineYOpen.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

#include <charconv>

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TYOpenSubLine = MakeFunctionClass<::TYOpenSubLine>("TYOpenSubLine");
}  // namespace kivclass

void TYOpenSubLine::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "주가보조선", "연초선", ctChart, csCandle, true);
}

void TYOpenSubLine::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("연초선", "LINE", 1), {ltStrategy});
    SubLineBase(Item, "연초선", 2, 0);
}

void TYOpenSubLine::Reset()
{
    FYEAR = 0;
    FYOpen = 0;
    TInterFunction::Reset();
}

void TYOpenSubLine::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (Period() != 1) {
        FError = true;
        return;
    }
    // The first four characters of the bar's date are read as the year. If they are not digits,
    // from_chars leaves year at 0.
    const std::string_view date = DateAt(FIndex).substr(0, 4);
    int year = 0;
    std::from_chars(date.data(), date.data() + date.size(), year);
    // FYEAR 0 after Reset makes the first bar set the level. After that, the first bar whose year
    // differs from the previous bar's replaces it with its own open.
    if (year != FYEAR) {
        FYEAR = year;
        FYOpen = O();
    }
    SetLine("연초선", clSignalBlue, FYOpen);
}
