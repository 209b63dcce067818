// The traffic light of a bar per chart period and the candle-body event:
// the state rules the state indicators and signal systems share. Each rule
// is written once here; where the users of a rule differ (the month rule's
// breakout, the bucket count a pane checks before it asks), they differ in
// their own units.
#include "UKivFuncInter.h"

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

TColor TInterFunction::SignalMinute(int Pos, bool Over30Minutes)
{
    if (!FC) {
        FError = true;
        return clSignalYellow;
    }
    const TValueList* column = FC.get();
    int last = Pos;
    if (Over30Minutes) {
        if (!FMinC || FMinC->Count() < LightBuckets) {
            FError = true;
            return clSignalYellow;
        }
        column = FMinC.get();
        last = FMinC->Count() - 1;
    }
    const double close = FC->GetValue(Pos);
    const double average = Ma(column, last, 5);
    const int up4 = MaUpDown(column, last, 4), up5 = MaUpDown(column, last, 5);
    if ((up4 == 1 || up5 == 1) && close > average) return clSignalRed;
    if ((up4 == -1 || up5 == -1) && close < average) return clSignalBlue;
    return clSignalYellow;
}

TColor TInterFunction::SignalTick60(int Pos)
{
    if (!FC) {
        FError = true;
        return clSignalYellow;
    }
    const double close = FC->GetValue(Pos);
    const double average = Ma(FC, Pos, 60);
    const int up59 = MaUpDown(FC, Pos, 59), up60 = MaUpDown(FC, Pos, 60);
    if ((up59 == 1 || up60 == 1) && close > average) return clSignalRed;
    if ((up59 == -1 || up60 == -1) && close < average) return clSignalBlue;
    return clSignalYellow;
}

int TInterFunction::CandleBodyEvent(double Open, double Close, double Avg, int Standing)
{
    if (Open + (Close - Open) / 3 > Avg && Close > Open && Standing != 2) return 2;
    if (Open - (Open - Close) / 3 < Avg && Close < Open && Standing != 1) return 1;
    return 0;
}
