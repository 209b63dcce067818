/*
 * Registers and runs "20TT". On every bar, MaTwin2 is asked about the 20-bar average: 1 marks a
 * buy, -1 a sell, and anything else removes the mark. No state is carried between bars.
 */
#include "UKivSignalTwentyTT.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TTwentyTTSignal = MakeFunctionClass<::TTwentyTTSignal>("TTwentyTTSignal");
}  // namespace kivclass

void TTwentyTTSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "20TT", ctSignal, csCandle, true);
}

void TTwentyTTSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("20TT", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TTwentyTTSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    Ma(FC, 20);  // silences the first bars
    // The previous turn that MaTwin2 reports is discarded.
    int previousTurn = 0;
    const int r = MaTwin2(FC, FIndex, 20, 8, 3, 3, 0, previousTurn);
    SubSignal("20TT", 0, "매수", "매도", r == 1, r == -1);
}
