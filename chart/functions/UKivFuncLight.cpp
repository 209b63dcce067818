// The traffic light of a bar per chart period and the candle-body event:
// the state rules the state indicators and signal systems share. Each rule
// is written once here; where the users of a rule differ (the month rule's
// breakout, the bucket count a pane checks before it asks), they differ in
// their own units.
#include "UKivFuncInter.h"
#include "UKivFuncStateRules.h"

TColor TInterFunction::DayLight(double Close, double MonthOpen, double Ma5, bool Rise4)
{
    if (Close > MonthOpen) return !Rise4 && Close <= Ma5 ? clSignalYellow : clSignalRed;
    if (Close < MonthOpen) return Rise4 && Close >= Ma5 ? clSignalYellow : clSignalBlue;
    return clSignalYellow;
}

TColor TInterFunction::SignalDay(int Pos)
{
    // Computed even when a routine lacks history; the outputs of the bar are
    // then suppressed by the error flag.
    const double close = FC ? FC->GetValue(Pos) : 0;
    const double monthOpen = MonthOpen(Pos);
    const double ma5 = Ma(FC, Pos, 5);
    const bool rising = Ma(FC, Pos - 1, 4) < Ma(FC, Pos, 4);
    return DayLight(close, monthOpen, ma5, rising);
}

double TInterFunction::ClosePeak(int Pos, double High) const
{
    if (!FC) return High;
    const double before = FC->GetValue(Pos - 2), peak = FC->GetValue(Pos - 1), after = FC->GetValue(Pos);
    return before < peak && peak > after ? peak : High;
}

TColor TInterFunction::SignalWeek(int Pos, double High)
{
    const double close = FC ? FC->GetValue(Pos) : 0;
    const double monthOpen = MonthOpen(Pos);
    const double ma5 = Ma(FC, Pos, 5);
    const bool rising = MaUpDown(FC, Pos, 4) == 1;
    const TColor colour = DayLight(close, monthOpen, ma5, rising);
    if (colour != clSignalRed && High > FC->GetValue(Pos - 1) && close > High) return clSignalRed;
    return colour;
}

TColor TInterFunction::SignalMonth(int Pos)
{
    if (Pos < 7 || !FC) {
        FError = true;
        return clSignalYellow;
    }
    const double close = FC->GetValue(Pos);
    const int move = MaUpDown(FC, Pos, 6);
    const double ma6 = Ma(FC, Pos, 6);
    if (move == 1 && close > ma6) return clSignalRed;
    if (move == -1 && close < ma6) return clSignalBlue;
    return clSignalYellow;
}

int routines::AverageTrend(const TColumnView* v, int Last, double Close, int Short, int Long, bool& Error)
{
    const double average = Ma(v, Last, Long, Error);
    const int up = MaUpDown(v, Last, Short, Error), upLong = MaUpDown(v, Last, Long, Error);
    if ((up == 1 || upLong == 1) && Close > average) return 1;
    if ((up == -1 || upLong == -1) && Close < average) return -1;
    return 0;
}

namespace {

TColor TrendLight(int Trend)
{
    return Trend == 1 ? clSignalRed : Trend == -1 ? clSignalBlue : clSignalYellow;
}

routines::TColumnView ViewOf(const TValueList& List) { return routines::TColumnView(List.Data(), List.Count()); }

}  // namespace

TColor TInterFunction::SignalMinute(int Pos, bool Over30Minutes)
{
    if (!FC) {
        FError = true;
        return clSignalYellow;
    }
    const double close = FC->GetValue(Pos);
    if (!Over30Minutes) {
        const routines::TColumnView closes = ViewOf(*FC);
        return TrendLight(routines::AverageTrend(&closes, Pos, close, 4, 5, FError));
    }
    if (!FMinC || FMinC->Count() < LightBuckets) {
        FError = true;
        return clSignalYellow;
    }
    const routines::TColumnView buckets = ViewOf(*FMinC);
    return TrendLight(routines::AverageTrend(&buckets, FMinC->Count() - 1, close, 4, 5, FError));
}

TColor TInterFunction::SignalTick60(int Pos)
{
    if (!FC) {
        FError = true;
        return clSignalYellow;
    }
    const routines::TColumnView closes = ViewOf(*FC);
    return TrendLight(routines::AverageTrend(&closes, Pos, FC->GetValue(Pos), 59, 60, FError));
}

int routines::CandleBodyEvent(double Open, double Close, double Avg, int Standing)
{
    if (Open + (Close - Open) / 3 > Avg && Close > Open && Standing != 2) return 2;
    if (Open - (Open - Close) / 3 < Avg && Close < Open && Standing != 1) return 1;
    return 0;
}

int TInterFunction::CandleBodyEvent(double Open, double Close, double Avg, int Standing)
{
    return routines::CandleBodyEvent(Open, Close, Avg, Standing);
}
