#pragma once
// Selection of a chart part by a left click: a series, an axis, the plot
// area (the wall), the marks of a series, or an annotation given from
// outside. Small square handles mark the corners of what is selected (of
// the whole chart when nothing is). A selected series that is hidden or
// removed is no longer selected.
#include <QRect>
#include <functional>

#include "KitChart.h"
#include "KitTool.h"

namespace kit {
class AnnotationTool;
}

class TKivSelectorTool : public kit::Tool {
public:
    using TNotify = std::function<void(TKivSelectorTool* Sender)>;

    explicit TKivSelectorTool(kit::Chart* Chart = nullptr);
    ~TKivSelectorTool() override;

    bool AllowDrag = true;
    bool AllowResizeChart = false;  // kept as state; the chart is never resized by it
    kit::CursorId Cursor = kit::CursorId::HandPoint;
    bool DrawHandles = true;
    kit::Pen Pen{0x000000, 1, kit::PenStyle::Solid};
    kit::Brush Brush{0x000000, false};
    TNotify OnDragged, OnDragging, OnResized, OnResizing, OnSelected;

    int HandleSize() const { return FHandleSize; }
    void SetHandleSize(int Value);

    void setChart(kit::Chart* Chart) override;

    // What is selected.
    const kit::ClickedPart& Part() const { return FPart; }
    kit::Series* Series() const { return FPart.kind == kit::ClickedPartKind::Series ? FPart.series : nullptr; }
    bool Wall() const { return FWall; }
    kit::AnnotationTool* Annotation() const { return FAnnotation; }
    bool HasSelection() const;
    void SetSeries(kit::Series* Value);
    void SetWall(bool Value);
    void SetAnnotation(kit::AnnotationTool* Value);
    void ClearSelection();
    void StopDragging();
    bool ClickedCorner(int X, int Y) const;
    // The rectangles whose corners get handles (empty: none).
    QRect HandleRect() const;

protected:
    void chartEvent(kit::DrawPhase Phase, kit::Canvas& c) override;
    void mouseEvent(const kit::MouseEvent& e) override;
    void seriesRemoved(kit::Series* s) override;
    void chartDestroyed() override { FListener = 0; }

private:
    void ClearFields();
    void SelectionChanged();

    int FHandleSize = 3;
    kit::ClickedPart FPart;
    kit::AnnotationTool* FAnnotation = nullptr;
    bool FWall = false;
    bool IDragging = false, IDragged = false, IResizingChart = false, IResized = false;
    bool FDestroying = false;
    int FListener = 0;
};
