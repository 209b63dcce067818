/*
 * Sizes, places and draws the chart's own boxes. bounds() takes the size from the subclass's
 * extent() and the position either from shape.left and shape.top, when the box has a place of its
 * own, or from the subclass's place(). Setters that change what shows call the chart's
 * markDirty(). Nothing is cached: a sub-title's place reads the title's bounds, a foot's reads the
 * sub-foot's, and the legend reads the chart's series list on every call.
 */
#include "KitChartShapes.h"

#include "KitAxis.h"
#include "KitChart.h"
#include "KitSeries.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTransform>
#include <algorithm>

namespace kit {

// ---- any box ----

ChartShape::ChartShape(Chart* chart) : chart_(chart)
{
    // Every box starts hidden, centred and unclipped; the legend then switches to left-aligned
    // text.
    shape.visible = false;
    shape.textAlign = HAlign::Center;
    shape.clipText = false;
}

// An unchanged value returns early, so markDirty() runs only on a real change.
void ChartShape::setVisible(bool v)
{
    if (shape.visible == v)
        return;
    shape.visible = v;
    if (chart_)
        chart_->markDirty();
}

void ChartShape::setCustomPosition(bool v)
{
    if (custom_ == v)
        return;
    custom_ = v;
    if (chart_)
        chart_->markDirty();
}

QSize ChartShape::extent() const
{
    return shape.extent(TextMetrics(shape.font));
}

QRect ChartShape::bounds() const
{
    if (!shape.visible || chart_ == nullptr)
        return {};
    const QSize size = extent();
    if (size.isEmpty())
        return {};
    // Example: a 50x14 box with a place of its own at (5, 8) gives QRect(5, 8, 50, 14), whatever
    // place() would say.
    return QRect(custom_ ? QPoint(shape.left, shape.top) : place(size), size);
}

void ChartShape::moveTo(int left, int top)
{
    // The early return needs custom_ already set: a box at the chart's place moved to those same
    // numbers still becomes custom and marks the frame dirty.
    if (custom_ && shape.left == left && shape.top == top)
        return;
    custom_ = true;
    shape.left = left;
    shape.top = top;
    if (chart_)
        chart_->markDirty();
}

void ChartShape::draw(Canvas& c) const
{
    const QRect r = bounds();
    if (!r.isNull())
        shape.draw(c, r);
}

// ---- titles and foots ----

ChartTitle::ChartTitle(Chart* chart, Kind kind) : ChartShape(chart), kind_(kind) {}

QSize ChartTitle::extent() const
{
    // An empty text gives an empty size, so bounds() is null and draw() paints nothing.
    return shape.text.isEmpty() ? QSize() : ChartShape::extent();
}

QPoint ChartTitle::place(QSize size) const
{
    const QRect r = chart_->chartRect();
    // Centred on the plot area: chartRect left 10, right 209 and width 50 give x = 10 + (200 - 50)
    // / 2 = 85.
    const int x = r.left() + (r.right() - r.left() + 1 - size.width()) / 2;
    constexpr int gap = 2;
    // The partner a sub-title goes below and a foot goes above, where the
    // chart placed it.
    auto placed = [](const ChartTitle& t) { return t.customPosition() ? QRect() : t.bounds(); };
    switch (kind_) {
    case Kind::Title:
        return QPoint(x, gap);
    case Kind::SubTitle: {
        const QRect title = placed(chart_->title());
        // A title whose bottom row is 20 puts the sub-title's top at 23.
        return QPoint(x, title.isNull() ? gap : title.bottom() + 1 + gap);
    }
    case Kind::SubFoot:
        return QPoint(x, chart_->height() - gap - size.height());
    case Kind::Foot: {
        const QRect sub = placed(chart_->subFoot());
        // Without a placed sub-foot, the foot sits 2 pixels above the chart's bottom edge.
        const int bottom = sub.isNull() ? chart_->height() : sub.top();
        return QPoint(x, bottom - gap - size.height());
    }
    }
    return QPoint(x, gap);
}

// ---- legend ----

namespace {

template <class Fn> void forEachLegendRow(const Chart& chart, Fn fn)
{
    for (int i = 0; i < chart.seriesCount(); ++i) {
        const Series* s = chart.series(i);
        // extent() and draw() both use this filter, so the box height always matches the rows
        // drawn.
        if (s->active() && !s->title.isEmpty())
            fn(*s);
    }
}

int framePenWidth(const TextShape& shape)
{
    // A frame pen that draws takes at least 1 pixel, even when its width is 0.
    return shape.framePen.draws() ? std::max(1, shape.framePen.width) : 0;
}

} // namespace

ChartLegend::ChartLegend(Chart* chart) : ChartShape(chart)
{
    shape.textAlign = HAlign::Left;
}

QSize ChartLegend::extent() const
{
    const TextMetrics m(shape.font);
    const int lh = m.height(QString());
    int rows = 0, w = 0;
    forEachLegendRow(*chart_, [&](const Series& s) {
        ++rows;
        w = std::max(w, m.width(s.title));
    });
    if (rows == 0)
        return {};
    const int pen = framePenWidth(shape);
    const int symbol = lh + 4; // the square and the gap after it
    // Example: widest title 40, line height 14, margins 2 all round, pen 1: width 40 + 18 + 4 + 2
    // = 64; three rows give 42 + 4 + 2 = 48.
    return QSize(w + symbol + shape.margins.left() + shape.margins.right() + 2 * pen,
                 rows * lh + shape.margins.top() + shape.margins.bottom() + 2 * pen);
}

QPoint ChartLegend::place(QSize size) const
{
    const QRect r = chart_->chartRect();
    return QPoint(r.right() - 3 - size.width(), r.top() + 4);
}

void ChartLegend::draw(Canvas& c) const
{
    const QRect r = bounds();
    if (r.isNull())
        return;
    // A copy with no text draws only the frame and background; the rows are drawn over it.
    TextShape box = shape;
    box.text.clear();
    box.draw(c, r);
    const int pen = framePenWidth(shape);
    const int lh = TextMetrics(shape.font).height(QString());
    const int x = r.left() + pen + shape.margins.left();
    int y = r.top() + pen + shape.margins.top();
    c.setFont(shape.font);
    c.setTextAlign(HAlign::Left);
    c.setTransparentText(true);
    c.setPen(Pen{});
    forEachLegendRow(*chart_, [&](const Series& s) {
        // The square is lh - 4 on a side, 2 pixels below the row top; the text starts at lh + 4
        // from x.
        const QRect square(x, y + 2, lh - 4, lh - 4);
        c.setBrush(Brush{s.color, false});
        c.rectangle(square);
        c.textOut(x + lh + 4, y, s.title);
        y += lh;
    });
}

// ---- axis titles ----

namespace {

QTransform turn(int angle)
{
    QTransform t;
    // Qt's y axis points down, so a negative angle turns counter-clockwise on screen.
    t.rotate(-angle);
    return t;
}

bool drawnAxis(const Axis& a)
{
    return a.visible && a.role() != Axis::Role::Left && a.role() != Axis::Role::Right;
}

} // namespace

AxisTitle::AxisTitle(Chart* chart, Axis* axis) : ChartShape(chart), axis_(axis)
{
    angle = axis->isVertical() ? 90 : 0;
}

QSize AxisTitle::extent() const
{
    if (shape.text.isEmpty() || !drawnAxis(*axis_))
        return {};
    const QSize flat = ChartShape::extent();
    if (angle % 360 == 0)
        return flat;
    // The turned box's bounding rectangle, so at 90 degrees width and height trade places.
    return turn(angle).mapRect(QRect(QPoint(0, 0), flat)).size();
}

QPoint AxisTitle::place(QSize size) const
{
    constexpr int gap = 2;
    const QRect labels = axis_->labelArea();
    if (axis_->isVertical())
        return QPoint(labels.right() + 1 + gap, (axis_->iStartPos() + axis_->iEndPos() + 1 - size.height()) / 2);
    const QRect r = chart_->chartRect();
    const int x = r.left() + (r.right() - r.left() + 1 - size.width()) / 2;
    if (axis_->otherSide())
        return QPoint(x, labels.top() - gap - size.height());
    return QPoint(x, labels.bottom() + 1 + gap);
}

void AxisTitle::draw(Canvas& c) const
{
    if (angle % 360 == 0) {
        ChartShape::draw(c);
        return;
    }
    const QRect r = bounds();
    if (r.isNull())
        return;
    // The box is drawn upright into a picture of its own, which is turned
    // and placed on the chart.
    const QSize flat = ChartShape::extent();
    // A transparent start keeps the corners outside the turned box see-through.
    QImage upright(flat, QImage::Format_ARGB32_Premultiplied);
    upright.fill(Qt::transparent);
    {
        QPainter p(&upright);
        Canvas box(p);
        box.reset(shape.font);
        shape.draw(box, QRect(QPoint(0, 0), flat));
    }
    // FastTransformation turns without smoothing; the picture fills r, which bounds() gave from
    // the turned size.
    c.draw(r, QPixmap::fromImage(upright.transformed(turn(angle), Qt::FastTransformation)));
}

} // namespace kit
