/*
 * Registers "중방" and refuses any chart but tick charts (period 6). From bar 60 on, a new bar
 * commits the position and candle state. Each update then marks a buy or sell, labelled with the
 * close, when MiddleDirection finds a candle crossing the 20-tick average against the order of the
 * 20- and 60-tick averages.
 */
#include "UKivSignalMiddle.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TMiddleSignal = MakeFunctionClass<::TMiddleSignal>("TMiddleSignal");
}  // namespace kivclass

void TMiddleSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "중방", ctSignal, csCandle, true);
}

void TMiddleSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("중방", "SELLBUY", 1), {ltStrategy, ltMode});
}

bool TMiddleSignal::CheckStrategy(TQuoteValue*, int iPeriod, int, std::string& Refusal)
{
    return iPeriod == 6 || RefuseChart(Refusal, "틱봉에서만 사용 가능합니다.");
}

void TMiddleSignal::Reset()
{
    FSignal = FSignal_1 = FBC20 = FOldBC20 = 0;
    TInterFunction::Reset();
}

void TMiddleSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (!FQuoteValue) return;
    // The 60-tick average needs 60 bars, so earlier bars are flagged and get no mark.
    if (Index < 60 || Period() != 6) {
        FError = true;
        return;
    }
    if (FIsAdd) {
        CommitPair(FSignal, FSignal_1);
        CommitCandle(FBC20, FOldBC20);
    }
    const double ma20 = Ma(FC, 20), ma60 = Ma(FC, 60);
    FOldBC20 = CandleState(O(), C(), ma20, FBC20);
    const int d = MiddleDirection(FSignal, ma20, ma60, FOldBC20);
    const std::string label = CloseLabel(0);
    // Buy and sell share the close label; SubSignal gets the direction as two flags.
    FSignal_1 = SubSignal("중방", 0, label, label, d == 1, d == -1);
}
