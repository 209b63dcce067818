/*
 * Registers the safe rainbow under its own catalogue and plot names and limits it to 30-minute
 * charts.
 */
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalRainbow2.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TRainBowSignal2 = MakeFunctionClass<::TRainBowSignal2>("TRainBowSignal2");
}  // namespace kivclass

void TRainBowSignal2::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    RegThreeModes(Item, "안전형레인보우", "레인보우 ");
}

void TRainBowSignal2::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("안정형레인보우", "SELLBUY", 1), {ltStrategy, ltMode});
}

bool TRainBowSignal2::CheckStrategy(TQuoteValue*, int iPeriod, int iStep, std::string& Refusal)
{
    // Only minute period 5 with step 30 is accepted; the quote itself is not checked.
    if (iPeriod == 5 && iStep == 30) return true;
    return RefuseChart(Refusal, "레버리지, 인버스 30분 분봉에서만 사용 가능합니다.");
}
