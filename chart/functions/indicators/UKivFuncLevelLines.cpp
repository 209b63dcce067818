/*
 * Draws dotted horizontal level lines, labels them, and snaps prices to a market's tick grid. A
 * line made by MakeLine stays hidden, and so unlabelled, until PlaceLine shows it. MarketGrid's
 * number is passed to LowCut or HighCut, which both round through Cut. For stocks, Cut takes the
 * unit and tick from StockGrid at the given close.
 */
#include "UKivFuncLevelLines.h"

#include <cmath>

namespace levellines {

namespace {
constexpr int kDotStyle = 1;

// The grid unit and the tick of a stock at price Close (both in won).
void StockGrid(double Close, long long& Unit, long long& Tick)
{
    const double c = std::nearbyint(Close);  // halves to even
    // Bands use the rounded close: 4999.6 rounds to 5000 and gets unit 10, tick 10. Below 1000 the
    // tick is 0, so both cuts give the nearest whole won.
    if (c < 1000)
        Unit = 1, Tick = 0;
    else if (c < 5000)
        Unit = 10, Tick = 5;
    else if (c < 10000)
        Unit = 10, Tick = 10;
    else if (c < 50000)
        Unit = 100, Tick = 50;
    else if (c < 100000)
        Unit = 100, Tick = 100;
    else if (c < 500000)
        Unit = 1000, Tick = 500;
    else
        Unit = 1000, Tick = 1000;
}

// Value onto the grid: Dir -1 moves down, +1 up. The grid value and the
// result are computed in whole hundredths, so that a price on the grid
// stays exactly the price it is written as.
double Cut(double Value, double Close, int Grid, int Dir)
{
    long long g = 0, tick = 0;  // hundredths
    if (Grid == 4) {
        // Futures go to the nearest tenth of a positive value, kept in hundredths with a 0.05
        // tick. For 251.37, G is 251.40, so HighCut gives 251.40 and LowCut gives 251.35.
        g = static_cast<long long>(Value * 10 + 0.5) * 10;
        tick = 5;
    } else if (Grid == 1) {
        long long unit = 1, t = 0;
        StockGrid(Close, unit, t);
        // Stocks go to the nearest multiple of the unit. With close 23000 (unit 100, tick 50) and
        // value 23180, G is 23200, so HighCut gives 23200 and LowCut gives 23150.
        g = static_cast<long long>(Value / static_cast<double>(unit) + 0.5) * unit * 100;
        tick = t * 100;
    } else {
        // Any grid other than 1 or 4 leaves the value as it is.
        return Value;
    }
    const double G = static_cast<double>(g) / 100;
    if (Value == G) return Value;
    if (Dir < 0) return Value < G ? static_cast<double>(g - tick) / 100 : G;
    return Value < G ? G : static_cast<double>(g + tick) / 100;
}

} // namespace

void MakeLine(TFunctionShape* Line, TColor Color)
{
    if (Line == nullptr) return;
    Line->SetHorizLine();
    Line->SetPen(Color, 2, kDotStyle);
    // While hidden, Placed is false, so both label calls skip the line.
    Line->SetVisible(false);
}

void PlaceLine(TFunctionShape* Line, double X0, double X1, double Y)
{
    if (Line == nullptr) return;
    Line->SetPoints(X0, Y, X1, Y);
    Line->SetVisible(true);
}

void HideLine(TFunctionShape* Line)
{
    if (Line) Line->SetVisible(false);
}

bool Placed(const TFunctionShape* Line) { return Line && Line->Visible(); }

namespace {
TTextStyle LabelStyle(TColor Color)
{
    TTextStyle style;
    style.Color = Color;
    style.Transparent = true;
    return style;
}
} // namespace

void LabelAbove(TFunctionCanvas& Canvas, const TFunctionShape* Line, const std::vector<std::string>& Texts,
                TColor Color, int Rows)
{
    QRect bounds;
    if (!Placed(Line) || !Line->ScreenBounds(bounds) || Texts.empty()) return;
    const TTextStyle style = LabelStyle(Color);
    const int h = Canvas.TextHeight(Texts.front(), style);
    // For bounds top 100, text height 12 and Rows 2, the rows are written at 74 and 86.
    int y = bounds.top() - Rows * h - 2;
    for (const std::string& text : Texts) {
        Canvas.TextOut(bounds.left(), y, text, style);
        y += h;
    }
}

void LabelBelow(TFunctionCanvas& Canvas, const TFunctionShape* Line, const std::vector<std::string>& Texts,
                TColor Color)
{
    QRect bounds;
    if (!Placed(Line) || !Line->ScreenBounds(bounds) || Texts.empty()) return;
    const TTextStyle style = LabelStyle(Color);
    const int h = Canvas.TextHeight(Texts.front(), style);
    int y = bounds.top() + 2;
    for (const std::string& text : Texts) {
        Canvas.TextOut(bounds.left(), y, text, style);
        y += h;
    }
}

int MarketGrid(const std::string& Market)
{
    if (Market == "4") return 4;
    if (Market == "1") return 1;
    return 0;
}

double LowCut(double Value, double Close, int Grid) { return Cut(Value, Close, Grid, -1); }
double HighCut(double Value, double Close, int Grid) { return Cut(Value, Close, Grid, 1); }

} // namespace levellines
