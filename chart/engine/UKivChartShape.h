#pragma once
// A chart shape whose body is a picture chosen by an up/down state: the up
// picture from state 1 on, the down picture below 0, the neutral one at 0,
// each stretched into the shape's rectangle and moved down by its own
// margin. The line style keeps the kit's line; the shape's text is drawn
// over the picture.
#include <QPixmap>

#include "KitSeriesKinds.h"

class TChartShapeEx : public kit::ShapeSeries {
public:
    explicit TChartShapeEx(kit::Chart* chart = nullptr);
    ~TChartShapeEx() override;

    int UpDown = 0;
    QPixmap Bmp, UpBmp, DownBmp;
    int Margin = 0, MarginUp = 0, MarginDown = 0;

protected:
    void drawBody(kit::Canvas& c, const QRect& bounds) override;
};
