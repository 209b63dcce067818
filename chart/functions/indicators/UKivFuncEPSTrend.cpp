/*
 * Implements the three daily state panes 장기, 중기 and 단기, which share the helpers below. Each class
 * finds its plot in Reset, clears its TBarState, and calls Begin at the start of Execute with
 * FIsAdd. This lets a repeat of a bar start from the same carried state. TEPSTrendFunction works
 * out the mid-term body-cross and short-term pattern values itself, in the same way the other two
 * panes do. It combines them with its stamp-graded long-term value to place the 트리플 marks.
 */
#include "UKivFuncEPSTrend.h"

#include "UKivFuncEPS.h"
#include "UKivFuncRegister.h"
#include "UKivFuncStampRules.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace stamprules;

namespace kivclass {
extern const TFunctionClassInfo TEPSTrendFunction = MakeFunctionClass<::TEPSTrendFunction>("TEPSTrendFunction");
extern const TFunctionClassInfo TSupplyFunction = MakeFunctionClass<::TSupplyFunction>("TSupplyFunction");
extern const TFunctionClassInfo TPatternFunction = MakeFunctionClass<::TPatternFunction>("TPatternFunction");
}  // namespace kivclass

namespace {

// A state pane's fixed value range.
void FixRange(bool& Fixed, double& Min, double& Max, double Limit)
{
    // The pane is fixed at -Limit..Limit; for example, a Limit of 30 gives -30..30.
    Fixed = true;
    Min = -Limit;
    Max = Limit;
}

// A state pane's up/down plot and its zero line.
void StatePane(TSetupChartItem& Item, const char* Strategy)
{
    // This is the one up/down plot, named after the pane, plus a base line at 0.
    Legend(Item.AddPlot(Strategy, "UPDOWN", 1), {ltStrategy});
    Item.AddBase("기준", 0.0, 0, 1, 0, false);
}

// Zero gives black, which Execute draws as a zero-height bar.
TColor SignColor(int Value) { return Value > 0 ? clSignalRed : (Value < 0 ? clSignalBlue : clBlack); }

} // namespace

// ---- 장기 ------------------------------------------------------------------------------

void TEPSTrendFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "장기", ctChart, csChart, true);
}

void TEPSTrendFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    StatePane(Item, "장기");
    // The marks where all three states agree.
    Item.AddPlot("트리플", "SELLBUY", 1);
}

void TEPSTrendFunction::Initialize()
{
    // ±30 is the largest value LongTermValue returns.
    FixRange(FFixedMaxMin, FMinValue, FMaxValue, 30);
    TInterFunction::Initialize();
}

void TEPSTrendFunction::Reset()
{
    FPlot = FindPlot("장기");
    FTriplePlot = FindPlot("트리플");
    FUseMon = true;
    FState.Clear();
    TInterFunction::Reset();
}

// For example, with a red stamp, C=110, M120=105 and M240=100 give 30. C=110, M120=100 and
// M240=105 give 20. A close below either average gives 10. Blue mirrors this, and any other stamp
// gives 0.
int TEPSTrendFunction::LongTermValue(TColor S, double C, double M120, double M240)
{
    if (S == clSignalRed) {
        if (C > M120 && C > M240 && M120 > M240) return 30;
        if (C > M120 && C > M240 && M120 < M240) return 20;
        return 10;
    }
    if (S == clSignalBlue) {
        if (C < M120 && C < M240 && M120 < M240) return -30;
        if (C < M120 && C < M240 && M120 > M240) return -20;
        return -10;
    }
    return 0;
}

void TEPSTrendFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // Begin runs before the early return, so the state is also set up on bars that fail.
    FState.Begin(FIsAdd);
    if (!FQuoteValue || Period() != 1) {
        FError = true;
        return;
    }
    TState& s = *FState;
    // What the bar before left moves into the carried fields (again on a
    // repeat, which starts from the same state).
    {
        s.OldTriple = s.Triple;
        if (s.Color != clSignalYellow) s.OldColor = s.Color;
        if (s.Value != 0) s.OldValue = s.Value;
        // In this state OldBC20 holds this bar's result and BC20 holds the last non-zero one, so
        // the move goes from OldBC20 into BC20.
        if (s.OldBC20 != 0) s.BC20 = s.OldBC20;
        if (s.PatternColor != clSignalYellow) s.OldPatternColor = s.PatternColor;
    }
    const double open = FO->GetValue(Index), close = FC->GetValue(Index);
    // 1. The monthly stamp.
    s.Color = DayStamp(ViewOf(FMonO), ViewOf(FMonC), s.SignalMonHigh, FError);
    // 2. The mid term: the 20-day body cross.
    s.OldBC20 = BodyCross(open, close, Ma(FC, 20), s.BC20);
    // Supply combines this bar's body cross with the carried one.
    s.Supply = BodyCrossValue(s.OldBC20, s.BC20);
    // 3. The short term: the pattern colour.
    s.PatternColor = clSignalYellow;
    // With no open for the month, the pattern colour stays yellow and s.Pattern keeps the value of
    // the last bar that had one.
    if (MonthOpen(-1) == 0) {
        FError = true;
    } else {
        s.PatternColor = SignalDay(Index);
        s.Pattern = PatternValue(s.PatternColor, s.OldPatternColor);
    }
    // 4. The long term.
    s.Value = LongTermValue(s.Color, close, Ma(FC, 120), Ma(FC, 240));
    // A stamp that turns undecided after a decided value shows a yellow ±5 on the old side.
    if (s.Value != 0)
        PlotEx(s.Value, FPlot, s.Value > 0 ? clSignalRed : clSignalBlue);
    else if (s.OldValue != 0)
        PlotEx(s.OldValue > 0 ? 5 : -5, FPlot, clSignalYellow);
    else
        PlotEx(0, FPlot, clNone);  // no bar (and none left by an earlier tick)
    // 5. The triple: the three states turn the same way together.
    if (s.OldTriple != 1 && s.Value > 0 && s.Supply > 0 && s.Pattern > 0) {
        s.Triple = 1;
        PlotBuy(FTriplePlot, 0, 0, "", -1);
    } else if (s.OldTriple != -1 && s.Value < 0 && s.Supply < 0 && s.Pattern < 0) {
        s.Triple = -1;
        PlotSell(FTriplePlot, 0, 0, "", -1);
    } else if ((s.Value <= 0 && s.OldTriple == 1) || (s.Value >= 0 && s.OldTriple == -1)) {
        s.Triple = 0;
    }
}

// ---- 중기 ------------------------------------------------------------------------------

void TSupplyFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    // The section is left empty here and set in RegSetup.
    Identity(Item, "", "중기", ctChart, csChart, true);
}

void TSupplyFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.Section = "VEZ 지표";
    StatePane(Item, "중기");
}

void TSupplyFunction::Initialize()
{
    FixRange(FFixedMaxMin, FMinValue, FMaxValue, 12);
    TInterFunction::Initialize();
}

void TSupplyFunction::Reset()
{
    FPlot = FindPlot("중기");
    FState.Clear();
    TInterFunction::Reset();
}

void TSupplyFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FState.Begin(FIsAdd);
    if (!FQuoteValue) {
        FError = true;
        return;
    }
    // Non-daily charts and bars before 20 plot nothing and do not flag an error.
    if (Period() != 1 || Index < 20) return;
    // The last non-zero cross is restored before this bar's is computed, so BodyCross compares
    // against it.
    if (FState->OldBC20 != 0) FState->BC20 = FState->OldBC20;
    const double m = Ma(FC, 20);
    // A zero average flags an error, and the carried state is left as restored.
    if (m == 0) {
        FError = true;
        return;
    }
    FState->OldBC20 = BodyCross(FO->GetValue(Index), FC->GetValue(Index), m, FState->BC20);
    const int value = BodyCrossValue(FState->OldBC20, FState->BC20);
    PlotEx(value, FPlot, SignColor(value));
}

// ---- 단기 ------------------------------------------------------------------------------

void TPatternFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "단기", ctChart, csChart, true);
}

void TPatternFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    StatePane(Item, "단기");
}

void TPatternFunction::Initialize()
{
    FixRange(FFixedMaxMin, FMinValue, FMaxValue, 12);
    TInterFunction::Initialize();
}

void TPatternFunction::Reset()
{
    FPlot = FindPlot("단기");
    FUseMon = true;
    FState.Clear();
    TInterFunction::Reset();
}

void TPatternFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FState.Begin(FIsAdd);
    if (!FQuoteValue || Period() != 1) {
        FError = true;
        return;
    }
    TState& s = *FState;
    // What the bar before left moves into the carried fields (again on a
    // repeat, which starts from the same state).
    {
        if (s.Color != clSignalYellow) s.OldColor = s.Color;
        if (s.OldBC5 != 0) s.BC5 = s.OldBC5;
    }
    const double open = FO->GetValue(Index), close = FC->GetValue(Index);
    const double monthOpen = MonthOpen(-1);
    // d is +1 above the month's open, -1 below it, and 0 on it; a missing open of 0 makes most
    // closes +1.
    const int d = close > monthOpen ? 1 : (close < monthOpen ? -1 : 0);
    const int e = MaEdge(FC, Index, 5, 0, 3);
    s.OldBC5 = BodyCross(open, close, Ma(FC, 5), s.BC5);
    // Under the month's open, MaEdge codes 2 or 8, or a body cross of 2, give aqua. Above it,
    // codes 4 or 6, or a cross of 1, give fuchsia. Every other case uses the day light.
    if (d == -1 && (e == 2 || e == 8 || s.OldBC5 == 2))
        s.Color = clSignalAqua;
    else if (d == 1 && (e == 4 || e == 6 || s.OldBC5 == 1))
        s.Color = clSignalFuchsia;
    else
        s.Color = SignalDay(Index);
    // Yellow shows the colour of the last decided bar.
    const TColor shown = s.Color == clSignalYellow ? s.OldColor : s.Color;
    // A yellow bar with no earlier decided colour draws nothing.
    if (shown == clSignalRed || shown == clSignalFuchsia)
        PlotEx(10, FPlot, shown);
    else if (shown == clSignalBlue || shown == clSignalAqua)
        PlotEx(-10, FPlot, shown);
    else
        PlotEx(0, FPlot, clNone);  // no bar (and none left by an earlier tick)
}
