/*
 * Registers "색깔매매" for futures charts and computes its entry and exit marks per bar. When FIsAdd
 * is set, Execute commits the previous bar's position, 30-minute direction and candle state, then
 * recomputes them for the current bar. The entry ("LeverInver", image 0) needs the 30-minute
 * direction and a candle across the 20-bar average to agree. The exit mark ("청산", image 1) follows
 * a candle in the position's direction.
 */
#include "UKivSignalColorTrade.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TColorTradeSignal = MakeFunctionClass<::TColorTradeSignal>("TColorTradeSignal");
}  // namespace kivclass

void TColorTradeSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "색깔매매", ctSignal, csCandle, true);
}

void TColorTradeSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("색깔매매", "SELLBUY", 1), {ltStrategy, ltMode});
}

bool TColorTradeSignal::CheckStrategy(TQuoteValue* Value, int, int, std::string& Refusal)
{
    // A null Value or a missing group fails the market test, so the chart is refused.
    const TQuoteGroup* group = Value ? Value->Group() : nullptr;
    const bool futures = group && (group->Market() == "4" || group->Market() == "8");
    return futures || RefuseChart(Refusal, "선물에서만 사용 가능합니다.");
}

void TColorTradeSignal::Reset()
{
    // The flag is set before the base Reset runs.
    FUseMin = true;
    FSignal1 = FSignal1_1 = FMa30Signal = FMa30Signal_1 = FBC20 = FOldBC20 = 0;
    TInterFunction::Reset();
}

void TColorTradeSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    // The first 61 bars are flagged as errors.
    if (Index <= 60) {
        FError = true;
        return;
    }
    if (FIsAdd) {
        CommitPair(FSignal1, FSignal1_1);
        CommitPair(FMa30Signal, FMa30Signal_1);
        CommitCandle(FBC20, FOldBC20);
    }
    // Both pending values are cleared so that a repeated run of the same bar starts from zero.
    FSignal1_1 = FMa30Signal_1 = 0;
    const double c = C(), o = O();
    FMa30Signal_1 = Trend30(c);
    // A fresh 30-minute direction only.
    const int n = FMa30Signal_1 == FMa30Signal ? 0 : FMa30Signal_1;
    const double ma20 = Ma(FC, 20), ma60 = Ma(FC, 60), ma240 = Ma(FC, 240);
    // The candle state guarded by the position: no bullish state while
    // long, no bearish one while short.
    FOldBC20 = CandleState(o, c, ma20, FSignal1 == 1 ? 2 : FSignal1 == -1 ? 1 : 0);
    const std::string label = std::string("색깔매매") + (DayChanged() ? "G" : "");

    // A buy can come from an established up trend with a bullish candle now, or from a fresh up
    // turn with either the committed or the current bullish state. FSignal1 != 1 keeps a long
    // position from buying again. Example: FMa30Signal 1, FOldBC20 2 and c above ma60 give a buy.
    const bool buy = FSignal1 != 1 &&
                     ((FMa30Signal == 1 && FOldBC20 == 2) || (n == 1 && FBC20 == 2) || (n == 1 && FOldBC20 == 2)) &&
                     (c > ma60 || c > ma240);
    const bool sell = FSignal1 != -1 &&
                      ((FMa30Signal == -1 && FOldBC20 == 1) || (n == -1 && FBC20 == 1) || (n == -1 && FOldBC20 == 1)) &&
                      (c < ma60 || c < ma240);
    // The result of SubSignal becomes the pending position that the next commit stores.
    FSignal1_1 = SubSignal("LeverInver", 0, label, label, buy, sell);

    // The candle state is recomputed with the committed state in place of the position guard. The
    // next commit stores this value, not the guarded one.
    FOldBC20 = CandleState(o, c, ma20, FBC20);
    SubSignal("청산", 1, label, label, FOldBC20 == 2 && FSignal1 == 1, FOldBC20 == 1 && FSignal1 == -1);
}
