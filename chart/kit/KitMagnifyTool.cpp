/*
 * A width x height lens at left/top follows the mouse and is painted in the overlay from the
 * chart's rendered frame. sourceRect picks a smaller rectangle centred in the lens, and
 * drawOverlay scales its pixels up by an integer factor. updateLens repaints just the lens
 * rectangle, so moveTo repaints the old and the new place. Leaving the chart parks the lens at
 * left = -width.
 */
#include "KitMagnifyTool.h"

#include "KitCanvas.h"
#include "KitChart.h"

#include <QPainter>
#include <algorithm>

namespace kit {

void MagnifyTool::setActive(bool v)
{
    if (active() == v)
        return;
    setActiveFlag(v);
    updateLens();
}

void MagnifyTool::updateLens()
{
    // An empty rectangle would ask for the whole widget.
    if (chart() && width > 0 && height > 0 && lensRect().intersects(chart()->rect()))
        chart()->updateOverlay(lensRect());
}

void MagnifyTool::moveTo(int x, int y)
{
    // Centring: width 150 at x = 200 gives left 125.
    const int newLeft = x - width / 2, newTop = y - height / 2;
    if (newLeft == left && newTop == top)
        return;
    // The old place is repainted first, then the new one.
    updateLens();
    left = newLeft;
    top = newTop;
    updateLens();
}

QRect MagnifyTool::sourceRect() const
{
    // A scale below 1 counts as 1. Example: width 150, scale 2: w = 75, offset (150 - 75) / 2 =
    // 37, so the source sits centred in the lens.
    const int s = std::max(1, scale);
    const int w = width / s, h = height / s;
    return QRect(left + (width - w) / 2, top + (height - h) / 2, w, h);
}

void MagnifyTool::chartEvent(DrawPhase phase, Canvas&)
{
    // The frame under the lens may have changed: the lens shows it again.
    if (phase == DrawPhase::AfterDraw)
        updateLens();
}

void MagnifyTool::mouseEvent(const MouseEvent& e)
{
    if (e.action == MouseAction::Move)
        moveTo(e.x, e.y);
}

void MagnifyTool::mouseLeft()
{
    // Parked means the lens ends at or before x = 0; nothing to do when inactive or already
    // parked.
    if (!active() || left + width <= 0)
        return;
    updateLens();
    left = -width;
}

void MagnifyTool::drawOverlay(Canvas& c)
{
    Chart* ch = chart();
    if (ch == nullptr || width <= 0 || height <= 0)
        return;
    const QRect lens = lensRect();
    if (!lens.intersects(ch->rect()))
        return;
    const QImage& frame = ch->frame();
    const int s = std::max(1, scale);
    const QRect source = sourceRect();
    // Beyond the chart the lens shows the chart's colour.
    c.fillRect(lens, ch->color());
    // Only the part of the source inside the chart is copied, shifted by its clipped offset times
    // s: source left -10, shown left 0, s 2 puts it 20 pixels into the lens.
    const QRect shown = source & ch->rect();
    if (!shown.isEmpty() && !frame.isNull()) {
        const QRect target(lens.left() + (shown.left() - source.left()) * s,
                           lens.top() + (shown.top() - source.top()) * s, shown.width() * s, shown.height() * s);
        // Frame coordinates are scaled by the frame's device pixel ratio to address its real
        // pixels.
        const qreal dpr = frame.devicePixelRatio();
        const QRectF from(shown.x() * dpr, shown.y() * dpr, shown.width() * dpr, shown.height() * dpr);
        QPainter& p = c.painter();
        // Smoothing is turned off so each pixel becomes a sharp s x s block, then restored.
        const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRectF(target), frame, from);
        p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    }
    c.setPen(Pen{});
    c.setBrush(Brush{0, true});
    c.rectangle(lens);
}

} // namespace kit
