#include "UKivSignalTrend.h"

#include <cmath>

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

void TTrendSignal::Reset()
{
    FUseMin = FUseMinutes;
    FMa30Signal = FMa30Signal_1 = FN30 = 0;
    FSignal1 = FSignal1_1 = FSignal2 = FSignal2_1 = 0;
    FBC20 = FOldBC20 = 0;
    FEnterPrice = FClearPrice = FClearPrice_1 = 0;
    TInterFunction::Reset();
}

bool TTrendSignal::IntradayBar(int Index)
{
    if (Index >= 61 && (Period() == 5 || Period() == 6)) return true;
    FError = true;
    return false;
}

bool TTrendSignal::CommitTrend()
{
    if (!FIsAdd) return false;
    if (FClearPrice_1 != 0) FClearPrice = FClearPrice_1;
    const bool changed = signalrule::CommitPair(FSignal1, FSignal1_1);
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
    const bool up = (FMa30Signal == 1 && BC == 2) || (FN30 == 1 && FBC20 == 2) || (FN30 == 1 && BC == 2);
    const bool down = (FMa30Signal == -1 && BC == 1) || (FN30 == -1 && FBC20 == 1) || (FN30 == -1 && BC == 1);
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
    if (!Spaced) return 0;
    if (Committed != 1 && E == 1 && Close > Average) return 1;
    if (Committed != -1 && E == -1 && Close < Average) return -1;
    return 0;
}

int TTrendSignal::TrendTurn(const TTickTurns& T, int Committed, bool Spaced, double Close)
{
    if (!Spaced) return 0;
    if (Committed != 1 && T.Ma60 > T.Ma240 && T.U60 == 1 && T.Edge20 == routines::wvTrough && T.Ma20 > Close)
        return 1;
    if (Committed != -1 && T.Ma60 < T.Ma240 && T.U60 == -1 && T.Edge20 == routines::wvPeak && T.Ma20 < Close)
        return -1;
    return 0;
}

// --- LevelOne -----------------------------------------------------------------

namespace kivclass {
extern const TFunctionClassInfo TLevelOneSignal = MakeFunctionClass<::TLevelOneSignal>("TLevelOneSignal");
}  // namespace kivclass

void TLevelOneSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "LevelOne", ctSignal, csCandle, true);
    Item.AddMode("1", "LevelOne 1번 신호");
    Item.AddMode("2", "LevelOne 2번 신호");
    Item.AddMode("3", "LevelOne 3번 신호");
}

void TLevelOneSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("LevelOne", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TLevelOneSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (!IntradayBar(Index)) return;
    CommitTrend();
    const double ma20 = Ma(FC, 20), ma60 = Ma(FC, 60), ma240 = Ma(FC, 240);
    FSignal1_1 = FSignal2_1 = 0;
    TrendState30();
    const int bc = GuardedCandle(ma20);
    // "G" marks the first bar of a day that opens away from the average.
    const std::string suffix = std::fabs(C() - ma20) >= 0.5 && DayChanged() ? "G" : "";
    const std::string label = PriceText() + suffix + "        ";
    TrendEntry(bc, ma60, ma240);
    EntryMark("LevelOne", 0, label);
    PlainCandle(ma20);
    const int mode = Mode();
    if (mode == 1 || mode == 2) AddOnMark("LevelOne2", 1, label);
    if (mode == 2) TrendExit();
}

// --- LeverInver ---------------------------------------------------------------

namespace kivclass {
extern const TFunctionClassInfo TLeverInverSignal = MakeFunctionClass<::TLeverInverSignal>("TLeverInverSignal");
}  // namespace kivclass

void TLeverInverSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "레인", ctSignal, csCandle, true);
    Item.AddMode("1", "LeverInver 1번 신호");
    Item.AddMode("2", "LeverInver 2번 신호");
}

void TLeverInverSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("LeverInver", "SELLBUY", 1), {ltStrategy, ltMode});
}

bool TLeverInverSignal::CheckStrategy(TQuoteValue* Value, int iPeriod, int, std::string& Refusal)
{
    if (Value && Value->Group() && iPeriod == 6 && (Value->Group()->Market() == "4" || Value->Group()->Market() == "8"))
        return true;
    return RefuseChart(Refusal, "선물 번개차트에서만 사용 가능합니다.");
}

void TLeverInverSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (!IntradayBar(Index)) return;
    CommitTrend();
    const double ma20 = Ma(FC, 20), ma60 = Ma(FC, 60), ma240 = Ma(FC, 240);
    FSignal1_1 = FSignal2_1 = 0;
    TrendState30();
    TrendEntry(GuardedCandle(ma20), ma60, ma240);
    EntryMark("LeverInver", 0, "");
    PlainCandle(ma20);
    if (Mode() == 1) {
        // Each candle in the direction of the position; the position stays.
        FClearPrice_1 = 0;
        SubSignal("청산", 1, "", "", FOldBC20 == 2 && FSignal1 == 1, FOldBC20 == 1 && FSignal1 == -1);
    }
}

// --- BasicOne -----------------------------------------------------------------

namespace kivclass {
extern const TFunctionClassInfo TBasicOneSignal = MakeFunctionClass<::TBasicOneSignal>("TBasicOneSignal");
}  // namespace kivclass

void TBasicOneSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "BasicOne", ctSignal, csCandle, true);
}

void TBasicOneSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("BasicOne", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TBasicOneSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (Index < 61) {
        FError = true;
        return;
    }
    CommitTrend();
    const int start = FMinC ? FMinC->Count() - 1 : -1;
    if (start < 60) {
        FError = true;
        return;
    }
    const double c = C();
    const double m20 = Ma(FMinC, start, 20), m60 = Ma(FMinC, start, 60);
    SetTrend30(Trend(FMinC, start, c));
    const double ma20 = Ma(FC, 20), ma60 = Ma(FC, 60), ma240 = Ma(FC, 240);
    const int bc = GuardedCandle(ma20);
    FSignal1_1 = 0;
    TrendEntry(bc, ma60, ma240);
    // The position changes whether or not a mark is drawn.
    const std::string label = PriceText();
    SubSignal("BasicOne", 0, label, label, FSignal1_1 == 1 && m20 > m60 && c < m20 && c > m60,
              FSignal1_1 == -1 && c > m20 && c > m60);
}
