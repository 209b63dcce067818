#include "UKivSelectorTool.h"

#include <cstdlib>

#include "KitAnnotationTool.h"
#include "KitCanvas.h"
#include "KitSeries.h"

TKivSelectorTool::TKivSelectorTool(kit::Chart* Chart) : kit::Tool(nullptr)
{
    setChart(Chart);
}

TKivSelectorTool::~TKivSelectorTool()
{
    FDestroying = true;
    FPart = {};
    if (chart() && FListener)
        chart()->removeSeriesListener(FListener);
}

void TKivSelectorTool::setChart(kit::Chart* Chart)
{
    if (chart() && FListener)
        chart()->removeSeriesListener(FListener);
    FListener = 0;
    kit::Tool::setChart(Chart);
    if (Chart)
        FListener = Chart->addSeriesListener([this](kit::SeriesEvent ev, kit::Series& s) {
            if (!FDestroying && ev == kit::SeriesEvent::ActiveChanged && Series() == &s)
                ClearSelection();
        });
}

void TKivSelectorTool::SetHandleSize(int Value)
{
    FHandleSize = Value;
    if (chart())
        chart()->repaintChart();
}

bool TKivSelectorTool::HasSelection() const
{
    return FPart.kind != kit::ClickedPartKind::None || FAnnotation != nullptr || FWall;
}

void TKivSelectorTool::ClearFields()
{
    FPart = {};
    FAnnotation = nullptr;
    FWall = false;
}

void TKivSelectorTool::SelectionChanged()
{
    if (FDestroying)
        return;
    if (chart())
        chart()->repaintChart();
    if (OnSelected)
        OnSelected(this);
}

void TKivSelectorTool::SetSeries(kit::Series* Value)
{
    if (Value != nullptr && Series() == Value)
        return;
    ClearFields();
    if (Value) {
        FPart.kind = kit::ClickedPartKind::Series;
        FPart.series = Value;
        FPart.pointIndex = -1;
    }
    SelectionChanged();
}

void TKivSelectorTool::SetWall(bool Value)
{
    if (Value == FWall && FPart.kind == kit::ClickedPartKind::None)
        return;
    ClearFields();
    FWall = Value;
    if (Value)
        FPart.kind = kit::ClickedPartKind::ChartRect;
    SelectionChanged();
}

void TKivSelectorTool::SetAnnotation(kit::AnnotationTool* Value)
{
    if (Value == FAnnotation && FPart.kind == kit::ClickedPartKind::None)
        return;
    ClearFields();
    FAnnotation = Value;
    SelectionChanged();
}

void TKivSelectorTool::ClearSelection()
{
    if (!HasSelection())
        return;
    ClearFields();
    SelectionChanged();
}

void TKivSelectorTool::StopDragging()
{
    IDragging = IDragged = IResizingChart = IResized = false;
}

bool TKivSelectorTool::ClickedCorner(int X, int Y) const
{
    return chart() && std::abs(X - chart()->width()) <= 8 && std::abs(Y - chart()->height()) <= 8;
}

void TKivSelectorTool::seriesRemoved(kit::Series* s)
{
    if (Series() == s)
        FPart = {};
}

QRect TKivSelectorTool::HandleRect() const
{
    if (chart() == nullptr)
        return {};
    if (FAnnotation)
        return FAnnotation->bounds();
    switch (FPart.kind) {
    case kit::ClickedPartKind::None: {
        const QRect r = chart()->rect().adjusted(FHandleSize, FHandleSize, -FHandleSize, -FHandleSize);
        return r.width() > 0 ? r : QRect();
    }
    case kit::ClickedPartKind::ChartRect:
        return chart()->chartRect();
    default:
        return {};
    }
}

void TKivSelectorTool::chartEvent(kit::DrawPhase Phase, kit::Canvas& c)
{
    if (Phase != kit::DrawPhase::AfterDraw || !DrawHandles)
        return;
    const QRect r = HandleRect();
    if (r.isNull())
        return;
    c.setPen(Pen);
    c.setBrush(Brush);
    const int h = FHandleSize;
    for (const QPoint p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        c.rectangle(QRect(p.x() - h, p.y() - h, 2 * h, 2 * h));
}

void TKivSelectorTool::mouseEvent(const kit::MouseEvent& e)
{
    kit::Chart* c = chart();
    if (c == nullptr || e.shift.doubleClick)
        return;
    switch (e.action) {
    case kit::MouseAction::Down:
        if (e.button != kit::MouseButton::Left)
            break;
        if (AllowResizeChart && ClickedCorner(e.x, e.y)) {
            IResizingChart = true;
            IResized = false;
            break;
        }
        IResizingChart = false;
        ClearFields();
        FPart = c->clickedPart(e.x, e.y);
        FWall = FPart.kind == kit::ClickedPartKind::ChartRect;
        SelectionChanged();
        break;
    case kit::MouseAction::Move:
        if (Cursor != kit::CursorId::Default) {
            const kit::ClickedPart part = c->clickedPart(e.x, e.y);
            if (part.kind != kit::ClickedPartKind::None && part.kind != kit::ClickedPartKind::ChartRect) {
                c->setChartCursor(Cursor);
                c->setCancelMouse(true);
            }
        }
        break;
    case kit::MouseAction::Up:
        if (IDragged && OnDragged)
            OnDragged(this);
        if (IResized && OnResized)
            OnResized(this);
        StopDragging();
        break;
    }
}
