/*
 * Draws and drags a line fixed either to one axis value or to one end pixel of the axis.
 * StyleValue and LinePosition turn the style and value into a pixel; chartEvent draws the line
 * behind or in front of the series, and mouseEvent moves it. During a drag without DragRepaint the
 * frame leaves the line out and drawOverlay draws it at the mouse, so each move refreshes only the
 * overlay. A QTimer that alternates between two intervals makes the line blink.
 */
#include "UKivColorLineTool.h"

#include "KitAxis.h"
#include "KitCanvas.h"
#include "KitChart.h"
#include "UKivChartUtil.h"

#include <cmath>
#include <cstdlib>

namespace {

// The plain floating-point text of a value.
QString FloatText(double v) { return QString::fromStdString(platform::text::formatFloatGeneral(v)); }

} // namespace

// The timer is set up here but not started; SetBlink(true) starts it.
TColorLineToolEx::TColorLineToolEx(kit::Chart* chart)
    : kit::AxisTool(chart)
{
    FTimer.setInterval(3000);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { BlinkTick(); });
}

TColorLineToolEx::~TColorLineToolEx() { FTimer.stop(); }

void TColorLineToolEx::Assign(const TColorLineToolEx& Source)
{
    AllowDrag = Source.AllowDrag;
    DragRepaint = Source.DragRepaint;
    FDraw3D = Source.FDraw3D;
    FDrawBehind = Source.FDrawBehind;
    NoLimitDrag = Source.NoLimitDrag;
    FStyle = Source.FStyle;
    FValue = Source.FValue;
    setAxis(Source.axis());
    Repaint();
}

void TColorLineToolEx::Repaint()
{
    if (chart())
        chart()->repaintChart();
}

bool TColorLineToolEx::Horizontal() const { return axis() && !axis()->isVertical(); }

double TColorLineToolEx::StyleValue() const
{
    const kit::Axis* a = axis();
    switch (FStyle) {
    case clMaximum: return a->maximum();
    case clCenter: return (a->maximum() + a->minimum()) / 2;
    case clMinimum: return a->minimum();
    default: return FValue;
    }
}

int TColorLineToolEx::LinePosition() const
{
    const kit::Axis* a = axis();
    if (!a)
        return 0;
    if (FStyle == clStart)
        return a->iStartPos();
    if (FStyle == clEnd)
        return a->iEndPos();
    return a->calcPosValue(StyleValue());
}

double TColorLineToolEx::LimitValue(double AValue) const
{
    const kit::Axis* a = axis();
    if (!a)
        return AValue;
    // After the two swaps, end is taken as the pixel of the lower bound and start as that of the
    // upper. A horizontal axis flips the pair once and an inverted axis flips it once more, so a
    // horizontal inverted axis keeps the original order.
    int start = a->iStartPos(), end = a->iEndPos();
    if (!a->isVertical())
        std::swap(start, end);
    if (a->inverted())
        std::swap(start, end);
    const double lo = a->calcPosPoint(end);
    if (AValue < lo)
        return lo;
    const double hi = a->calcPosPoint(start);
    if (AValue > hi)
        return hi;
    return AValue;
}

bool TColorLineToolEx::Clicked(int x, int y) const
{
    if (!axis() || !chart())
        return false;
    // On a horizontal axis the line is vertical at x = p, so x is compared and y must lie inside
    // the chart rectangle; for example p = 200 accepts x from 195 to 205.
    const int p = LinePosition();
    const QRect r = chart()->chartRect();
    if (Horizontal())
        return std::abs(x - p) <= 5 && y >= r.top() && y <= r.bottom();
    return std::abs(y - p) <= 5 && x >= r.left() && x <= r.right();
}

void TColorLineToolEx::SetStyle(TColorLineStyleEx Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    Repaint();
}

void TColorLineToolEx::SetValue(double Value)
{
    FStyle = clCustom;
    // While dragging without DragRepaint, the value is stored without a repaint, because the
    // overlay shows the moving line.
    if (IDragging && !DragRepaint) {
        FValue = Value;
        return;
    }
    if (Value == FValue)
        return;
    FValue = Value;
    Repaint();
}

void TColorLineToolEx::SetDraw3D(bool Value)
{
    if (Value == FDraw3D)
        return;
    FDraw3D = Value;
    Repaint();
}

void TColorLineToolEx::SetDrawBehind(bool Value)
{
    if (Value == FDrawBehind)
        return;
    FDrawBehind = Value;
    Repaint();
}

void TColorLineToolEx::SetBlink(bool Value)
{
    if (Value == FBlink)
        return;
    FBlink = Value;
    if (Value) {
        FTimer.start();
    } else {
        FTimer.stop();
        Pen.color = Color;
        Repaint();
    }
}

void TColorLineToolEx::BlinkTick()
{
    SendToLogViewer(">>>>>>" + std::to_string(FTimer.interval()) + "|3000|" + std::to_string(Pen.color));
    // The timer interval doubles as the blink phase: after the 3-second normal phase the line
    // turns InvertColor for 1 second, then changes back.
    if (FTimer.interval() == 3000) {
        FTimer.setInterval(1000);
        Pen.color = InvertColor;
    } else {
        FTimer.setInterval(3000);
        Pen.color = Color;
    }
    Repaint();
}

void TColorLineToolEx::DrawLine(kit::Canvas& c, int p, bool Wide)
{
    const QRect r = chart()->chartRect();
    c.setPen(Pen);
    // A horizontal axis gets a top-to-bottom line; otherwise Wide stretches the row from x = 0 to
    // the chart's full width instead of the chart rectangle.
    if (Horizontal())
        c.line(p, r.top(), p, r.bottom());
    else if (Wide)
        c.line(0, p, chart()->width(), p);
    else
        c.line(r.left(), p, r.right(), p);
}

void TColorLineToolEx::chartEvent(kit::DrawPhase Phase, kit::Canvas& c)
{
    kit::Axis* a = axis();
    if (!a || !chart())
        return;
    // A draggable line with limits is clamped on every paint, so a change of range pulls its
    // stored value back into view.
    if (AllowDrag && !NoLimitDrag)
        FValue = LimitValue(FValue);
    const int p = LinePosition();
    // A line outside the axis's pixel span is not drawn; clStart and clEnd lie on the span's ends
    // and skip this check.
    if (FStyle != clStart && FStyle != clEnd) {
        const int lo = std::min(a->iStartPos(), a->iEndPos()), hi = std::max(a->iStartPos(), a->iEndPos());
        if (p < lo || p > hi)
            return;
    }
    c.setPen(Pen);
    c.setTransparentText(true);
    const QRect r = chart()->chartRect();
    // The back phase draws only when DrawBehind or Draw3D is set, so a Draw3D line that is not
    // behind is drawn in both phases.
    if (Phase == kit::DrawPhase::BeforeSeries) {
        if (!FDrawBehind && !FDraw3D)
            return;
        if (!Horizontal()) {
            const int x0 = r.left() + 2;
            const kit::Font saved = c.font();
            const kit::HAlign savedAlign = c.textAlign();
            c.setTextAlign(kit::HAlign::Left);
            c.font().color = Pen.color;
            if (ValueVisible)
                c.textOut(x0, p, FloatText(FValue));
            if (TextVisible) {
                c.font().sizePt = FontSize;
                const QString text = QString::fromStdString(Text);
                // Top positions sit one text height plus the pen width above the line: with p =
                // 100, a height of 12 and a width of 1, the text starts at row 89.
                const int above = p + 2 - c.textHeight(QStringLiteral("국")) - Pen.width;
                const int right = r.right() - c.textWidth(text) - 10;
                switch (TextPos) {
                case clLeftTop: c.textOut(x0, above, text); break;
                case clLeftBottom: c.textOut(x0, p + 2, text); break;
                case clRightTop: c.textOut(right, above, text); break;
                case clRightBottom: c.textOut(right, p + 2, text); break;
                }
            }
            c.setFont(saved);
            c.setTextAlign(savedAlign);
        }
        DrawLine(c, p, false);
        return;
    }
    // the front phase; a line being dragged is drawn in the overlay instead
    if (IDragging && !DragRepaint)
        return;
    if (!FDrawBehind)
        DrawLine(c, p, WideColorLine);
}

void TColorLineToolEx::drawOverlay(kit::Canvas& c)
{
    if (IDragging && !DragRepaint && axis() && chart())
        DrawLine(c, LinePosition(), WideColorLine);
}

void TColorLineToolEx::mouseEvent(const kit::MouseEvent& e)
{
    kit::Axis* a = axis();
    kit::Chart* ch = chart();
    if (!AllowDrag || !a || !ch)
        return;
    switch (e.action) {
    case kit::MouseAction::Down:
        if (e.button != kit::MouseButton::Left)
            return;
        // Only a left press within Clicked's tolerance starts a drag.
        IDragging = Clicked(e.x, e.y);
        if (IDragging) {
            ch->setCancelMouse(true);
            if (!DragRepaint)
                ch->repaintChart(); // the line leaves the frame and follows in the overlay
            if (OnBeginDragLine)
                OnBeginDragLine(this);
        }
        return;
    case kit::MouseAction::Move:
        if (IDragging) {
            // The mouse pixel along the axis's direction becomes a value, which is clamped unless
            // NoLimitDrag is set.
            double v = a->calcPosPoint(Horizontal() ? e.x : e.y);
            if (!NoLimitDrag)
                v = LimitValue(v);
            bool changed = false;
            if (DragRepaint) {
                SetValue(v);
            } else if (FStyle == clStart || FStyle == clEnd || v != StyleValue()) {
                FStyle = clCustom;
                FValue = v;
                changed = true;
            }
            ch->setCancelMouse(true);
            if (OnDragLine)
                OnDragLine(this);
            if (changed)
                ch->updateOverlay();
            return;
        }
        if (Clicked(e.x, e.y)) {
            ch->setChartCursor(Horizontal() ? kit::CursorId::SplitHorizontal : kit::CursorId::SplitVertical);
            ch->setCancelMouse(true);
        }
        return;
    case kit::MouseAction::Up:
        if (!IDragging)
            return;
        // The full repaint puts the line back into the frame after the overlay-only drag.
        if (!DragRepaint) {
            ch->repaintChart();
            ch->updateOverlay();
        }
        if (InternalOnEndDragLine)
            InternalOnEndDragLine(this);
        if (OnEndDragLine)
            OnEndDragLine(this);
        // IDragging is cleared after the end callbacks, so Dragging() still reads true inside
        // them.
        IDragging = false;
        return;
    }
}
