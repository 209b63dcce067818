#pragma once
// Selection of a chart part by a left click: a series, the marks of a
// series, an axis or its title, the plot area (the wall), the legend, a
// title or foot, or an annotation given from outside. Small square handles
// mark the corners of what is selected (of the whole chart when nothing
// is). A selected legend, title or foot can be dragged, and the chart can
// be resized by its bottom-right corner when that is allowed. A selected
// series that is hidden or removed is no longer selected.
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "KitChart.h"
#include "KitTool.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace kit {
class AnnotationTool;
struct SeriesMarks;
}

class TKivSelectorTool : public kit::Tool {
public:
    using TNotify = std::function<void(TKivSelectorTool* Sender)>;
    // The plot area of a chart, as a selection.
    struct TWall {
        kit::Chart* Chart = nullptr;
        bool operator==(const TWall&) const = default;
    };
    // What is selected: the annotation; else the chart itself (nothing
    // clicked), an axis, a series, the wall, a series' marks, an axis
    // title, or the legend, title or foot box.
    using TSelection = std::variant<std::monostate, kit::AnnotationTool*, kit::Chart*, kit::Axis*, kit::Series*, TWall,
                                    kit::SeriesMarks*, kit::AxisTitle*, kit::ChartShape*>;

    explicit TKivSelectorTool(kit::Chart* Chart = nullptr);
    ~TKivSelectorTool() override;

    bool AllowDrag = true;
    bool AllowResizeChart = false;
    kit::CursorId Cursor = kit::CursorId::HandPoint;
    bool DrawHandles = true;
    kit::Pen Pen{0x000000, 1, kit::PenStyle::Solid};
    kit::Brush Brush{0x000000, false};
    TNotify OnDragged, OnDragging, OnResized, OnResizing, OnSelected;

    int HandleSize() const { return FHandleSize; }
    void SetHandleSize(int Value);

    void setChart(kit::Chart* Chart) override;
    QString editorClassName() const override;
    QString description() const override;
    QString longDescription() const override;

    // What is selected.
    const kit::ClickedPart& Part() const { return FPart; }
    TSelection Selection() const;
    kit::Series* Series() const { return FPart.kind == kit::ClickedPartKind::Series ? FPart.series : nullptr; }
    bool Wall() const { return FWall; }
    kit::AnnotationTool* Annotation() const { return FAnnotation; }
    // The selected legend, title or foot box, which a drag moves.
    kit::ChartShape* DraggingShape() const { return FShape; }
    // The selected title, foot, sub-title or sub-foot; nullptr otherwise.
    kit::ChartTitle* SelectedTitle() const;
    bool HasSelection() const;
    void SetSeries(kit::Series* Value);
    void SetWall(bool Value);
    void SetAnnotation(kit::AnnotationTool* Value);
    void ClearSelection();
    void StopDragging();
    // Within 8 pixels of the chart's bottom-right corner.
    bool ClickedCorner(int X, int Y) const;
    // The rectangles whose corners get handles (none for an axis or a
    // series).
    std::vector<QRect> HandleRects() const;

protected:
    void chartEvent(kit::DrawPhase Phase, kit::Canvas& c) override;
    void mouseEvent(const kit::MouseEvent& e) override;
    void seriesRemoved(kit::Series* s) override;
    void axisRemoved(kit::Axis* a) override;
    void toolRemoved(kit::Tool* t) override;
    void chartDestroyed() override;

private:
    void ClearFields();
    void SelectionChanged();
    void MouseDown(kit::Chart* c, int X, int Y);
    void DragShape(kit::Chart* c, int X, int Y);
    void ResizeChart(kit::Chart* c, int X, int Y);

    int FHandleSize = 3;
    kit::ClickedPart FPart;
    kit::AnnotationTool* FAnnotation = nullptr;
    kit::ChartShape* FShape = nullptr;
    bool FWall = false;
    bool IDragging = false, IDragged = false, IResizingChart = false, IResized = false;
    QPoint IDif;
    bool FDestroying = false;
    int FListener = 0;
};

// The selector's property editor, opened by the kit's tool editor: the
// handles' pen, their size and colour, dragging, resizing the chart and the
// hover cursor.
class TKivSelectorToolEditor : public QDialog {
public:
    explicit TKivSelectorToolEditor(TKivSelectorTool* Tool, QWidget* Parent = nullptr);

private:
    // The tool, unless it is gone.
    TKivSelectorTool* Tool() const { return *FAlive ? FTool : nullptr; }
    void Changed();
    void EditPen();
    void EditColor();

    TKivSelectorTool* FTool;
    std::shared_ptr<bool> FAlive;
    QSpinBox* ed_Size;
    QCheckBox* cb_AllowDrag;
    QCheckBox* cb_AllowResize;
    QComboBox* cb_Cursor;
};
