/*
 * Registers "5TT" for day charts and marks each bar on its own. It buys where MaTwin of the 5-bar
 * average reports 1 and sells where it reports -1.
 */
#include "UKivSignalFiveTT.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TFiveTTSignal = MakeFunctionClass<::TFiveTTSignal>("TFiveTTSignal");
}  // namespace kivclass

void TFiveTTSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "5TT", ctSignal, csCandle, true);
}

void TFiveTTSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("5TT", "SELLBUY", 1), {ltStrategy, ltMode});
}

bool TFiveTTSignal::CheckStrategy(TQuoteValue* Value, int iPeriod, int, std::string& Refusal)
{
    // A null Value is refused without setting Refusal.
    if (Value == nullptr) return false;
    return iPeriod == 1 || RefuseChart(Refusal, "일봉에서만 사용 가능합니다.");
}

void TFiveTTSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    // Every bar on another period is flagged as an error.
    if (Period() != 1) {
        FError = true;
        return;
    }
    Ma(FC, 5);  // silences the first bars
    const int r = MaTwin(FC, FIndex, 5, 5, 3, 3, 0);
    SubSignal("5TT", 0, "매수", "매도", r == 1, r == -1);
}
