// "Cross": one position from the trend entry, the tick detectors and the
// crossing candle, in that order of priority.
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalCross.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TCrossSignal = MakeFunctionClass<::TCrossSignal>("TCrossSignal");
}  // namespace kivclass

void TCrossSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "Cross", ctSignal, csCandle, true);
}

void TCrossSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("Cross", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TCrossSignal::Reset()
{
    for (TSpacedSignal& s : FTurn) s = {};
    TTrendSignal::Reset();
}

void TCrossSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (Index <= 60 || Period() != 6) {
        FError = true;
        return;
    }
    if (FIsAdd) {
        signalrule::CommitPair(FSignal1, FSignal1_1);
        for (TSpacedSignal& s : FTurn) s.Commit(FIndex);
        CommitStates();
    }
    const TTickTurns t = TickTurns();
    const double c = C();
    TrendState30();
    GuardedCandle(t.Ma20);
    FSignal1_1 = 0;
    for (TSpacedSignal& s : FTurn) s.Bar = 0;
    if (TrendEntry(FOldBC20, t.Ma60, t.Ma240) == 0) {
        // The detectors in order; the one that opens the position keeps its
        // bar for its own spacing.
        const int turns[3] = {PullbackTurn(t.E2060, FSignal1, FTurn[0].Spaced(FIndex), c, t.Ma20),
                              PullbackTurn(t.E60240, FSignal1, FTurn[1].Spaced(FIndex), c, t.Ma60),
                              TrendTurn(t, FSignal1, FTurn[2].Spaced(FIndex), c)};
        for (int k = 0; k < 3 && FSignal1_1 == 0; ++k)
            if (turns[k] != 0) FSignal1_1 = FTurn[k].Bar = turns[k];
        // Last, a crossing candle while the 20-tick average is under the 60.
        if (FSignal1_1 == 0 && t.Ma20 < t.Ma60) {
            if (FSignal1 != 1 && FOldBC20 == 2) FSignal1_1 = 1;
            else if (FSignal1 != -1 && FOldBC20 == 1) FSignal1_1 = -1;
        }
    }
    EntryMark("Cross", 0, PriceText());
}
