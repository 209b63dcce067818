/*
 * Registers "상방하방" and runs the bar logic shared with "쌍바닥쌍봉". The twin flag picks MaTwinEx or
 * MaUpLowerEx on the 20-bar average, and the picture of each mark depends on the last committed
 * direction.
 */
#include "UKivSignalUpperLower.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TUpperLowerSignal = MakeFunctionClass<::TUpperLowerSignal>("TUpperLowerSignal");
}  // namespace kivclass

void TUpperLowerSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "기본 시스템", "상방하방", ctSignal, csCandle, true);
}

void TUpperLowerSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("상방하방", "LINE", 1), {ltStrategy, ltMode});
}

void TUpperLowerSignal::Reset()
{
    FSignal1 = FOldSignal1 = 0;
    TInterFunction::Reset();
}

void TUpperLowerSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    // Without a quote, or before bar 20, the error flag is set and nothing is committed.
    if (!FQuoteValue || FIndex < 20) {
        FError = true;
        return;
    }
    // On a new bar, the last bar's pending answer becomes the committed direction that picks the
    // picture below.
    if (FIsAdd) CommitPair(FSignal1, FOldSignal1);
    const int u = FTwin ? MaTwinEx(FC, FIndex, 20, 5, 3, 3, 0) : MaUpLowerEx(FC, FIndex, 20, 5, 2, 0, 0);
    const char* name = FTwin ? "쌍바닥쌍봉" : "상방하방";
    if (u == 1)
        Buy(name, FSignal1 == 1 ? 1 : 0, "");
    else if (u == -1)
        Sell(name, FSignal1 == -1 ? 1 : 0, "");
    else
        NotSellBuy(name, -1);
    // Any answer other than 1 or -1 is stored as a pending 0.
    FOldSignal1 = u == 1 || u == -1 ? u : 0;
}
