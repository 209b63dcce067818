/*
 * Registers the "큰매도" signal and judges each daily bar on its own against the monthly aggregate. A
 * bar sells when the 4- or 5-bar average is falling, the close is under the 5-bar average, and the
 * latest month opened below the previous month's open but above the latest month's close.
 */
#include "UKivSignalBigSell.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TBigSellSignal = MakeFunctionClass<::TBigSellSignal>("TBigSellSignal");
}  // namespace kivclass

void TBigSellSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "큰매도", ctSignal, csCandle, true);
}

void TBigSellSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("큰매도", "SELLBUY", 1);
}

void TBigSellSignal::Reset()
{
    // The flag is set before TInterFunction::Reset runs.
    FUseMon = true;
    TInterFunction::Reset();
}

void TBigSellSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    // Without a quote, or on any period but 1, the bar gets no mark and no error.
    if (!FQuoteValue || Period() != 1) return;
    const int i = FIndex;
    // The first 61 bars are flagged as errors.
    if (i <= 60) {
        FError = true;
        return;
    }
    const int u4 = MaUpDown(FC, i, 4), u5 = MaUpDown(FC, i, 5);
    const bool falling = (u4 == -1 || u5 == -1) && C() < Ma(FC, i, 5);
    const int last = FMonO->Count() - 1;
    const double open = FMonO->GetValue(last);
    if (falling && open < FMonO->GetValue(last - 1) && open > FMonC->GetValue(last))
        Sell("큰매도", 0, "");
    else
        NotSellBuy("큰매도", -1);
}
