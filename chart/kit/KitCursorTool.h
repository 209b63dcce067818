#pragma once
// The cross-hair: a horizontal and a vertical line at a position kept in
// axis values, drawn in the overlay.
#include "KitTool.h"
#include "KitTypes.h"

#include <QPoint>
#include <QRect>
#include <functional>

namespace kit {

class CursorTool : public SeriesTool {
public:
    enum class Style { Horizontal, Vertical, Both };
    enum class Line { None, Horizontal, Vertical, Both };

    explicit CursorTool(Chart* chart = nullptr);

    Style style = Style::Both;
    bool followMouse = false;
    int clickTolerance = 3;
    int horizSize = 0, vertSize = 0; // half lengths in pixels; 0: across the area
    Pen pen;
    bool useChartRect = false;

    double xValue() const { return xValue_; }
    double yValue() const { return yValue_; }
    // A changed value recomputes the pixel position and raises onChange
    // with index -1.
    void setXValue(double v);
    void setYValue(double v);
    void setStyle(Style s);
    QPoint screenPoint() const { return point_; } // (-1, -1) until computed
    // Values at the pixel; a line being dragged alone changes only its value.
    void calcValuePositions(int x, int y);
    // Only converts the stored values to pixels (nothing before any value
    // was set: the point stays at (-1, -1)).
    void calcScreenPositions();
    Line clicked(int x, int y) const;
    Line dragging() const { return dragging_; }
    // The area the lines span.
    QRect toolArea() const;

    void setActive(bool v) override; // overlay only: no frame render
    void setSeries(Series* s) override;

    std::function<void(CursorTool&, int x, int y, double xv, double yv, Series*, int index)> onChange;
    std::function<void(QRect&)> onGetAxisRect;

protected:
    void chartEvent(DrawPhase phase, Canvas& c) override;
    void mouseEvent(const MouseEvent& e) override;
    void drawOverlay(Canvas& c) override;
    Axis* horizontalAxis() const;
    Axis* verticalAxis() const;

private:
    void changed(int index);
    double xValue_ = 0, yValue_ = 0;
    QPoint point_{-1, -1};
    bool hasValues_ = false;
    Line dragging_ = Line::None;
};

} // namespace kit
