/*
 * Registers the "기준선" line and alerts on the last bar. Reset writes the user's level into the
 * legend and clears the sound counter. Execute blinks the line while the close is within 0.03 % of
 * the level and sounds through CountSound.
 */
#include "UKivSubLineBase.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivXmlUtil.h"

#include <cmath>

using namespace kivreg;

namespace {
const std::string kName = "기준선";
}

namespace kivclass {
extern const TFunctionClassInfo TBaseSubLine = MakeFunctionClass<::TBaseSubLine>("TBaseSubLine");
}  // namespace kivclass

void TBaseSubLine::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "주가보조선", "기준선", ctChart, csCandle, false);
}

void TBaseSubLine::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("기준선", "LINE", 1), {ltStrategy, ltMode});
    SubLineBase(Item, "기준선", 2, 0);
}

void TBaseSubLine::Reset()
{
    // The legend shows the level the user gave the line.
    if (const TSetupChartBaseLine* line = SetupLine(kName)) {
        TPlotOptions legend;
        legend.ModeText = kivxml::FloatToText(line->Value());
        SetPlotOptions(FindPlot(kName), legend);
    }
    FSound = 0;
    TInterFunction::Reset();
}

void TBaseSubLine::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    double v = 0;
    // Only the last bar is checked, and only when the line exists and its value can be read.
    if (!FIsLast || SetupLine(kName) == nullptr || !LineValue(kName, v)) return;
    // A zero level stops the blink, which also keeps the division below from dividing by zero.
    if (v == 0) {
        BlinkLine(kName, false);
        return;
    }
    const double c = C();
    // For example, a level of 10000 and a close of 9998 give 0.0002, inside the band. A level at
    // or above the close picks pink and sound 2; a level below it picks aqua and sound 1.
    if (std::fabs((v - c) / v) < 0.0003) {
        BlinkLine(kName, true, v >= c ? clBlinkPink : clBlinkAqua);
        if (CountSound(true, FSound)) Sound(v >= c ? 2 : 1);
    } else {
        // Leaving the band is reported to CountSound as well.
        CountSound(false, FSound);
        BlinkLine(kName, false);
    }
}
