/*
 * Owns two line shapes, created once in Initialize and hidden in each Reset. On the last bar of a
 * daily chart with at least 22 bars, the 20-bar average true range n sets the red line at that
 * bar's low + 2n and the blue one at its high − 2n. Both lines run from PosMonStart's bar to the
 * last bar. FindYMinMax and Draw act only after placement.
 */
#include "UKivFuncVolN2.h"

#include <algorithm>
#include <cmath>

#include "UKivChartUtil.h"
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TVolN2Function = MakeFunctionClass<::TVolN2Function>("TVolN2Function");
}  // namespace kivclass

void TVolN2Function::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "2N", ctChart, csCandle, true);
}

void TVolN2Function::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("2N", "LINE", 1), {ltStrategy});
}

void TVolN2Function::Initialize()
{
    // Two dotted lines, width 2, in axis values.
    if (FHigh == nullptr && (FHigh = AddShape(nullptr)) != nullptr) FHigh->SetPen(clSignalRed, 2, 1);
    // The null checks keep a repeated Initialize from adding further shapes.
    if (FLow == nullptr && (FLow = AddShape(nullptr)) != nullptr) FLow->SetPen(clSignalBlue, 2, 1);
    TInterFunction::Initialize();
}

void TVolN2Function::Reset()
{
    // Clearing FPlaced keeps FindYMinMax and Draw off the hidden lines until they are placed
    // again.
    FPlaced = false;
    for (TFunctionShape* line : {FHigh, FLow})
        if (line) line->SetVisible(false);
    TInterFunction::Reset();
}

double TVolN2Function::CalcVolN2(int Pos) const
{
    if (FIndex == 0) return 0;
    const double h = FH->GetValue(Pos), l = FL->GetValue(Pos), c1 = FC->GetValue(Pos - 1);
    // This is the true range: the largest of the bar's span and the distances from the previous
    // close to its high and to its low.
    return std::max({h - l, std::fabs(c1 - h), std::fabs(c1 - l)});
}

void TVolN2Function::CalcVolN2Day(int Pos)
{
    double sum = 0;
    for (int k = Pos - 19; k <= Pos; ++k) sum += CalcVolN2(k);
    // Example: a true-range sum of 60 gives n = 3. With a low of 100 and a high of 104, the lines
    // sit at 106 and 98.
    const double n = std::fabs(sum / 20);
    const double x0 = PosMonStart(1, Pos) + 0.5, x1 = Pos + 0.5;
    const double high = FL->GetValue(Pos) + 2 * n, low = FH->GetValue(Pos) - 2 * n;
    if (FHigh) {
        FHigh->SetPoints(x0, high, x1, high);
        FHigh->SetVisible(true);
    }
    if (FLow) {
        FLow->SetPoints(x0, low, x1, low);
        FLow->SetVisible(true);
    }
    FPlaced = true;
}

void TVolN2Function::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // Only the last bar places the lines. Every other bar, and any chart that is too short or not
    // daily, sets FError.
    if (!FQuoteValue || !FIsLast || Index < 21 || Period() != 1) {
        FError = true;
        return;
    }
    CalcVolN2Day(Index);
}

void TVolN2Function::FindYMinMax(int aStartPos, int aEndPos, int& aMinPos, int& aMaxPos, double& aMinValue,
                                 double& aMaxValue)
{
    TInterFunction::FindYMinMax(aStartPos, aEndPos, aMinPos, aMaxPos, aMinValue, aMaxValue);
    if (!FPlaced || !FHigh || !FLow) return;
    // The lines count only when their start lies strictly inside the visible span.
    if (FHigh->X0() > aStartPos && FHigh->X0() < aEndPos) {
        aMinValue = std::min(aMinValue, FLow->Y0());
        aMaxValue = std::max(aMaxValue, FHigh->Y0());
    }
}

std::string TVolN2Function::LineText(double Value) const
{
    const TQuoteGroup* group = FQuoteValue ? FQuoteValue->Group() : nullptr;
    return "2N " + FormatNumberText(group ? group->Float() : 0, Value);
}

void TVolN2Function::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                          QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    TFunctionCanvas* canvas = PaintCanvas();
    if (canvas == nullptr || !FPlaced || !canvas->HasPaneAxis()) return;
    TTextStyle style;
    style.Transparent = true;
    style.Color = clSignalRed;
    const std::string high = LineText(FHigh->Y0()), low = LineText(FLow->Y0());
    const int x = canvas->BarPixel(FHigh->X0());
    // The red label sits 2 pixels above its line and the blue one 2 pixels below its line, both at
    // the lines' starting x.
    canvas->TextOut(x, canvas->ValuePixel(FHigh->Y0()) - 2 - canvas->TextHeight(high, style), high, style);
    style.Color = clSignalBlue;
    canvas->TextOut(x, canvas->ValuePixel(FLow->Y0()) + 2, low, style);
}
