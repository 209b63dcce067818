#pragma once
// A text box drawn on a chart, with click and double-click events and a hover
// highlight: moving onto a box that has its own cursor shows that cursor and
// makes the text bold, moving off makes it normal again.
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

#include "KitCanvas.h"
#include "KitChart.h"
#include "KitTool.h"
#include "KitTypes.h"

// The box and its text (position, auto-size, clipping, margins, font, cursor).
using TTextShape = kit::TextShape;

// The arrow from the box to a point; kept as state, hidden and never drawn.
struct TAnnotationCallout {
    double XPosition = 0, YPosition = 0, ZPosition = 0;
    bool Visible = false;
    // The point of the rectangle R nearest to P.
    static QPoint CloserPoint(const QRect& R, QPoint P);
};

// The mouse behaviour shared by the annotation and legend tools. Down: a hit
// raises OnClick, with the double-click flag also OnDblClick, and makes the
// font bold. Move, only when the shape has a cursor of its own: inside, the
// chart shows that cursor, its further handling is cancelled and the font is
// bold; outside, the font is normal. Up: nothing. The chart is repainted
// when the bold state changes.
template <class Sender>
using TAnnotationClickEvent =
    std::function<void(Sender* Tool, kit::MouseButton Button, const kit::ShiftState& Shift, int X, int Y)>;

template <class Sender>
void AnnotationMouseEvent(Sender& Tool, TTextShape& Shape, bool Hit, const kit::MouseEvent& e,
    const TAnnotationClickEvent<Sender>& OnClick, const TAnnotationClickEvent<Sender>& OnDblClick)
{
    kit::Chart* chart = Tool.chart();
    const bool wasBold = Shape.font.bold;
    switch (e.action) {
    case kit::MouseAction::Down:
        if (Hit && OnClick)
            OnClick(&Tool, e.button, e.shift, e.x, e.y);
        if (Hit && e.shift.doubleClick && OnDblClick)
            OnDblClick(&Tool, e.button, e.shift, e.x, e.y);
        if (Hit)
            Shape.font.bold = true;
        break;
    case kit::MouseAction::Move:
        if (Shape.cursor == kit::CursorId::Default || !chart)
            return;
        if (Hit) {
            chart->setChartCursor(Shape.cursor);
            chart->setCancelMouse(true);
            Shape.font.bold = true;
        } else {
            Shape.font.bold = false;
        }
        break;
    case kit::MouseAction::Up:
        return;
    }
    if (chart && Shape.font.bold != wasBold)
        chart->repaintChart();
}

class TAnnotationExTool;
using TAnnotationExClick = TAnnotationClickEvent<TAnnotationExTool>;

class TAnnotationExTool : public kit::Tool {
public:
    explicit TAnnotationExTool(kit::Chart* chart = nullptr);
    ~TAnnotationExTool() override;

    // Copies the callout and the shape.
    void Assign(const TAnnotationExTool& Source);

    TTextShape& Shape() { return FShape; }
    const TTextShape& Shape() const { return FShape; }
    TAnnotationCallout& Callout() { return FCallout; }
    const QString& Text() const { return FShape.text; }
    void SetText(const QString& Value);
    // The box: at the shape's left and top, sized to the text (auto-size)
    // or to the shape's width and height.
    QRect Bounds() const;
    bool Clicked(int X, int Y) const;

    TAnnotationExClick OnClick, OnDblClick;

protected:
    // After the chart is drawn: the box with its text, or only the text when
    // the shape (the box) is hidden.
    void chartEvent(kit::DrawPhase Phase, kit::Canvas& c) override;
    void mouseEvent(const kit::MouseEvent& e) override;

private:
    TAnnotationCallout FCallout;
    TTextShape FShape;
};
