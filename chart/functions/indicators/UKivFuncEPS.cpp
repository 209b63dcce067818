/*
 * Registers and runs the EPS band on the price pane. RegSetup picks default lengths by chart
 * period. Reset reads the 시작 and 기간 lengths and the chosen mode. On each bar, Execute first
 * updates the carried monthly stamp colour through DayStamp. It then plots the range between a
 * FShort-bar and a (FShort+FExtra)-bar simple average of the close, coloured by which average is
 * on top.
 */
#include "UKivFuncEPS.h"

#include "UKivFuncRegister.h"
#include "UKivFuncStampRules.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace stamprules;

namespace kivclass {
extern const TFunctionClassInfo TEPSFunction = MakeFunctionClass<::TEPSFunction>("TEPSFunction");
}  // namespace kivclass

void TEPSFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "EPS", ctChart, csCandle, true);
    Item.AddMode("일반물결", "단순물결");
    Item.AddMode("신물결", "EPS 물결");
}

void TEPSFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("EPS", "HIGHLOW", 1), {ltStrategy, ltMode});
    struct Defaults {
        int Start, Gap, Extra;
    };
    // These are the defaults by period. On daily charts (period 1), 120 and 120 give 120- and
    // 240-bar averages; other unlisted periods give 20 and 60.
    Defaults d{20, 2, 40};
    switch (Item.Period) {
    case 1: d = {120, 2, 120}; break;
    case 2: d = {13, 2, 13}; break;
    case 3: d = {24, 2, 48}; break;
    case 4: d = {10, 2, 10}; break;
    case 6: d = {60, 8, 180}; break;
    default: break;
    }
    Item.AddVar("시작", N(d.Start));
    Item.AddVar("간격", N(d.Gap));
    Item.AddVar("기간", N(d.Extra));
}

void TEPSFunction::Reset()
{
    FPlot = FindPlot("EPS");
    FUseMon = true;
    FState.Clear();
    // 기간 is added to 시작 to make the long length. The short length is not used on its own as the
    // long one.
    FShort = GetVarToInt("시작", 0);
    FExtra = GetVarToInt("기간", 0);
    FMode = FSetupItem ? FSetupItem->Mode() : 0;
    TInterFunction::Reset();
}

void TEPSFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // Begin runs before any return, so the carried stamp state is set up on every bar, including
    // bars that end in an error.
    FState.Begin(FIsAdd);
    if (!FQuoteValue) return;
    // The stamp keeps only decisive results. Its short-history flag does not
    // hide the band: the band needs no month history of its own.
    bool stampShort = false;
    const TColor stamp = DayStamp(ViewOf(FMonO), ViewOf(FMonC), FState->SignalMonHigh, stampShort);
    // A yellow or other undecided stamp keeps the last red or blue one.
    if (stamp == clSignalRed || stamp == clSignalBlue) FState->Color = stamp;

    // A zero or negative length, including a variable that was never set and reads as 0, flags an
    // error and plots nothing.
    if (FShort <= 0 || FExtra <= 0) {
        FError = true;
        return;
    }
    const double a = Ma(FC, FShort);
    const double b = Ma(FC, FShort + FExtra);
    // For example, a=105 and b=100 give red; equal averages give yellow.
    TColor color = a > b ? clSignalRed : (a < b ? clSignalBlue : clSignalYellow);
    // Mode 1 is the second mode added in RegClass. For example, a red band with a blue stamp
    // becomes aqua.
    if (FMode == 1) {
        if (color == clSignalRed && FState->Color == clSignalBlue)
            color = clSignalAqua;
        else if (color == clSignalBlue && FState->Color == clSignalRed)
            color = clSignalFuchsia;
    }
    PlotRange(a, b, FPlot, color);
}
