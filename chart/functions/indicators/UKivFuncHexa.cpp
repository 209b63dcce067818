/*
 * Computes, for each daily bar, the inputs of the hexagon indicators and turns them into six
 * short-term sell conditions of rising severity. Inputs advances a TTrack of average peaks and
 * lows bar by bar, so it must see the bars in order, and each class keeps that track inside its
 * TBarState. THexaFunction records which conditions hold and since which bar, derives the
 * long-term sectors from the day, week and month colours, and Draw paints both hexagons from that
 * state. THexaHistoryFunction reduces the same conditions to the single most severe level and
 * plots it per bar.
 */
#include "UKivFuncHexa.h"

#include <cmath>
#include <numbers>

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace stamprules;

namespace kivclass {
extern const TFunctionClassInfo THexaFunction = MakeFunctionClass<::THexaFunction>("THexaFunction");
extern const TFunctionClassInfo THexaHistoryFunction =
    MakeFunctionClass<::THexaHistoryFunction>("THexaHistoryFunction");
}  // namespace kivclass

namespace {
constexpr int kSectors = 6;
constexpr int kMarginLeft = 5;
constexpr int kMarginBottom = 0;
}  // namespace

// ---- the inputs both share ------------------------------------------------------------

THexaBase::TInputs THexaBase::Inputs(int i, TTrack& Track)
{
    TInputs in;
    in.C = FC->GetValue(i);
    in.S = SignalDay(i);
    in.Drop = CalcRate(i) < -7;
    in.LongBlack = IsLongMBong(i, 5);
    // A peak of the 5-day average is confirmed when the average still falls
    // two bars after it.
    if (Track.UpWave1 > 0 && Track.UpWave1 + 3 < i) {
        // Bar UpWave1 + 2 is tested once i passes UpWave1 + 3: a peak at bar 10 is tested at bar
        // 14 against the wave at bar 12, and UpWave1 is dropped whether or not it became UpWave2.
        if (MaWaveEx(FC, Track.UpWave1 + 2, 5, 4) == routines::wvFalling) Track.UpWave2 = Track.UpWave1;
        Track.UpWave1 = -1;
    }
    if (LineWaveEx(FC, i, 3) == routines::wvTrough) Track.LowValue = FC->GetValue(i - 1);
    // This runs after the confirmation above, so a peak recorded at i waits at least four bars
    // before it can become UpWave2; a newer peak arriving sooner replaces it unconfirmed.
    const int w = MaWaveEx(FC, i, 5, 4);
    if (w == routines::wvPeak) Track.UpWave1 = i;
    if (w == routines::wvTrough) Track.Ma5LowValue = Ma(FC, i - 1, 5);
    // Only true on the bar where a new peak is recorded, when a confirmed earlier peak exists and
    // MaxPosValue at that peak exceeds MaxPosValue at i.
    in.DoubleTop = Track.UpWave1 == i && Track.UpWave2 > 0 &&
                   MaxPosValue(FC, Track.UpWave2, 10) > MaxPosValue(FC, i, 10);
    in.F5 = MaUpDown(FC, i, 5) == -1;
    in.F20 = MaUpDown(FC, i, 20) == -1;
    const int w20 = MaWaveEx(FC, i, 20, 4);
    // Turn20 vetoes sectors 4 to 6 in Execute while the 20-bar average starts up or troughs.
    in.Turn20 = w20 == routines::wvStartsUp || w20 == routines::wvTrough;
    in.M5 = Ma(FC, 5);
    in.M20 = Ma(FC, 20);
    return in;
}

// ---- 육각형 --------------------------------------------------------------------------------

void THexaFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "육각형", ctChart, csCandle, true);
}

void THexaFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("육각형", "LINE", 1), {ltStrategy});
}

bool THexaFunction::CheckStrategy(TQuoteValue*, int iPeriod, int, std::string& Refusal)
{
    // Period 1 is the only period accepted; any other returns the refusal text through
    // RefuseChart.
    if (iPeriod == 1) return true;
    return RefuseChart(Refusal, "일봉에서만 사용 가능합니다.");
}

void THexaFunction::Reset()
{
    FUseWek = true;
    FUseMon = true;
    FState.Clear();
    TInterFunction::Reset();
}

bool THexaFunction::LimitDown(int Index) const
{
    // Only the newest bar can qualify, because the test reads the quote group's current rate and
    // bid, not values of bar Index.
    if (BarCount() != Index + 1) return false;
    const TQuoteGroup* group = FQuoteValue->Group();
    if (group == nullptr) return false;
    // A rate of -12.5 on a close of 400 counts, the same rate on a close of 600 does not; either
    // way BuyPrice must be 0.
    const bool fell = group->Rate() <= -14 || (group->Rate() <= -12 && group->ClosePrice() < 500);
    return fell && group->BuyPrice() == 0;
}

TColor THexaFunction::WeekColor(routines::TColumnView Closes, int S, double MonthOpen, double& WeekHigh,
                                bool& Error)
{
    // Fewer than five earlier weeks give the neutral yellow before WeekHigh is touched.
    if (S < 5) return clSignalYellow;
    // WeekHigh persists between calls through the caller's state. It is updated before the
    // breakout test, so when week S-1 is itself the new peak, WeekHigh equals Closes[S-1] and no
    // breakout can fire this week.
    if (Closes[S - 2] < Closes[S - 1] && Closes[S - 1] > Closes[S]) WeekHigh = Closes[S - 1];
    const double ma5 = routines::Ma(&Closes, S, 5, Error);
    const bool rose = routines::MaUpDown(&Closes, S, 4, Error) == 1;
    TColor color = PatternColor(Closes[S], MonthOpen, ma5, rose);
    // A breakout above the last weekly peak.
    if (color != clSignalRed && WeekHigh > Closes[S - 1] && Closes[S] > WeekHigh) color = clSignalRed;
    return color;
}

void THexaFunction::CalcLong(int Index, TColor S)
{
    TState& s = *FState;
    s.SignalDay = S;
    s.SignalMon = DayStamp(ViewOf(FMonO), ViewOf(FMonC), s.SignalMonHigh, FError);
    const double monthOpen = MonthOpen(Index);
    // Without a week series the index is -1, which WeekColor answers with yellow.
    s.SignalWek = WeekColor(ViewOf(FWekC), FWekC ? FWekC->Count() - 1 : -1, monthOpen, s.SignalWeekHigh, FError);
    s.LongSellSignals = LongSectors(s.SignalDay, s.SignalWek, s.SignalMon);
    s.LongSell = false;
    // LongSell is true when any of the six long-term sectors is on.
    for (bool on : s.LongSellSignals) s.LongSell = s.LongSell || on;
}

std::array<bool, 6> THexaFunction::LongSectors(TColor Day, TColor Week, TColor Month)
{
    std::array<bool, 6> on{};
    const TColor colors[3] = {Day, Week, Month};
    for (size_t k = 0; k < 3; ++k) {
        // Day yellow, Week blue and Month red give {true, false, true, true, false, false}.
        on[2 * k] = colors[k] == clSignalYellow || colors[k] == clSignalBlue;
        on[2 * k + 1] = colors[k] == clSignalBlue;
    }
    return on;
}

void THexaFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // Begin runs on every call, before any early return, so the state stays in step even on bars
    // that are then skipped.
    FState.Begin(FIsAdd);
    if (!FQuoteValue || Period() != 1 || Index < 20) return;
    TState& s = *FState;
    const TInputs in = Inputs(Index, s.Track);
    const bool notRed = in.S != clSignalRed;
    // Element k is sector k+1 in rising severity; sectors 4 to 6 are suppressed while the day
    // colour is red or the 20-bar average turns.
    const bool on[6] = {
        in.S == clSignalYellow || in.Drop || in.LongBlack,
        in.S == clSignalBlue || in.C < s.Track.LowValue,
        in.S == clSignalBlue && in.F5 && in.C < in.M5,
        in.DoubleTop && in.C < in.M5 && notRed && !in.Turn20,
        in.C < in.M20 && in.F20 && notRed && !in.Turn20,
        ((in.C < s.Track.Ma5LowValue && in.F20) || LimitDown(Index)) && notRed && !in.Turn20,
    };
    s.SignalCnt = 0;
    for (int k = 0; k < kSectors; ++k) {
        s.SellSignals[size_t(k)] = on[k];
        if (on[k]) {
            // SignalCnt is the highest active sector, not a count: on = {1,0,1,0,0,0} gives 3,
            // which Draw fills as sectors 1 to 3.
            s.SignalCnt = k + 1;
            // SellDays keeps the first bar of an unbroken run, so running the same bar again
            // leaves it unchanged; any bar with the sector off resets it to -1.
            if (s.SellDays[size_t(k)] < 0) s.SellDays[size_t(k)] = Index;
        } else {
            s.SellDays[size_t(k)] = -1;
        }
    }
    CalcLong(Index, in.S);
}

std::string THexaFunction::DaysText() const
{
    const int cnt = FState->SignalCnt;
    if (cnt <= 0) return {};
    // With 100 bars and the signal starting on bar 99, n is 1 and the text is "당일"; a start on bar
    // 98 gives "2일전 ".
    const int n = BarCount() - FState->SellDays[size_t(cnt - 1)];
    return n == 1 ? "당일" : std::to_string(n) + "일전 ";
}

std::array<QPoint, 3> THexaFunction::Sector(int X, int Y, int R, int k)
{
    auto corner = [&](int a) {
        const double rad = a * std::numbers::pi / 180;
        return QPoint(X + static_cast<int>(std::lround(std::cos(rad) * R)),
                      Y + static_cast<int>(std::lround(std::sin(rad) * R)));
    };
    // Edge j lies at 60*j + 270 degrees wrapped into 0..359; with screen y growing downward, 270
    // points straight up and the sectors run clockwise.
    auto angle = [](int j) { return static_cast<int>(std::lround(360.0 / kSectors * j + 270)) % 360; };
    // For R = 30, sector 0 has the corners (X, Y), (X, Y-30) and (X+26, Y-15).
    return {QPoint(X, Y), corner(angle(k)), corner(angle(k + 1))};
}

void THexaFunction::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                         QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    TFunctionCanvas* canvas = PaintCanvas();
    if (canvas == nullptr || Period() != 1) return;
    const int r = kRadius;
    // The long-term hexagon sits one diameter left of the short-term one, so the two touch.
    const int cx = Right - r - kMarginLeft, cx2 = cx - 2 * r;
    // Away from the last visible candle.
    const int cy = CandleUpDown() ? Bottom - r - kMarginBottom - 20 : Top + r + kMarginBottom + 50;
    const TState& s = *FState;
    for (int k = 0; k < kSectors; ++k) {
        const std::array<QPoint, 3> right = Sector(cx, cy, r, k), left = Sector(cx2, cy, r, k);
        // The right gauge fills every sector below SignalCnt; the left follows each long-term flag
        // on its own.
        const bool rightOn = k < s.SignalCnt, leftOn = s.LongSellSignals[size_t(k)];
        canvas->Polygon({right.begin(), right.end()}, rightOn ? clSignalBlue : clWhite, rightOn ? clWhite : clBlack);
        canvas->Polygon({left.begin(), left.end()}, leftOn ? clSignalBlue : clWhite, leftOn ? clWhite : clBlack);
    }
    TTextStyle label;
    label.Transparent = true;
    for (auto [x, text] : {std::pair{cx2, "장기"}, std::pair{cx, "단기"}}) {
        const int h = canvas->TextHeight(text, label);
        // Each label is centred above the top corner of its hexagon.
        canvas->TextOut(x - canvas->TextWidth(text, label) / 2, cy - r - h + 2, text, label);
    }
    const std::string days = DaysText();
    if (!days.empty()) {
        TTextStyle blue = label;
        blue.Color = clSignalBlue;
        canvas->TextOut(cx - canvas->TextWidth(days, blue) / 2, cy + r + 2, days, blue);
    }
}

// ---- 육각형과거 -------------------------------------------------------------------------------

void THexaHistoryFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "육각형과거", ctChart, csChart, true);
}

void THexaHistoryFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("육각형과거", "LINE", 1), {ltStrategy});
}

void THexaHistoryFunction::Reset()
{
    // The handle is fetched here because Execute plots through it on every bar.
    FPlot = FindPlot("육각형과거");
    FState.Clear();
    TInterFunction::Reset();
}

void THexaHistoryFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FState.Begin(FIsAdd);
    if (!FQuoteValue || Index < 20) return;
    TTrack& t = *FState;
    const TInputs in = Inputs(Index, t);
    int level = 0;
    // Conditions are tested from the severest down, so the first match sets the level; a bar
    // matching none plots 0.
    if (in.M5 < t.Ma5LowValue || IsMinPrice(Index))
        level = 6;
    else if (in.C < in.M20 && in.F20)
        level = 5;
    else if (in.DoubleTop && in.C < in.M5)
        level = 4;
    else if (in.S == clSignalBlue && in.F5 && in.C < in.M5)
        level = 3;
    else if (in.S == clSignalBlue || in.C < t.LowValue)
        level = 2;
    else if (in.S == clSignalYellow || in.Drop || in.LongBlack)
        level = 1;
    Plot(level, FPlot, -1);
}
