/*
 * Tracks a press on a point of the tool's series and, while that point is held, turns the mouse
 * column into a bar number for the owner of a rectangle shape series. It also reports the held
 * index through OnDragPoint on every move. Release ends the drag.
 */
#include "UKivDragPointTool.h"

#include <cmath>

#include "KitAxis.h"
#include "KitChart.h"
#include "KitSeriesKinds.h"
#include "UKivFuncOutput.h"

TDragPointToolEx::TDragPointToolEx(kit::Chart* Chart) : kit::SeriesTool(Chart) {}

void TDragPointToolEx::mouseEvent(const kit::MouseEvent& e)
{
    kit::Series* s = series();
    if (s == nullptr) return;
    switch (e.action) {
    case kit::MouseAction::Down:
        // -1 when the press hits no point; a hit marks the press as consumed.
        IDragging = s->clicked(e.x, e.y);
        if (IDragging != -1 && chart()) chart()->setCancelMouse(true);
        break;
    case kit::MouseAction::Move: {
        if (IDragging == -1) break;
        kit::Axis* axis = s->horizAxis();
        if (axis == nullptr) break;
        // An empty range maps every pixel to one value: widen it by a hair.
        if (axis->maximum() == axis->minimum()) axis->setMaximum(axis->maximum() + 1e-13);
        // Pixel column to a horizontal axis value.
        const double x = axis->calcPosPoint(e.x);
        auto* shape = dynamic_cast<kit::ShapeSeries*>(s);
        if (shape != nullptr && shape->style == kit::ShapeSeries::Style::Rectangle)
            if (TShapeDragTarget* target = shape->ownerAs<TShapeDragTarget>())
                target->ShapeDragged(static_cast<int>(std::lround(x)));
        if (OnDragPoint) OnDragPoint(*this, IDragging);
        break;
    }
    case kit::MouseAction::Up:
        IDragging = -1;
        break;
    }
}
