/*
 * Picks one of three colours per execution for the corner word and blinks it when the colour
 * changes. Execute derives the day's direction from the group's opening price and the close.
 * CalcMin (period 5, step up to 30) or CalcTick (period 6) then sets FState->Color, and any other
 * chart sets FError. FState carries the colour of the previous execution so a change can start the
 * blink. Draw writes the word right-aligned at RightTop and moves RightTop left.
 */
#include "UKivFuncOpenFive.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace stamprules;

namespace kivclass {
extern const TFunctionClassInfo TOpenFiveFunction = MakeFunctionClass<::TOpenFiveFunction>("TOpenFiveFunction");
}  // namespace kivclass

namespace {
// Passed to StartBlink: the word is shown for 3000 ms and hidden for 200 ms.
constexpr int kShownMs = 3000;
constexpr int kHiddenMs = 200;
}  // namespace

void TOpenFiveFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "시5", ctChart, csCandle, true);
}

void TOpenFiveFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("시5", "LINE", 1), {ltStrategy});
}

bool TOpenFiveFunction::CheckStrategy(TQuoteValue*, int iPeriod, int, std::string& Refusal)
{
    // Execute handles period 5 as minute and 6 as tick; any other period is refused with the
    // message.
    if (iPeriod == 5 || iPeriod == 6) return true;
    return RefuseChart(Refusal, "틱봉, 분봉에서만 사용 가능합니다.");
}

void TOpenFiveFunction::Reset()
{
    FUseMin = true;
    FState.Clear();
    // A reset stops a blink still running, so the new calculation starts with a steady word.
    StopBlink();
    TInterFunction::Reset();
}

void TOpenFiveFunction::StopBlink()
{
    if (TFunctionOutput* out = Script()) out->StopBlink();
}

bool TOpenFiveFunction::Blinking() const { return Script() != nullptr && Script()->Blinking(); }
bool TOpenFiveFunction::Hidden() const { return Script() != nullptr && Script()->BlinkHidden(); }

void TOpenFiveFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FState.Begin(FIsAdd);
    // Without a quote value there is no opening price: FError is set and the state is left as it
    // is.
    if (!FQuoteValue) {
        FError = true;
        return;
    }
    // On a new bar a blink left from the bar before is stopped and the pane repainted, so a blink
    // lasts at most until the next bar.
    if (FIsAdd && Blinking()) {
        StopBlink();
        if (TFunctionOutput* out = Script()) out->Repaint();
    }
    // Signal takes the colour computed last, before Color is recomputed below; the check at the
    // end compares against it.
    FState->Signal = FState->OldSignal;
    const TQuoteGroup* group = FQuoteValue->Group();
    const double open = group ? group->OpenPrice() : 0;
    const double close = FC->GetValue(Index);
    // Example: open 100 and close 101 give 1, close 99 gives -1, close 100 gives 0. With no group
    // the open is taken as 0.
    FState->DayUpDown = close > open ? 1 : (close < open ? -1 : 0);
    const int period = Period();
    // A minute chart with a step above 30 falls to the error branch.
    if (period == 5 && Step() <= 30)
        CalcMin(Index);
    else if (period == 6)
        CalcTick(Index);
    else
        FError = true;
    if (FError) return;  // the state stays as it was on a bar without history
    FState->OldSignal = FState->Color;
    // A blink starts only when the new colour differs from the previous one and no blink is
    // already running.
    if (FState->OldSignal != FState->Signal && !Blinking())
        if (TFunctionOutput* out = Script()) out->StartBlink(kShownMs, kHiddenMs);
}

void TOpenFiveFunction::CalcMin(int Index)
{
    int d = 0;
    // On a 30-step chart the bars' own closes feed MaUpDown over 5. Shorter steps use the last
    // value of FMinC, which needs at least 6 values.
    if (Step() == 30) {
        d = MaUpDown(FC, Index, 5);
    } else {
        if (!FMinC || FMinC->Count() < 6) {
            FError = true;
            return;
        }
        d = MaUpDown(FMinC, FMinC->Count() - 1, 5);
    }
    if (FError) return;
    const int day = FState->DayUpDown;
    FState->Color = clGreen;
    // The colour leaves green only when MaUpDown's direction equals the day's: both up gives
    // clSignalRed, both down gives clSignalBlue, and a flat day stays green.
    if (day != 0 && d == day) FState->Color = day == 1 ? clSignalRed : clSignalBlue;
}

void TOpenFiveFunction::CalcTick(int Index)
{
    // Tick charts also need FMinC with at least 6 values before any colour is set.
    if (!FMinC || FMinC->Count() < 6) {
        FError = true;
        return;
    }
    // Red needs the 60-bar average above the 240-bar one and MaUpDown over 60 at 1. Blue needs the
    // reverse with -1. Everything else is green.
    const double m60 = Ma(FC, 60), m240 = Ma(FC, 240);
    const int d = MaUpDown(FC, Index, 60);
    if (FError) return;
    FState->Color = clGreen;
    if (m60 > m240 && d == 1)
        FState->Color = clSignalRed;
    else if (m60 < m240 && d == -1)
        FState->Color = clSignalBlue;
}

std::string TOpenFiveFunction::Word() const
{
    switch (FState->Color) {
    case clSignalRed: return "상승동방향 ";
    case clGreen: return "엇박자 ";
    case clSignalBlue: return "하락동방향 ";
    default: return {};
    }
}

void TOpenFiveFunction::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                             QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    const std::string word = Word();
    // In the hidden blink phase, or for a colour without a word, nothing is drawn and RightTop
    // stays where it is.
    if (Hidden() || word.empty()) return;
    TFunctionCanvas* canvas = PaintCanvas();
    if (canvas == nullptr) return;
    TTextStyle style;
    style.ChartFont = true;
    style.Bold = true;
    style.SizePt = 10;
    style.Color = FState->Color;
    style.Transparent = true;
    // The word ends 5 px left of RightTop, and RightTop.x moves to the word's left edge for the
    // next corner text.
    const int x = RightTop.x() - canvas->TextWidth(word, style) - 5;
    canvas->TextOut(x, Top, word, style);
    RightTop.setX(x);
}
