#pragma once
// "월일동" (month and day agreeing), on day charts: a buy when the month
// (its traffic light, or its candle against the 6-month average) and the day
// (its candle against the 20-day average) agree, alternating with an
// unmarked end of the position; "월일동2", a further buy while the position
// does not change; and the sell "월일동3" when, after a bullish month, the
// month in progress turns bearish below an earlier bearish month and the
// day's light turns blue, at most once per calendar month.
#include "UKivSignalFrame.h"

class TMonDaySameSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue*, int iPeriod, int, std::string& Refusal);
    void Reset() override;
    void Execute(int Index) override;

private:
    int Months() const { return FMonC ? FMonC->Count() : 0; }

    // The light of the month to date.
    void SignalMon();

    // The day's light, against the bar before's.
    void SignalDay();
    void CalcVip1();

    // A bearish month after a bullish one, closing under an earlier bearish
    // month two to eight months back.
    bool BearishBelowEarlier() const;
    void CalcVip2();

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
