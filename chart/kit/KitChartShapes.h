#pragma once
// The chart's own boxes: the title and sub-title at its top, the foot and
// sub-foot at its bottom, the legend of its series and the title of an
// axis. Each is hidden until it is shown, and draws over the chart without
// taking room from the plot area. A box stands where the chart places it
// until it is given a place of its own (moveTo, as dragging it does).
#include "KitCanvas.h"
#include "KitTypes.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kit {

class Axis;
class Chart;

class ChartShape {
public:
    explicit ChartShape(Chart* chart);
    virtual ~ChartShape() = default;
    ChartShape(const ChartShape&) = delete;
    ChartShape& operator=(const ChartShape&) = delete;

    Chart* chart() const { return chart_; }
    // The look and the text: plain data, a change outside a paint calls
    // Chart::repaintChart(). shape.left and shape.top hold the place of its
    // own; shape.visible is the box's visibility.
    TextShape shape;
    bool visible() const { return shape.visible; }
    void setVisible(bool v);
    bool customPosition() const { return custom_; }
    // False: back to the place the chart gives it.
    void setCustomPosition(bool v);
    // Where the box lies now; null when it is hidden or shows nothing.
    QRect bounds() const;
    // Moves the box's top-left corner there, keeping its size; the place is
    // its own from then on.
    void moveTo(int left, int top);
    // Draws the box where bounds() puts it; nothing when it is hidden.
    virtual void draw(Canvas& c) const;

protected:
    // Its size now; empty when it shows nothing.
    virtual QSize extent() const;
    // Where the chart places a box of this size.
    virtual QPoint place(QSize size) const = 0;

    Chart* chart_;
    bool custom_ = false;
};

// A line of text above or below the plot area, centred on it: the title at
// the top with the sub-title below it, the foot near the bottom with the
// sub-foot below it. One with an empty text shows nothing.
class ChartTitle : public ChartShape {
public:
    enum class Kind { Title, SubTitle, Foot, SubFoot };
    ChartTitle(Chart* chart, Kind kind);
    Kind kind() const { return kind_; }

protected:
    QSize extent() const override;
    QPoint place(QSize size) const override;

private:
    Kind kind_;
};

// The titles of the chart's active series that have one, one row each with
// a square of the series' colour, at the top right of the plot area.
class ChartLegend : public ChartShape {
public:
    explicit ChartLegend(Chart* chart);
    void draw(Canvas& c) const override;

protected:
    QSize extent() const override;
    QPoint place(QSize size) const override;
};

// The title of an axis, beside its labels: a vertical axis' title is turned
// by its angle (degrees, counter-clockwise) and its bounds are those of the
// turned box. The standard left and right axes are never drawn, nor their
// titles.
class AxisTitle : public ChartShape {
public:
    AxisTitle(Chart* chart, Axis* axis);
    Axis* axis() const { return axis_; }
    int angle = 0;
    void draw(Canvas& c) const override;

protected:
    QSize extent() const override;
    QPoint place(QSize size) const override;

private:
    Axis* axis_;
};

} // namespace kit
