/*
 * Implements the stamp, body-cross and pattern-colour rules and the stock-analysis patterns as
 * free functions over column views and plain values. DayStamp and MonthChartStamp check the length
 * of history and then call MonthStampAt, which updates the caller's SignalMonHigh in place.
 * MinuteStamp is a separate short-term rule. AnalysisPattern evaluates twenty conditions in order,
 * and the number it returns indexes kPatterns for the pattern's name and colour.
 */
#include "UKivFuncStampRules.h"

namespace stamprules {

TColor MonthStampAt(TColumnView Open, TColumnView Close, int S, double& SignalMonHigh, bool& Error)
{
    // SignalMonHigh changes only when month S-1 is a local peak; otherwise it keeps the caller's
    // value across calls. For example, closes 10, 12 and 11 set it to 12.
    if (Close[S - 2] < Close[S - 1] && Close[S - 1] > Close[S]) SignalMonHigh = Close[S - 1];
    const double ma6 = routines::Ma(&Close, S, 6, Error);
    const int dir = routines::MaUpDown(&Close, S, 6, Error);
    TColor color = clSignalYellow;
    // A rising average with the close above it gives red, a falling one with the close below it
    // gives blue, and anything else stays yellow.
    if (dir == 1 && Close[S] > ma6)
        color = clSignalRed;
    else if (dir == -1 && Close[S] < ma6)
        color = clSignalBlue;
    // A breakout: a falling month, then a rising one that closes above the
    // last peak close (which the falling month had closed below).
    if (Close[S - 1] < Open[S - 1] && Close[S] > Open[S] && Close[S - 1] < SignalMonHigh &&
        SignalMonHigh < Close[S] && Close[S] > ma6 && color != clSignalRed)
        color = clSignalRed;
    return color;
}

TColor DayStamp(TColumnView MonthOpen, TColumnView MonthClose, double& SignalMonHigh, bool& Error)
{
    // s is the index of the last month, the month to date; s < 6 means fewer than seven months.
    const int s = MonthClose.Count - 1;
    if (s < 6) {
        Error = true;
        return clSignalYellow;
    }
    return MonthStampAt(MonthOpen, MonthClose, s, SignalMonHigh, Error);
}

TColor MonthChartStamp(TColumnView Open, TColumnView Close, int Index, TColor Color, double& SignalMonHigh,
                       bool& Error)
{
    // Bar 6 also returns Color unchanged, even though MonthStampAt accepts S = 6.
    if (Index <= 6) {
        Error = true;
        return Color;
    }
    return MonthStampAt(Open, Close, Index, SignalMonHigh, Error);
}

TColor MinuteStamp(TColumnView Close, int Index, TColor Color, bool& Error)
{
    if (Index < 5) {
        Error = true;
        return Color;
    }
    // Each routine may set Error when history is short; the colour is still computed from what
    // they return.
    const double ma5 = routines::Ma(&Close, Index, 5, Error);
    const int u4 = routines::MaUpDown(&Close, Index, 4, Error);
    const int u5 = routines::MaUpDown(&Close, Index, 5, Error);
    const double c = Close[Index];
    TColor color = clSignalYellow;
    if ((u4 == 1 || u5 == 1) && c > ma5) color = clSignalRed;
    if ((u4 == -1 || u5 == -1) && c < ma5) color = clSignalBlue;
    return color;
}

int BodyCross(double Open, double Close, double Average, int Last)
{
    // p is one third of the way from open to close. With open 100 and close 106, p is 102; against
    // an average of 101 the rising candle gives 2, unless Last is already 2.
    const double p = Open + (Close - Open) / 3;
    if (p > Average && Close > Open && Last != 2) return 2;
    if (p < Average && Close < Open && Last != 1) return 1;
    return 0;
}

int BodyCrossValue(int State, int Last)
{
    // A State of 0 takes the value of the last cross. For example, State 0 with Last 1 gives -10.
    if (State == 2 || (State == 0 && Last == 2)) return 10;
    if (State == 1 || (State == 0 && Last == 1)) return -10;
    return 0;
}

TColor PatternColor(double Close, double MonthOpen, double Ma5, bool Rose4)
{
    // A close equal to the month open is yellow. A close above it that is at or below Ma5, without
    // Rose4, is also yellow.
    if (Close > MonthOpen) return Close > Ma5 || Rose4 ? clSignalRed : clSignalYellow;
    if (Close < MonthOpen) return Close < Ma5 || !Rose4 ? clSignalBlue : clSignalYellow;
    return clSignalYellow;
}

int PatternValue(TColor Color, TColor Old)
{
    // Yellow inherits the value of the last red or blue, so a single yellow bar keeps the previous
    // score.
    if (Color == clSignalRed || (Color == clSignalYellow && Old == clSignalRed)) return 10;
    if (Color == clSignalBlue || (Color == clSignalYellow && Old == clSignalBlue)) return -10;
    return 0;
}

namespace {

struct TPatternRow {
    const char* Name;
    TColor Color;
};

// Entry i holds the name and colour of pattern i + 1, in the same order as the rows in
// AnalysisPattern.
constexpr TPatternRow kPatterns[20] = {
    {"상방확인형", clSignalRed},       {"하방확인형", clSignalBlue},       {"상승기조전환시도형", clSignalRed},
    {"하락기조전화시도형", clSignalBlue}, {"상승지속형", clSignalRed},       {"하락지속형", clSignalBlue},
    {"미세반등형", clSignalRed},       {"단기조정형", clSignalBlue},       {"단기반등형", clSignalRed},
    {"하락추세단기혼조", clSignalBlue},  {"단기하락형", clSignalBlue},       {"상승추세단기혼조", clSignalBlue},
    {"바닥탈출시도형", clSignalRed},    {"고점꺾임시도형", clSignalBlue},    {"에너지약세형", clSignalBlue},
    {"혼조속단기반등", clSignalRed},    {"에너지강세형", clSignalRed},      {"혼조속단기조정", clSignalBlue},
    {"상승이후 혼조형", clSignalRed},   {"하락이후 혼조형", clSignalBlue},
};

} // namespace

int AnalysisPattern(const TAnalysisInputs& In)
{
    const bool red = In.S == clSignalRed, blue = In.S == clSignalBlue, yellow = In.S == clSignalYellow;
    const double C = In.C, C1 = In.C1, M5 = In.M5, M20 = In.M20, M120 = In.M120, M240 = In.M240;
    // Both trends need the 20- and 5-day averages moving the same way, ordered against each other,
    // with the close on the same side of the 5-day average.
    const bool upTrend = In.U20 == 1 && M5 > M20 && In.U5 == 1 && C > M5;
    const bool downTrend = In.U20 == -1 && M5 < M20 && In.U5 == -1 && C < M5;
    const bool rows[20] = {
        red && upTrend && M120 < M240,
        blue && downTrend && M120 > M240,
        blue && M20 > M120 && In.UL == 1 && C > M20,
        red && M20 < M120 && In.UL == -1 && C < M20,
        red && upTrend && M120 > M240,
        blue && downTrend && M120 < M240,
        blue && C < M20 && C > M5,
        red && C > M20 && C < M5,
        blue && C > M20 && C > C1,
        blue && C > M20 && C <= C1,
        red && C < M20 && C <= C1,
        red && C < M20 && C > C1,
        red && C > M20 && C < M240,
        blue && C < M20 && C > M240,
        yellow && C < M20 && C <= C1,
        yellow && C < M20 && C > C1,
        yellow && C > M20 && C > C1,
        yellow && C > M20 && C <= C1,
        In.Old == clSignalRed && yellow,
        In.Old == clSignalBlue && yellow,
    };
    // The first match wins, so order matters. For example, a red bar in an up trend with M120 <
    // M240 returns 1 even if row 13 also holds.
    for (int i = 0; i < 20; ++i)
        if (rows[i]) return i + 1;
    return 0;
}

// Rows outside 1..20, including the 0 AnalysisPattern returns for no match, give "" and clNone.
const char* AnalysisPatternName(int Row) { return Row >= 1 && Row <= 20 ? kPatterns[Row - 1].Name : ""; }
TColor AnalysisPatternColor(int Row) { return Row >= 1 && Row <= 20 ? kPatterns[Row - 1].Color : clNone; }

} // namespace stamprules
