// "삼박자": on daily charts, a buy on the first bar of a run where the 20-
// and 120-bar averages rise and the month is up so far.
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalMonthState.h"

using namespace kivreg;

// The state: inside a run of qualifying bars.
class TThreeMeterSignal : public TMonthStateSignal<bool> {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Execute(int Index) override
    {
        if (!StartBar(Index, {"삼박자"})) return;
        const int cnt = FMonC->Count();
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
};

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
