// "5TT": on day charts, a double bottom (buy "매수") or double top (sell
// "매도") of the 5-bar average, judged on every bar on its own.
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalFrame.h"

using namespace kivreg;

class TFiveTTSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int, std::string& Refusal)
    {
        if (Value == nullptr) return false;
        return iPeriod == 1 || RefuseChart(Refusal, "일봉에서만 사용 가능합니다.");
    }

    void Execute(int Index) override
    {
        TSignalFunction::Execute(Index);
        if (Period() != 1) {
            FError = true;
            return;
        }
        Ma(FC, 5);  // silences the first bars
        const int r = MaTwin(FC, FIndex, 5, 5, 3, 3, 0);
        SubSignal("5TT", 0, "매수", "매도", r == 1, r == -1);
    }
};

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
