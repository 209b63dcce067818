/*
 * Applies the shared TTrendSignal steps on futures tick charts and draws the entries as
 * "LeverInver" without a label. In mode 1 it also draws a "청산" mark following the position's
 * direction and keeps no exit price for the next bar.
 */
#include "UKivSignalLeverInver.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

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
    // Only period 6 with market code "4" or "8" passes; a missing quote or group is refused.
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
        // The buy side needs FOldBC20 of 2 while FSignal1 is 1; the sell side needs 1 while
        // FSignal1 is -1.
        SubSignal("청산", 1, "", "", FOldBC20 == 2 && FSignal1 == 1, FOldBC20 == 1 && FSignal1 == -1);
    }
}
