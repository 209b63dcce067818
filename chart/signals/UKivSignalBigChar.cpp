// "대자": a turn of the 20-bar average on the side of the 240-bar average:
// a trough above it buys, a peak below it sells, on every bar that shows it.
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalFrame.h"

using namespace kivreg;

class TBigCharSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Execute(int Index) override
    {
        TSignalFunction::Execute(Index);
        if (!FQuoteValue || Index < 240) {
            FError = true;
            return;
        }
        const int w = MaWaveEx(FC, FIndex, 20, 5);
        const double ma240 = Ma(FC, 240), ma20 = Ma(FC, 20);
        SubSignal("대자", 0, "대자", "대자", ma240 < ma20 && w == 8, ma240 > ma20 && w == 4);
    }
};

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
