/*
 * Draws the 시가 line at the month, year or day open, depending on the chart period. Reset sets the
 * blinking from the mode and clears the sound count. Each execution sets the blink colour and
 * then, once the line exists, updates its blinking, sound and caption before writing the new
 * value.
 */
#include "UKivSubLineOpen.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

#include <cmath>

using namespace kivreg;

namespace {
// The one name used both for the setup lookup and for the drawn line.
const std::string kName = "시가";
}

namespace kivclass {
extern const TFunctionClassInfo TOpenSubLine = MakeFunctionClass<::TOpenSubLine>("TOpenSubLine");
}  // namespace kivclass

void TOpenSubLine::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "주가보조선", "시가", ctChart, csCandle, true);
    Item.AddMode("기본", "단색 표시");
    Item.AddMode("깜박", "색 깜박 표시");
}

void TOpenSubLine::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("시가", "LINE", 1), {ltStrategy, ltMode});
    SubLineBase(Item, "시가", 2, 0);
}

void TOpenSubLine::Reset()
{
    FSound = 0;
    // Mode 1 (깜박) enables blinking in the settings. FSound is cleared so a new run starts its
    // near-sound count at zero.
    if (TSetupChartBaseLine* line = SetupLine(kName)) line->Blink = Mode() == 1;
    TInterFunction::Reset();
}

void TOpenSubLine::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    double x = 0;
    switch (Period()) {
    case 1:
    case 2:
        x = MonthOpen(-1);
        break;
    case 3:
        x = YearOpen(-1);
        break;
    case 5:
    case 6:
        // With no price board or no quote group, the level is 0.
        x = FQuoteValue && FQuoteValue->Group() ? FQuoteValue->Group()->OpenPrice() : 0;
        break;
    default:
        FError = true;
        return;
    }
    const double c = C();
    const bool red = x < c;
    // Set on every execution, so the blink colour follows the side the price is on.
    if (TSetupChartBaseLine* line = SetupLine(kName)) line->InvertColor = red ? clBlinkPink : clBlinkAqua;
    double drawn = 0;
    // The first execution, before the line exists, only sets it; blinking, sound and caption begin
    // after that.
    if (LineValue(kName, drawn)) {
        bool near = false;
        if (Mode() == 1 && x != 0) {
            // The x != 0 check guards the division. Example: x 10000, c 10005 gives 0.0005, which
            // is near; c 10006 gives 0.0006, which is not.
            near = std::fabs((x - c) / x) < 0.0006;
            if (CountSound(near, FSound)) Sound(red ? 1 : 2);
        }
        // Outside mode 1, near stays false, so this call stops any blinking.
        BlinkLine(kName, near);
        LineCaption(kName, red ? "바람의방향▲" : "바람의방향▼",
                    red ? TLineCorner::RightBottom : TLineCorner::RightTop, 14);
    }
    SetLine(kName, red ? clSignalRed : clSignalBlue, x);
}
