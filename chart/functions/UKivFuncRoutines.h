// The moving-average, cross, wave, twin and period routines that indicator and
// signal rules are built from, as pure functions over plain value columns.
// TInterFunction exposes them as members bound to its own columns and error
// flag; keeping the arithmetic here lets it be tested without a quote store.
//
// Conventions shared by every routine:
// - a column read outside 0..Count-1 reads as 0 (no error);
// - MA(p, t) is the plain average of the p values at bars t-p+1 .. t; an
//   average at consecutive bars is summed once and then stepped, one
//   subtraction and one division per bar, so that equal-looking averages
//   compare exactly as the signal rules expect;
// - a routine that lacks history either sets the caller's error flag and
//   answers 0, or answers a plain 0 / false, as each one states.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace routines {

class TWindowSums;

// A read-only view of one column of doubles. Sums, when given, serves the
// window sums of a column that stays as it is while the view is used;
// Prefix, when given, holds the column's running sums (Prefix[k] the sum of
// its first k values, k = 0..Count), each exact (see TValueList::WholeSums),
// and answers a window's sum as the difference of two of them; Bound is then
// the largest magnitude among the values (0: not known).
struct TColumnView {
    const double* Values = nullptr;
    int Count = 0;
    TWindowSums* Sums = nullptr;
    const double* Prefix = nullptr;
    double Bound = 0.0;

    TColumnView() = default;
    TColumnView(const double* values, int count, TWindowSums* sums = nullptr, const double* prefix = nullptr,
                double bound = 0.0)
        : Values(values), Count(count), Sums(sums), Prefix(prefix), Bound(bound)
    {
    }
    explicit TColumnView(const std::vector<double>& v) : Values(v.data()), Count(static_cast<int>(v.size())) {}

    bool Valid() const { return Values != nullptr || Count == 0; }
    double operator[](int i) const { return (i >= 0 && i < Count) ? Values[i] : 0.0; }
};

// A read-only view of a list of date (or time) texts (any indexed container
// of strings: the bar series keep theirs in a deque).
class TTextView {
public:
    TTextView() = default;
    template <class C>
    explicit TTextView(const C& Items)
        : FItems(&Items), FCount(static_cast<int>(Items.size())),
          FAt([](const void* p, int i) -> std::string_view { return (*static_cast<const C*>(p))[i]; })
    {
    }

    int Count() const { return FCount; }
    std::string_view operator[](int i) const { return i >= 0 && i < FCount ? FAt(FItems, i) : std::string_view(); }

private:
    const void* FItems = nullptr;
    int FCount = 0;
    std::string_view (*FAt)(const void*, int) = nullptr;
};

// Wave codes: the shape of two consecutive moves (earlier E, last L).
enum TWaveCode : int {
    wvFlat = 0,        // flat or none, flat
    wvRising = 1,      // up, up
    wvStartsUp = 2,    // flat or none, up
    wvRiseStalls = 3,  // up, flat
    wvPeak = 4,        // up, down
    wvFalling = 5,     // down, down
    wvStartsDown = 6,  // flat or none, down
    wvFallStalls = 7,  // down, flat
    wvTrough = 8,      // down, up
};

// Direction of a move from `from` to `to`: 1 up, -1 down, 0 flat (exact).
// (Without branches: moves go up and down at random.)
inline int MoveOf(double from, double to) { return int(to > from) - int(to < from); }

// The wave code of an earlier move E and a last move L (each 1, -1 or 0).
int WaveCode(int earlier, int last);

// MA(Period, Start) by summing alone (the window's values added in order
// from 0, then divided by Period). No guard: callers check their own.
double SumAverageAlone(const TColumnView& v, int Start, int Period);

// The averages MA(Period, t) of columns that do not change meanwhile (the
// price columns during a full run) and have no exact running sums (a column
// of fractions), worked out kChunk bars at a time and kept per column and
// period, each the same to the last bit as SumAverage's own (the window's
// values added in order from 0, then divided by Period): the sums of kBlock
// consecutive windows are added side by side, each in SumAverage's order, as
// independent chains the processor runs together.
// The owner clears it whenever the columns may have changed; Clear also
// gives back the memory.
class TWindowSums {
public:
    static constexpr int kBlock = 8;
    static constexpr int kChunk = 64;
    // MA(Period, Start) of v; false (the caller sums alone) when Start lies
    // outside the column or Period is below 1.
    bool Average(const TColumnView& v, int Start, int Period, double& Out)
    {
        // The averages asked last and before last answer without a search
        // (an indicator alternates between a few on every bar).
        for (int at : {FLast, FPrevious}) {
            const TAverages& a = FAverages[at];
            if (a.Period == Period && a.Values == v.Values && a.Count == v.Count && Start >= 0 && Start < v.Count &&
                a.Filled[std::size_t(Start / kChunk)]) {
                Out = a.Avg[std::size_t(Start)];
                return true;
            }
        }
        return AverageFound(v, Start, Period, Out);
    }
    void Clear();

private:
    // The averages of one column and period, by bar; Filled by chunk.
    struct TAverages {
        const double* Values = nullptr;
        int Count = 0;
        int Period = 0;
        std::vector<double> Avg;
        std::vector<unsigned char> Filled;
    };
    bool AverageFound(const TColumnView& v, int Start, int Period, double& Out);
    TAverages& AveragesOf(const TColumnView& v, int Period);
    void Fill(TAverages& a, const TColumnView& v, int Chunk);

    static constexpr int kAverages = 8;
    TAverages FAverages[kAverages];
    int FNext = 0;
    int FLast = 0;      // the entry that answered last
    int FPrevious = 0;  // and the one before it
};

// MA(Period, Start): from the view's running sums or window sums when it
// has them, else summed alone; the same bits every way. No guard: callers
// check their own. (Inline: the indicators ask it several times on every
// bar.)
inline double SumAverage(const TColumnView& v, int Start, int Period)
{
    if (v.Prefix != nullptr && Period >= 1 && Start >= 0 && Start < v.Count) {
        // A window that starts before the first bar reads 0 there.
        const int from = Start - Period + 1;
        return (v.Prefix[Start + 1] - v.Prefix[from > 0 ? from : 0]) / Period;
    }
    if (double cached; v.Sums && v.Sums->Average(v, Start, Period, cached)) return cached;
    return SumAverageAlone(v, Start, Period);
}

// --- routines that set the error flag -------------------------------------

// MA(Period, Start); Error when Start <= 0, Period <= 0, Period >= Start or
// the column is missing.
inline double Ma(const TColumnView* v, int Start, int Period, bool& Error)
{
    if (v == nullptr || Start <= 0 || Period <= 0 || Period >= Start) {
        Error = true;
        return 0.0;
    }
    return SumAverage(*v, Start, Period);
}

// The guard shared by the wave routines: Start <= 0, Period <= 0 or
// Period + 1 >= Start, or the column is missing.
inline bool WaveGuardFails(const TColumnView* v, int Start, int Period)
{
    return v == nullptr || Start <= 0 || Period <= 0 || Period + 1 >= Start;
}

// Direction of MA(Period) from Start-1 to Start, the second average stepped
// from the first. Error where the wave guard fails.
inline int MaUpDown(const TColumnView* v, int Start, int Period, bool& Error)
{
    if (WaveGuardFails(v, Start, Period)) {
        Error = true;
        return 0;
    }
    // Whole numbers whose windows sum below 2^52 in magnitude: the step
    // (V[Start] - V[Start-Period]) / Period is 0 or at least 1/Period, more
    // than half a unit in the last place of an average below 2^52/Period,
    // so adding it moves the average by the step's sign. The direction is
    // the sign of the difference, without the two divisions.
    if (v->Prefix != nullptr && v->Bound > 0.0 && v->Bound * Period < 4503599627370496.0 /* 2^52 */)
        return MoveOf((*v)[Start - Period], (*v)[Start]);
    const double m1 = SumAverage(*v, Start - 1, Period);
    const double m0 = m1 + ((*v)[Start] - (*v)[Start - Period]) / Period;
    return MoveOf(m1, m0);
}
int MaWave(const TColumnView* v, int Start, int Period, bool& Error);
int MaWaveEx(const TColumnView* v, int Start, int Period, int Count, bool& Error);
int MaEdge(const TColumnView* v, int Start, int Period, int Front, int Back, bool& Error);
// Error when Start <= 0, Count <= 0 or Count >= Start.
int LineWaveEx(const TColumnView* v, int Start, int Count, bool& Error);

// Highest / lowest of the Count values at bars Start-Count+1 .. Start. Error
// when Start is not below the column's count or Start < Count.
double MaxPosValue(const TColumnView* v, int Start, int Count, bool& Error);
double MinPosValue(const TColumnView* v, int Start, int Count, bool& Error);

// Percentage of the Period bars up to Start that rose against the bar before.
double Simrido(const TColumnView* v, int Start, int Period, bool& Error);

// --- routines that answer a plain 0 ----------------------------------------

int MaMiddle(const TColumnView* v, int Start, int Period1, int Period2, int Count);
int MaUpLowerEx(const TColumnView* v, int Start, int Period1, int Period2, int Seq, int Front, int MaxGap);
// Calls MaEdge, which may set the error flag.
int MaCrossTurn(const TColumnView* v, int Start, int Period1, int Period2, int Front, int Back, bool& Error);
int MaGoldDead(const TColumnView* Open, const TColumnView* Close, int Start, int Period, int Count);
bool CheckTwoEdge(const TColumnView* v, int First, int Second, int UpDown, int Count);

// Double bottom (1) / double top (-1). Low and High are the bound series' low
// and high columns used for the confirmation, whose MinPosValue/MaxPosValue
// may set the error flag. PPos (when given) receives Count(v) - p whenever
// an earlier turning point p > 1 was found.
int MaTwin(const TColumnView* v, const TColumnView* Low, const TColumnView* High, int Start, int Period, int Count,
           int Front, int Back, int MaxGap, bool& Error, int* PPos = nullptr);
int MaTwinEx(const TColumnView* v, const TColumnView* Low, const TColumnView* High, int Start, int Period,
             int Count, int Front, int Back, int MaxGap, bool& Error);

// --- period routines over the date list -------------------------------------

// Open of the first bar of the month (year) that holds bar Start. Error when
// Start < 1, Start is not below the number of dates, Error is already set, or
// the period began at bar 1 or earlier.
double MonthOpen(TTextView Dates, TColumnView Open, int Start, bool& Error);
double YearOpen(TTextView Dates, TColumnView Open, int Start, bool& Error);
// Open of the first bar of the day holding bar Index (Period 1: the bar's own
// open; minute and tick periods: searched back by day of month).
double DayOpen(TTextView Dates, TColumnView Open, int Index, int Period, bool& Error);
// The last bar of the month MonCnt+1 months before Start's month; 0 when the
// walk runs past bar 0.
int PosMonStart(TTextView Dates, int MonCnt, int Start);

// --- candle tests -------------------------------------------------------------

// Percentage change of the close from bar Index-1 to Index; 0 when Index <= 0,
// Index is not below the count, or the previous close is 0.
double CalcRate(TColumnView Close, int Index);
bool IsMinPrice(TColumnView Close, int Index);
bool IsLongMBong(TColumnView Open, TColumnView Close, int Index, int iCnt);
// Whether the bar at the last visible position (the bottom axis maximum less
// 1.5, rounded half to even) lies in the upper half of the pane range.
bool CandleUpDown(TColumnView Open, TColumnView Close, double AxisMaximum, double PaneMinimum, double PaneMaximum);

}  // namespace routines
