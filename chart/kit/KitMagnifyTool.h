#pragma once
// The magnifier: while active, a width x height lens centred on the mouse
// shows the chart's frame under it, each pixel `scale` times as wide and
// as high. It is drawn in the overlay, so moving it renders no frame; a
// frame rendered while it shows refreshes the lens.
#include "KitTool.h"

#include <QRect>

namespace kit {

class MagnifyTool : public Tool {
public:
    explicit MagnifyTool(Chart* chart = nullptr) : Tool(chart) {}
    int width = 150, height = 150, left = -150, top = 0;
    int scale = 2;
    // Shows or hides the lens; renders no frame.
    void setActive(bool v) override;
    // Centres the lens on (x, y).
    void moveTo(int x, int y);
    QRect lensRect() const { return QRect(left, top, width, height); }
    // The frame pixels the lens shows: width / scale x height / scale,
    // centred where the lens is.
    QRect sourceRect() const;

protected:
    void chartEvent(DrawPhase phase, Canvas& c) override;
    void mouseEvent(const MouseEvent& e) override;
    void drawOverlay(Canvas& c) override;
    // The lens leaves with the mouse.
    void mouseLeft() override;

private:
    void updateLens();
};

} // namespace kit
