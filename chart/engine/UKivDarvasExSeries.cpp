/*
 * Splits candles into runs of one direction and draws a box over each run that reaches the visible
 * bars. DarvasRuns needs only a direction test per bar. drawAllPoints feeds it close >= open,
 * turns each (anchor, last) pair into pixels and keeps the result in FBoxes, which Boxes() returns
 * until the next drawing.
 */
#include "UKivDarvasExSeries.h"

#include <algorithm>

std::vector<std::pair<int, int>> DarvasRuns(int Count, const std::function<bool(int)>& Rising, int First, int Last)
{
    std::vector<std::pair<int, int>> runs;
    const int n = Count;
    if (n < 2)
        return runs;
    First = std::clamp(First, 0, n - 1);
    Last = std::clamp(Last, 0, n - 1);
    const auto& rising = Rising;
    // runs are maximal stretches of one direction, so the run that holds the
    // first bar in view starts where that direction last changed
    int i = First;
    // Example: bars 0-1 rising, 2-3 falling, 4 rising, First 3, Last 4. i walks back to 2, and the
    // loop yields (1,3), then (3,4).
    while (i > 0 && rising(i - 1) == rising(First))
        --i;
    while (i <= Last) {
        const int f = i == 0 ? 0 : i - 1;
        int j = i;
        while (j + 1 < n && rising(j + 1) == rising(i))
            ++j;
        if (f + 1 < n)
            runs.emplace_back(f, j);
        i = j + 1;
    }
    return runs;
}

TDarvasExSeries::TDarvasExSeries(kit::Chart* chart)
    : TCandleExSeries(chart)
{
    setTransparency(70);
}

void TDarvasExSeries::Assign(const TDarvasExSeries& Source)
{
    // Only these fields are copied; ColorUp, ColorDown and both visibility flags keep their own
    // values.
    BoxBrush = Source.BoxBrush;
    BoxPen = Source.BoxPen;
    upColor = Source.upColor;
    downColor = Source.downColor;
    candleWidth = Source.candleWidth;
    SetMode(Source.Mode());
}

void TDarvasExSeries::drawAllPoints(kit::Canvas& c, int first, int last)
{
    // Candles go first so the boxes paint over them.
    if (VisibleCandle)
        TCandleExSeries::drawAllPoints(c, first, last);
    FBoxes.clear();
    const auto rising = [this](int b) { return close(b) >= open(b); };
    for (const auto& [f, j] : DarvasRuns(count(), rising, first, last)) {
        TDarvasBox box;
        // Bar centre plus half its width: the right edge of the anchor bar, and below, of the last
        // bar.
        box.Left = paintX(x(f)) + SizeWidth(f) / 2;
        box.Right = paintX(x(j)) + SizeWidth(j) / 2;
        box.Top = paintY(open(f + 1));
        box.Bottom = paintY(close(j));
        FBoxes.push_back(box);
    }
    for (const TDarvasBox& b : FBoxes) {
        // Normalized because a rising box has Bottom above Top in pixels.
        const QRect r = QRect(QPoint(b.Left, b.Top), QPoint(b.Right, b.Bottom)).normalized();
        if (VisibleBox) {
            c.fillRect(r, b.Rising() ? ColorUp : ColorDown);
        } else {
            c.setPen(kit::Pen{b.Rising() ? kit::Color(0x0000FF) : kit::Color(0xFF0000), 3});
            c.setBrush(kit::Brush{0xFFFFFF, true});
            c.rectangle(r);
        }
    }
}
