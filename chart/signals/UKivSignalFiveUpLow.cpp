/*
 * Registers "오상하" and computes it from the bar's light colour and the 5- and 20-bar averages.
 * Execute flags the first 60 bars and, when FIsAdd is set, commits the previous colour, the bar
 * where it changed and the peak. It then gets the light from PeriodLight. CalcVip2 buys on an up
 * turn of the 5-bar average with the close above it, or on a fresh red light, while the 5 is above
 * the 20; a sell is the mirror image.
 */
#include "UKivSignalFiveUpLow.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TFiveUpLowSignal = MakeFunctionClass<::TFiveUpLowSignal>("TFiveUpLowSignal");
}  // namespace kivclass

void TFiveUpLowSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "오상하", ctSignal, csCandle, true);
}

void TFiveUpLowSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("오상하", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TFiveUpLowSignal::Reset()
{
    FColor = FOldColor = 0;
    FHigh = FPeak = 0;
    FPos = FSignal1 = FSignal1_1 = 0;
    TInterFunction::Reset();
}

void TFiveUpLowSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (Index < 60) {
        FError = true;
        return;
    }
    if (FIsAdd) {
        // FPos takes the index of the bar whose colour differed from the one before.
        if (FColor != FOldColor) FPos = FIndex - 1;
        FOldColor = FColor;
        // A peak becomes the high reference only when it is positive.
        if (FPeak > 0) FHigh = FPeak;
    }
    FColor = PeriodLight(FHigh, FPeak);
    // An error raised while finding the light stops the bar here.
    if (FError) return;
    CalcVip2();
}

void TFiveUpLowSignal::CalcVip2()
{
    // Without a close series there is nothing to judge.
    if (!FC) {
        FError = true;
        return;
    }
    if (FIsAdd) signalrule::CommitPair(FSignal1, FSignal1_1);
    const double c = C();
    const double m5 = Ma(FC, 5), m20 = Ma(FC, 20);
    const int u = MaUpLowerEx(FC, FIndex, 20, 5, 1, 0, 0);
    const std::string label = CloseLabel(8);
    // A light counts as turned only if it differs from the committed colour. For example, blue
    // last bar and red now gives turnedRed.
    const bool turnedRed = FColor == clSignalRed && FColor != FOldColor;
    const bool turnedBlue = FColor == clSignalBlue && FColor != FOldColor;
    if (((u == 1 && c > m5) || turnedRed) && m5 > m20) {
        Buy("오상하", 0, label);
        FSignal1_1 = 1;
    } else if (((u == -1 && c < m5) || turnedBlue) && m5 < m20) {
        Sell("오상하", 0, label);
        FSignal1_1 = -1;
    } else {
        FSignal1_1 = 0;
        NotSellBuy("오상하", -1);
    }
}
