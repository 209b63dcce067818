/*
 * Registers "데이매도" for 5-minute charts and computes it from the day aggregate. CheckStrategy
 * accepts only period 5 with step 5. Execute skips bars without a quote and flags other periods.
 * CalcVip1 then compares each bar with the previous day's close and with the close of the day's
 * last marked bar.
 */
#include "UKivSignalDaySell.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TDaySellSignal = MakeFunctionClass<::TDaySellSignal>("TDaySellSignal");
}  // namespace kivclass

void TDaySellSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "데이매도", ctSignal, csCandle, true);
}

void TDaySellSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("데이매도", "SELLBUY", 1), {ltStrategy, ltMode});
}

bool TDaySellSignal::CheckStrategy(TQuoteValue*, int iPeriod, int iStep, std::string& Refusal)
{
    return (iPeriod == 5 && iStep == 5) || RefuseChart(Refusal, "5분봉에서만 사용 가능합니다.");
}

void TDaySellSignal::Reset()
{
    FUseDay = true;
    FDayPos = 0;
    FClearPrice = 0;
    FSignal = false;
    TInterFunction::Reset();
}

void TDaySellSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (!FQuoteValue) return;
    if (Period() != 5) {
        FError = true;
        return;
    }
    CalcVip1();
}

void TDaySellSignal::CalcVip1()
{
    const int days = FDayC ? FDayC->Count() : 0;
    // The previous day's close sits at days - 2, so fewer than two days is an error.
    if (days < 2) {
        FError = true;
        return;
    }
    // A new day forgets the last marked close, unless the previous day's
    // last bar was marked: its close is the new day's first reference.
    if (days != FDayPos + 2) FClearPrice = 0;
    FDayPos = days - 2;
    // A mark on the last bar raises the reference to that bar's close.
    if (FIsAdd && FSignal) FClearPrice = PrevClose();
    const double c = C();
    // Example: the previous day closed at 100 and the last mark closed at 103. A bearish bar
    // closing at 104 sells, and one closing at 102 does not.
    if (c > FDayC->GetValue(days - 2) && c > FClearPrice && c < O()) {
        Sell("데이매도", 9, "");
        FSignal = true;
    } else {
        FSignal = false;
        NotSellBuy("데이매도", -1);
    }
}
