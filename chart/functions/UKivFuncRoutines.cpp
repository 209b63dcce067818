/*
 * Chart-function routines over quote columns and date text: moving-average slopes and turns,
 * crosses of two averages, twin bottoms and tops, window extremes, period opens found from date
 * characters, and single-bar price tests. Many routines take their averages from TBackAverage,
 * which starts from SumAverage at the newest bar and steps back one bar per call. TWindowSums
 * instead caches whole columns of window averages per column and period, filling one chunk of bars
 * at a time. Bad input is reported either through Error, which the code here only ever sets to
 * true, or by answering 0 or false. MaCrossTurn builds on MaEdge, and both twin searches end in
 * ConfirmTwin.
 */
#include "UKivFuncRoutines.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "UKivChartUtil.h"

namespace routines {

namespace {

// Averages MA(p, Start-k) for k = 0, 1, 2 ...: the first one summed, every
// further one stepped back from the one before. Computed on demand and kept,
// in a small inline buffer for the usual short windows.
class TBackAverage
{
public:
    // Nothing is computed here; the first call to operator() sums the newest window.
    TBackAverage(TColumnView v, int start, int period) : FV(v), FStart(start), FPeriod(period) {}

    // Answers the average k bars back from start, computing every average up to k in order first;
    // k must not be negative, because it indexes the buffers directly.
    double operator()(int k)
    {
        while (FSize <= k) Extend();
        return k < kInline ? FInline[k] : FMore[k - kInline];
    }

private:
    // Averages 0..47 live in FInline, and FMore[i] holds average kInline + i.
    static constexpr int kInline = 48;

    void Extend()
    {
        double next;
        if (FSize == 0) {
            next = SumAverage(FV, FStart, FPeriod);
        } else {
            // Stepping from the average at bar t to the one at t - 1 drops v[t] and takes in v[t -
            // period]: with start 10, period 3 and FSize 1, t is 10 and the result is MA(10) -
            // (v[10] - v[7]) / 3, the average of bars 7..9.
            const int t = FStart - FSize + 1;  // bar of the previous average
            next = FLastValue - (FV[t] - FV[t - FPeriod]) / FPeriod;
        }
        if (FSize < kInline) FInline[FSize] = next;
        else FMore.push_back(next);
        FLastValue = next;
        ++FSize;
    }

    TColumnView FV;
    int FStart;
    int FPeriod;
    int FSize = 0;
    double FLastValue = 0;  // the newest average
    double FInline[kInline] = {};
    std::vector<double> FMore;
};

std::string_view Part(std::string_view date, size_t pos, size_t len)
{
    // A position past the end gives an empty key, so dates too short for the key all compare
    // equal.
    return pos < date.size() ? date.substr(pos, len) : std::string_view();
}

// MonthOpen / YearOpen: the period key is date characters [pos, pos+len).
double PeriodOpen(TTextView Dates, TColumnView Open, int Start, size_t pos, size_t len, bool& Error)
{
    // An Error already set makes the call fail without looking at the dates.
    if (Start < 1 || Start >= Dates.Count() || Error) {
        Error = true;
        return 0.0;
    }
    auto key = [&](int i) { return Part(Dates[i], pos, len); };
    // If Start begins a new period, its own open is the answer; otherwise the scan walks back to
    // the first bar of Start's period, stopping at bar 2, and fails when no change of key turns up
    // by then.
    if (key(Start - 1) != key(Start)) return Open[Start];
    for (int n = Start - 1; n >= 2; --n)
        if (key(n - 1) != key(n)) return Open[n];
    Error = true;
    return 0.0;
}

// The last step of the twin routines: the second bottom (top) must not lie
// more than 0.2 below (must lie at least 0.2 below) the first, comparing the
// lows (highs) of the five bars up to each turn.
int ConfirmTwin(int dir, const TColumnView* Low, const TColumnView* High, int Start, int p, bool& Error)
{
    // The Error flag is shared with the extreme searches, which set it when a five-bar window does
    // not fit.
    if (dir == 1) {
        const double now = MinPosValue(Low, Start, 5, Error);
        const double then = MinPosValue(Low, p, 5, Error);
        // Example: a five-bar low of 10.0 now against 10.1 at p gives -0.1, which is not below
        // -0.2, so the answer is 1.
        return now - then >= -0.2 ? 1 : 0;
    }
    const double now = MaxPosValue(High, Start, 5, Error);
    const double then = MaxPosValue(High, p, 5, Error);
    return now - then <= -0.2 ? -1 : 0;
}

// The twin searches index the average at offsets built from Count, Front
// and Back; a negative one gives negative offsets (bars after Start), which
// the stepped average never holds. Such a call is an error.
bool NegativeWindow(int Count, int Front, int Back, bool& Error)
{
    // All three must be zero or more; the first negative one sets Error.
    if (Count >= 0 && Front >= 0 && Back >= 0) return false;
    Error = true;
    return true;
}

}  // namespace

int WaveCode(int earlier, int last)
{
    // Each sign of each move gets its own code, nine in all; for example earlier positive and last
    // negative give wvPeak.
    if (last > 0) return earlier > 0 ? wvRising : (earlier < 0 ? wvTrough : wvStartsUp);
    if (last < 0) return earlier > 0 ? wvPeak : (earlier < 0 ? wvFalling : wvStartsDown);
    return earlier > 0 ? wvRiseStalls : (earlier < 0 ? wvFallStalls : wvFlat);
}

TWindowSums::TAverages& TWindowSums::AveragesOf(const TColumnView& v, int Period)
{
    // The search begins at the slot used last, so repeated calls for the same column and period
    // hit on the first try.
    for (int t = 0; t < kAverages; ++t) {
        const int at = (FLast + t) % kAverages;
        TAverages& a = FAverages[at];
        // A match needs the same data pointer and count, not equal contents; a column whose values
        // change in place keeps its old averages until Clear.
        if (a.Period == Period && a.Values == v.Values && a.Count == v.Count) {
            if (at != FLast) FPrevious = FLast;
            FLast = at;
            return a;
        }
    }
    // On a miss, slot FNext is reused round-robin, whatever it held.
    FPrevious = FLast;
    FLast = FNext;
    TAverages& a = FAverages[FNext];
    FNext = (FNext + 1) % kAverages;
    a.Values = v.Values;
    a.Count = v.Count;
    a.Period = Period;
    a.Avg.resize(std::size_t(v.Count));
    // One flag per chunk of kChunk bars; any values left in Avg from earlier use count as unfilled
    // and are overwritten by Fill.
    a.Filled.assign(std::size_t(v.Count / kChunk + 1), 0);
    return a;
}

void TWindowSums::Fill(TAverages& a, const TColumnView& v, int Chunk)
{
    const int period = a.Period;
    const int lo = Chunk * kChunk, hi = std::min(lo + kChunk, v.Count);
    double* avg = a.Avg.data();
    for (int s = lo; s < hi; s += kBlock) {
        // The block path needs all eight windows to start at bar 0 or later and the whole block to
        // lie inside the chunk.
        if (s - period + 1 < 0 || s + kBlock > hi) {
            // Windows that start before the first bar (reading 0 there)
            // and the chunk's last few: one by one, as SumAverage does.
            for (int t = s; t < std::min(s + kBlock, hi); ++t) {
                double sum = 0.0;
                for (int i = t - period + 1; i <= t; ++i) sum += v[i];
                avg[t] = sum;
            }
            continue;
        }
        // Window j of the block is base[j] + base[j + 1] + ... +
        // base[j + period - 1], added left to right from 0; the windows
        // go two to a register, and no window's additions are reordered.
        const double* base = v.Values + (s - period + 1);
        // The register code below handles exactly eight windows per block, and whole chunks split
        // into whole blocks.
        static_assert(kBlock == 8 && kChunk % kBlock == 0);
#if defined(__SSE2__)
        // Four registers hold the eight running sums; each step of the loop adds the next value of
        // all eight windows. Example: period 3, s 8 gives base at bar 6, and window 0 sums bars 6,
        // 7 and 8.
        __m128d s0 = _mm_setzero_pd(), s1 = _mm_setzero_pd(), s2 = _mm_setzero_pd(), s3 = _mm_setzero_pd();
        for (int k = 0; k < period; ++k, ++base) {
            s0 = _mm_add_pd(s0, _mm_loadu_pd(base));
            s1 = _mm_add_pd(s1, _mm_loadu_pd(base + 2));
            s2 = _mm_add_pd(s2, _mm_loadu_pd(base + 4));
            s3 = _mm_add_pd(s3, _mm_loadu_pd(base + 6));
        }
        _mm_storeu_pd(avg + s, s0);
        _mm_storeu_pd(avg + s + 2, s1);
        _mm_storeu_pd(avg + s + 4, s2);
        _mm_storeu_pd(avg + s + 6, s3);
#else
        // Without SSE2 the same eight sums are kept in an array, added in the same order.
        double sums[kBlock] = {};
        for (int k = 0; k < period; ++k, ++base)
            for (int j = 0; j < kBlock; ++j) sums[j] += base[j];
        for (int j = 0; j < kBlock; ++j) avg[s + j] = sums[j];
#endif
    }
    // The division comes after all additions, so each average is the same sum divided by the
    // period that SumAverageAlone computes for that window.
    const double divisor = period;
    for (int s = lo; s < hi; ++s) avg[s] /= divisor;
    a.Filled[std::size_t(Chunk)] = 1;
}

bool TWindowSums::AverageFound(const TColumnView& v, int Start, int Period, double& Out)
{
    // Null data, a period below 1 or a bar outside the column answer false and leave Out
    // unchanged.
    if (v.Values == nullptr || Period < 1 || Start < 0 || Start >= v.Count) return false;
    TAverages& a = AveragesOf(v, Period);
    const int chunk = Start / kChunk;
    // Only the chunk holding Start is filled, so a single request costs at most kChunk averages.
    if (!a.Filled[std::size_t(chunk)]) Fill(a, v, chunk);
    Out = a.Avg[std::size_t(Start)];
    return true;
}

void TWindowSums::Clear()
{
    // Nothing is kept between runs: a run of a long history would otherwise
    // hold its averages for as long as the function lives.
    for (TAverages& a : FAverages) a = TAverages{};
    // The next new column goes to slot 0 again.
    FNext = FLast = FPrevious = 0;
}

// Sums left to right from 0 and divides once, the order that Fill keeps for each window.
double SumAverageAlone(const TColumnView& v, int Start, int Period)
{
    double sum = 0.0;
    for (int i = Start - Period + 1; i <= Start; ++i) sum += v[i];
    return sum / Period;
}

int MaWave(const TColumnView* v, int Start, int Period, bool& Error)
{
    if (WaveGuardFails(v, Start, Period)) {
        Error = true;
        return 0;
    }
    const TColumnView& c = *v;
    // Only a2 is summed; a1 and a0 step forward one bar each, by adding the new bar and dropping
    // the one that leaves the window.
    const double a2 = SumAverage(c, Start - 2, Period);
    const double a1 = a2 + (c[Start - 1] - c[Start - 1 - Period]) / Period;
    const double a0 = a1 + (c[Start] - c[Start - Period]) / Period;
    return WaveCode(MoveOf(a2, a1), MoveOf(a1, a0));
}

int MaWaveEx(const TColumnView* v, int Start, int Period, int Count, bool& Error)
{
    if (WaveGuardFails(v, Start, Period)) {
        Error = true;
        return 0;
    }
    TBackAverage a(*v, Start, Period);
    // The newest move, between the averages one bar back and at Start.
    const int last = MoveOf(a(1), a(0));
    int earlier = 0;
    // Flat moves are skipped; earlier takes each non-flat older move until one matches last.
    // Example: last positive with older moves 0, negative, positive ends with earlier positive
    // (wvRising); without that positive move it stays negative (wvTrough). A flat last never
    // matches, so earlier becomes the oldest non-flat move within Count.
    for (int g = 2; g <= Count; ++g) {
        const int d = MoveOf(a(g), a(g - 1));
        if (d == 0) continue;
        earlier = d;
        if (d == last) break;
    }
    return WaveCode(earlier, last);
}

int LineWaveEx(const TColumnView* v, int Start, int Count, bool& Error)
{
    // Count below Start keeps the oldest compared bar, Start - Count, at 1 or above.
    if (v == nullptr || Start <= 0 || Count <= 0 || Count >= Start) {
        Error = true;
        return 0;
    }
    const TColumnView& c = *v;
    const int last = MoveOf(c[Start - 1], c[Start]);
    int earlier = 0;
    for (int b = 2; b <= Count; ++b) {
        const int d = MoveOf(c[Start - b], c[Start - b + 1]);
        if (d == 0) continue;
        earlier = d;
        if (d == last) break;
    }
    return WaveCode(earlier, last);
}

int MaEdge(const TColumnView* v, int Start, int Period, int Front, int Back, bool& Error)
{
    if (WaveGuardFails(v, Start, Period)) {
        Error = true;
        return 0;
    }
    TBackAverage a(*v, Start, Period);
    // When the newest move is flat, s takes the first non-flat move found in the front phase.
    int s = MoveOf(a(1), a(0));
    // Front phase: a move against the current direction is a turn.
    int i = 2;
    for (; i <= Front + 1; ++i) {
        const int m = MoveOf(a(i), a(i - 1));
        if (m == 0 || m == s) continue;
        // With no direction yet, the first non-flat older move sets it instead of counting as a
        // turn.
        if (s == 0) {
            s = m;
            continue;
        }
        // An older move against s means the average reversed within the front window: falling now
        // after a rise is a peak.
        return s < 0 ? wvPeak : wvTrough;
    }
    // Back phase: the first non-flat move among the next Back+1 older moves.
    int earlier = 0;
    // i continues where the front phase stopped, so the back phase covers the moves at i = Front +
    // 2 to Front + Back + 2; if all are flat, earlier stays 0.
    for (int n = 0; n <= Back; ++n, ++i) {
        const int m = MoveOf(a(i), a(i - 1));
        if (m != 0) {
            earlier = m;
            break;
        }
    }
    return WaveCode(earlier, s);
}

double MaxPosValue(const TColumnView* v, int Start, int Count, bool& Error)
{
    // The window is Count bars ending at Start, and Start >= Count keeps bar 0 out of it: Start 5
    // with Count 5 covers bars 1..5.
    if (v == nullptr || Count <= 0 || Start >= v->Count || Start < Count) {
        Error = true;
        return 0.0;
    }
    double r = (*v)[Start - Count + 1];
    for (int i = Start - Count + 2; i <= Start; ++i)
        if ((*v)[i] > r) r = (*v)[i];
    return r;
}

double MinPosValue(const TColumnView* v, int Start, int Count, bool& Error)
{
    if (v == nullptr || Count <= 0 || Start >= v->Count || Start < Count) {
        Error = true;
        return 0.0;
    }
    double r = (*v)[Start - Count + 1];
    for (int i = Start - Count + 2; i <= Start; ++i)
        if ((*v)[i] < r) r = (*v)[i];
    return r;
}

double Simrido(const TColumnView* v, int Start, int Period, bool& Error)
{
    // Start >= Period keeps the first compared bar, Start - Period, at 0 or above.
    if (v == nullptr || Start > v->Count || Start <= 0 || Period <= 0 || Start < Period) {
        Error = true;
        return 0.0;
    }
    int n = 0;
    for (int i = Start - Period + 1; i <= Start; ++i)
        if ((*v)[i] > (*v)[i - 1]) ++n;
    // Example: Period 5 with three rises from one bar to the next gives 60.
    return n * 100.0 / Period;
}

int MaMiddle(const TColumnView* v, int Start, int Period1, int Period2, int Count)
{
    // Bad input answers 0 without touching any error flag.
    if (v == nullptr || Period1 <= 0 || Period2 <= 0 || Period1 >= Start || Period2 >= Start || Count <= 0) return 0;
    TBackAverage p(*v, Start, Period1), q(*v, Start, Period2);
    const double p0 = p(0), q0 = q(0);
    // With the first average above the second at Start, it answers 1 if at some bar among the
    // Count before it the first average lay below; the mirror case answers -1, and equal averages
    // at Start answer 0.
    if (p0 > q0) {
        for (int i = 1; i <= Count; ++i)
            if (p(i) < q(i)) return 1;
    } else if (p0 < q0) {
        for (int i = 1; i <= Count; ++i)
            if (p(i) > q(i)) return -1;
    }
    return 0;
}

int MaUpLowerEx(const TColumnView* v, int Start, int Period1, int Period2, int Seq, int Front, int /*MaxGap*/)
{
    if (v == nullptr || Start <= 0 || Seq < 0 || Front < 0 || Period1 <= 0 || Period2 <= 0 || Period1 >= Start ||
        Period2 >= Start)
        return 0;
    TBackAverage a(*v, Start, Period1), b(*v, Start, Period2);
    // 1. No strict cross anywhere in the window.
    for (int i = 0; i <= Front + Seq; ++i) {
        // Any strict change of side between neighbouring bars in the window rules the pattern out;
        // touching without crossing does not.
        if ((a(i) > b(i) && a(i + 1) < b(i + 1)) || (a(i) < b(i) && a(i + 1) > b(i + 1))) return 0;
    }
    // 2. The side of the first average.
    int side;
    // Side 1 means the first average lies below the second at Start.
    if (a(0) < b(0)) side = 1;
    else if (a(0) > b(0)) side = -1;
    else return 0;
    // 3. A turn of the second average within the last Front+1 bars.
    int turn = -1;
    for (int i = 0; i <= Front; ++i) {
        // For side 1 the turn is a low of the second average at i + 1: the newer value at i is
        // higher and the older one at i + 2 is no lower; side -1 looks for the mirrored high.
        const bool found = side == 1 ? (b(i + 1) < b(i) && b(i + 1) <= b(i + 2))
                                     : (b(i + 1) > b(i) && b(i + 1) >= b(i + 2));
        if (found) {
            turn = i;
            break;
        }
    }
    if (turn < 0) return 0;
    // 4. No reversal from the turn to Start.
    for (int k = 0; k <= turn - 1; ++k) {
        // From the turn up to Start the second average must not move back against the new
        // direction.
        if (side == 1 ? !(b(k + 1) <= b(k)) : !(b(k + 1) >= b(k))) return 0;
    }
    // 5. Seq steps the other way into the turn.
    for (int j = turn + 1; j <= turn + Seq; ++j) {
        // The Seq moves older than the turn must all run towards it, so a turn with a flat or
        // broken approach answers 0.
        if (side == 1 ? !(b(j) <= b(j + 1)) : !(b(j) >= b(j + 1))) return 0;
    }
    return side;
}

int MaCrossTurn(const TColumnView* v, int Start, int Period1, int Period2, int Front, int Back, bool& Error)
{
    // Bad input answers 0; only the MaEdge call below can set Error.
    if (v == nullptr || Period1 <= 0 || Period2 <= 0 || Start < Period1 || Start < Period2) return 0;
    TBackAverage a(*v, Start, Period1), b(*v, Start, Period2);
    // 1. The side at Start.
    int result;
    // A first average above the second gives -1 and needs a peak of that average, below it gives 1
    // and needs a trough.
    if (a(0) > b(0)) result = -1;
    else if (a(0) < b(0)) result = 1;
    else return 0;
    // 2. The first average has just turned.
    const int edge = MaEdge(v, Start, Period1, Front, Back, Error);
    // Any other wave code, including a flat one, answers 0.
    if (edge != (result < 0 ? wvPeak : wvTrough)) return 0;
    // 3. It stayed on its side over the turn.
    for (int i = 1; i <= Front + Back + 1; ++i) {
        if (result < 0 ? !(a(i) > b(i)) : !(a(i) < b(i))) return 0;
    }
    // 4. Further back: a steady leg towards the turn that started on the
    // other side of the second average.
    const int first = Front + Back + 2;
    // The backward leg needs at least one average older than first that is still inside the
    // history.
    if (Start - Period2 - 1 < first) return 0;
    const int steps = Start - Period2 - Front - Back - 2;
    for (int n = 0, k = first; n < steps; ++n, ++k) {
        // Going back, the first average must keep moving away from the turn; the first bar where
        // it lies on the other side of the second average confirms the cross, and a leg that never
        // gets there answers 0.
        if (result < 0 ? !(a(k) <= a(k - 1)) : !(a(k) >= a(k - 1))) return 0;
        if (result < 0 ? a(k) < b(k) : a(k) > b(k)) return result;
    }
    return 0;
}

int MaGoldDead(const TColumnView* Open, const TColumnView* Close, int Start, int Period, int Count)
{
    if (Open == nullptr || Close == nullptr || Period <= 0) return 0;
    const TColumnView& o = *Open;
    const TColumnView& c = *Close;
    // m starts as the average at Start; stepBack(t) turns the average at bar t into the one at t -
    // 1.
    double m = SumAverage(c, Start, Period);
    auto stepBack = [&](int t) { m = m - (c[t] - c[t - Period]) / Period; };
    int state = 0;
    int k = 0;
    // The first of the Count newest bars whose close differs from its own average fixes the state;
    // equal closes move the search one bar back.
    for (; k < Count; ++k) {
        const double close = c[Start - k];
        if (close > m) {
            state = 1;
            break;
        }
        if (close < m) {
            state = -1;
            break;
        }
        stepBack(Start - k);
    }
    if (state == 0) return 0;
    // m is stepped before each test, so bar d is compared with the average of the bar before it.
    // Example: Count 5 and a close above the average at Start leave k at 0, so 6 bars from Start
    // back are checked for an open and close both below that average.
    for (int n = Count - k + 1; n > 0; --n, ++k) {
        stepBack(Start - k);
        const int d = Start - k;
        if (state == 1 && o[d] < m && c[d] < m) return 1;
        if (state == -1 && o[d] > m && c[d] > m) return -1;
    }
    return 0;
}

int MaTwin(const TColumnView* v, const TColumnView* Low, const TColumnView* High, int Start, int Period, int Count,
           int Front, int Back, int /*MaxGap*/, bool& Error, int* PPos)
{
    // A negative Count, Front or Back sets Error; the other bad inputs below answer 0 without it.
    if (NegativeWindow(Count, Front, Back, Error)) return 0;
    if (v == nullptr || Start <= 0 || Period <= 0 || Period + 1 >= Start) return 0;
    TBackAverage a(*v, Start, Period);
    // 1. Direction of the last move.
    int dir;
    // dir 1 means the average rose into Start.
    if (a(0) > a(1)) dir = 1;
    else if (a(0) < a(1)) dir = -1;
    else return 0;
    // 2. A fresh turn: the average did not move that way before.
    for (int j = 2; j <= Count + 2; ++j) {
        // The Count + 1 moves before the newest must all run against dir or stay flat, so the turn
        // at Start is new.
        if (dir == 1 ? !(a(j) >= a(j - 1)) : !(a(j) <= a(j - 1))) return 0;
    }
    // 3. The earlier turning point.
    const int e = Count + 3;
    // Example: Start 100, Period 10, Count 2 gives e 5 and steps 81, so k runs 5..85; with Front
    // and Back 2 the first candidate is c = 8 with window 6..10, clear of the averages checked for
    // the fresh turn.
    if (Start - e - Period < e) return 0;
    const int steps = Start - Period - 2 * Count - 5;
    int p = 0;
    for (int n = 0, k = e; n < steps; ++n, ++k) {
        a(k);
        if (k <= e + Front + Back) continue;
        const int c = k - Back;
        const double ac = a(c);
        // A candidate c is an earlier extreme of the same kind: the next newer average lies on the
        // dir side of it, and none of the averages from c - Front to c + Back beats it.
        bool ok = dir == 1 ? a(c - 1) > ac : a(c - 1) < ac;
        for (int m = c - Front; ok && m <= c + Back; ++m) {
            if (m == c) continue;
            ok = dir == 1 ? !(ac > a(m)) : !(ac < a(m));
        }
        if (ok) {
            // The average at c belongs to bar Start - c, so p is the bar just after that turn.
            p = Start - c + 1;
            break;
        }
    }
    if (p == 0) return 0;
    // PPos is written for any p above 1, before the confirmation, so a caller gets the position
    // even when ConfirmTwin answers 0.
    if (p > 1 && PPos != nullptr) *PPos = v->Count - p;
    if (p <= 1) return 0;
    return ConfirmTwin(dir, Low, High, Start, p, Error);
}

int MaTwinEx(const TColumnView* v, const TColumnView* Low, const TColumnView* High, int Start, int Period,
             int Count, int Front, int Back, int /*MaxGap*/, bool& Error)
{
    if (NegativeWindow(Count, Front, Back, Error)) return 0;
    if (v == nullptr || Start <= 0 || Period <= 0 || Period + 1 >= Start) return 0;
    TBackAverage a(*v, Start, Period);
    // Each test value is the mean of three neighbouring averages, which smooths single-bar
    // wiggles.
    auto t = [&](int m) { return (a(m) + a(m + 1) + a(m + 2)) / 3; };
    int dir;
    const double t1 = t(1);
    if (t(0) > t1) dir = 1;
    else if (t(0) < t1) dir = -1;
    else return 0;
    for (int i = 2; i <= Count + 2; ++i) {
        // Unlike MaTwin, every older smoothed value is compared with t(1) rather than with its
        // neighbour.
        if (dir == 1 ? !(t(i) >= t1) : !(t(i) <= t1)) return 0;
    }
    const int e = Count + 5;
    if (Start - Period - Count - 3 < e) return 0;
    const int steps = Start - Period - 2 * Count - 7;
    int p = 0;
    for (int n = 0, j = e; n < steps; ++n, ++j) {
        if (j <= e + Front + Back) continue;
        // Back + 2 is subtracted so the window c - Front .. c + Back, whose last t reads two
        // averages further back, stays inside the bars walked so far.
        const int c = j - Back - 2;
        const double tc = t(c);
        bool ok = dir == 1 ? t(c - 1) > tc : t(c - 1) < tc;
        for (int m = c - Front; ok && m <= c + Back; ++m) {
            if (m == c) continue;
            ok = dir == 1 ? !(tc > t(m)) : !(tc < t(m));
        }
        if (ok) {
            // The three averages of t(c) belong to bars Start - c down to Start - c - 2, so p is
            // the bar just before them; this search reports no position.
            p = Start - c - 3;
            break;
        }
    }
    if (p <= 1) return 0;
    return ConfirmTwin(dir, Low, High, Start, p, Error);
}

bool CheckTwoEdge(const TColumnView* v, int First, int Second, int UpDown, int Count)
{
    // Needs Count < First < Second < v->Count; anything else answers false.
    if (v == nullptr || Count <= 0 || Second >= v->Count || First >= Second || Count >= First) return false;
    if (UpDown != 1 && UpDown != -1) return false;
    const TColumnView& c = *v;
    auto extreme = [&](int from, int to) {
        double r = c[from];
        for (int i = from + 1; i <= to; ++i)
            if (UpDown == 1 ? c[i] > r : c[i] < r) r = c[i];
        return r;
    };
    const double b = extreme(First - Count + 1, First);
    // The second window is cut to start after First, so the two never share a bar: Count 3, First
    // 10, Second 12 compares bars 8..10 with 11..12.
    const int from = Second - Count + 1 > First + 1 ? Second - Count + 1 : First + 1;
    const double s = extreme(from, Second);
    // With UpDown 1 the second high must be at least the first; with -1 the second low must be at
    // most the first.
    return UpDown == 1 ? b <= s : b >= s;
}

double MonthOpen(TTextView Dates, TColumnView Open, int Start, bool& Error)
{
    // The period key is date characters 4 and 5.
    return PeriodOpen(Dates, Open, Start, 4, 2, Error);
}

double YearOpen(TTextView Dates, TColumnView Open, int Start, bool& Error)
{
    // The period key is the first four date characters.
    return PeriodOpen(Dates, Open, Start, 0, 4, Error);
}

double DayOpen(TTextView Dates, TColumnView Open, int Index, int Period, bool& Error)
{
    // A period of 1 answers the bar's own open without any checks, even when Error is already set.
    if (Period == 1) return Open[Index];
    if ((Period != 5 && Period != 6) || Error || Index < 0 || Index >= Dates.Count()) {
        Error = true;
        return 0.0;
    }
    // Walks back to the first bar whose characters 6 and 7 differ from the bar before it, which is
    // the first bar of Index's group.
    for (int i = Index; i >= 1; --i)
        if (Part(Dates[i - 1], 6, 2) != Part(Dates[i], 6, 2)) return Open[i];
    Error = true;
    return 0.0;
}

int PosMonStart(TTextView Dates, int MonCnt, int Start)
{
    if (Start < 0 || Start >= Dates.Count()) return 0;
    std::string_view month = Part(Dates[Start], 4, 2);
    int taken = 0;
    // Bars of Start's month are passed over; each change of month counts one, and the bar where
    // the count has reached MonCnt is returned. MonCnt 0 gives the last bar before Start's month,
    // MonCnt 1 the last bar before the month before it; a history that ends first answers 0.
    for (int i = Start - 1; i >= 0; --i) {
        const std::string_view m = Part(Dates[i], 4, 2);
        if (m == month) continue;
        if (taken == MonCnt) return i;
        month = m;
        ++taken;
    }
    return 0;
}

double CalcRate(TColumnView Close, int Index)
{
    // A zero previous close or a bar outside 1..Count-1 gives 0 instead of dividing. Example: 100
    // to 90 gives -10.
    if (Index <= 0 || Index >= Close.Count || Close[Index - 1] == 0.0) return 0.0;
    return (Close[Index] - Close[Index - 1]) / Close[Index - 1] * 100;
}

bool IsMinPrice(TColumnView Close, int Index)
{
    // A negative Index means the last bar.
    if (Index < 0) Index = Close.Count - 1;
    if (Index <= 0) return false;
    const double x = CalcRate(Close, Index);
    // Example: 455 to 400 is about -12.1 percent, which counts because the close is below 500; the
    // same fall at a close of 600 would not.
    return x <= -14 || (x <= -12 && Close[Index] < 500);
}

bool IsLongMBong(TColumnView Open, TColumnView Close, int Index, int iCnt)
{
    // Index - iCnt must be at least 1, so the compared bodies start at bar 1 or later.
    if (iCnt <= 0 || Index - iCnt <= 0) return false;
    const double c = Close[Index], o = Open[Index];
    if (!(c < o) || !(c < Open[Index - 1]) || !(c < Close[Index - 1])) return false;
    double sum = 0.0;
    for (int i = Index - iCnt; i <= Index - 1; ++i) sum += std::fabs(Close[i] - Open[i]);
    // Example: iCnt 3 with bodies 1, 2 and 3 averages 2, so the bar's body must exceed 4.
    return std::fabs(c - o) > 2 * (sum / iCnt);
}

bool CandleUpDown(TColumnView Open, TColumnView Close, double AxisMaximum, double PaneMinimum, double PaneMaximum)
{
    // The bar is taken from the bottom axis maximum: 101.5 gives exactly 100, bar 100.
    const double rounded = roundHalfEven(AxisMaximum - 1.5);
    // A bar of 0 or at or past the column end answers false.
    if (!(rounded > 0) || !(rounded < Close.Count)) return false;
    const int a = static_cast<int>(rounded);
    const double m = (PaneMaximum + PaneMinimum) / 2;
    // True when the close or the open of that bar lies above the middle of the pane's value range.
    return Close[a] > m || Open[a] > m;
}

}  // namespace routines
