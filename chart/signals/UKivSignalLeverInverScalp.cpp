/*
 * Draws three marks per bar from the 20, 60 and 240-bar averages. "캔" sells a bearish bar that
 * rose into the averages in a down trend, and buys a bullish bar that dipped into them in an up
 * trend. "빅캔" follows the 20-bar candle state with the 60/20 order, and "중방" comes from
 * MiddleDirection. Reference prices and the cross state change only on a new bar, from the
 * previous bar's results.
 */
#include "UKivSignalLeverInverScalp.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TLeverInverScalpSignal =
    MakeFunctionClass<::TLeverInverScalpSignal>("TLeverInverScalpSignal");
}  // namespace kivclass

void TLeverInverScalpSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "레인단타", ctSignal, csCandle, true);
}

void TLeverInverScalpSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("캔", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TLeverInverScalpSignal::Reset()
{
    FSignal = FUpLow = FOldMiddle = FMiddle = 0;
    FHPrice = FLPrice = 0;
    FSignal2 = FSignal2_1 = FBC20 = FOldBC20 = 0;
    TInterFunction::Reset();
}

void TLeverInverScalpSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    CalcVip3();
}

void TLeverInverScalpSignal::CalcVip3()
{
    if (FIsAdd) {
        const double cp = PrevClose();
        // A 20/60 cross forgets the reference prices; each "캔" moves its
        // own; a pullback turn after a cross forgets them again.
        if (FOldMiddle != 0) FHPrice = FLPrice = 0, FMiddle = FOldMiddle;
        if (FSignal == 1) FLPrice = 0, FHPrice = cp;
        if (FSignal == -1) FHPrice = 0, FLPrice = cp;
        if (FUpLow != 0 && FMiddle != 0) FMiddle = 0, FHPrice = FLPrice = 0;
        if (FSignal2_1 != 0) FSignal2 = FSignal2_1;
        CommitCandle(FBC20, FOldBC20);
    }
    const double c = C(), o = O();
    const double ma20 = Ma(FC, 20), ma60 = Ma(FC, 60), ma240 = Ma(FC, 240);
    FUpLow = MaUpLowerEx(FC, FIndex, 60, 20, 2, 0, 0);
    FOldMiddle = MaMiddle(FC, FIndex, 20, 60, 1);

    // A reference of 0 means none. Otherwise a new sell needs a close above the last sell's close,
    // and a new buy a close under the last buy's, so repeated sells climb and repeated buys fall.
    const bool sellSide = ma60 < ma240 && ((ma20 < ma60 && c > ma60) || (ma20 > ma60 && FMiddle != 0 && c > ma20)) &&
                          o > c && (FHPrice == 0 || FHPrice < c);
    const bool buySide = ma60 > ma240 && ((ma20 > ma60 && c < ma60) || (ma20 < ma60 && FMiddle != 0 && c < ma20)) &&
                         o < c && (FLPrice == 0 || FLPrice > c);
    // "캔" remembers a sell as 1 and a buy as -1.
    FSignal = -SubSignal("캔", 10, "", "", !sellSide && buySide, sellSide);

    // FOldBC20 gets the fresh candle state, and FBC20 is shifted into it on the next new bar.
    FOldBC20 = CandleState(o, c, ma20, FBC20);
    SubSignal("빅캔", 12, "", "", FOldBC20 == 2 && FUpLow == 1 && c > ma20,
              FOldBC20 == 1 && FUpLow == -1 && c < ma20);

    // MiddleDirection reads the committed "중방" direction with the bar's fresh candle state.
    const int d = MiddleDirection(FSignal2, ma20, ma60, FOldBC20);
    // The result waits in FSignal2_1 and becomes FSignal2 only on the next new bar.
    FSignal2_1 = SubSignal("중방", 0, "중방", "중방", d == 1, d == -1);
}
