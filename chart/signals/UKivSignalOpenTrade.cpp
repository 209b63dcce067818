/*
 * Registers and runs the open-trade signals on minute and tick charts. Each bar commits the
 * previous bar's 20-bar candle state and picks the open price that the chosen filter compares
 * with. It then takes this bar's candle state against the 20-bar average. A buy is marked for
 * state 2 and a sell for state 1 when the filter agrees.
 */
#include "UKivSignalOpenTrade.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TOpenTradeSignal = MakeFunctionClass<::TOpenTradeSignal>("TOpenTradeSignal");
}  // namespace kivclass

void TOpenTradeSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "시가매매", ctSignal, csCandle, true);
}

void TOpenTradeSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("시가매매", "SELLBUY", 1), {ltStrategy});
    Item.AddPlot("시가", "LINEEX", 1)->PlotVars.AddVar("LINEWIDTH", N(3));
}

bool TOpenTradeSignal::CheckStrategy(TQuoteValue* Value, int iPeriod, int, std::string& Refusal)
{
    // A missing quote is refused as well as any period other than 5 or 6.
    return (Value != nullptr && (iPeriod == 5 || iPeriod == 6)) || RefuseChart(Refusal, "분봉과 틱에서만 사용 가능합니다.");
}

void TOpenTradeSignal::Reset()
{
    FUseDay = FFilter == TFilter::DayOpen;
    FBC20 = FOldBC20 = 0;
    TInterFunction::Reset();
}

void TOpenTradeSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (!FQuoteValue) {
        FError = true;
        return;
    }
    if (FIsAdd) CommitCandle(FBC20, FOldBC20);
    const double c = C();
    double level = 0;  // the open the close is measured against
    if (FFilter == TFilter::DayOpen) {
        // This takes the last value of the day-open series. An empty series, or an open that is
        // not positive, ends the bar with the error flag.
        level = FDayO && FDayO->Count() > 0 ? FDayO->GetValue(FDayO->Count() - 1) : 0;
        if (!(level > 0)) {
            FError = true;
            return;
        }
    } else if (FFilter == TFilter::GroupOpen) {
        level = FQuoteValue->Group() ? FQuoteValue->Group()->OpenPrice() : 0;
    }
    // A failed average counts as 0 in the candle state.
    FOldBC20 = CandleState(O(), c, Ma(FC, 20), FBC20);
    // The array filter ignores the open level and uses the order of the 60- and 240-bar averages
    // instead.
    if (FFilter == TFilter::Array) {
        const double ma60 = Ma(FC, 60), ma240 = Ma(FC, 240);
        SubSignal("배열매매", 0, "배열매매", "배열매매", ma60 > ma240 && FOldBC20 == 2, ma60 < ma240 && FOldBC20 == 1);
        return;
    }
    const char* name = FFilter == TFilter::DayOpen ? "시가매매" : "해선시가매매";
    SubSignal(name, 0, name, name, level < c && FOldBC20 == 2, level > c && FOldBC20 == 1);
}
