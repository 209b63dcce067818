/*
 * Registers and runs "딱1" on tick and minute charts. Each bar first commits the previous bar's
 * pending sub-signal states. It then compares the close with a short average and takes the
 * direction of a longer pair of averages. Each sub-signal keeps its own position in FSignal1 or
 * FSignal2, and in mode "2" it also keeps the bar of its last change in FPos1 or FPos2.
 */
#include "UKivSignalOnlyOne.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TOnlyOneSignal = MakeFunctionClass<::TOnlyOneSignal>("TOnlyOneSignal");
}  // namespace kivclass

void TOnlyOneSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "딱1", ctSignal, csCandle, true);
    Item.AddMode("1", "딱1 1번 신호");
    Item.AddMode("2", "딱1 2번 신호");
}

void TOnlyOneSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("딱1", "SELLBUY", 1), {ltStrategy, ltMode});
}

bool TOnlyOneSignal::CheckStrategy(TQuoteValue*, int iPeriod, int, std::string& Refusal)
{
    if (iPeriod == 5 || iPeriod == 6) return true;
    return RefuseChart(Refusal, "틱봉, 분봉에서만 사용 가능합니다.");
}

void TOnlyOneSignal::Reset()
{
    FSignal1 = FSignal1_1 = FSignal2 = FSignal2_1 = 0;
    FPos1 = FPos2 = 0;
    TInterFunction::Reset();
}

void TOnlyOneSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    const int period = Period();
    // An index below 61, or any chart other than minute (5) or tick (6), sets the error flag and
    // leaves the bar unmarked.
    if (Index < 61 || (period != 5 && period != 6)) {
        FError = true;
        return;
    }
    Calc(Mode() == 1);
}

void TOnlyOneSignal::Calc(bool Repeat)
{
    if (FIsAdd) {
        // When CommitPair returns true in mode "2", the previous bar (FIndex - 1) becomes the bar
        // the three-bar wait counts from.
        if (CommitPair(FSignal1, FSignal1_1) && Repeat) FPos1 = FIndex - 1;
        if (CommitPair(FSignal2, FSignal2_1) && Repeat) FPos2 = FIndex - 1;
    }
    // Minute charts use the 5-bar average with the 20/5 and 60/20 pairs; tick charts use the
    // 20-bar average with the 60/20 and 240/60 pairs.
    const bool minute = Period() == 5;
    const double c = C();
    const double m = minute ? Ma(FC, 5) : Ma(FC, 20);
    const int u1 = minute ? MaUpLowerEx(FC, FIndex, 20, 5, 1, 0, 0) : MaUpLowerEx(FC, FIndex, 60, 20, 1, 0, 0);
    const int u2 = minute ? MaUpLowerEx(FC, FIndex, 60, 20, 1, 0, 0) : MaUpLowerEx(FC, FIndex, 240, 60, 1, 0, 0);
    // Mode "2": the same direction again once three bars have passed since
    // the position changed.
    const bool again1 = Repeat && FPos1 + 3 < FIndex;
    // Example: a change on bar 100 allows a repeat from bar 104, since 100 + 3 < 104.
    const bool again2 = Repeat && FPos2 + 3 < FIndex;
    FSignal1_1 = SubSignal("딱1", 0, "딱1", "딱1", c > m && u1 == 1 && (FSignal1 != 1 || again1),
                           c < m && u1 == -1 && (FSignal1 != -1 || again1));
    FSignal2_1 = SubSignal("딱2", 0, "딱2", "딱2", c > m && u2 == 1 && (FSignal2 != 1 || again2),
                           c < m && u2 == -1 && (FSignal2 != -1 || again2));
}
