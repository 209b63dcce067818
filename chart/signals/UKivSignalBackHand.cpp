/*
 * Registers and runs the "추세이탈" sell. The state is kept per month and reset when the bar's month
 * changes, so Sold allows at most one sell a month.
 */
#include "UKivSignalBackHand.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TBackHandSignal = MakeFunctionClass<::TBackHandSignal>("TBackHandSignal");
}  // namespace kivclass

void TBackHandSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "추세이탈(손등형)", ctSignal, csCandle, true);
}

void TBackHandSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("추세이탈", "SELLBUY", 1), {ltStrategy});
}

void TBackHandSignal::Execute(int Index)
{
    if (!StartBar(Index, {"추세이탈"})) return;
    const int month = MonthNumber(FIndex);
    if (month != FState.Month) FState = {false, month};
    const int cnt = FMonC->Count();
    // Needs at least seven monthly closes and period 1; otherwise the error flag is set.
    if (cnt < 7 || Period() != 1) {
        FError = true;
        return;
    }
    const double c = C();
    auto mc = [&](int k) { return FMonC->GetValue(k); };
    // Compares against the closes six and seven buckets back from the last. The last bucket's
    // close under its open means the current month is down so far.
    if ((c < mc(cnt - 6) || c < mc(cnt - 7)) && c < Ma(FMonC, cnt - 1, 6) && mc(cnt - 1) < FMonO->GetValue(cnt - 1) &&
        c < Ma(FC, FIndex, 5) && !FState.Sold) {
        Sell("추세이탈", 0, "");
        FState.Sold = true;
    }
}
