/*
 * Shared signal machinery: small state-machine helpers in signalrule, and the TSignalFunction
 * members that every system calls. Execute runs the base bookkeeping and then empties FGiven.
 * Every Buy, Sell, PlotBuy and PlotSell then passes through TakeOverBar. On a repeated execution
 * of a bar (FIsAdd false), the first mark of each name in this execution first removes what an
 * earlier tick left under that name. The light helpers pick the period's traffic-light rule and
 * report a peak close only when the rule moved the swing-high memory. TThreeModeSignal::Execute
 * refuses bars before 240 and periods WorksOn rejects, then dispatches by Mode().
 */
#include "UKivSignalFrame.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "UKivChartUtil.h"
#include "UKivFuncRegister.h"
#include "UKivFuncStateRules.h"
#include "UKivFuncStampRules.h"
#include "UKivSetupItem.h"

namespace signalrule {

int EdgeDirection(int Code)
{
    switch (Code) {
    case 1:
    case 2:
    case 8:
        return 1;
    case 4:
    case 5:
    case 6:
        return -1;
    default:
        return 0;
    }
}

// Zero means the bar reached no state, so the committed one is kept. For example, Committed 1 and
// Bar -1 give Committed -1 and true, while Bar 1 or Bar 0 give false.
bool CommitPair(int& Committed, int Bar)
{
    if (Bar == 0 || Bar == Committed) return false;
    Committed = Bar;
    return true;
}

int CandleState(double O, double C, double MA, int BC) { return routines::CandleBodyEvent(O, C, MA, BC); }

}  // namespace signalrule

void TSignalFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // Emptied after the base bookkeeping so each execution starts with no names taken over. If
    // names from the previous tick stayed, their stale marks would not be removed.
    FGiven.clear();
}

void TSignalFunction::TakeOverBar(const std::string& SignalName)
{
    // With the error flag set, nothing is removed or recorded.
    if (FError) return;
    // A new bar has no earlier marks; a repeated one may hold the other
    // kind from an earlier tick.
    if (!FIsAdd && std::find(FGiven.begin(), FGiven.end(), SignalName) == FGiven.end())
        NotSellBuy(SignalName, -1);
    // Recorded on new bars too, so a second mark under the same name in this execution does not
    // remove the first.
    FGiven.push_back(SignalName);
}

void TSignalFunction::TakeOverBar(TPlotHandle Plot)
{
    if (FError) return;
    // Marks on the system's own plots are told apart from those on the
    // price pane by a key no signal name has.
    // (Appended: g++ 12 warns of an overlapping copy, wrongly, for "#" + a
    // temporary string.)
    std::string key = "#";
    key += std::to_string(Plot.Index());
    if (!FIsAdd && std::find(FGiven.begin(), FGiven.end(), key) == FGiven.end()) PlotNotSellBuy(Plot, -1);
    FGiven.push_back(key);
}

bool TSignalFunction::Buy(const std::string& SignalName, int Image, const std::string& Mark)
{
    TakeOverBar(SignalName);
    return TInterFunction::Buy(SignalName, Image, Mark);
}

bool TSignalFunction::Sell(const std::string& SignalName, int Image, const std::string& Mark)
{
    TakeOverBar(SignalName);
    return TInterFunction::Sell(SignalName, Image, Mark);
}

bool TSignalFunction::PlotBuy(TPlotHandle Plot, double YValue, int Image, const std::string& Mark, int XValue)
{
    // Only a mark at the current bar (negative XValue) takes over. A mark at an explicit bar is
    // neither removed nor recorded.
    if (XValue < 0) TakeOverBar(Plot);
    return TInterFunction::PlotBuy(Plot, YValue, Image, Mark, XValue);
}

bool TSignalFunction::PlotSell(TPlotHandle Plot, double YValue, int Image, const std::string& Mark, int XValue)
{
    if (XValue < 0) TakeOverBar(Plot);
    return TInterFunction::PlotSell(Plot, YValue, Image, Mark, XValue);
}

int TSignalFunction::Mode() const { return FSetupItem ? FSetupItem->Mode() : 0; }

int TSignalFunction::Decimals() const
{
    // Without a quote series or its group the decimals are 0.
    const TQuoteGroup* group = FQuoteValue ? FQuoteValue->Group() : nullptr;
    return group ? group->Float() : 0;
}

// On bar 0 there is no bar before, so the answer is false.
bool TSignalFunction::DayChanged() const { return FIndex > 0 && DateAt(FIndex) != DateAt(FIndex - 1); }

long long TSignalFunction::TimeNumber() const
{
    const std::string_view t = TimeAt(FIndex);
    long long value = 0;
    // The whole text must be consumed: "093000" gives 93000, but "0930a" gives 0.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return ec == std::errc() && end == t.data() + t.size() ? value : 0;
}

std::string TSignalFunction::CloseLabel(int Blanks, bool EveryBar) const
{
    std::string text = FormatNumberTextA(Decimals(), C());
    // For example, Blanks 6 on the last bar appends six spaces after the formatted close; other
    // bars get none unless EveryBar is set.
    if (EveryBar || FIsLast) text.append(static_cast<size_t>(Blanks), ' ');
    return text;
}

int TSignalFunction::Trend30(double Close)
{
    // Without the 30-minute column the trend is 0.
    if (!FMinC) return 0;
    const int start = FMinC->Count() - 1;
    // A count of 6 gives start 5, the first index that holds five buckets for the average; fewer
    // buckets give 0.
    return start < 5 ? 0 : Trend(FMinC, start, Close);
}

int TSignalFunction::Trend(TColumnArg List, int Start, double Close)
{
    if (!List.List()) {
        // A missing column sets the error flag besides answering 0.
        FError = true;
        return 0;
    }
    const routines::TColumnView view(List.List()->Data(), List.List()->Count());
    // AverageTrend reads the 4- and 5-value directions over the view and may set FError itself.
    return routines::AverageTrend(&view, Start, Close, 4, 5, FError);
}

namespace {

// The peak close a bar revealed to a month rule that moved the peak memory
// from High to Updated; 0 when it revealed none.
double FoundPeak(double High, double Updated) { return Updated != High ? Updated : 0; }

}  // namespace

TColor TSignalFunction::LightMonth(double High, double& Peak)
{
    // The first month bar with a colour (index 7) still lacks the history
    // the 6-bar direction needs: the rule sets the error flag there.
    double high = High;
    // Yellow stands whenever the month rule is not run.
    TColor colour = clSignalYellow;
    if (FIndex < 7)
        FError = true;
    else
        colour = stamprules::MonthStampAt(stamprules::ViewOf(FO), stamprules::ViewOf(FC), FIndex, high, FError);
    // For example, High 100 moved to 120 by the rule gives Peak 120; left at 100 it gives 0.
    Peak = FoundPeak(High, high);
    return colour;
}

TColor TSignalFunction::LightMonthOfDays(double High, double& Peak)
{
    double high = High;
    // Reads the month aggregate columns, not the chart's own bars.
    const TColor colour = stamprules::DayStamp(stamprules::ViewOf(FMonO), stamprules::ViewOf(FMonC), high, FError);
    Peak = FoundPeak(High, high);
    return colour;
}

TColor TSignalFunction::PeriodLight(double High, double& Peak)
{
    // Reset first so that day, minute and tick charts, whose rules reveal no peak, report 0.
    Peak = 0;
    switch (Period()) {
    case 1:
        return SignalDay(FIndex);
    case 2:
        // On week charts the peak comes from ClosePeak, not from the light rule.
        Peak = ClosePeak(FIndex, 0);
        return SignalWeek(FIndex, High);
    case 3:
        return LightMonth(High, Peak);
    case 5:
        return SignalMinute(FIndex, false);
    case 6:
        return SignalTick60(FIndex);
    default:
        // Period 4 and any unlisted period end here.
        FError = true;
        return clSignalYellow;
    }
}

void TSignalFunction::ExitMark(int Committed, int BarState, double EnterPrice, double ClearLong, double ClearShort,
                               double& ClearPrice_1, int Image)
{
    const double c = C(), o = O();
    ClearPrice_1 = 0;
    // For example, long from 100 with close 105 under open 107 and ClearLong 103: 105 > 103, so a
    // sell "청산" at 105 and ClearPrice_1 105.
    if (EnterPrice < c && BarState == 0 && Committed == 1) {
        if (c < o && c > ClearLong) {
            Sell("청산", Image, "");
            ClearPrice_1 = c;
        }
    } else if (EnterPrice > c && BarState == 0 && Committed == -1) {
        if (c > o && c < ClearShort) {
            Buy("청산", Image, "");
            ClearPrice_1 = c;
        }
    }
    // Removing it here keeps a tick that no longer meets the test from leaving a stale clear.
    if (ClearPrice_1 == 0) NotSellBuy("청산", -1);
}

int TSignalFunction::SubSignal(const std::string& Name, int Image, const std::string& BuyLabel,
                               const std::string& SellLabel, bool BuyTest, bool SellTest)
{
    // The buy wins when both tests hold; SellTest is not looked at then.
    if (BuyTest) {
        Buy(Name, Image, BuyLabel);
        return 1;
    }
    if (SellTest) {
        Sell(Name, Image, SellLabel);
        return -1;
    }
    NotSellBuy(Name, -1);
    return 0;
}

int TSignalFunction::MonthNumber(int Bar) const
{
    // Only the first six characters count; a non-digit among them gives 0.
    const std::string_view ym = DateAt(Bar).substr(0, 6);
    int value = 0;
    const auto [end, ec] = std::from_chars(ym.data(), ym.data() + ym.size(), value);
    return ec == std::errc() && end == ym.data() + ym.size() ? value : 0;
}

double TSignalFunction::FirstWeekOpen(int Week) const
{
    auto month = [this](int w) { return std::string_view(FDateWek[static_cast<size_t>(w)]).substr(0, 6); };
    // Week is clamped to the last entry of FDateWek.
    const int last = std::min(Week, static_cast<int>(FDateWek.size()) - 1);
    // For example, weeks 3 and 4 in one month and week 2 in the one before: Week 4 matches week 3,
    // then week 3 differs from week 2, so week 3's open is answered. Week 0 is never answered.
    for (int b = last; b >= 1; --b)
        if (month(b) != month(b - 1)) return FWekO->GetValue(b);
    return 0;
}

void TSignalFunction::CornerText(const std::string& Text, TColor Color, int Top, QPoint& RightTop)
{
    TFunctionCanvas* canvas = PaintCanvas();
    // Without a canvas or with empty text nothing is drawn and RightTop stays put.
    if (canvas == nullptr || Text.empty()) return;
    TTextStyle style;
    style.Color = Color;
    style.SizePt = 10;
    style.Bold = true;
    style.ChartFont = true;
    // For example, corner x 500 and text width 60 give x 435, which becomes the next text's
    // corner.
    const int x = RightTop.x() - 5 - canvas->TextWidth(Text, style);
    canvas->TextOut(x, Top, Text, style);
    RightTop.setX(x);
}

void TThreeModeSignal::RegThreeModes(TSetupChartItem& Item, const char* Strategy, const std::string& Memo)
{
    kivreg::Identity(Item, "VEZ 시스템", Strategy, ctSignal, csCandle, true);
    for (const char* mode : {"1", "2", "3"}) Item.AddMode(mode, Memo + mode + "번 신호");
}

void TThreeModeSignal::Execute(int Index)
{
    TSignalFunction::Execute(Index);
    // Nothing is computed from here on; the flag marks the bar as giving nothing.
    if (Index < 240 || !WorksOn(Period())) {
        FError = true;
        return;
    }
    // Mode() value 2 runs CalcVip2; any other value runs CalcVip1.
    if (Mode() == 2)
        CalcVip2();
    else
        CalcVip1();
}
