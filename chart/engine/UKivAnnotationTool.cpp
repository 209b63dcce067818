/*
 * Draws a text box on the chart after each paint and hands mouse events to the shared annotation
 * handler, hit-testing against the box computed from the shape and its font. Changing the text or
 * copying another tool repaints when a chart is attached.
 */
#include "UKivAnnotationTool.h"

#include "KitChart.h"

#include <algorithm>

QPoint TAnnotationCallout::CloserPoint(const QRect& R, QPoint P)
{
    // Clamps each coordinate into the rectangle: for R from (0,0) to (9,9), P (15,-3) gives (9,0).
    return QPoint(std::clamp(P.x(), R.left(), R.right()), std::clamp(P.y(), R.top(), R.bottom()));
}

TAnnotationExTool::TAnnotationExTool(kit::Chart* chart)
    : kit::Tool(chart)
{
}

TAnnotationExTool::~TAnnotationExTool() = default;

void TAnnotationExTool::Assign(const TAnnotationExTool& Source)
{
    FCallout = Source.FCallout;
    FShape = Source.FShape;
    if (chart())
        chart()->repaintChart();
}

void TAnnotationExTool::SetText(const QString& Value)
{
    if (Value == FShape.text)
        return;
    FShape.text = Value;
    if (chart())
        chart()->repaintChart();
}

QRect TAnnotationExTool::Bounds() const { return FShape.bounds(kit::TextMetrics(FShape.font)); }

bool TAnnotationExTool::Clicked(int X, int Y) const { return Bounds().contains(X, Y); }

void TAnnotationExTool::chartEvent(kit::DrawPhase Phase, kit::Canvas& c)
{
    if (Phase != kit::DrawPhase::AfterDraw)
        return;
    if (FShape.visible) {
        FShape.draw(c, Bounds());
        return;
    }
    // a hidden shape hides the box, not the text
    TTextShape text = FShape;
    text.visible = true;
    text.transparent = true;
    text.framePen.visible = false;
    text.draw(c, Bounds());
}

void TAnnotationExTool::mouseEvent(const kit::MouseEvent& e)
{
    AnnotationMouseEvent<TAnnotationExTool>(*this, FShape, Clicked(e.x, e.y), e, OnClick, OnDblClick);
}
