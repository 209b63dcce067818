/*
 * Shows a text tip for the series point under a resting mouse. Every mouse move restarts a
 * single-shot delay timer; when it fires, delayElapsed finds the topmost active series point under
 * the last mouse position and asks onGetText for its text. A non-empty text is shown and starts a
 * single-shot hide timer. Moving onto another point, leaving the chart, deactivation or removal of
 * the tip's series hide it at once. tipRect places the box beside the mouse inside the widget.
 */
#include "KitMarksTipTool.h"

#include "KitCanvas.h"
#include "KitChart.h"
#include "KitSeries.h"

#include <algorithm>

namespace kit {

namespace {
constexpr int kTipOffset = 12; // the box's distance from the mouse
}

MarksTipTool::MarksTipTool(Chart* chart)
    : Tool(chart)
{
    // Single-shot: restarting the delay on each move makes the tip appear only once the mouse
    // rests.
    delay_.setSingleShot(true);
    hide_.setSingleShot(true);
    // The timers themselves are the context objects, so the connections end with the timer
    // members.
    QObject::connect(&delay_, &QTimer::timeout, &delay_, [this] { delayElapsed(); });
    QObject::connect(&hide_, &QTimer::timeout, &hide_, [this] { hideTip(); });
}

void MarksTipTool::setActive(bool v)
{
    if (v == active())
        return;
    setActiveFlag(v);
    if (!v)
        hideTip();
}

std::pair<Series*, int> MarksTipTool::pointAt(QPoint p) const
{
    Chart* c = chart();
    if (!c)
        return {nullptr, -1};
    // From the last series to the first: a later series counts as on top.
    for (int k = c->seriesCount() - 1; k >= 0; --k) {
        Series* s = c->series(k);
        if (!s->active())
            continue;
        const int i = s->clicked(p.x(), p.y());
        if (i >= 0)
            return {s, i};
    }
    return {nullptr, -1};
}

void MarksTipTool::mouseEvent(const MouseEvent& e)
{
    if (e.action != MouseAction::Move)
        return;
    mouse_ = QPoint(e.x, e.y);
    // A move within the same point keeps the tip; any other point, or none, hides it.
    if (shown_) {
        const auto [s, i] = pointAt(mouse_);
        if (s != tipSeries_ || i != tipIndex_)
            hideTip();
    }
    // Negative delays count as 0.
    delay_.start(std::max(0, mouseDelayMs));
}

void MarksTipTool::delayElapsed()
{
    // Stopping also covers a direct call that comes before the timer fires.
    delay_.stop();
    if (!active() || !chart())
        return;
    const auto [s, i] = pointAt(mouse_);
    if (!s)
        return;
    // Without onGetText the text is empty, so no tip.
    const QString text = onGetText ? onGetText(*this, s, i) : QString();
    if (text.isEmpty())
        return;
    text_ = text;
    tipSeries_ = s;
    tipIndex_ = i;
    shown_ = true;
    hide_.start(std::max(0, hideDelayMs));
    chart()->updateOverlay();
}

void MarksTipTool::hideTip()
{
    // The hide timer stops even when no tip is shown.
    hide_.stop();
    if (!shown_)
        return;
    shown_ = false;
    tipSeries_ = nullptr;
    tipIndex_ = -1;
    if (chart())
        chart()->updateOverlay();
}

void MarksTipTool::seriesRemoved(Series* s)
{
    if (s == tipSeries_)
        hideTip();
}

QRect MarksTipTool::tipRect() const
{
    if (!shown_ || !chart())
        return {};
    TextShape shape;
    shape.text = text_;
    shape.framePen = Pen{};
    const QSize size = shape.extent(TextMetrics(shape.font));
    // Example: mouse (500, 300), box 80 wide, widget 540 wide: left = min(512, 460) = 460. A box
    // wider than the widget starts at 0.
    int left = mouse_.x() + kTipOffset, top = mouse_.y() + kTipOffset;
    // kept inside the widget
    left = std::max(0, std::min(left, chart()->width() - size.width()));
    top = std::max(0, std::min(top, chart()->height() - size.height()));
    return QRect(QPoint(left, top), size);
}

void MarksTipTool::drawOverlay(Canvas& c)
{
    if (!shown_)
        return;
    TextShape shape;
    shape.text = text_;
    shape.framePen = Pen{};
    shape.brush = Brush{0xE1FFFF};
    // tipRect measures the same text and frame pen, so the box fits the text drawn here.
    shape.draw(c, tipRect());
}

} // namespace kit
