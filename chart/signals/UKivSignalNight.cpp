/*
 * Registers "밤야" for tick charts with two modes and runs CalcVip1 from bar 60. On a new bar it
 * commits the position and sets the entry and clear prices to the previous close when the position
 * changed. A new trading day clears the position and both prices. Outside the day session it marks
 * a buy or sell when the 20-bar average turns relative to the close.
 */
#include "UKivSignalNight.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TNightSignal = MakeFunctionClass<::TNightSignal>("TNightSignal");
}  // namespace kivclass

void TNightSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "밤야", ctSignal, csCandle, true);
    Item.AddMode("1", "밤야 1번 신호");
    Item.AddMode("2", "밤야 2번 신호");
}

void TNightSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("밤야", "SELLBUY", 1), {ltStrategy, ltMode});
}

bool TNightSignal::CheckStrategy(TQuoteValue*, int iPeriod, int, std::string& Refusal)
{
    if (iPeriod == 6) return true;
    return RefuseChart(Refusal, "틱봉에서만 사용 가능합니다.");
}

void TNightSignal::Reset()
{
    FSignal = FSignal_1 = 0;
    FEnterPrice = FClearPrice = FClearPrice_1 = 0;
    TInterFunction::Reset();
}

void TNightSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (Index < 60 || Period() != 6) {
        FError = true;
        return;
    }
    CalcVip1();
}

void TNightSignal::CalcVip1()
{
    if (FIsAdd) {
        // A clear price set by the bar before is committed first, so a position change on the same
        // bar overwrites it with the previous close.
        if (FClearPrice_1 != 0) FClearPrice = FClearPrice_1;
        if (CommitPair(FSignal, FSignal_1)) FEnterPrice = FClearPrice = PrevClose();
        // A new trading day starts without a position.
        if (DayChanged()) FSignal = 0, FEnterPrice = FClearPrice = 0;
    }
    // Only the night session: bars from 09:00:00 (exclusive) to 17:00:00
    // (exclusive) give and remove nothing.
    const long long t = TimeNumber();
    if (t > 9000000 && t < 17000000) {
        FError = true;
        return;
    }
    const double c = C();
    // The edge direction must agree with the close's side of the 20-bar average: a rising edge
    // buys only with the close above the average, and a falling one sells only with the close
    // below it.
    const int e = MaEdge(FC, FIndex, 20, 1, 3);
    const double ma20 = Ma(FC, 20);
    const int d = EdgeDirection(e);
    FSignal_1 = SubSignal("밤야", 0, "매수", "매도", d == 1 && ma20 < c, d == -1 && ma20 > c, FSignal);
    if (Mode() == 1) ExitMark(FSignal, FSignal_1, FEnterPrice, FClearPrice, FClearPrice, FClearPrice_1);
}
