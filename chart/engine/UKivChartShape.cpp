/*
 * Draws a shape whose body is one of three pictures, chosen by UpDown and moved down by that
 * picture's margin; horizontal-line shapes keep the kit's own drawing.
 */
#include "UKivChartShape.h"

TChartShapeEx::TChartShapeEx(kit::Chart* chart)
    : kit::ShapeSeries(chart)
{
}

TChartShapeEx::~TChartShapeEx() = default;

void TChartShapeEx::drawBody(kit::Canvas& c, const QRect& bounds)
{
    if (style == Style::HorizLine) {
        kit::ShapeSeries::drawBody(c, bounds);
        return;
    }
    const QPixmap* picture = &Bmp;
    int margin = Margin;
    if (UpDown >= 1) {
        picture = &UpBmp;
        margin = MarginUp;
    } else if (UpDown < 0) {
        picture = &DownBmp;
        margin = MarginDown;
    }
    // A null picture draws no body at all, not even the kit's default one.
    if (picture->isNull())
        return;
    c.draw(bounds.translated(0, margin), *picture);
}
