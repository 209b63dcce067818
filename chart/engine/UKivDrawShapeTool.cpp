/*
 * Keeps drawings in axis values and converts them to pixels whenever they are drawn or hit-tested.
 * A press either hits a drawing, selecting it or picking its body or an end handle, or starts a
 * rubber band. Moves then change FromPoint and ToPoint in pixels and refresh the overlay. Release
 * turns those pixels back into axis values, using the drawing's own vertical axis for Y when it
 * has one, and commits the change or the new drawing. chartEvent paints committed drawings after
 * the chart. axisRemoved, Hold, Reattach and Release decide which drawings outlive a removed axis.
 */
#include "UKivDrawShapeTool.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "KitAxis.h"
#include "KitCanvas.h"
#include "KitChart.h"
#include "KitResources.h"
#include "KitSeries.h"

namespace {

// Distance of (X, Y) from the segment A-B in pixels.
double SegmentDistance(double X, double Y, QPoint A, QPoint B)
{
    const double dx = B.x() - A.x(), dy = B.y() - A.y();
    const double len2 = dx * dx + dy * dy;
    // t is where the nearest point falls along A-B: 0 at A, 1 at B. Example: A (0,0), B (10,0),
    // point (15,3) gives t 1.5, clamped to 1, so the distance is to B: sqrt(25 + 9) = 5.83. A
    // zero-length segment measures to A.
    double t = len2 > 0 ? ((X - A.x()) * dx + (Y - A.y()) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = A.x() + t * dx - X, py = A.y() + t * dy - Y;
    return std::sqrt(px * px + py * py);
}

// On the segment: at one of its ends or within Tolerance + 1 pixels of it.
bool OnSegment(int X, int Y, QPoint A, QPoint B, int Tolerance)
{
    if (QPoint(X, Y) == A || QPoint(X, Y) == B)
        return true;
    // The + 1 lets a Tolerance of 0 still accept points within one pixel.
    return SegmentDistance(X, Y, A, B) <= Tolerance + 1;
}

// The arrow pictures: 12 x 12, a filled arrow on a transparent ground.
QPixmap MakeArrow(TDrawShapeStyle Style)
{
    // ARGB filled transparent, so only the arrow covers the chart under it.
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QPolygon shape;
    QColor color;
    switch (Style) {
    case dlUpArrow:
        shape << QPoint(6, 0) << QPoint(11, 6) << QPoint(8, 6) << QPoint(8, 11) << QPoint(4, 11) << QPoint(4, 6)
              << QPoint(0, 6);
        color = QColor(0xE0, 0, 0);
        break;
    case dlDownArrow:
        shape << QPoint(6, 11) << QPoint(11, 5) << QPoint(8, 5) << QPoint(8, 0) << QPoint(4, 0) << QPoint(4, 5)
              << QPoint(0, 5);
        color = QColor(0, 0, 0xE0);
        break;
    case dlLeftArrow:
        shape << QPoint(0, 6) << QPoint(6, 0) << QPoint(6, 4) << QPoint(11, 4) << QPoint(11, 8) << QPoint(6, 8)
              << QPoint(6, 11);
        color = QColor(0, 0x80, 0);
        break;
    default:
        shape << QPoint(11, 6) << QPoint(5, 0) << QPoint(5, 4) << QPoint(0, 4) << QPoint(0, 8) << QPoint(5, 8)
              << QPoint(5, 11);
        color = QColor(0, 0x80, 0);
        break;
    }
    p.setPen(color);
    p.setBrush(color);
    p.drawPolygon(shape);
    // The painter is ended before the image is converted.
    p.end();
    return QPixmap::fromImage(image);
}

}  // namespace

// ---- TDrawShape -------------------------------------------------------------------

TDrawShape::TDrawShape(TDrawShapeTool* AParent) : FParent(AParent)
{
    // Without a parent, Color stays 0.
    if (FParent)
        Color = FParent->Pen.color;
}

TDrawShape::~TDrawShape()
{
    // Keeps the tool from holding this drawing as its selection once it is gone.
    if (FParent)
        FParent->Forget(this);
}

kit::Pen& TDrawShape::Pen()
{
    // A copy taken now: later changes to the tool's pen do not reach it.
    if (!FPen)
        FPen = FParent ? FParent->Pen : kit::Pen{};
    return *FPen;
}

void TDrawShape::SetPen(const kit::Pen* Value)
{
    // With an own pen set, chartEvent draws with it instead of the tool's pen, still in the
    // drawing's Color.
    if (Value)
        FPen = *Value;
    else
        FPen.reset();
    if (FParent)
        FParent->Repaint();
}

void TDrawShape::Assign(const TDrawShape& Source)
{
    // Color, VertAxis and Points are not copied.
    StartPos = Source.StartPos;
    EndPos = Source.EndPos;
    Style = Source.Style;
    FPen = Source.FPen;
}

QPoint TDrawShape::P0() const
{
    // Needs a parent. X comes from the tool's horizontal axis; Y comes from the drawing's own pane
    // axis when it has one.
    QPoint p = FParent->AxisPoint(StartPos);
    if (VertAxis)
        p.setY(VertAxis->calcPosValue(StartPos.Y));
    return p;
}

QPoint TDrawShape::P1() const
{
    QPoint p = FParent->AxisPoint(EndPos);
    if (VertAxis)
        p.setY(VertAxis->calcPosValue(EndPos.Y));
    return p;
}

QRect TDrawShape::StartHandle() const
{
    const QPoint p = P0();
    // From p - 3 to p + 3 on each side, so the point sits in the middle square.
    return QRect(p.x() - 3, p.y() - 3, 7, 7);
}

QRect TDrawShape::EndHandle() const
{
    const QPoint p = P1();
    return QRect(p.x() - 3, p.y() - 3, 7, 7);
}

bool TDrawShape::HasHandles() const
{
    return Style != dlPencil && Style != dlUpArrow && Style != dlDownArrow && Style != dlLeftArrow &&
           Style != dlRightArrow;
}

bool TDrawShape::Clicked(int X, int Y, TDrawShapeHandle AHandle, int t) const
{
    // Orphans are never hit, whatever the handle asked for.
    if (FOrphan)
        return false;
    if (AHandle == chStart)
        return StartHandle().contains(X, Y);
    if (AHandle == chEnd)
        return EndHandle().contains(X, Y);
    const QPoint p0 = P0(), p1 = P1();
    const kit::Chart* chart = FParent->chart();
    // Without a chart the full-height and full-width lines are tested over a zero size.
    const int w = chart ? chart->width() : 0, h = chart ? chart->height() : 0;
    switch (Style) {
    case dlLine:
        return OnSegment(X, Y, p0, p1, t);
    case dlVertParallel:
        // Two upright segments at the x of each end, each spanning both ends' y.
        return OnSegment(X, Y, p0, QPoint(p0.x(), p1.y()), t) || OnSegment(X, Y, QPoint(p1.x(), p0.y()), p1, t);
    case dlHorizParallel:
        return OnSegment(X, Y, p0, QPoint(p1.x(), p0.y()), t) || OnSegment(X, Y, QPoint(p0.x(), p1.y()), p1, t);
    case dlPencil: {
        // The stroke itself, point to point.
        std::vector<QPoint> pts;
        for (const TFloatPoint& f : Points) {
            QPoint q = FParent->AxisPoint(f);
            if (VertAxis)
                q.setY(VertAxis->calcPosValue(f.Y));
            pts.push_back(q);
        }
        // A one-point stroke is a zero-length segment, tested as distance to that point.
        if (pts.size() == 1)
            return OnSegment(X, Y, pts[0], pts[0], t);
        for (std::size_t i = 1; i < pts.size(); ++i)
            if (OnSegment(X, Y, pts[i - 1], pts[i], t))
                return true;
        return false;
    }
    case dlRectangle:
    case dlEllipse:
    case dlAngle: {
        // The box, whichever way it was drawn.
        const QRect box = QRect(p0, p1).normalized();
        return box.contains(X, Y);
    }
    case dlVertLine:
        return OnSegment(X, Y, QPoint(p0.x(), 0), QPoint(p0.x(), h), t);
    case dlHorzLine:
        return OnSegment(X, Y, QPoint(0, p0.y()), QPoint(w, p0.y()), t);
    case dlUpArrow:
    case dlLeftArrow:
    case dlRightArrow:
        // Fixed boxes around P0, 13 pixels wide and 13 tall below it; the tolerance plays no part.
        return X >= p0.x() - 6 && X <= p0.x() + 6 && Y >= p0.y() && Y <= p0.y() + 12;
    case dlDownArrow:
        return X >= p0.x() - 14 && X <= p0.x() - 2 && Y >= p0.y() - 8 && Y <= p0.y() + 4;
    }
    return false;
}

// ---- TDrawShapeTool ------------------------------------------------------------

TDrawShapeTool::TDrawShapeTool(kit::Chart* Chart) : kit::SeriesTool(Chart) {}

TDrawShapeTool::~TDrawShapeTool()
{
    // Dropping the selection first lets each drawing's destructor find nothing to forget.
    ISelected = nullptr;
    FLines.clear();
}

TDrawShape* TDrawShapeTool::Lines(int i) const
{
    // Out of range gives nullptr.
    return i >= 0 && i < Count() ? FLines[static_cast<std::size_t>(i)].get() : nullptr;
}

TDrawShape* TDrawShapeTool::Add()
{
    // The list owns the drawing; the pointer stays valid until the drawing is removed.
    FLines.push_back(std::make_unique<TDrawShape>(this));
    return FLines.back().get();
}

void TDrawShapeTool::Clear()
{
    ISelected = nullptr;
    IHandle = chNone;
    IDrawing = false;
    FLines.clear();
    Repaint();
}

void TDrawShapeTool::Forget(TDrawShape* Shape)
{
    if (ISelected == Shape) {
        ISelected = nullptr;
        IHandle = chNone;
    }
}

void TDrawShapeTool::SetEnableSelect(bool Value)
{
    FEnableSelect = Value;
    // Repaints only when a selection was actually dropped, so its handles vanish.
    if (!Value && ISelected) {
        ISelected = nullptr;
        Repaint();
    }
}

void TDrawShapeTool::SetSelected(TDrawShape* Value)
{
    ISelected = Value;
    Repaint();
}

void TDrawShapeTool::DeleteSelected()
{
    if (ISelected == nullptr)
        return;
    TDrawShape* shape = ISelected;
    // All drag and draw state is cleared before removal, so no later move or release refers to the
    // deleted drawing.
    IDrawing = false;
    IHandle = chNone;
    ISelected = nullptr;
    RemoveIf([shape](const TDrawShape& s) { return &s == shape; });
    Repaint();
}

void TDrawShapeTool::RemoveIf(const std::function<bool(const TDrawShape&)>& Gone)
{
    // Erasing destroys the drawings, whose destructors call Forget.
    FLines.erase(std::remove_if(FLines.begin(), FLines.end(),
                                [&Gone](const std::unique_ptr<TDrawShape>& s) { return Gone(*s); }),
                 FLines.end());
}

void TDrawShapeTool::Hold()
{
    // Only sets the flag that axisRemoved reads.
    FHolding = true;
}

void TDrawShapeTool::Reattach(TDrawShape* Shape, kit::Axis* Axis)
{
    // A null drawing or axis is ignored. Clearing the orphan flag makes the drawing drawn and hit
    // again, and spares it from Release.
    if (Shape == nullptr || Axis == nullptr)
        return;
    Shape->VertAxis = Axis;
    Shape->FOrphan = false;
}

void TDrawShapeTool::Release()
{
    FHolding = false;
    // Drawings not reattached during the hold go now.
    RemoveIf([](const TDrawShape& s) { return s.FOrphan; });
}

TDrawShape* TDrawShapeTool::Clicked(int X, int Y) const
{
    return Clicked(X, Y, ClickTolerance);
}

TDrawShape* TDrawShapeTool::Clicked(int X, int Y, int Tolerance, TDrawShapeHandle* Handle) const
{
    // Bodies for every drawing first, then start handles, then end handles. So a body under the
    // point wins over a handle of the selected drawing. Handle, when given, says which pass hit.
    for (TDrawShapeHandle pass : {chNone, chStart, chEnd}) {
        if (ISelected && ISelected->Clicked(X, Y, pass, Tolerance)) {
            if (Handle)
                *Handle = pass;
            return ISelected;
        }
        for (const auto& s : FLines)
            if (s->Clicked(X, Y, pass, Tolerance)) {
                if (Handle)
                    *Handle = pass;
                return s.get();
            }
    }
    return nullptr;
}

kit::Axis* TDrawShapeTool::HorizAxis() const
{
    // Falls back to the chart's bottom axis; nullptr with no series axis and no chart.
    if (series() && series()->horizAxis())
        return series()->horizAxis();
    return chart() ? &chart()->bottomAxis() : nullptr;
}

kit::Axis* TDrawShapeTool::VertAxisOfTool() const
{
    if (series() && series()->vertAxis())
        return series()->vertAxis();
    return chart() ? &chart()->leftAxis() : nullptr;
}

QPoint TDrawShapeTool::AxisPoint(const TFloatPoint& P) const
{
    const kit::Axis* h = HorizAxis();
    const kit::Axis* v = VertAxisOfTool();
    // Without both axes the answer is (0,0).
    if (!h || !v)
        return {};
    return QPoint(h->calcPosValue(P.X), v->calcPosValue(P.Y));
}

TFloatPoint TDrawShapeTool::ScreenPoint(const QPoint& P) const
{
    const kit::Axis* h = HorizAxis();
    const kit::Axis* v = VertAxisOfTool();
    if (!h || !v)
        return {};
    // The inverse of AxisPoint: pixels to axis values.
    return TFloatPoint{h->calcPosPoint(P.x()), v->calcPosPoint(P.y())};
}

void TDrawShapeTool::Repaint()
{
    if (chart())
        chart()->repaintChart();
}

bool TDrawShapeTool::SingleClickStyle(TDrawShapeStyle S) const
{
    // These styles are made by one press and release, without dragging.
    return S == dlVertLine || S == dlHorzLine || S == dlUpArrow || S == dlDownArrow || S == dlLeftArrow ||
           S == dlRightArrow;
}

namespace {

// The arrow pictures, drawn once per application and gone with it.
struct TArrowBitmaps {
    QPixmap Up = MakeArrow(dlUpArrow), Down = MakeArrow(dlDownArrow), Left = MakeArrow(dlLeftArrow),
            Right = MakeArrow(dlRightArrow);
};

} // namespace

const QPixmap& TDrawShapeTool::ArrowBitmap(TDrawShapeStyle Style)
{
    const TArrowBitmaps& arrows = kit::applicationCache<TArrowBitmaps>();
    switch (Style) {
    case dlUpArrow:
        return arrows.Up;
    case dlDownArrow:
        return arrows.Down;
    case dlLeftArrow:
        return arrows.Left;
    default:
        return arrows.Right;
    }
}

void TDrawShapeTool::DrawShape(kit::Canvas& c, TDrawShapeStyle S, QPoint P0, QPoint P1, const TPoints* Stroke,
                               kit::Axis* StrokeAxis, bool WhileDrawing)
{
    // Needs a chart; chartEvent and drawOverlay check for one before calling.
    const int w = chart()->width(), h = chart()->height();
    switch (S) {
    case dlLine:
        c.line(P0.x(), P0.y(), P1.x(), P1.y());
        break;
    case dlVertParallel:
        c.line(P0.x(), P0.y(), P0.x(), P1.y());
        c.line(P1.x(), P0.y(), P1.x(), P1.y());
        break;
    case dlHorizParallel:
        c.line(P0.x(), P0.y(), P1.x(), P0.y());
        c.line(P0.x(), P1.y(), P1.x(), P1.y());
        break;
    case dlRectangle:
        c.rectangle(QRect(P0, P1).normalized());
        break;
    case dlEllipse:
        c.ellipse(QRect(P0, P1).normalized());
        break;
    case dlAngle:
        c.line(P0.x(), P0.y(), P1.x(), P1.y());
        if (WhileDrawing)
            c.line(P0.x(), P0.y(), P0.x() + std::abs(P1.x() - P0.x()), P0.y());
        break;
    case dlVertLine:
        c.line(P0.x(), 0, P0.x(), h);
        break;
    case dlHorzLine:
        c.line(0, P0.y(), w, P1.y());
        break;
    case dlPencil: {
        // An empty stroke draws nothing.
        if (Stroke == nullptr || Stroke->empty())
            break;
        std::vector<QPoint> pts;
        pts.reserve(Stroke->size());
        for (const TFloatPoint& f : *Stroke) {
            QPoint q = AxisPoint(f);
            // The stroke's pane axis replaces Y, as for P0 and P1.
            if (StrokeAxis)
                q.setY(StrokeAxis->calcPosValue(f.Y));
            pts.push_back(q);
        }
        kit::Pen pen = c.pen();
        // Doubled on the canvas; chartEvent sets the pen again for each drawing, so the next one
        // starts from its own width.
        pen.width *= 2;
        c.setPen(pen);
        if (pts.size() == 1)
            c.line(pts[0].x(), pts[0].y(), pts[0].x(), pts[0].y());
        else
            c.polyline(pts);
        break;
    }
    case dlUpArrow: {
        const QPixmap& pm = ArrowBitmap(S);
        // Each arrow is drawn at a fixed offset from P0; Clicked uses its own boxes around P0.
        c.draw(QRect(P0.x() + 2, P0.y() + 1, pm.width(), pm.height()), pm);
        break;
    }
    case dlDownArrow: {
        const QPixmap& pm = ArrowBitmap(S);
        c.draw(QRect(P0.x() - 14, P0.y() - 8, pm.width(), pm.height()), pm);
        break;
    }
    case dlLeftArrow:
    case dlRightArrow: {
        const QPixmap& pm = ArrowBitmap(S);
        c.draw(QRect(P0.x(), P0.y() + 1, pm.width(), pm.height()), pm);
        break;
    }
    }
}

void TDrawShapeTool::chartEvent(kit::DrawPhase Phase, kit::Canvas& c)
{
    // Only after the chart is drawn, so drawings sit on top of the series.
    if (Phase != kit::DrawPhase::AfterDraw || FLines.empty() || chart() == nullptr)
        return;
    c.setClipRect(chart()->chartRect());
    c.setBrush(kit::Brush{0xFFFFFF, true});
    for (const auto& s : FLines) {
        // Orphans wait for Reattach or Release and are not drawn meanwhile.
        if (s->FOrphan)
            continue;
        // Own pen or tool pen, but the colour always comes from the drawing.
        kit::Pen pen = s->OwnPen() ? *s->OwnPen() : Pen;
        pen.color = s->Color;
        c.setPen(pen);
        c.setBrush(kit::Brush{s->Color, true});
        DrawShape(c, s->Style, s->P0(), s->P1(), &s->Points, s->VertAxis, false);
    }
    if (ISelected && ISelected->HasHandles()) {
        c.setBrush(kit::Brush{0xFFFFFF, true});
        // Light grey handle frames on a black chart, black ones otherwise.
        c.setPen(kit::Pen{chart()->color() == 0x000000 ? kit::Color(0xC0C0C0) : kit::Color(0x000000), 1,
                          kit::PenStyle::Solid});
        c.rectangle(ISelected->StartHandle());
        c.rectangle(ISelected->EndHandle());
    }
    c.clearClip();
}

void TDrawShapeTool::drawOverlay(kit::Canvas& c)
{
    // Nothing to show unless drawing, or dragging a part of a selected drawing.
    if (chart() == nullptr || (!IDrawing && (IHandle == chNone || ISelected == nullptr)))
        return;
    // The rubber band: the shape being drawn or moved, in the pen's colour.
    const TDrawShape* shape = IDrawing ? nullptr : ISelected;
    kit::Pen pen = shape && shape->OwnPen() ? *shape->OwnPen() : Pen;
    if (shape)
        pen.color = shape->Color;
    c.setPen(pen);
    c.setBrush(kit::Brush{0xFFFFFF, true});
    c.setClipRect(chart()->chartRect());
    const TDrawShapeStyle style = shape ? shape->Style : Style;
    // A stroke is shown only while being drawn; dragging one shows no rubber band until release.
    if (style == dlPencil) {
        if (IDrawing)
            DrawShape(c, style, FromPoint, ToPoint, &IPoints, FSelectedAxis, true);
    } else {
        // Other styles are drawn straight from the pixel ends, with no axis involved.
        DrawShape(c, style, FromPoint, ToPoint, nullptr, nullptr, true);
    }
    c.clearClip();
}

void TDrawShapeTool::axisRemoved(kit::Axis* Axis)
{
    // The tool's own axis references go first, so later drawings do not take the removed axis.
    if (VertAxis == Axis)
        VertAxis = nullptr;
    if (FSelectedAxis == Axis)
        FSelectedAxis = nullptr;
    // A drawing is kept in its pane's values: without that pane's axis its
    // place is unknown, so it waits for the pane's successor or goes.
    for (const auto& s : FLines)
        if (s->VertAxis == Axis) {
            s->VertAxis = nullptr;
            s->FOrphan = true;
        }
    // Outside a hold, the drawings orphaned just now go at once.
    if (!FHolding)
        RemoveIf([](const TDrawShape& s) { return s.FOrphan; });
}

void TDrawShapeTool::mouseEvent(const kit::MouseEvent& e)
{
    kit::Chart* c = chart();
    if (c == nullptr)
        return;
    const QPoint mouse(e.x, e.y);
    switch (e.action) {
    case kit::MouseAction::Down: {
        // Only the configured button selects or draws.
        if (e.button != Button)
            break;
        // With selection off every press goes to drawing.
        TDrawShape* shape = FEnableSelect ? Clicked(e.x, e.y) : nullptr;
        if (shape) {
            // The drag starts from the drawing's current pixel ends; IPoint anchors a body drag.
            FromPoint = shape->P0();
            ToPoint = shape->P1();
            IPoint = mouse;
            IHandle = chSeries;
            // A first press only selects. Handles are picked on a press on the already selected
            // drawing, e.g. a second press inside its start square gives chStart. Full-height and
            // full-width lines always drag by body.
            if (shape != ISelected) {
                bool allow = true;
                if (OnSelecting)
                    OnSelecting(this, shape, allow);
                if (allow) {
                    ISelected = shape;
                    Repaint();
                    if (OnSelect)
                        OnSelect(this);
                }
            } else if (shape->Style != dlVertLine && shape->Style != dlHorzLine) {
                if (shape->StartHandle().contains(mouse))
                    IHandle = chStart;
                else if (shape->EndHandle().contains(mouse))
                    IHandle = chEnd;
            }
            // The listener may have refused the selection, leaving ISelected unchanged.
            if (shape != ISelected)
                IHandle = chNone;  // a vetoed selection does not drag
            c->setCancelMouse(true);
        } else {
            // A press on empty space drops the selection.
            if (ISelected) {
                ISelected = nullptr;
                Repaint();
            }
            if (FEnableDraw) {
                IDrawing = true;
                FromPoint = ToPoint = mouse;
                if (Style == dlPencil) {
                    IPoints.clear();
                    // The stroke keeps the pane axis current at the press, even if VertAxis
                    // changes while drawing.
                    FSelectedAxis = VertAxis;
                    const kit::Axis* v = FSelectedAxis ? FSelectedAxis : VertAxisOfTool();
                    if (HorizAxis() && v)
                        IPoints.push_back({HorizAxis()->calcPosPoint(e.x), v->calcPosPoint(e.y)});
                }
                c->updateOverlay();
                c->setCancelMouse(true);
            }
        }
        break;
    }
    case kit::MouseAction::Move:
        if (IDrawing || IHandle != chNone) {
            if (IDrawing) {
                ToPoint = mouse;
            } else if (IHandle == chStart) {
                FromPoint = mouse;
            } else if (IHandle == chEnd) {
                ToPoint = mouse;
            } else {
                // Moves by the step since the last move, then re-anchors. Example: IPoint (50,50),
                // mouse (53,48): both ends move by (3,-2).
                const QPoint d = mouse - IPoint;
                FromPoint += d;
                ToPoint += d;
                IPoint = mouse;
            }
            if (IDrawing && Style == dlPencil) {
                const kit::Axis* v = FSelectedAxis ? FSelectedAxis : VertAxisOfTool();
                if (HorizAxis() && v)
                    IPoints.push_back({HorizAxis()->calcPosPoint(e.x), v->calcPosPoint(e.y)});
            }
            c->setCancelMouse(true);
            // Records actual movement, so a press and release without a move leaves positions
            // untouched.
            IMoved = true;
            c->updateOverlay();
            if (OnDragLine)
                OnDragLine(this);
        } else if (FEnableSelect) {
            // Hovering over a handle of the selected drawing, or over any drawing, shows a sizing
            // cursor and consumes the move.
            if (ISelected && ISelected->Style != dlVertLine && ISelected->Style != dlHorzLine &&
                (ISelected->StartHandle().contains(mouse) || ISelected->EndHandle().contains(mouse))) {
                c->setChartCursor(kit::CursorId::SizeNESW);
                c->setCancelMouse(true);
            } else if (Clicked(e.x, e.y)) {
                c->setChartCursor(kit::CursorId::SizeAll);
                c->setCancelMouse(true);
            }
        }
        break;
    case kit::MouseAction::Up:
        if (IHandle != chNone && ISelected) {
            TDrawShape* s = ISelected;
            // Kept so stroke points can follow the start's shift below.
            const TFloatPoint oldStart = s->StartPos;
            // A body drag moves both ends; a handle moves one.
            const bool moveStart = IHandle == chStart || IHandle == chSeries;
            const bool moveEnd = IHandle == chEnd || IHandle == chSeries;
            if (IMoved) {
                if (moveStart) {
                    // Pixels back to axis values, with Y through the drawing's pane axis when it
                    // has one.
                    s->StartPos = ScreenPoint(FromPoint);
                    if (s->VertAxis)
                        s->StartPos.Y = s->VertAxis->calcPosPoint(FromPoint.y());
                }
                if (moveEnd) {
                    s->EndPos = ScreenPoint(ToPoint);
                    if (s->VertAxis)
                        s->EndPos.Y = s->VertAxis->calcPosPoint(ToPoint.y());
                }
                // A stroke moves with its points.
                if (IHandle == chSeries && s->Style == dlPencil)
                    for (TFloatPoint& p : s->Points) {
                        // Each stroke point moves by the start's change in axis values, e.g. start
                        // from (10, 5) to (12, 4) shifts every point by (2, -1).
                        p.X += s->StartPos.X - oldStart.X;
                        p.Y += s->StartPos.Y - oldStart.Y;
                    }
            }
            IHandle = chNone;
            Repaint();
            if (IMoved) {
                IMoved = false;
                if (OnDraggedLine)
                    OnDraggedLine(this);
            }
        } else if (IDrawing) {
            IDrawing = false;
            IHandle = chNone;
            IMoved = false;
            // A drag that returns to its start point creates nothing unless the style needs only
            // one click.
            if (SingleClickStyle(Style) || FromPoint != ToPoint) {
                TDrawShape* s = Add();
                s->Color = Pen.color;
                s->Style = Style;
                s->StartPos = ScreenPoint(FromPoint);
                if (SingleClickStyle(Style)) {
                    s->EndPos = s->StartPos;
                    // 40 axis units below the start; when an axis is set, the block below
                    // recomputes EndPos.Y from ToPoint.
                    s->EndPos.Y -= 40;
                } else {
                    s->EndPos = ScreenPoint(ToPoint);
                }
                // A stroke uses the axis captured at the press, other styles the tool's current
                // one.
                kit::Axis* axis = Style == dlPencil ? FSelectedAxis : VertAxis;
                if (axis) {
                    s->VertAxis = axis;
                    s->StartPos.Y = axis->calcPosPoint(FromPoint.y());
                    s->EndPos.Y = axis->calcPosPoint(ToPoint.y());
                }
                // Full-height and full-width lines need only one position.
                if (Style == dlVertLine || Style == dlHorzLine)
                    s->EndPos = s->StartPos;
                if (Style == dlPencil)
                    s->Points = IPoints;
                if (SelectNewLines)
                    ISelected = s;
                Repaint();
                if (OnNewLine)
                    OnNewLine(this);
            } else {
                // Nothing created: the overlay is refreshed so the rubber band disappears.
                c->updateOverlay();
            }
        }
        break;
    }
    // Runs after any action the tool left unconsumed: while drawing is on, the cursor shows the
    // current drawing style.
    if (!c->cancelMouse() && FEnableDraw) {
        switch (Style) {
        case dlUpArrow:
            c->setChartCursor(kit::CursorId::Slot6);
            break;
        case dlDownArrow:
            c->setChartCursor(kit::CursorId::Slot7);
            break;
        case dlLeftArrow:
            c->setChartCursor(kit::CursorId::Slot8);
            break;
        case dlRightArrow:
            c->setChartCursor(kit::CursorId::Slot9);
            break;
        default:
            c->setChartCursor(kit::CursorId::Slot5);
            break;
        }
        c->setCancelMouse(true);
    }
}
