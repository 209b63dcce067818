/*
 * Keeps a cross-hair position as axis values and converts it to a pixel point through the series'
 * axes, or the chart's bottom and left axes when the series has none. The lines are drawn only in
 * the overlay, so every change ends with an overlay update. Mouse moves either follow the mouse or
 * drag a grabbed line, turning pixels back into values. Each such change raises onChange with
 * index -1. After each chart draw the pixel point is recomputed from the stored values, so the
 * lines stay on their values when the axes change.
 */
#include "KitCursorTool.h"

#include "KitChart.h"
#include "KitSeries.h"

#include <cstdlib>

namespace kit {

CursorTool::CursorTool(Chart* chart)
    : SeriesTool(chart)
{
}

// A series axis takes precedence; null only when there is neither a series axis nor a chart.
Axis* CursorTool::horizontalAxis() const
{
    if (Series* s = series(); s && s->horizAxis())
        return s->horizAxis();
    return chart() ? &chart()->bottomAxis() : nullptr;
}

Axis* CursorTool::verticalAxis() const
{
    if (Series* s = series(); s && s->vertAxis())
        return s->vertAxis();
    return chart() ? &chart()->leftAxis() : nullptr;
}

void CursorTool::changed(int index)
{
    if (onChange)
        onChange(*this, point_.x(), point_.y(), xValue_, yValue_, series(), index);
}

void CursorTool::setXValue(double v)
{
    // An exact comparison: setting the current value raises no onChange and no repaint.
    if (v == xValue_)
        return;
    xValue_ = v;
    // Setting one value marks both as set: the other keeps its default 0 until given.
    hasValues_ = true;
    calcScreenPositions();
    changed(-1);
    if (chart())
        chart()->updateOverlay();
}

void CursorTool::setYValue(double v)
{
    if (v == yValue_)
        return;
    yValue_ = v;
    hasValues_ = true;
    calcScreenPositions();
    changed(-1);
    if (chart())
        chart()->updateOverlay();
}

void CursorTool::setStyle(Style s)
{
    style = s;
    if (chart())
        chart()->updateOverlay();
}

void CursorTool::setActive(bool v)
{
    if (v == active())
        return;
    setActiveFlag(v);
    if (chart())
        chart()->updateOverlay();
}

void CursorTool::setSeries(Series* s)
{
    SeriesTool::setSeries(s);
    if (chart())
        chart()->updateOverlay();
}

// The else branch serves both Line::None (following the mouse) and Line::Both (dragging the
// crossing). Example: with Horizontal being dragged and the mouse at (120, 80), only yValue_
// becomes v->calcPosPoint(80).
void CursorTool::calcValuePositions(int x, int y)
{
    Axis* h = horizontalAxis();
    Axis* v = verticalAxis();
    if (!h || !v)
        return;
    hasValues_ = true;
    if (dragging_ == Line::Horizontal) {
        yValue_ = v->calcPosPoint(y);
    } else if (dragging_ == Line::Vertical) {
        xValue_ = h->calcPosPoint(x);
    } else {
        xValue_ = h->calcPosPoint(x);
        yValue_ = v->calcPosPoint(y);
    }
}

void CursorTool::calcScreenPositions()
{
    Axis* h = horizontalAxis();
    Axis* v = verticalAxis();
    // Without both axes, or before any value, point_ keeps its last pixels.
    if (!h || !v || !hasValues_)
        return;
    point_ = QPoint(h->calcPosValue(xValue_), v->calcPosValue(yValue_));
}

QRect CursorTool::toolArea() const
{
    QRect r;
    if (!chart())
        return r;
    // Either the whole chart rectangle or the span of the two axes' pixel ends; onGetAxisRect may
    // then adjust either one in place.
    if (useChartRect) {
        r = chart()->chartRect();
    } else {
        Axis* h = horizontalAxis();
        Axis* v = verticalAxis();
        r = QRect(QPoint(h->iStartPos(), v->iStartPos()), QPoint(h->iEndPos(), v->iEndPos()));
    }
    if (onGetAxisRect)
        onGetAxisRect(r);
    return r;
}

CursorTool::Line CursorTool::clicked(int x, int y) const
{
    const QRect area = toolArea();
    // A line is hit within clickTolerance pixels across it and inside its drawn span: ±horizSize
    // around the point, or the full area when 0. Example: point (100, 50), tolerance 3, horizSize
    // 20: y must be 47..53 and x 80..120.
    const bool horizontal = style != Style::Vertical && std::abs(y - point_.y()) <= clickTolerance
                            && x >= (horizSize > 0 ? point_.x() - horizSize : area.left())
                            && x <= (horizSize > 0 ? point_.x() + horizSize : area.right());
    const bool vertical = style != Style::Horizontal && std::abs(x - point_.x()) <= clickTolerance
                          && y >= (vertSize > 0 ? point_.y() - vertSize : area.top())
                          && y <= (vertSize > 0 ? point_.y() + vertSize : area.bottom());
    // Near the crossing both tests pass.
    if (horizontal && vertical)
        return Line::Both;
    if (horizontal)
        return Line::Horizontal;
    if (vertical)
        return Line::Vertical;
    return Line::None;
}

void CursorTool::chartEvent(DrawPhase phase, Canvas&)
{
    // After every drawing the lines follow their values (zoom, ticks).
    if (phase == DrawPhase::AfterDraw)
        calcScreenPositions();
}

void CursorTool::mouseEvent(const MouseEvent& e)
{
    Chart* c = chart();
    if (!c)
        return;
    switch (e.action) {
    case MouseAction::Move:
        // Moves outside the tool area are ignored, leaving the lines at their last position.
        if (followMouse || dragging_ != Line::None) {
            if (toolArea().contains(e.x, e.y)) {
                calcValuePositions(e.x, e.y);
                calcScreenPositions();
                changed(-1);
                c->updateOverlay();
            }
        } else {
            // Hovering only picks the cursor shape: the horizontal line, which dragging moves up
            // and down, shows SplitVertical.
            const Line l = clicked(e.x, e.y);
            if (l == Line::Horizontal)
                c->setChartCursor(CursorId::SplitVertical);
            else if (l == Line::Vertical)
                c->setChartCursor(CursorId::SplitHorizontal);
            else if (l == Line::Both)
                c->setChartCursor(CursorId::SizeAll);
            if (l != Line::None)
                c->setCancelMouse(true);
        }
        break;
    case MouseAction::Down:
        // Following the mouse, no line is grabbed: the lines already track every move.
        if (!followMouse) {
            const Line l = clicked(e.x, e.y);
            if (l != Line::None) {
                dragging_ = l;
                c->setCancelMouse(true);
            }
        }
        break;
    case MouseAction::Up:
        // A release anywhere ends any drag.
        dragging_ = Line::None;
        break;
    }
}

void CursorTool::drawOverlay(Canvas& c)
{
    // Nothing is drawn until a pixel position has been computed.
    if (point_ == QPoint(-1, -1))
        return;
    const QRect area = toolArea();
    c.setPen(pen);
    if (style != Style::Vertical) {
        // The same spans that clicked tests, so a hit matches what is drawn.
        const int l = horizSize > 0 ? point_.x() - horizSize : area.left();
        const int r = horizSize > 0 ? point_.x() + horizSize : area.right();
        c.line(l, point_.y(), r, point_.y());
    }
    if (style != Style::Horizontal) {
        const int t = vertSize > 0 ? point_.y() - vertSize : area.top();
        const int b = vertSize > 0 ? point_.y() + vertSize : area.bottom();
        c.line(point_.x(), t, point_.x(), b);
    }
}

} // namespace kit
