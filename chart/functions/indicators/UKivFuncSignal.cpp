/*
 * Registers the traffic-light indicator and plots, at each bar's high, an area whose colour comes
 * from the rule of the chart's period. Day charts use SignalDay, week charts SignalWeek, month
 * charts SignalMonth plus a breakout check, and minute and tick charts SignalMinute or
 * SignalTick60. RegClass offers a pair of modes worded for each period, and Reset reads the mode
 * and the flags Execute needs. LastAdd recomputes everything when a new period begins in mode 0.
 * Execute carries the last close peak in FHigh and restores it from FOldHigh, so a repeated bar
 * starts from the same peak.
 */
#include "UKivFuncSignal.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TSignalFunction = MakeFunctionClass<::TTrafficLightFunction>("TSignalFunction");
}  // namespace kivclass

namespace {
const std::string kPlot = "신호등";
}

void TTrafficLightFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "신호등", ctChart, csCandle, true);
    // Day and week charts share the month wording, month charts get year wording, minute charts
    // get day wording, and other periods get short- and long-term modes.
    switch (Item.Period) {
    case 1:
    case 2:
        Item.AddMode("현재월", "현재 월만 신호등 표시");
        Item.AddMode("전체월", "전체 신호등 표시");
        break;
    case 3:
        Item.AddMode("현재년", "현재 년만 신호등 표시");
        Item.AddMode("전체년", "전체 신호등 표시");
        break;
    case 5:
        Item.AddMode("당일분", "당일 분만 신호등 표시");
        Item.AddMode("전체분", "전체 신호등 표시");
        break;
    default:
        Item.AddMode("단기분", "단기 신호등 표시");
        Item.AddMode("장기분", "장기 신호등 표시");
        break;
    }
}

void TTrafficLightFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("신호등", "AREA", 1), {ltStrategy, ltMode})->PlotVars.AddVar("TRANSPARENT", N(70));
}

void TTrafficLightFunction::Reset()
{
    FPlot = FindPlot(kPlot);
    FMode = FSetupItem ? FSetupItem->Mode() : 0;
    // The aggregate minute rule applies only to steps up to 15 in mode 1; case 5 of Execute passes
    // this flag on.
    FOver30 = Step() <= 15 && FMode == 1;
    // Minute and tick rules read the 30-minute aggregate.
    FUseMin = Period() == 5 || Period() == 6;
    FHigh = FOldHigh = 0;
    TInterFunction::Reset();
}

bool TTrafficLightFunction::InLastPeriod(int i, size_t Width) const
{
    // A Width of npos compares whole date strings; 6 compares only their first six characters.
    const std::string_view last = DateAt(BarCount() - 1).substr(0, Width);
    // A bar also counts when the bar right after it is in the last period, so the last bar before
    // that period is drawn as well.
    return DateAt(i).substr(0, Width) == last || (i + 1 < BarCount() && DateAt(i + 1).substr(0, Width) == last);
}

void TTrafficLightFunction::LastAdd(int aIndex, const std::vector<std::string>& Keys)
{
    const int period = Period();
    // Minute charts compare whole dates, and day and week charts compare the first six characters.
    const size_t width = period == 5 ? std::string::npos : 6;
    const bool filtered = FMode == 0 && (period == 1 || period == 2 || period == 5);
    // Reset runs, and the base LastAdd is skipped, only when all of these hold: no keys, mode 0 on
    // period 1, 2 or 5, and a date prefix different from the previous bar's.
    if (Keys.empty() && filtered && aIndex > 0 && DateAt(aIndex).substr(0, width) != DateAt(aIndex - 1).substr(0, width)) {
        Reset();
        return;
    }
    TInterFunction::LastAdd(aIndex, Keys);
}

void TTrafficLightFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue) return;
    const int i = Index;
    // On a new bar, FOldHigh takes the peak the previous bar left. A repeat of the bar restores
    // FHigh from it, so ClosePeak always starts from the same value.
    if (FIsAdd) FOldHigh = FHigh;
    FHigh = FOldHigh;
    TColor colour = clSignalYellow;
    bool shown = true;
    switch (Period()) {
    case 1:
        colour = SignalDay(i);
        shown = FMode != 0 || InLastPeriod(i, 6);
        break;
    case 2:
        FHigh = ClosePeak(i, FHigh);
        colour = SignalWeek(i, FHigh);
        shown = FMode != 0 || InLastPeriod(i, 6);
        break;
    case 3: {
        FHigh = ClosePeak(i, FHigh);
        colour = SignalMonth(i);
        // The breakout: a rising bar after a falling one that closes through
        // the last close peak and above the 6-bar average.
        const double c = FC->GetValue(i), o = FO->GetValue(i);
        const double c1 = FC->GetValue(i - 1), o1 = FO->GetValue(i - 1);
        // For example, a previous bar with close 90 below open 95, then a bar with close 110 above
        // open 100, with a peak of 100, passes 90 < 100 < 110. It turns red if 110 is also above
        // the 6-bar average.
        if (!FError && c1 < o1 && c > o && c1 < FHigh && FHigh < c && c > Ma(FC, i, 6)) colour = clSignalRed;
        break;
    }
    case 5:
        colour = SignalMinute(i, FOver30);
        shown = FMode != 0 || InLastPeriod(i, std::string::npos);
        break;
    case 6:
        // Tick charts use the minute rule over the 30-minute aggregate in mode 1, and SignalTick60
        // otherwise.
        colour = FMode == 1 ? SignalMinute(i, true) : SignalTick60(i);
        break;
    default:
        // Other periods plot the month open at bar i and return before the area is drawn.
        Plot(MonthOpen(i), FPlot, i);
        return;
    }
    // In mode 0, bars outside the last period plot nothing at all.
    if (shown) PlotEx(FH->GetValue(i), FPlot, colour);
}
