/*
 * Marks the crossing of the 20- and 60-bar averages. Each new bar first commits the side and the
 * mark state the bar before reached. The bar's side is then recomputed, and a buy or sell is given
 * only when the committed state is not already on that side.
 */
#include "UKivSignalGoldDead.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TGoldDeadSignal = MakeFunctionClass<::TGoldDeadSignal>("TGoldDeadSignal");
}  // namespace kivclass

void TGoldDeadSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "기본 시스템", "골드데드", ctSignal, csCandle, true);
}

void TGoldDeadSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("골드데드", "LINE", 1), {ltStrategy, ltMode});
}

void TGoldDeadSignal::Reset()
{
    FGoldDead = FOldGoldDead = FSignal1 = FOldSignal1 = 0;
    TInterFunction::Reset();
}

void TGoldDeadSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    // Without a quote series, or before bar 20, the error flag ends the bar.
    if (!FQuoteValue || FIndex < 20) {
        FError = true;
        return;
    }
    if (FIsAdd) {
        // A new side zeroes FSignal1 before CommitPair. For example, side 1 becoming -1 with
        // FOldSignal1 -1 leaves FSignal1 -1; with FOldSignal1 0 it stays 0.
        CommitSide(FGoldDead, FOldGoldDead, FSignal1);
        CommitPair(FSignal1, FOldSignal1);
    }
    const double ma20 = Ma(FC, 20), ma60 = Ma(FC, 60);
    // Equal averages give side 0, which CommitSide ignores, and no mark.
    FOldGoldDead = ma20 > ma60 ? 1 : ma20 < ma60 ? -1 : 0;
    FOldSignal1 = SubSignal("골드데드", 0, "", "", FSignal1 != 1 && ma20 > ma60, FSignal1 != -1 && ma20 < ma60);
}
