// "추세이탈(손등형)": on daily charts, one sell a month when the close falls
// under the closes of six or seven months ago and under the six-month
// average, in a month that is down so far, below the 5-bar average.
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalMonthState.h"

using namespace kivreg;

struct TBackHandState {
    bool Sold = false;  // the month has its sell
    int Month = 0;      // YYYYMM of the last bar executed
};

class TBackHandSignal : public TMonthStateSignal<TBackHandState> {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Execute(int Index) override
    {
        if (!StartBar(Index, {"추세이탈"})) return;
        const int month = MonthNumber(FIndex);
        if (month != FState.Month) FState = {false, month};
        const int cnt = FMonC->Count();
        if (cnt < 7 || Period() != 1) {
            FError = true;
            return;
        }
        const double c = C();
        auto mc = [&](int k) { return FMonC->GetValue(k); };
        if ((c < mc(cnt - 6) || c < mc(cnt - 7)) && c < Ma(FMonC, cnt - 1, 6) && mc(cnt - 1) < FMonO->GetValue(cnt - 1) &&
            c < Ma(FC, FIndex, 5) && !FState.Sold) {
            Sell("추세이탈", 0, "");
            FState.Sold = true;
        }
    }
};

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
