/*
 * Registers "현재가" and draws a line at each bar's close. The line is red above the previous close,
 * blue below it, and black when equal or on the first bar. Reset sets the line's blinking from
 * Mode().
 */
#include "UKivSubLineClose.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace {
const std::string kName = "현재가";
}

namespace kivclass {
extern const TFunctionClassInfo TCloseSubLine = MakeFunctionClass<::TCloseSubLine>("TCloseSubLine");
}  // namespace kivclass

void TCloseSubLine::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "주가보조선", "현재가", ctChart, csCandle, true);
}

void TCloseSubLine::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("현재가", "LINE", 1), {ltStrategy, ltMode});
    SubLineBase(Item, "현재가", 2, 0);
}

void TCloseSubLine::Reset()
{
    // The class has no blinking mode.
    if (TSetupChartBaseLine* line = SetupLine(kName)) line->Blink = Mode() == 1;
    TInterFunction::Reset();
}

void TCloseSubLine::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    const double c = C();
    TColor color = clBlack;
    // The first bar has no previous close, so it stays black.
    if (FIndex > 0) {
        const double cp = PrevClose();
        color = c > cp ? clSignalRed : c < cp ? clSignalBlue : clBlack;
    }
    // The inverted colour follows the line colour: pink for a rise, aqua for a fall or no change.
    if (TSetupChartBaseLine* line = SetupLine(kName))
        line->InvertColor = color == clSignalRed ? clBlinkPink : clBlinkAqua;
    SetLine(kName, color, c);
}
