// "월일동" (month and day agreeing), on day charts: a buy when the month
// (its traffic light, or its candle against the 6-month average) and the day
// (its candle against the 20-day average) agree, alternating with an
// unmarked end of the position; "월일동2", a further buy while the position
// does not change; and the sell "월일동3" when, after a bullish month, the
// month in progress turns bearish below an earlier bearish month and the
// day's light turns blue, at most once per calendar month.
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalFrame.h"

using namespace kivreg;
using namespace signalrule;

class TMonDaySameSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue*, int iPeriod, int, std::string& Refusal)
    {
        return iPeriod == 1 || RefuseChart(Refusal, "일봉에서만 사용 가능합니다.");
    }

    void Reset() override
    {
        FUseMon = true;
        FMonColor = FDayColor = FOldDayColor = clSignalYellow;
        FHigh = FPeak = 0;
        FBC6 = FOldBC6 = FBC20 = FOldBC20 = 0;
        FSignal = FSignal_1 = FSignal2 = 0;
        FSignalDate.clear();
        TInterFunction::Reset();
    }

    void Execute(int Index) override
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

private:
    int Months() const { return FMonC ? FMonC->Count() : 0; }

    // The light of the month to date.
    void SignalMon()
    {
        if (FIsAdd && FPeak > 0) FHigh = FPeak;
        FMonColor = clSignalYellow;
        if (Months() < 7) {
            FError = true;
            return;
        }
        FMonColor = LightMonthOfDays(FHigh, FPeak);
    }

    // The day's light, against the bar before's.
    void SignalDay()
    {
        if (FIsAdd) FOldDayColor = FDayColor;
        FDayColor = TInterFunction::SignalDay(FIndex);
    }

    void CalcVip1()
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
        const bool monthUp = FMonColor == clSignalRed || FOldBC6 == 2;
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
        if (FSignal_1 == 0 && monthUp && FOldBC20 == 2)
            Buy("월일동2", 0, label);
        else
            NotSellBuy("월일동2", -1);
    }

    // A bearish month after a bullish one, closing under an earlier bearish
    // month two to eight months back.
    bool BearishBelowEarlier() const
    {
        const int last = Months() - 1;
        auto bearish = [&](int m) { return FMonC->GetValue(m) < FMonO->GetValue(m); };
        if (!bearish(last) || !(FMonC->GetValue(last - 1) > FMonO->GetValue(last - 1))) return false;
        const double c = C();
        for (int m = last - 2; m >= last - 8 && m >= 0; --m)
            if (bearish(m) && FMonC->GetValue(m) > c) return true;
        return false;
    }

    void CalcVip2()
    {
        if (Months() < 13) return;
        const double rising = Simrido(FMonC, Months() - 1, 12);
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

    // The month's light, the day's light of the bar and of the bar before.
    TColor FMonColor = clSignalYellow, FDayColor = clSignalYellow, FOldDayColor = clSignalYellow;
    // The last monthly swing-high close (committed) and the one the bar
    // reveals.
    double FHigh = 0, FPeak = 0;
    // The month's candle state against its 6-month average and the bar's
    // against the 20-day one: committed and the bar's.
    int FBC6 = 0, FOldBC6 = 0, FBC20 = 0, FOldBC20 = 0;
    // The "월일동" position: committed and the bar's (1 long, -1 ended).
    int FSignal = 0, FSignal_1 = 0;
    // 1 when the bar gave "월일동3"; the month (YYYYMM) of the last one.
    int FSignal2 = 0;
    std::string FSignalDate;
};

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
