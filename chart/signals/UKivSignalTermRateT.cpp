/*
 * Runs period-return traffic lights in day, week and month modes. Each mode colours the bar
 * Rising, Falling or Undecided from a close against an opening price and short averages. Track
 * turns these colours into buy and sell marks over the open-position flags kept in FOpen. The week
 * and month modes keep separate flags for bars at a week or month end.
 */
#include "UKivSignalTermRateT.h"

#include "UKivChartUtil.h"
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace {

enum { Falling = 1, Rising = 2, Undecided = 3 };

// The colour of a close X against its opening reference P, with the 4-value
// average A4 (A4p one value earlier) and the 5-value average A5.
int PairColour(double P, double X, double A4, double A4p, double A5)
{
    if (P == X) return Undecided;
    // Example: P 100 and X 98, with X above an A5 of 97 and an A4 of 99 over an A4p of 98, stay
    // Undecided. With A4 not rising, the result is Falling.
    if (P > X) return X > A5 && A4 > A4p ? Undecided : Falling;
    return X >= A5 || A4 >= A4p ? Rising : Undecided;
}

}  // namespace

namespace kivclass {
extern const TFunctionClassInfo TTermRateTSignal = MakeFunctionClass<::TTermRateTSignal>("TTermRateTSignal");
}  // namespace kivclass

void TTermRateTSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 시스템", "기간수익률", ctSignal, csCandle, true);
    Item.AddMode("단기", "일 신호동");
    Item.AddMode("중기", "주 신호등");
    Item.AddMode("장기", "월 신호등");
}

void TTermRateTSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("기간수익율", "SELLBUY", 1), {ltStrategy, ltMode});
}

void TTermRateTSignal::Reset()
{
    const int period = Period();
    FUseMon = period == 1;
    FUseWek = period == 1 && Mode() != 0;
    FUseDay = period == 5;
    // The flags and their start copy both begin from a default TOpen, which is then passed to
    // RestartBar.
    FOpen = FOpenAtStart = TOpen();
    TInterFunction::Reset();
}

void TTermRateTSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    // Without a quote the bar is skipped without setting the error flag.
    if (!FQuoteValue) return;
    RestartBar(FOpen, FOpenAtStart, {"매수", "매도"});
    switch (Mode()) {
    case 0: DayColour(); break;
    case 1: WeekColour(); break;
    default: MonthColour(); break;
    }
}

bool TTermRateTSignal::Track(bool& Open, int Colour)
{
    // A colour is never both Rising and Falling, so one call marks at most one side; a true result
    // reports a sell.
    if (!Open && Colour == Rising) {
        Buy("매수", 0, "");
        Open = true;
    }
    if (Open && Colour == Falling) {
        Open = false;
        Sell("매도", 0, "");
        return true;
    }
    return false;
}

bool TTermRateTSignal::WeekEnd() const
{
    // This is true when a next bar exists and its weekday number is below this bar's, so the week
    // starts over between them. The last bar never counts as a week end.
    return !FIsLast && DateStrDayOfWeek(DateAt(FIndex + 1)) < DateStrDayOfWeek(DateAt(FIndex));
}

void TTermRateTSignal::DayColour()
{
    const int r = FMonC->Count() - 1;
    // Fewer than four months of data give an error; the weekly mode uses the same limit.
    if (r <= 2) {
        FError = true;
        return;
    }
    const int i = FIndex;
    Track(FOpen.Day, PairColour(FMonO->GetValue(r), C(), Ma(FC, i, 4), Ma(FC, i - 1, 4), Ma(FC, i, 5)));
}

void TTermRateTSignal::WeekColour()
{
    if (FMonC->Count() < 4) {
        FError = true;
        return;
    }
    const int w = FWekC->Count() - 1;
    const int e = PairColour(FirstWeekOpen(w), FWekC->GetValue(w), Ma(FWekC, w, 4), Ma(FWekC, w - 1, 4),
                             Ma(FWekC, w, 5));
    if (WeekEnd()) {
        // Selling a week-end position also closes the in-week flag.
        if (Track(FOpen.WeekEnd, e)) FOpen.InWeek = false;
    } else {
        Track(FOpen.InWeek, e);
    }
}

void TTermRateTSignal::MonthColour()
{
    const int r = FMonC->Count() - 1;
    if (r <= 2) {
        FError = true;
        return;
    }
    const double a6 = Ma(FMonC, r, 6), a6p = Ma(FMonC, r - 1, 6);
    auto mc = [&](int k) { return FMonC->GetValue(r - k); };
    const double mo0 = FMonO->GetValue(r), mo1 = FMonO->GetValue(r - 1);
    // A month ends where the next bar's date differs in its first six characters.
    const bool monthEnd = !FIsLast && DateAt(FIndex).substr(0, 6) != DateAt(FIndex + 1).substr(0, 6);

    int t = 0;
    if (a6 > a6p) t = mc(0) > a6 ? Rising : Undecided;
    else if (a6 < a6p) t = mc(0) < a6 ? Falling : Undecided;
    // A month that breaks out above the month before, its open and its
    // average turns rising when the last peak of the closes before it
    // lies lower.
    if (mc(0) > mc(1) && mc(0) > a6 && mc(0) > mo0 && mc(1) < mo1) {
        double peak = mc(0);
        // Example: closes of 110, 100, 95, 105 and 103, going back from this month. 95 is not
        // above 100; 105 is above 95 and 103 lies below it, so the peak is 105. That is below 110,
        // so the month turns Rising.
        for (int k = 2; k <= 5; ++k)
            if (mc(k) > mc(k - 1)) {
                peak = mc(k);
                if (mc(k + 1) < mc(k)) break;
            }
        if (peak < mc(0)) t = Rising;
    }

    if (monthEnd) {
        // A month-end sell also closes the other two month flags.
        if (Track(FOpen.MonthEnd, t)) FOpen.MonthWeekEnd = FOpen.InMonth = false;
    } else if (WeekEnd()) {
        Track(FOpen.MonthWeekEnd, t);
    } else {
        Track(FOpen.InMonth, t);
    }
}
