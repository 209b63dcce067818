/*
 * Registers and runs "슈퍼사이클" on monthly index charts. After StartBar, each month compares the
 * 12-month Simrido values of this month and the month before and buys a rising month. FState
 * records whether the month bought, so the next month cannot buy.
 */
#include "UKivSignalSuperType.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TSuperTypeSignal = MakeFunctionClass<::TSuperTypeSignal>("TSuperTypeSignal");
}  // namespace kivclass

void TSuperTypeSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "슈퍼사이클", ctSignal, csCandle, true);
}

void TSuperTypeSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("슈퍼사이클", "SELLBUY", 1), {ltStrategy});
}

bool TSuperTypeSignal::CheckStrategy(TQuoteValue* Value, int iPeriod, int, std::string& Refusal)
{
    const std::string market = Value && Value->Group() ? Value->Group()->Market() : std::string();
    // Only monthly charts (period 3) of markets "2" and "3" are accepted. A missing quote or group
    // gives an empty market and a refusal.
    if (iPeriod == 3 && (market == "2" || market == "3")) return true;
    return RefuseChart(Refusal, "코스피 지수, 코스닥 지수, 해외지수\r월봉에서만 사용 가능합니다.");
}

void TSuperTypeSignal::Execute(int Index)
{
    if (!StartBar(Index, {"슈퍼사이클"})) return;
    if (Period() != 3) {
        FError = true;
        return;
    }
    const int i = FIndex;
    const double s1 = Simrido(FC, i, 12), s2 = Simrido(FC, i - 1, 12);
    // Months before 1992 never buy.
    const bool buy = !(s1 > 25 && s2 > 25) && C() > O() && !FState && MonthNumber(i) >= 199113;
    FState = buy;
    if (buy)
        Buy("슈퍼사이클", 0, "");
    else
        NotSellBuy("슈퍼사이클", -1);
}
