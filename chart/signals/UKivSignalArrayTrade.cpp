/*
 * Registers the "배열매매" signal, which runs the open-trade logic with the array filter, and limits
 * the charts it is accepted on.
 */
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalArrayTrade.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TArrayTradeSignal = MakeFunctionClass<::TArrayTradeSignal>("TArrayTradeSignal");
}  // namespace kivclass

void TArrayTradeSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "배열매매", ctSignal, csCandle, true);
}

void TArrayTradeSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("배열매매", "SELLBUY", 1), {ltStrategy});
}

bool TArrayTradeSignal::CheckStrategy(TQuoteValue* Value, int iPeriod, int, std::string& Refusal)
{
    // Accepts only when quote data is present and the period is 1, 5 or 6; in every other case
    // RefuseChart fills Refusal and its result is returned.
    return (Value != nullptr && (iPeriod == 1 || iPeriod == 5 || iPeriod == 6)) ||
           RefuseChart(Refusal, "일봉, 분봉과 틱에서만 사용 가능합니다.");
}
