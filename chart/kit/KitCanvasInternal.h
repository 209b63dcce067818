#pragma once
// What the canvas's own units share (KitCanvas.cpp, KitCanvasPixels.cpp,
// KitCanvasLines.cpp, KitCanvasText.cpp), and the kit's other files do not
// include: the small helpers every primitive runs, kept inline here so that
// they stay inlined in each unit, and the direct pixel writers' entry points.
#include "KitCanvas.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <algorithm>
#include <span>

namespace kit::detail {

// ---- Digests of what a primitive draws (the records of a render) ----

inline std::size_t mix(std::size_t h, std::size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)); }
inline std::size_t mixRect(std::size_t h, const QRect& r)
{
    return mix(mix(mix(mix(h, std::size_t(r.left())), std::size_t(r.top())), std::size_t(r.right())),
               std::size_t(r.bottom()));
}
enum ItemKind : std::size_t { kText = 1, kLine, kPolyline, kPolygon, kRectangle, kFill, kEllipse, kPixmap };

// ---- Rectangles ----

inline QRect pointsBounds(std::span<const QPoint> pts)
{
    int l = pts[0].x(), r = l, t = pts[0].y(), b = t;
    for (const QPoint& p : pts) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    return QRect(QPoint(l, t), QPoint(r, b));
}
// a & b as QRect's operator& gives it for normalised rectangles (empty
// where they do not meet), and whether they meet, without a call into the
// library (a good part of a thin line's cost in a render of part of the
// frame).
inline QRect meet(const QRect& a, const QRect& b)
{
    return QRect(QPoint(std::max(a.left(), b.left()), std::max(a.top(), b.top())),
                 QPoint(std::min(a.right(), b.right()), std::min(a.bottom(), b.bottom())));
}
inline bool meets(const QRect& a, const QRect& b)
{
    return std::max(a.left(), b.left()) <= std::min(a.right(), b.right())
           && std::max(a.top(), b.top()) <= std::min(a.bottom(), b.bottom());
}
// The rectangles' bounds, without a call per rectangle.
inline QRect rectsBounds(std::span<const QRect> rects)
{
    int left = rects[0].left(), top = rects[0].top(), right = rects[0].right(), bottom = rects[0].bottom();
    for (const QRect& r : rects) {
        left = std::min(left, r.left());
        top = std::min(top, r.top());
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}
// Where a shape drawn with the pen can leave pixels: its box and the pen's
// width on every side.
inline QRect penBounds(const QRect& r, const Pen& pen)
{
    const int pw = std::max(1, pen.width);
    return r.adjusted(-pw, -pw, pw, pw);
}

// ---- Pixels written directly (KitCanvasPixels.cpp) ----

// The pixel of a colour in a 32-bit image, as toQColor(c).rgba() (clNone:
// 0), without a QColor: a few operations the processor does for many
// columns at once.
inline quint32 colourPixel(Color c)
{
    const quint32 pixel = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    return c == clNone ? 0u : pixel;
}

// The image of 32-bit pixels the painter draws into without a transform,
// at full opacity, over what is there: what it draws there can be written
// or copied into the pixels directly. Null otherwise.
QImage* plainImage(QPainter& painter);

// The raster engine fills a rectangle a row at a time, a call per row: for
// the narrow columns of bars nearly all of the cost. Into a plain image
// (plainImage) an opaque colour over anything is the colour's pixel:
// written here directly, within the clip (the clip rectangle, when there is
// one, cut to the base clip, when there is one). False where the painter
// must fill.
bool fillInImage(QImage* image, std::span<const QRect> rects, Color c, const QRect* clipRect,
                 const QRegion& baseClip);
// fillInImage of rectangles of their own colours, each over those before it.
bool fillEachInImage(QImage* image, std::span<const QRect> rects, std::span<const Color> colours,
                     const QRect* clipRect, const QRegion& baseClip);

// Whether the processor has the stores that write pixel columns row by row
// (and the tests have not turned them off).
bool columnRowsAvailable();
// One-pixel columns side by side from x = left on (Canvas::fillColumns),
// all with a colour, of which `drawnColumns` are drawn within `bounds`,
// written row by row into a plain image within the clip where that pays.
// False (nothing written) where they must be filled as rectangles.
bool writeColumnsInImage(QImage* image, int left, std::span<const int> tops, std::span<const int> bottoms,
                         std::span<const Color> colours, const QRect& bounds, int drawnColumns,
                         const QRect* clipRect, const QRegion& baseClip);

} // namespace kit::detail
