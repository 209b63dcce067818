#pragma once
// The user's drawings on a chart: trend lines, parallel pairs, rectangles,
// ellipses, angles, full-height and full-width lines, free-hand strokes and
// four arrow marks. Each drawing keeps its points in axis values (bar
// positions across, its pane's values up), so it follows zooming,
// scrolling and rescaling. The tool records new drawings from the mouse,
// selects and drags them by their body or end handles, and deletes them.
// Drawings live in memory only.
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "KitTool.h"
#include "KitTypes.h"

namespace kit {
class Axis;
}

struct TFloatPoint {
    double X = 0, Y = 0;
    bool operator==(const TFloatPoint&) const = default;
};
using TPoints = std::vector<TFloatPoint>;

enum TDrawShapeStyle {
    dlLine, dlVertParallel, dlHorizParallel, dlRectangle, dlEllipse, dlAngle, dlVertLine, dlHorzLine, dlPencil,
    dlUpArrow, dlDownArrow, dlLeftArrow, dlRightArrow
};
enum TDrawShapeHandle { chNone, chStart, chEnd, chSeries };

class TDrawShapeTool;

class TDrawShape {
public:
    explicit TDrawShape(TDrawShapeTool* AParent);
    // Clears the tool's selection when it is the selected drawing.
    ~TDrawShape();
    TDrawShape(const TDrawShape&) = delete;
    TDrawShape& operator=(const TDrawShape&) = delete;

    TDrawShapeTool* Parent() const { return FParent; }
    kit::Color Color = 0;
    TDrawShapeStyle Style = dlLine;
    TFloatPoint StartPos, EndPos;
    // The vertical axis of the pane it was drawn on; nullptr: the tool's.
    kit::Axis* VertAxis = nullptr;
    TPoints Points;

    // The drawing's own pen; nullptr: the tool's pen is used.
    const kit::Pen* OwnPen() const { return FPen ? &*FPen : nullptr; }
    // Creates the own pen as a copy of the tool's pen on first use.
    kit::Pen& Pen();
    // nullptr frees the own pen.
    void SetPen(const kit::Pen* Value);
    // Copies the points, the style and the pen.
    void Assign(const TDrawShape& Source);

    // Pixel points of the start and end.
    QPoint P0() const;
    QPoint P1() const;
    // The 7 x 7 squares centred on them.
    QRect StartHandle() const;
    QRect EndHandle() const;
    // Whether (X, Y) hits the handle (chStart, chEnd) or the body.
    bool Clicked(int X, int Y, TDrawShapeHandle AHandle, int PixelsTolerance) const;
    // Whether the style shows handles (strokes and arrows do not).
    bool HasHandles() const;
    // Whether its pane's axis went while the panes were being rebuilt and no
    // new one was given yet: it is neither drawn nor hit meanwhile.
    bool Orphan() const { return FOrphan; }

private:
    friend class TDrawShapeTool;
    TDrawShapeTool* FParent;
    std::optional<kit::Pen> FPen;
    bool FOrphan = false;
};

class TDrawShapeTool : public kit::SeriesTool {
public:
    using TNotify = std::function<void(TDrawShapeTool* Sender)>;
    using TSelecting = std::function<void(TDrawShapeTool* Sender, TDrawShape* Line, bool& AllowSelect)>;

    explicit TDrawShapeTool(kit::Chart* Chart = nullptr);
    ~TDrawShapeTool() override;

    kit::MouseButton Button = kit::MouseButton::Left;
    int ClickTolerance = 0;
    bool SelectNewLines = true;
    TDrawShapeStyle Style = dlLine;
    kit::Pen Pen{0x000000, 1, kit::PenStyle::Solid};
    // The vertical axis new drawings take (the pane under the mouse).
    kit::Axis* VertAxis = nullptr;
    TNotify OnDraggedLine, OnDragLine, OnNewLine, OnSelect;
    TSelecting OnSelecting;

    bool EnableDraw() const { return FEnableDraw; }
    void SetEnableDraw(bool Value) { FEnableDraw = Value; }
    bool EnableSelect() const { return FEnableSelect; }
    // Off clears the selection.
    void SetEnableSelect(bool Value);

    int Count() const { return static_cast<int>(FLines.size()); }
    TDrawShape* Lines(int i) const;
    // A new drawing at the end of the list.
    TDrawShape* Add();
    // Removes every drawing.
    void Clear();
    TDrawShape* Selected() const { return ISelected; }
    void SetSelected(TDrawShape* Value);
    // Deletes the selected drawing; nothing when none is selected.
    void DeleteSelected();
    // The drawing under the point: bodies first, then start handles, then end
    // handles, each pass trying the selected drawing before the others.
    TDrawShape* Clicked(int X, int Y) const;
    TDrawShape* Clicked(int X, int Y, int Tolerance, TDrawShapeHandle* Handle = nullptr) const;

    // While the chart rebuilds its panes: a drawing whose vertical axis goes
    // stays (an orphan) until Reattach gives it the axis of its pane's
    // successor; Release then removes the drawings still orphaned. Outside
    // a hold, drawings go with their pane's axis.
    void Hold();
    void Reattach(TDrawShape* Shape, kit::Axis* Axis);
    void Release();

    // Axis values <-> pixels through the tool's axes (the series' or the
    // chart's bottom and left axes).
    QPoint AxisPoint(const TFloatPoint& P) const;
    TFloatPoint ScreenPoint(const QPoint& P) const;
    kit::Axis* HorizAxis() const;
    kit::Axis* VertAxisOfTool() const;

    bool Drawing() const { return IDrawing; }
    TDrawShapeHandle DraggingHandle() const { return IHandle; }
    // The arrow mark pictures.
    static const QPixmap& ArrowBitmap(TDrawShapeStyle Style);

protected:
    void chartEvent(kit::DrawPhase Phase, kit::Canvas& c) override;
    void mouseEvent(const kit::MouseEvent& e) override;
    void drawOverlay(kit::Canvas& c) override;
    void axisRemoved(kit::Axis* Axis) override;

private:
    friend class TDrawShape;
    void Forget(TDrawShape* Shape);
    void DrawShape(kit::Canvas& c, TDrawShapeStyle AStyle, QPoint P0, QPoint P1, const TPoints* Stroke,
                   kit::Axis* StrokeAxis, bool WhileDrawing);
    void Repaint();
    bool SingleClickStyle(TDrawShapeStyle S) const;

    // Removes the drawings for which Gone answers true.
    void RemoveIf(const std::function<bool(const TDrawShape&)>& Gone);

    bool FEnableDraw = true;
    bool FEnableSelect = true;
    bool FHolding = false;
    std::vector<std::unique_ptr<TDrawShape>> FLines;
    bool IDrawing = false;
    bool IMoved = false;
    QPoint IPoint;
    TDrawShape* ISelected = nullptr;
    TPoints IPoints;
    kit::Axis* FSelectedAxis = nullptr;
    TDrawShapeHandle IHandle = chNone;
    QPoint FromPoint, ToPoint;
};
