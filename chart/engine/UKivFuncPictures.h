#pragma once
// The pictures chart functions draw (the pass and fail stamps and the buy
// and sell pictures of the 30-minute stamp in their pane's corners, the
// rising dragon and the diver of the diver box), drawn by the library
// itself at their catalogue sizes on a transparent background, so that what
// is white around the artwork never covers the chart.
#include <QImage>
#include <QPixmap>
#include <QSize>

#include <string_view>

// The size of the picture of that name; an empty size for an unknown name.
QSize FunctionPictureSize(std::string_view Name);
// The picture as the library draws it (ARGB); a null image for an unknown
// name.
QImage DrawFunctionPicture(std::string_view Name);
// The picture, drawn once per application and shared; a null pixmap for an
// unknown name.
const QPixmap& FunctionPicture(std::string_view Name);
