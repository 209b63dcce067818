#pragma once
// The state rules the analysis indicators share, each written once:
// - the monthly stamp: red when a stock's monthly candles trend up (the
//   month closes above its rising 6-month average, or breaks out above the
//   last monthly peak close after a falling month), blue when they trend
//   down, yellow when undecided; on month charts the same rule runs on the
//   chart's own bars, and a 30-minute chart has a short-term variant;
// - the body-cross state of a candle against an average: an up cross (2)
//   when a rising candle's lower third stands above the average, a down
//   cross (1) when a falling candle's upper third stands below it, never
//   the same cross twice in a row;
// - the value of the pattern colour (the day traffic light of the close
//   against the month's open and the short averages).
// They are pure functions of the columns and values given; the routines
// they call set Error where history is short, as the moving-average
// routines do.
#include "UKivFuncInter.h"
#include "UKivFuncRoutines.h"

namespace stamprules {

using routines::TColumnView;

// The stamp rule at month S of the open and close columns: the month before
// S was a peak (its close above both neighbours) -> SignalMonHigh takes its
// close; then red, blue or yellow by the 6-month average and its direction,
// and red on a breakout above SignalMonHigh. S must be at least 6.
TColor MonthStampAt(TColumnView Open, TColumnView Close, int S, double& SignalMonHigh, bool& Error);

// The stamp of a day chart from its month aggregate (the last element is the
// month to date): yellow with Error while fewer than seven months exist.
TColor DayStamp(TColumnView MonthOpen, TColumnView MonthClose, double& SignalMonHigh, bool& Error);

// The stamp of a month chart at bar Index: Color unchanged, with Error, up
// to bar 6.
TColor MonthChartStamp(TColumnView Open, TColumnView Close, int Index, TColor Color, double& SignalMonHigh,
                       bool& Error);

// The stamp of a 30-minute chart at bar Index: red when the 4- or 5-bar
// average rises and the close is above the 5-bar average, blue (winning)
// when one of them falls and the close is below it, else yellow; Color
// unchanged, with Error, before bar 5.
TColor MinuteStamp(TColumnView Close, int Index, TColor Color, bool& Error);

// The body-cross state of a candle against Average, given Last, the last
// non-zero state of an earlier bar: 2 up cross, 1 down cross, 0 none.
int BodyCross(double Open, double Close, double Average, int Last);
// Its value: 10 for an up cross or none after one, -10 for a down cross or
// none after one, else 0.
int BodyCrossValue(int State, int Last);

// The pattern colour of Close against the month's open MonthOpen, the
// 5-period average Ma5 and whether the 4-period average rose (the rule of
// TInterFunction::SignalDay, for other closes than a bar's: the weekly one).
TColor PatternColor(double Close, double MonthOpen, double Ma5, bool Rose4);
// The value of a pattern colour (TInterFunction::SignalDay): 10 for red (or yellow after red), -10 for blue (or yellow after
// blue), else 0.
int PatternValue(TColor Color, TColor Old);

// What the stock-analysis pattern of a daily bar is chosen from: the bar's
// stamp S and the last red or blue stamp Old of an earlier bar, the close C
// and the previous close C1, the 5-, 20-, 120- and 240-day averages, the
// directions U5 and U20 of the 5- and 20-day averages and UL, the turn of
// the 20-day average on one side of the 60-day one.
struct TAnalysisInputs {
    TColor S = clSignalYellow, Old = clSignalYellow;
    double C = 0, C1 = 0, M5 = 0, M20 = 0, M120 = 0, M240 = 0;
    int U5 = 0, U20 = 0, UL = 0;
};
// The first of the twenty stock-analysis patterns whose conditions hold
// (1..20), or 0 when none does.
int AnalysisPattern(const TAnalysisInputs& In);
// The name and the colour of pattern Row (1..20); empty and clNone outside.
const char* AnalysisPatternName(int Row);
TColor AnalysisPatternColor(int Row);

// The column of a list (empty for nullptr).
inline TColumnView ViewOf(const TValueListPtr& List)
{
    return List ? TColumnView(List->Data(), List->Count()) : TColumnView();
}

// A state that keeps the last non-zero (non-yellow) value of an earlier bar:
// at each new bar the state the previous bar left moves into Last unless it
// is None.
template <class T>
struct TCarry {
    T Now{};
    T Last{};
    void NewBar(T None)
    {
        if (Now != None) Last = Now;
    }
};

// The bar-to-bar state of a class, moved forward once per bar: at a new bar
// Begin keeps what the previous bar left, and a repeat of the same bar
// starts again from that, so that repeating or updating the last bar gives
// what one execution of its final data gives. The moves a class makes at
// the start of a bar (the previous bar's values into its "old" fields) are
// made on every execution, after Begin: a repeat starts from the same state.
template <class T>
class TBarState {
public:
    T& operator*() { return FNow; }
    const T& operator*() const { return FNow; }
    T* operator->() { return &FNow; }
    const T* operator->() const { return &FNow; }
    void Begin(bool IsAdd)
    {
        if (IsAdd)
            FSaved = FNow;
        else
            FNow = FSaved;
    }
    void Clear() { FNow = FSaved = T(); }

private:
    T FNow{}, FSaved{};
};

} // namespace stamprules
