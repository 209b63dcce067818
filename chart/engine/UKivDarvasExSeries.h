#pragma once
// A candle series that draws a box over every run of rising or falling
// candles: from the right edge of the bar before the run to the right edge
// of its last bar, and from the open of its first bar to the close of its
// last bar. Outlined in red (rising) or blue (falling), or filled.
#include <QRect>

#include <functional>
#include <utility>
#include <vector>

#include "UKivCandleExSeries.h"

// One box in pixels, as computed: Top is the row of the run's first open,
// Bottom the row of its last close (so Bottom < Top for a rising run).
struct TDarvasBox {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Rising() const { return Bottom < Top; }
};

// The runs of candles as (anchor bar, last bar) pairs, for the runs that
// reach into First..Last. A run is a maximal stretch of bars of one
// direction (rising when close >= open); its anchor is the bar before it,
// bar 0 for the run that starts at bar 0. A run whose anchor has no next bar
// gets no box, so a series of fewer than two bars has none.
std::vector<std::pair<int, int>> DarvasRuns(int Count, const std::function<bool(int)>& Rising, int First, int Last);

class TDarvasExSeries : public TCandleExSeries {
public:
    explicit TDarvasExSeries(kit::Chart* chart = nullptr);

    bool VisibleCandle = false; // draw the candles under the boxes too
    bool VisibleBox = false;    // fill the boxes instead of outlining them
    kit::Brush BoxBrush;
    kit::Pen BoxPen;
    kit::Color ColorUp = 0xB3B3FF;
    kit::Color ColorDown = 0xFFC8C8;

    // The boxes of the last drawing.
    int NumBoxes() const { return static_cast<int>(FBoxes.size()); }
    const std::vector<TDarvasBox>& Boxes() const { return FBoxes; }

    // Copies BoxBrush and BoxPen, then the candle look (colours, width, mode).
    void Assign(const TDarvasExSeries& Source);

protected:
    void drawAllPoints(kit::Canvas& c, int first, int last) override;
    // A box spans its whole run of candles.
    bool localPoints() const override { return false; }

private:
    std::vector<TDarvasBox> FBoxes;
};
