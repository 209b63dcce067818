/*
 * Implements the shared rule blocks of the intraday trend family. The bar's values go into the
 * pending fields, the ones ending in _1: the 30-minute trend, the candle state, the entry and the
 * clear price. On the next new bar, CommitTrend and CommitStates turn them into the committed
 * fields that the rules then test.
 */
#include "UKivSignalTrend.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

void TTrendSignal::Reset()
{
    // FUseMin is taken again from the constructor's choice on every reset, so a system's setting
    // survives resets.
    FUseMin = FUseMinutes;
    FMa30Signal = FMa30Signal_1 = FN30 = 0;
    FSignal1 = FSignal1_1 = FSignal2 = FSignal2_1 = 0;
    FBC20 = FOldBC20 = 0;
    FEnterPrice = FClearPrice = FClearPrice_1 = 0;
    TInterFunction::Reset();
}

bool TTrendSignal::IntradayBar(int Index)
{
    // Only periods 5 and 6 pass, and only from bar 61 on. For example, bar 60 on a minute chart
    // gets the error flag.
    if (Index >= 61 && (Period() == 5 || Period() == 6)) return true;
    FError = true;
    return false;
}

bool TTrendSignal::CommitTrend()
{
    if (!FIsAdd) return false;
    // A zero pending clear price means the last bar set none, so the committed clear price is
    // kept.
    if (FClearPrice_1 != 0) FClearPrice = FClearPrice_1;
    const bool changed = signalrule::CommitPair(FSignal1, FSignal1_1);
    // On a position change, the entry and clear prices both restart at the previous close. This
    // overrides the clear price just taken from FClearPrice_1.
    if (changed) FEnterPrice = FClearPrice = PrevClose();
    CommitStates();
    return changed;
}

void TTrendSignal::CommitStates()
{
    signalrule::CommitPair(FMa30Signal, FMa30Signal_1);
    signalrule::CommitCandle(FBC20, FOldBC20);
}

void TTrendSignal::TrendState30() { SetTrend30(Trend30(C())); }

void TTrendSignal::SetTrend30(int State)
{
    FMa30Signal_1 = State;
    // FN30 is the bar's state only when it differs from the committed one. For example, committed
    // 1 and bar -1 gives -1, while equal states give 0.
    FN30 = FMa30Signal_1 != FMa30Signal ? FMa30Signal_1 : 0;
}

int TTrendSignal::PositionCandle(double Average) const
{
    // The position stands in for the committed candle state: no bullish
    // state while long, no bearish one while short.
    const int guard = FSignal1 == 1 ? 2 : FSignal1 == -1 ? 1 : 0;
    return signalrule::CandleState(O(), C(), Average, guard);
}

int TTrendSignal::PlainCandle(double Ma20) { return FOldBC20 = signalrule::CandleState(O(), C(), Ma20, FBC20); }

int TTrendSignal::TrendEntry(int BC, double Ma60, double Ma240, bool LongAlso, bool ShortAlso)
{
    const double c = C();
    // up holds in three cases: a bullish candle (2) with the committed 30-minute trend up, a new
    // up trend with a committed bullish candle (FBC20), or a new up trend with a bullish candle on
    // this bar.
    const bool up = (FMa30Signal == 1 && BC == 2) || (FN30 == 1 && FBC20 == 2) || (FN30 == 1 && BC == 2);
    const bool down = (FMa30Signal == -1 && BC == 1) || (FN30 == -1 && FBC20 == 1) || (FN30 == -1 && BC == 1);
    // When neither side fires, FSignal1_1 keeps whatever it already held, so the answer may be an
    // earlier pending value.
    if (FSignal1 != 1 && up && (c > Ma60 || c > Ma240) && LongAlso) FSignal1_1 = 1;
    else if (FSignal1 != -1 && down && (c < Ma60 || c < Ma240) && ShortAlso) FSignal1_1 = -1;
    return FSignal1_1;
}

void TTrendSignal::EntryMark(const std::string& Name, int Image, const std::string& Label)
{
    SubSignal(Name, Image, Label, Label, FSignal1_1 == 1, FSignal1_1 == -1);
}

void TTrendSignal::AddOnMark(const std::string& Name, int Image, const std::string& Label)
{
    // An add-on needs a committed position, no pending reversal, and the bar's candle state in the
    // same direction (2 bullish while long, 1 bearish while short).
    SubSignal(Name, Image, Label, Label, FSignal1 == 1 && FSignal1_1 != -1 && FOldBC20 == 2,
              FSignal1 == -1 && FSignal1_1 != 1 && FOldBC20 == 1);
}

TTrendSignal::TTickTurns TTrendSignal::TickTurns()
{
    TTickTurns t;
    t.Ma20 = Ma(FC, 20);
    t.Ma60 = Ma(FC, 60);
    t.Ma240 = Ma(FC, 240);
    t.E2060 = MaUpLowerEx(FC, FIndex, 60, 20, 2, 2, 0);
    t.E60240 = MaUpLowerEx(FC, FIndex, 240, 60, 2, 2, 0);
    t.U60 = MaUpDown(FC, FIndex, 60);
    t.Edge20 = MaEdge(FC, FIndex, 20, 3, 3);
    return t;
}

int TTrendSignal::PullbackTurn(int E, int Committed, bool Spaced, double Close, double Average)
{
    // Without spacing no turn fires. A committed 1 blocks a repeated buy, and a committed -1
    // blocks a repeated sell.
    if (!Spaced) return 0;
    if (Committed != 1 && E == 1 && Close > Average) return 1;
    if (Committed != -1 && E == -1 && Close < Average) return -1;
    return 0;
}

int TTrendSignal::TrendTurn(const TTickTurns& T, int Committed, bool Spaced, double Close)
{
    if (!Spaced) return 0;
    // The buy asks for a close below the 20-tick average at its trough, while the 60-tick average
    // rises above the 240-tick one.
    if (Committed != 1 && T.Ma60 > T.Ma240 && T.U60 == 1 && T.Edge20 == routines::wvTrough && T.Ma20 > Close)
        return 1;
    if (Committed != -1 && T.Ma60 < T.Ma240 && T.U60 == -1 && T.Edge20 == routines::wvPeak && T.Ma20 < Close)
        return -1;
    return 0;
}
