// "데이트레이드": the three tick detectors as independent signals.
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalDayTrader.h"

using namespace kivreg;

namespace kivclass {
// Registers the tick-chart day-trade signal whose three detectors each keep their own position and
// spacing.
extern const TFunctionClassInfo TDayTraderSignal = MakeFunctionClass<::TDayTraderSignal>("TDayTraderSignal");
}  // namespace kivclass

void TDayTraderSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "데이트레이드", ctSignal, csCandle, true);
}

void TDayTraderSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("데이트레이더", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TDayTraderSignal::Reset()
{
    // All three detector states are cleared before the base reset.
    for (TSpacedSignal& s : FDay) s = {};
    TTrendSignal::Reset();
}

void TDayTraderSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    // The first 61 bars and every period but 6 are flagged as errors.
    if (Index <= 60 || Period() != 6) {
        FError = true;
        return;
    }
    if (FIsAdd)
        for (TSpacedSignal& s : FDay) s.Commit(FIndex);
    const TTickTurns t = TickTurns();
    const double c = C();
    // Each detector is judged against its own committed side and spacing, so one firing never
    // blocks another.
    FDay[0].Bar = PullbackTurn(t.E2060, FDay[0].Committed, FDay[0].Spaced(FIndex), c, t.Ma20);
    FDay[1].Bar = PullbackTurn(t.E60240, FDay[1].Committed, FDay[1].Spaced(FIndex), c, t.Ma60);
    FDay[2].Bar = TrendTurn(t, FDay[2].Committed, FDay[2].Spaced(FIndex), c);
    const std::string label = PriceText();
    static const char* const kNames[] = {"데이1", "데이2", "데이3"};
    // A Bar of 1 buys and -1 sells; each sub-signal uses image 0 and the price text as its label.
    for (int k = 0; k < 3; ++k) SubSignal(kNames[k], 0, label, label, FDay[k].Bar == 1, FDay[k].Bar == -1);
}
