/*
 * Extends the kit's cursor tool with snapping to the nearest point of its series. NearestPoint
 * measures distance according to the cursor style, and SnapToPoint moves the cursor there without
 * firing onChange. A snapping mouse move then calls onChange once, with the snapped index.
 * IOldSnap holds the last snapped index and drops to -1 whenever a value set from outside changes.
 */
#include "UKivCursorTool.h"

#include <cmath>
#include <limits>

#include "KitChart.h"
#include "KitSeries.h"

TCursorToolEx::TCursorToolEx(kit::Chart* Chart) : kit::CursorTool(Chart) {}

void TCursorToolEx::SetXValue(double v)
{
    if (v != xValue()) IOldSnap = -1;
    setXValue(v);
}

void TCursorToolEx::SetYValue(double v)
{
    if (v != yValue()) IOldSnap = -1;
    setYValue(v);
}

void TCursorToolEx::SetStyle(Style s)
{
    if (Snap && series()) SnapToPoint();
    setStyle(s);
}

void TCursorToolEx::setSeries(kit::Series* s)
{
    kit::CursorTool::setSeries(s);
    IOldSnap = -1;
    if (Snap && s) SnapToPoint();
}

int TCursorToolEx::NearestPoint() const
{
    const kit::Series* s = series();
    if (s == nullptr || s->count() == 0 || s->chart() == nullptr) return -1;
    const QPoint p = screenPoint();
    int best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < s->count(); ++i) {
        const double dx = s->calcXPos(i) - p.x(), dy = s->calcYPos(i) - p.y();
        double d = 0;
        // A vertical cursor measures only the x distance, a horizontal one only the y distance,
        // and any other the straight-line distance; on a tie the earlier point is kept.
        if (style == Style::Vertical)
            d = std::abs(dx);
        else if (style == Style::Horizontal)
            d = std::abs(dy);
        else
            d = std::hypot(dx, dy);
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

void TCursorToolEx::SetValuesQuietly(double x, double y)
{
    auto change = std::move(onChange);
    onChange = nullptr;
    setXValue(x);
    setYValue(y);
    onChange = std::move(change);
}

int TCursorToolEx::SnapToPoint()
{
    const int i = NearestPoint();
    if (i < 0) return -1;
    const kit::Series* s = series();
    // A horizontal cursor keeps its x and a vertical one its y; only the other coordinate jumps to
    // the point.
    const double x = style == Style::Horizontal ? xValue() : s->x(i);
    const double y = style == Style::Vertical ? yValue() : s->y(i);
    SetValuesQuietly(x, y);
    return i;
}

void TCursorToolEx::mouseEvent(const kit::MouseEvent& e)
{
    const bool following = followMouse || dragging() != Line::None;
    if (e.action != kit::MouseAction::Move || !following || !Snap || series() == nullptr || chart() == nullptr) {
        kit::CursorTool::mouseEvent(e);
        return;
    }
    // Moves outside the tool area are dropped here rather than passed to the base tool.
    if (!toolArea().contains(e.x, e.y)) return;
    calcValuePositions(e.x, e.y);
    calcScreenPositions();
    const int index = SnapToPoint();
    // Screen positions are computed again because snapping changed the values.
    calcScreenPositions();
    IOldSnap = index;
    if (onChange) onChange(*this, screenPoint().x(), screenPoint().y(), xValue(), yValue(), series(), index);
    chart()->updateOverlay();
}
