/*
 * Registers the "캔" signal for tick charts (period 6) and computes its "캔" and "빅캔" marks bar by
 * bar. Execute flags the first 60 bars and every other period as errors, then CalcVip2 does the
 * work. When FIsAdd is set, CalcVip2 first folds the previous bar's outcomes (FSignal, FOldMiddle,
 * FUpLow, FBig) into the reference prices and the "빅캔" window. It then judges the current bar
 * against the 20- and 60-bar averages and leaves fresh outcomes for the next commit.
 */
#include "UKivSignalCandle.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TCandleSignal = MakeFunctionClass<::TCandleSignal>("TCandleSignal");
}  // namespace kivclass

void TCandleSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "캔", ctSignal, csCandle, true);
}

void TCandleSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("캔", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TCandleSignal::Reset()
{
    // Every outcome and reference price starts at zero, so the first marks need no reference
    // price.
    FSignal = FUpLow = FMiddle = FOldMiddle = FBig = FOldBig = 0;
    FHPrice = FLPrice = 0;
    TInterFunction::Reset();
}

void TCandleSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (Index < 60 || Period() != 6) {
        FError = true;
        return;
    }
    CalcVip2();
}

void TCandleSignal::CalcVip2()
{
    if (FIsAdd) {
        const double cp = PrevClose();
        // A 20/60 cross starts afresh; the marks move their own reference
        // prices; the up-lower turn after a cross opens the "빅캔" window.
        if (FOldMiddle != 0) FLPrice = FHPrice = 0, FMiddle = FOldMiddle, FOldBig = 0;
        // A "캔" sell on the last bar makes its close the high reference. For example, a sell that
        // closed at 100 means the next "캔" sell needs a close above 100.
        if (FSignal == 1) FLPrice = 0, FHPrice = cp;
        if (FSignal == -1) FHPrice = 0, FLPrice = cp;
        if (FUpLow != 0 && FMiddle != 0) FOldBig = FUpLow, FMiddle = 0, FLPrice = FHPrice = 0;
        // One "빅캔" mark closes the window it opened.
        if (FBig != 0) FOldBig = 0;
    }
    const double c = C(), o = O();
    const double ma20 = Ma(FC, 20), ma60 = Ma(FC, 60);
    // These two outcomes are computed for this bar but only take effect at the next commit.
    FUpLow = MaUpLowerEx(FC, FIndex, 60, 20, 2, 0, 0);
    FOldMiddle = MaMiddle(FC, FIndex, 20, 60, 1);

    // With the 20 under the 60, a close above the 60 counts. With the 20 over the 60, it also
    // needs an open cross window (FMiddle) and a close above the 20.
    const bool above = (ma20 < ma60 && c > ma60) || (ma20 > ma60 && FMiddle != 0 && c > ma20);
    const bool below = (ma20 > ma60 && c < ma60) || (ma20 < ma60 && FMiddle != 0 && c < ma20);
    const bool beyondHigh = FHPrice == 0 || c > FHPrice;
    const bool beyondLow = FLPrice == 0 || c < FLPrice;
    if (above && o > c && beyondHigh) {
        Sell("캔", 10, "");
        FSignal = 1;
    } else if (below && o < c && beyondLow) {
        Buy("캔", 10, "");
        FSignal = -1;
    } else {
        NotSellBuy("캔", -1);
        FSignal = 0;
    }

    // These are the same tests without the cross window, for "빅캔" only.
    const bool above2 = (ma20 < ma60 && c > ma60) || (ma20 > ma60 && c > ma20);
    const bool below2 = (ma20 > ma60 && c < ma60) || (ma20 < ma60 && c < ma20);
    // "빅캔" takes the side opposite "캔" for the same kind of bar, so a bearish bar above the
    // averages buys here.
    if (FOldBig != 0 && above2 && o > c && beyondHigh) {
        FBig = -1;
        Buy("빅캔", 12, "");
    } else if (FOldBig != 0 && below2 && o < c && beyondLow) {
        FBig = 1;
        Sell("빅캔", 12, "");
    } else {
        FBig = 0;
        NotSellBuy("빅캔", -1);
    }
}
