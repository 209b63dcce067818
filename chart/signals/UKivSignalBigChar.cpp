/*
 * Registers "대자" and marks it from the arrangement of the 20- and 240-bar averages together with
 * the 20-bar wave reading.
 */
#include "UKivSignalBigChar.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TBigCharSignal = MakeFunctionClass<::TBigCharSignal>("TBigCharSignal");
}  // namespace kivclass

void TBigCharSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "대자", ctSignal, csCandle, true);
}

void TBigCharSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("대자", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TBigCharSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    // Needs quote data and an Index of at least 240, enough bars for the 240-bar average.
    if (!FQuoteValue || Index < 240) {
        FError = true;
        return;
    }
    const int w = MaWaveEx(FC, FIndex, 20, 5);
    const double ma240 = Ma(FC, 240), ma20 = Ma(FC, 20);
    // Buy when the 20 is above the 240 and the wave reads 8; sell when it is below and the wave
    // reads 4.
    SubSignal("대자", 0, "대자", "대자", ma240 < ma20 && w == 8, ma240 > ma20 && w == 4);
}
