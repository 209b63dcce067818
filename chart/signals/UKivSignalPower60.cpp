/*
 * Registers and runs "파워60" on tick and minute charts with at least 60 bars of history. Each bar
 * computes three buy/sell rule pairs from the 5-, 20- and 60-bar averages and hands them to
 * SubSignal. In mode "1" each pair goes with its sub-signal's position, so a mark follows that
 * state; in mode "2" no position is passed.
 */
#include "UKivSignalPower60.h"

#include <cmath>

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TPower60Signal = MakeFunctionClass<::TPower60Signal>("TPower60Signal");
}  // namespace kivclass

void TPower60Signal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "파워60", ctSignal, csCandle, true);
    Item.AddMode("1", "파워 1번 신호");
    Item.AddMode("2", "파워 2번 신호");
}

void TPower60Signal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("파워", "SELLBUY", 1), {ltStrategy, ltMode});
}

bool TPower60Signal::CheckStrategy(TQuoteValue*, int iPeriod, int, std::string& Refusal)
{
    if (iPeriod == 5 || iPeriod == 6) return true;
    return RefuseChart(Refusal, "틱봉, 분봉에서만 사용 가능합니다.");
}

void TPower60Signal::Reset()
{
    FSignal1 = FSignal1_1 = FSignal2 = FSignal2_1 = FSignal3 = FSignal3_1 = 0;
    TInterFunction::Reset();
}

void TPower60Signal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (Index < 60) {
        FError = true;
        return;
    }
    Calc(Mode() != 1);
}

void TPower60Signal::Calc(bool Stated)
{
    // Pending states are committed only in mode "1"; mode "2" keeps no position.
    if (Stated && FIsAdd) {
        CommitPair(FSignal1, FSignal1_1);
        CommitPair(FSignal3, FSignal3_1);
        CommitPair(FSignal2, FSignal2_1);
    }
    const double c = C(), o = O(), cp = PrevClose(), op = FO->GetValue(FIndex - 1);
    const double ma5 = Ma(FC, 5), ma20 = Ma(FC, 20), ma60 = Ma(FC, 60);
    const int e5 = MaEdge(FC, FIndex, 5, 0, 3);
    // The 20-bar edge is asked with 1 in mode "1" and with 3 otherwise.
    const int g = EdgeDirection(MaEdge(FC, FIndex, 20, 0, Stated ? 1 : 3));
    const int x = MaCrossTurn(FC, FIndex, 5, 20, 0, 2);
    // Near is an absolute price distance. With a 20-bar average of 100, a close of 100.3 counts
    // and 100.5 does not.
    const bool near = std::fabs(c - ma20) < 0.4;

    const bool p1Buy = TurnsUp(e5) && ma5 > ma60 && c > ma60 && near;
    const bool p1Sell = TurnsDown(e5) && ma5 < ma60 && c < ma20 && near;
    // P2 buys a rising candle after a candle whose open lies at or above its close, with both
    // closes above the 60-bar average.
    const bool p2Buy = g == 1 && c > ma60 && op >= cp && cp > ma60 && o < c && near;
    const bool p2Sell = g == -1 && c < ma60 && op <= cp && cp < ma60 && o > c && near;
    if (Stated) {
        FSignal1_1 = SubSignal("P1", 0, "P1", "P1", p1Buy, p1Sell, FSignal1);
        FSignal3_1 = SubSignal("P3", 0, "P3", "P3", p1Buy && x == 1, p1Sell && x == -1, FSignal3);
        FSignal2_1 = SubSignal("P2", 0, "P2", "P2", p2Buy, p2Sell, FSignal2);
    } else {
        SubSignal("P1", 0, "P1", "P1", p1Buy, p1Sell);
        SubSignal("P3", 0, "P3", "P3", p1Buy && x == 1, p1Sell && x == -1);
        SubSignal("P2", 0, "P2", "P2", p2Buy, p2Sell);
    }
}
