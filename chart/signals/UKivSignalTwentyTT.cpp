// "20TT": a double bottom (buy "매수") or double top (sell "매도") of the
// 20-bar average on any chart, judged on every bar on its own.
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalFrame.h"

using namespace kivreg;

class TTwentyTTSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int, int, std::string&) { return Value != nullptr; }

    void Execute(int Index) override
    {
        TSignalFunction::Execute(Index);
        Ma(FC, 20);  // silences the first bars
        int previousTurn = 0;
        const int r = MaTwin2(FC, FIndex, 20, 8, 3, 3, 0, previousTurn);
        SubSignal("20TT", 0, "매수", "매도", r == 1, r == -1);
    }
};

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
