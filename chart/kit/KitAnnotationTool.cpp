/*
 * Measures the annotation tool's box from its text shape whenever it is needed, draws the shape
 * after the chart has painted, and hit-tests the box on mouse down for onClick and on mouse move
 * for the hover cursor.
 */
#include "KitAnnotationTool.h"

#include "KitChart.h"

#include <algorithm>

namespace kit {

QPoint Callout::closerPoint(const QRect& r, QPoint p)
{
    // Clamping each coordinate to the rect's edges gives the nearest point, so a p already inside
    // r comes back unchanged.
    return QPoint(std::clamp(p.x(), r.left(), r.right()), std::clamp(p.y(), r.top(), r.bottom()));
}

AnnotationTool::AnnotationTool(Chart* chart)
    : Tool(chart)
{
    shape_.framePen = Pen{};
}

QRect AnnotationTool::bounds() const
{
    return shape_.bounds(TextMetrics(shape_.font));
}

bool AnnotationTool::clicked(int x, int y) const
{
    return shape_.visible && bounds().contains(x, y);
}

void AnnotationTool::chartEvent(DrawPhase phase, Canvas& c)
{
    if (phase == DrawPhase::AfterDraw && shape_.visible)
        shape_.draw(c, bounds());
}

void AnnotationTool::mouseEvent(const MouseEvent& e)
{
    if (e.action == MouseAction::Down) {
        if (onClick && clicked(e.x, e.y))
            onClick(*this, e);
    } else if (e.action == MouseAction::Move && shape_.cursor != CursorId::Default && chart()) {
        // The cursor is set only while the pointer is over the visible box, and cancelling stops
        // the chart from handling that move itself.
        if (clicked(e.x, e.y)) {
            chart()->setChartCursor(shape_.cursor);
            chart()->setCancelMouse(true);
        }
    }
}

} // namespace kit
