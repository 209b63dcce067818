#pragma once
// What the classic indicators (trend, volatility, price, volume, second-order
// and the trend-colouring family) share: the exponential step every one of
// them smooths with, the running values they carry from bar to bar, and the
// window sums, extremes and deviations several of them take over the last n
// bars.
//
// The exponential step seeds itself only on bars 0 and 1: an average first
// updated on a later bar starts from 0 and climbs towards the data. The
// indicators rely on that (their first values and ranges follow from it).
//
// Running values hold what the previous bar computed. On a bar's first
// execution the values the bar before left become the previous values; a
// repeated execution of the same bar (a real-time update of the last bar)
// computes again from those same previous values, so a bar's values never
// depend on how often it ran. A value a bar does not compute keeps what the
// last bar that computed it left.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "UKivChartQuote.h"
#include "UKivFuncOutput.h"
#include "UKivFuncRoutines.h"

namespace classic {

using routines::TColumnView;

// A column of the bound series (or of the function) as a view; reads outside
// the column give 0.
inline TColumnView Col(const TValueListPtr& List)
{
    return List ? TColumnView(List->Data(), List->Count()) : TColumnView();
}

// The exponential step on bar Index: the value itself on bars 0 and 1,
// otherwise Value x a + (1 - a) x Prev with a = 2 / (Period + 1).
inline double CalcEMA(int Index, int Period, double Value, double Prev)
{
    const double alpha = 2.0 / (Period + 1);
    if (Index < 2) return Value;
    return Value * alpha + (1.0 - alpha) * Prev;
}

// Whether every period is at least 1. An indicator with a smaller period
// draws nothing (its averages would divide by zero or overshoot).
inline bool PeriodsValid(std::initializer_list<int> Periods)
{
    for (int p : Periods)
        if (p < 1) return false;
    return true;
}

// N running values, named by the indicator's own enumeration.
template <std::size_t N>
class TRunning {
public:
    // At the start of every execution of a bar.
    void Begin(bool IsAdd)
    {
        if (IsAdd) FPrev = FCur;
        FCur = FPrev;
    }
    // The value the previous bar left.
    double Prev(std::size_t i) const { return FPrev[i]; }
    // Advances value i: the bar computed it.
    void Set(std::size_t i, double Value) { FCur[i] = Value; }
    void Clear()
    {
        FPrev = {};
        FCur = {};
    }

private:
    std::array<double, N> FPrev{};
    std::array<double, N> FCur{};
};

// The highest (lowest) of the Count values ending at End; a position before
// the first bar counts with the value 0.
inline double Highest(TColumnView v, int End, int Count)
{
    double best = v[End];
    for (int k = End - Count + 1; k < End; ++k)
        if (v[k] > best) best = v[k];
    return best;
}

inline double Lowest(TColumnView v, int End, int Count)
{
    double best = v[End];
    for (int k = End - Count + 1; k < End; ++k)
        if (v[k] < best) best = v[k];
    return best;
}

// Over the Count positions k ending at End, the changes v[k] - v[k - Lag]:
// Up sums the positive ones, Down the others (zero or negative).
struct TMoves {
    double Up = 0;
    double Down = 0;
};

inline TMoves SumMoves(TColumnView v, int End, int Count, int Lag)
{
    TMoves m;
    for (int k = End - Count + 1; k <= End; ++k) {
        const double change = v[k] - v[k - Lag];
        if (change > 0) m.Up += change;
        else m.Down += change;
    }
    return m;
}

// Up / (Up + |Down|) x 100, the strength index of the plain window sums;
// false when nothing moved.
inline bool StrengthIndex(const TMoves& m, double& Value)
{
    const double total = m.Up + std::fabs(m.Down);
    if (!(total > 0)) return false;
    Value = m.Up / total * 100.0;
    return true;
}

// The population standard deviation (divided by Count) of the Count values
// ending at End around Mean.
inline double PopStdDev(TColumnView v, int End, int Count, double Mean)
{
    double sum = 0;
    for (int k = End - Count + 1; k <= End; ++k) sum += (v[k] - Mean) * (v[k] - Mean);
    return std::sqrt(sum / Count);
}

// The MACD step of bar Index: the short and the long exponential averages of
// Close move from the values the previous bar left (ES, EL in) to this bar's
// (out); answers the MACD, ES - EL.
inline double MacdStep(int Index, int Short, int Long, double Close, double& ES, double& EL)
{
    ES = CalcEMA(Index, Short, Close, ES);
    EL = CalcEMA(Index, Long, Close, EL);
    return ES - EL;
}

// The MACD with its signal line: the MACD step, then the signal's
// exponential step from Sig (in: the previous bar's, out: this bar's).
inline double MacdSignalStep(int Index, int Short, int Long, int Signal, double Close, double& ES, double& EL,
                             double& Sig)
{
    const double macd = MacdStep(Index, Short, Long, Close, ES, EL);
    Sig = CalcEMA(Index, Signal, macd, Sig);
    return macd;
}

// The MACD of the closes with its signal line, carried from bar to bar: the
// three periods ("장기", "단기", "시그널") and the running averages, for the
// indicators that plot the MACD, its signal or their difference.
class TMacdRun {
public:
    // Reads the periods from the function's settings and clears the running
    // values (at a reset, before the bars run again).
    template <class TFunction>
    void Reset(TFunction& Fn)
    {
        FLong = Fn.GetVarToInt("장기", 0);
        FShort = Fn.GetVarToInt("단기", 0);
        FSignal = Fn.GetVarToInt("시그널", 0);
        FRun.Clear();
    }
    // At every execution of bar Index (IsAdd: its first one): advances the
    // averages by Close. False, nothing computed, when a period is below 1.
    bool Step(bool IsAdd, int Index, double Close)
    {
        FRun.Begin(IsAdd);
        if (!PeriodsValid({FLong, FShort, FSignal})) return false;
        double es = FRun.Prev(PreSAvg), el = FRun.Prev(PreLAvg), signal = FRun.Prev(PreSig);
        FMacd = MacdSignalStep(Index, FShort, FLong, FSignal, Close, es, el, signal);
        FRun.Set(PreSAvg, es);
        FRun.Set(PreLAvg, el);
        FRun.Set(PreSig, signal);
        FSignalValue = signal;
        return true;
    }
    // The last step's MACD and signal.
    double Macd() const { return FMacd; }
    double Signal() const { return FSignalValue; }

private:
    int FLong = 0, FShort = 0, FSignal = 0;
    enum { PreSAvg, PreLAvg, PreSig };
    TRunning<3> FRun;
    double FMacd = 0, FSignalValue = 0;
};

// The slow smoothing of a stochastic: K the exponential average of Raw over
// KPeriod, D that of K over DPeriod (K, D in: the previous bar's, out: this
// bar's).
inline void SlowStep(int Index, int KPeriod, int DPeriod, double Raw, double& K, double& D)
{
    K = CalcEMA(Index, KPeriod, Raw, K);
    D = CalcEMA(Index, DPeriod, K, D);
}

// Elder's power of bar Index: the exponential average E of Close over Period
// (Avg in: the previous bar's, out: this bar's) and Power = Extreme - E.
// False, Avg unchanged, when E is not positive.
inline bool ElderStep(int Index, int Period, double Close, double Extreme, double& Avg, double& Power)
{
    const double e = CalcEMA(Index, Period, Close, Avg);
    if (!(e > 0)) return false;
    Avg = e;
    Power = Extreme - e;
    return true;
}

// The directional movement of bar Index (from bar 1), smoothed over Period
// with the exponential step: +DM and -DM (the smaller of the two, and +DM on
// a tie, counts 0) and the true range (the largest of 0, |H - L|,
// |H - C(previous)| and |L - C(previous)|). SP, SM and STR come in as the
// previous bar's averages and go out as this bar's. False when the averaged
// range is not positive: the bar has no directional index.
struct TDirectional {
    double SP = 0, SM = 0, STR = 0;  // averages of +DM, -DM and the true range
    double PDI = 0, MDI = 0;
};

inline bool DirectionalStep(int Index, int Period, TColumnView H, TColumnView L, TColumnView C, TDirectional& d)
{
    double pdm = std::max(0.0, H[Index] - H[Index - 1]);
    double mdm = std::max(0.0, L[Index - 1] - L[Index]);
    if (pdm > mdm) mdm = 0;
    else pdm = 0;
    const double tr = std::max({0.0, std::fabs(H[Index] - L[Index]), std::fabs(H[Index] - C[Index - 1]),
                                std::fabs(L[Index] - C[Index - 1])});
    d.SP = CalcEMA(Index, Period, pdm, d.SP);
    d.SM = CalcEMA(Index, Period, mdm, d.SM);
    d.STR = CalcEMA(Index, Period, tr, d.STR);
    if (!(d.STR > 0)) return false;
    d.PDI = d.SP / d.STR * 100.0;
    d.MDI = d.SM / d.STR * 100.0;
    return true;
}

// Where Value lies in the range of the Count bars ending at Index, in
// percent: HH the highest of High, LL the lowest of Low (positions before the
// first bar count as 0). False when the range is empty (HH <= LL).
inline bool StochasticRaw(TColumnView High, TColumnView Low, double Value, int Index, int Count, double& Raw)
{
    const double hh = Highest(High, Index, Count);
    const double ll = Lowest(Low, Index, Count);
    if (!(hh > ll)) return false;
    Raw = (Value - ll) / (hh - ll) * 100.0;
    return true;
}

// The volume index step of the positive and negative volume indexes: when
// the volume moved the index's way (Moves) the index adds the close's change
// in percent, in points; otherwise it stays. False (no value, nothing
// advances) when it would divide by a previous close that is not positive.
inline bool VolumeIndexStep(bool Moves, double Previous, double Close, double PrevClose, double& Value)
{
    if (!Moves) {
        Value = Previous;
        return true;
    }
    if (!(PrevClose > 0)) return false;
    Value = Previous + (Close - PrevClose) / PrevClose * 100.0;
    return true;
}

// The colour of an up/down bar: red above 0, blue otherwise (0 included).
inline constexpr TColor UpDownColor(double Value) { return Value > 0 ? 0x0000FF : 0xFF0000; }

}  // namespace classic
