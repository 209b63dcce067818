/*
 * Registers and runs "레인오버" on 30-minute charts with at least 240 bars. Each bar first updates the
 * traffic light in CalcMin. CalcVip1 then commits the previous bar's pending position and candle
 * states and tests entries against the single position FSignal. CalcMin must run first, because
 * the entries read both the current and the old light.
 */
#include "UKivSignalRainOver.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TRainOverSignal = MakeFunctionClass<::TRainOverSignal>("TRainOverSignal");
}  // namespace kivclass

void TRainOverSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "레인오버", ctSignal, csCandle, true);
}

void TRainOverSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("레인오버", "SELLBUY", 1), {ltStrategy, ltMode});
    Item.AddMode("1", "레인오버 1번 신호");
    Item.AddMode("2", "레인오버 2번 신호");
}

bool TRainOverSignal::CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal)
{
    return (Value != nullptr && iPeriod == 5 && iStep == 30) || RefuseChart(Refusal, "30분 봉에서만 사용 가능합니다.");
}

void TRainOverSignal::Reset()
{
    FSignal = FSignal_1 = 0;
    FBC5 = FOldBC5 = FBC20 = FOldBC20 = FBC60 = FOldBC60 = 0;
    // Both lights start yellow, so the first red or blue light counts as a change.
    FSignalColor = FOldSignalColor = clSignalYellow;
    TInterFunction::Reset();
}

void TRainOverSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (Index < 240 || Period() != 5) {
        FError = true;
        return;
    }
    CalcMin();
    CalcVip1();
}

void TRainOverSignal::CalcMin()
{
    if (FIndex <= 4) {
        FError = true;
        return;
    }
    // On a new bar, the light just finished becomes the old light that the entries compare with.
    if (FIsAdd) FOldSignalColor = FSignalColor;
    FSignalColor = LightColor(Trend(FC, FIndex, C()));
}

void TRainOverSignal::CalcVip1()
{
    if (FIsAdd) {
        // Only a bar that marked moves the position; a zero pending state keeps it.
        if (FSignal_1 != 0) FSignal = FSignal_1;
        CommitCandle(FBC5, FOldBC5);
        CommitCandle(FBC20, FOldBC20);
        CommitCandle(FBC60, FOldBC60);
    }
    const double c = C(), o = O();
    const double ma5 = Ma(FC, 5), ma20 = Ma(FC, 20), ma60 = Ma(FC, 60), ma240 = Ma(FC, 240);
    FOldBC5 = CandleState(o, c, ma5, FBC5);
    FOldBC20 = CandleState(o, c, ma20, FBC20);
    FOldBC60 = CandleState(o, c, ma60, FBC60);

    FSignal_1 = 0;
    // A long needs no long position yet and one of two setups. The first is 5 above 60, a state-2
    // candle on the 5-bar average or a red light, the close above the 5-bar average and a previous
    // light that is not red. The second is the 60-bar average above the 240-bar one with a state-2
    // candle on the 60-bar average.
    const bool longEntry =
        FSignal != 1 && ((ma5 > ma60 && (FOldBC5 == 2 || FSignalColor == clSignalRed) && c > ma5 &&
                          FOldSignalColor != clSignalRed) ||
                         (ma60 > ma240 && FOldBC60 == 2));
    const bool shortEntry =
        FSignal != -1 && ((ma5 < ma60 && (FOldBC5 == 1 || FSignalColor == clSignalBlue) && c < ma5 &&
                           FOldSignalColor != clSignalBlue) ||
                          (ma60 < ma240 && FOldBC60 == 1));
    FSignal_1 = SubSignal("레인오버", 0, "레버리지오버", "인버스오버", longEntry, shortEntry);
    // Mode "2": without an entry, the 20-bar candle state moves the
    // position too, whatever it is.
    if (Mode() == 1 && FSignal_1 == 0)
        FSignal_1 = SubSignal("레인오버", 1, "", "", ma20 > ma60 && FOldBC20 == 2, ma20 < ma60 && FOldBC20 == 1);
}
