/*
 * Shows on tick charts whether the 60-tick average sits at or above the 240-tick one, as a circled
 * character in the pane. Execute recomputes the alignment on every call. Character maps the
 * alignment to a text and colour, and Draw sizes the circle from that text with CircleRect.
 */
#include "UKivFuncArrayDisp.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TArrayDispFunction = MakeFunctionClass<::TArrayDispFunction>("TArrayDispFunction");
}  // namespace kivclass

void TArrayDispFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "정렬", ctChart, csCandle, true);
}

void TArrayDispFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("정렬", "LINE", 1), {ltStrategy});
}

bool TArrayDispFunction::CheckStrategy(TQuoteValue*, int iPeriod, int, std::string& Refusal)
{
    if (iPeriod == 6) return true;
    return RefuseChart(Refusal, "틱에서만 사용 가능합니다.");
}

void TArrayDispFunction::Reset()
{
    FSignal = FOldSignal = 0;
    TInterFunction::Reset();
}

void TArrayDispFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue) return;
    // On a new bar, the previous alignment moves to FSignal before the period check, so this
    // happens even on a bar that then sets FError.
    if (FIsAdd) FSignal = FOldSignal;
    if (Period() != 6) {
        FError = true;
        return;
    }
    // Equal averages count as forward (2).
    FOldSignal = Ma(FC, Index, 60) >= Ma(FC, Index, 240) ? 2 : 1;
}

TCornerText TArrayDispFunction::Character() const
{
    if (FOldSignal == 1) return {"역", clSignalBlue};
    if (FOldSignal == 2) return {"정", clSignalRed};
    return {};
}

QRect TArrayDispFunction::CircleRect(int Left, int Top, int W, int H)
{
    // Example: Left 0, Top 0, W 40 and H 50 give (10,20)-(60,80). With the text at (15,25), this
    // leaves 5 pixels on every side.
    return QRect(QPoint(Left + 10, Top + 20), QPoint(Left + 20 + W, Top + 30 + H));
}

void TArrayDispFunction::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                              QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    TFunctionCanvas* canvas = PaintCanvas();
    const TCornerText c = Character();
    if (canvas == nullptr || c.Text.empty()) return;
    TTextStyle style;
    style.Color = c.Color;
    style.SizePt = 38;
    style.Bold = true;
    style.ChartFont = true;
    style.Transparent = true;
    const int w = canvas->TextWidth(c.Text, style), h = canvas->TextHeight(c.Text, style);
    canvas->Ellipse(CircleRect(Left, Top, w, h), c.Color, 3);
    canvas->TextOut(Left + 15, Top + 25, c.Text, style);
}
