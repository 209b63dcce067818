/*
 * Registers "월일동" for day charts and runs four steps per bar in a fixed order. SignalMon lights
 * the month to date, and CalcVip1 sets the "월일동" and "월일동2" buys from that light and from the
 * candles against the 6-month and 20-day averages. SignalDay then lights the day, and CalcVip2
 * sets the "월일동3" sell. CalcVip1 reads FMonColor, so SignalMon must run before it; CalcVip2
 * compares FOldDayColor with FDayColor, so SignalDay must run before it.
 */
#include "UKivSignalMonDaySame.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace signalrule;

namespace kivclass {
extern const TFunctionClassInfo TMonDaySameSignal = MakeFunctionClass<::TMonDaySameSignal>("TMonDaySameSignal");
}  // namespace kivclass

void TMonDaySameSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "월일동", ctSignal, csCandle, true);
}

void TMonDaySameSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("월일동", "SELLBUY", 1), {ltStrategy, ltMode});
}

bool TMonDaySameSignal::CheckStrategy(TQuoteValue*, int iPeriod, int, std::string& Refusal)
{
    return iPeriod == 1 || RefuseChart(Refusal, "일봉에서만 사용 가능합니다.");
}

void TMonDaySameSignal::Reset()
{
    FUseMon = true;
    FMonColor = FDayColor = FOldDayColor = clSignalYellow;
    FHigh = FPeak = 0;
    FBC6 = FOldBC6 = FBC20 = FOldBC20 = 0;
    FSignal = FSignal_1 = FSignal2 = 0;
    FSignalDate.clear();
    TInterFunction::Reset();
}

void TMonDaySameSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    if (!FQuoteValue) return;
    if (Period() != 1) {
        FError = true;
        return;
    }
    SignalMon();
    CalcVip1();
    SignalDay();
    CalcVip2();
}

void TMonDaySameSignal::SignalMon()
{
    // A peak the previous bar revealed becomes the committed high only when a new bar starts, so
    // every update of one bar starts from the same FHigh.
    if (FIsAdd && FPeak > 0) FHigh = FPeak;
    FMonColor = clSignalYellow;
    if (Months() < 7) {
        FError = true;
        return;
    }
    FMonColor = LightMonthOfDays(FHigh, FPeak);
}

void TMonDaySameSignal::SignalDay()
{
    if (FIsAdd) FOldDayColor = FDayColor;
    FDayColor = TInterFunction::SignalDay(FIndex);
}

void TMonDaySameSignal::CalcVip1()
{
    if (FIsAdd) {
        CommitPair(FSignal, FSignal_1);
        CommitCandle(FBC6, FOldBC6);
        CommitCandle(FBC20, FOldBC20);
    }
    if (Months() < 7) {
        FError = true;
        return;
    }
    const int last = Months() - 1;
    const double m6 = Ma(FMonC, last, 6);
    MaUpDown(FC, FIndex, 20);  // keeps the first bars of the chart silent
    FOldBC6 = CandleState(FMonO->GetValue(last), FMonC->GetValue(last), m6, FBC6);
    FOldBC20 = CandleState(O(), C(), Ma(FC, 20), FBC20);
    const std::string label = CloseLabel(8, true);
    // The month counts as up when its light is red or its candle stands bullish over the 6-month
    // average.
    const bool monthUp = FMonColor == clSignalRed || FOldBC6 == 2;
    // A buy needs the position not already long and a bullish day candle, either in this update or
    // committed from the bar before.
    if (FSignal != 1 && monthUp && (FOldBC20 == 2 || FBC20 == 2)) {
        FSignal_1 = 1;
        Buy("월일동", 0, label);
    } else if (FSignal == -1 || (FMonColor != clSignalBlue && FOldBC6 != 1) || (FOldBC20 != 1 && FBC20 != 1)) {
        FSignal_1 = 0;
        NotSellBuy("월일동", -1);
    } else {
        // The position ends without a mark; a buy an earlier update of
        // the bar gave stays.
        FSignal_1 = -1;
    }
    // "월일동2" fires only when this update left the position neutral while the month is up and the
    // day candle is bullish.
    if (FSignal_1 == 0 && monthUp && FOldBC20 == 2)
        Buy("월일동2", 0, label);
    else
        NotSellBuy("월일동2", -1);
}

bool TMonDaySameSignal::BearishBelowEarlier() const
{
    const int last = Months() - 1;
    auto bearish = [&](int m) { return FMonC->GetValue(m) < FMonO->GetValue(m); };
    if (!bearish(last) || !(FMonC->GetValue(last - 1) > FMonO->GetValue(last - 1))) return false;
    const double c = C();
    // Looks at the months two to eight before the current one, stopping at the first month of the
    // series; a bearish month closing above today's close counts.
    for (int m = last - 2; m >= last - 8 && m >= 0; --m)
        if (bearish(m) && FMonC->GetValue(m) > c) return true;
    return false;
}

void TMonDaySameSignal::CalcVip2()
{
    if (Months() < 13) return;
    const double rising = Simrido(FMonC, Months() - 1, 12);
    // On the new bar after a "월일동3", the previous bar's month is stored, so that month gives no
    // second sell.
    if (FIsAdd && FSignal2 == 1) FSignalDate = std::string(DateAt(FIndex - 1).substr(0, 6));
    FSignal2 = 0;
    if (BearishBelowEarlier() && FOldDayColor != clSignalBlue && FDayColor == clSignalBlue &&
        DateAt(FIndex).substr(0, 6) != FSignalDate && rising > 25) {
        Sell("월일동3", 0, CloseLabel(8, true));
        FSignal2 = 1;
    } else {
        NotSellBuy("월일동3", -1);
    }
}
