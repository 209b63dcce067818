/*
 * Runs the shared TTrendSignal steps on each intraday bar: it commits the previous bar, refreshes
 * the trend state, judges the guarded candle and takes the entry. It then draws the entry mark
 * labelled with the close. Mode() adds the add-on marks and the trend exit.
 */
#include "UKivSignalLevelOne.h"

#include <cmath>

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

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
    // Bars that IntradayBar rejects stop after the base Execute.
    if (!IntradayBar(Index)) return;
    CommitTrend();
    const double ma20 = Ma(FC, 20), ma60 = Ma(FC, 60), ma240 = Ma(FC, 240);
    // The bar's own signals are cleared before the rules run, so a re-run of the bar starts from
    // none.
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
