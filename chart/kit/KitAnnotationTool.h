#pragma once
// A text box on the chart at a left-top pixel position, with a callout kept
// as state, a click event and a hover cursor.
#include "KitCanvas.h"
#include "KitTool.h"

#include <QPoint>
#include <QRect>
#include <functional>

namespace kit {

struct Callout {
    bool visible = false;
    double x = 0, y = 0, z = 0;
    // The point of r nearest to p.
    static QPoint closerPoint(const QRect& r, QPoint p);
};

class AnnotationTool : public Tool {
public:
    explicit AnnotationTool(Chart* chart = nullptr);
    TextShape& shape() { return shape_; }
    const TextShape& shape() const { return shape_; }
    Callout& callout() { return callout_; }
    // Computed from the shape now; needs no paint.
    QRect bounds() const;
    bool clicked(int x, int y) const;
    // A mouse down inside the bounds, any button.
    std::function<void(AnnotationTool&, const MouseEvent&)> onClick;

protected:
    // AfterDraw: the box and its text when the shape is visible.
    void chartEvent(DrawPhase phase, Canvas& c) override;
    // onClick; on hover the shape's cursor, cancelling the chart's handling,
    // when that cursor is not the default one.
    void mouseEvent(const MouseEvent& e) override;

private:
    TextShape shape_;
    Callout callout_;
};

} // namespace kit
