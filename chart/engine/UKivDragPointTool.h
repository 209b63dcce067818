#pragma once
// The tool that lets the user drag the box of a moving average: it finds the
// point of its series under the mouse and, while the mouse moves, hands the
// bar under it to the moving average that owns the series. Series points
// themselves are never moved.
#include <functional>

#include "KitTool.h"

class TDragPointToolEx : public kit::SeriesTool {
public:
    enum class TDragPointStyle { dsX, dsY, dsBoth };

    explicit TDragPointToolEx(kit::Chart* Chart = nullptr);

    TDragPointStyle DragStyle = TDragPointStyle::dsBoth;  // stored, not used
    std::function<void(TDragPointToolEx& Sender, int Index)> OnDragPoint;
    // The index of the point being dragged, -1 when none.
    int Dragging() const { return IDragging; }

protected:
    void mouseEvent(const kit::MouseEvent& e) override;

private:
    int IDragging = -1;
};
