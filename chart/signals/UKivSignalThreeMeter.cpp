/*
 * Registers and runs the "삼박자" signal. On each daily bar it tests three things: the 20-bar average
 * rose from the previous bar, the 120-bar average rose too, and the last monthly close stands
 * above its open. FState records whether the previous bar qualified, so a buy marks only the first
 * bar of a qualifying run.
 */
#include "UKivSignalThreeMeter.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TThreeMeterSignal = MakeFunctionClass<::TThreeMeterSignal>("TThreeMeterSignal");
}  // namespace kivclass

void TThreeMeterSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "삼박자", ctSignal, csCandle, true);
}

void TThreeMeterSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("삼박자", "SELLBUY", 1), {ltStrategy});
}

void TThreeMeterSignal::Execute(int Index)
{
    if (!StartBar(Index, {"삼박자"})) return;
    const int cnt = FMonC->Count();
    // Fewer than seven monthly bars, or any period other than 1, sets the error flag and leaves
    // FState as it was.
    if (cnt < 7 || Period() != 1) {
        FError = true;
        return;
    }
    const int i = FIndex;
    if (Ma(FC, i, 20) > Ma(FC, i - 1, 20) && Ma(FC, i, 120) > Ma(FC, i - 1, 120) &&
        FMonC->GetValue(cnt - 1) > FMonO->GetValue(cnt - 1)) {
        if (!FState) Buy("삼박자", 0, "");
        FState = true;
    } else {
        FState = false;
    }
}
