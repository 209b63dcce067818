// The canvas's lines: the line, polyline and arrow primitives, a line cut
// to the parts of a render's region it crosses, and the two ways a line
// reaches the pixels without the painter's stroker: the rows of a wide
// round-capped pen (learnt once per pen from one drawing of it) and the
// pattern of a one-pixel pen along a row or a column (learnt from the
// painter's own drawings), written straight into the frame image.
#include "KitCanvasInternal.h"

#include <array>
#include <cmath>
#include <tuple>

namespace kit {

using namespace detail;

namespace {
// The pixels of a wide solid line drawn left to right (or top to bottom):
// per row across the line (column of a vertical one) its offset from the
// line and the offsets of its first and last pixel from the line's two
// ends. Found once per pen by drawing one; empty where a row's pixels are
// not one run.
struct LineSpan {
    int across, fromStart, fromEnd;
};

const std::vector<LineSpan>& wideLineSpans(CanvasCache& cache, const Pen& p, bool vertical)
{
    // The pixels do not depend on the colour.
    const Pen key{0, p.width, p.style, p.cap, true};
    thread_local std::vector<std::tuple<Pen, bool, std::vector<LineSpan>>> known;
    for (const auto& [pen, v, spans] : known)
        if (pen == key && v == vertical)
            return spans;
    // A line long enough that its ends lie apart, away from the probe's edges.
    const int w = std::max(1, p.width);
    const int margin = 2 * w + 4, length = 4 * w + 8;
    const int along = 2 * margin + length + 1, across = 2 * margin + 1;
    QImage probe(vertical ? across : along, vertical ? along : across, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        const QPen qp = cache.pen(key);
        QPainter painter(&probe);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(qp);
        if (vertical)
            painter.drawLine(margin, margin, margin, margin + length);
        else
            painter.drawLine(margin, margin, margin + length, margin);
    }
    std::vector<LineSpan> spans;
    bool runs = true;
    for (int a = 0; a < across && runs; ++a) {
        int first = -1, last = -1, count = 0;
        for (int b = 0; b < along; ++b) {
            if (qAlpha(vertical ? probe.pixel(a, b) : probe.pixel(b, a)) == 0)
                continue;
            if (first < 0)
                first = b;
            last = b;
            ++count;
        }
        if (first < 0)
            continue;
        runs = count == last - first + 1 && first > 0 && last < along - 1 && a > 0 && a < across - 1;
        spans.push_back({a - margin, first - margin, last - (margin + length)});
    }
    if (!runs)
        spans.clear();
    // Pens are few (a chart's separators, tools' lines): the table stays small.
    if (known.size() >= 64)
        known.clear();
    known.emplace_back(key, vertical, std::move(spans));
    return std::get<2>(known.back());
}

// Wide round-capped pens (the default cap) are stroked by the raster engine
// as a path with curves at every draw; the same pixels of a straight line
// are a few rows, known from one drawing of the pen. (Flat and square caps
// have a line rasteriser of their own whose ends vary with the length.)
// False where the painter must stroke.
bool roundWide(const Pen& pen) { return pen.width >= 2 && pen.style == PenStyle::Solid && pen.cap == PenCap::Round; }

bool fillWideLine(QPainter& painter, CanvasCache& cache, const Pen& pen, const QLine& l)
{
    if (!roundWide(pen))
        return false;
    const bool vertical = l.x1() == l.x2();
    if (vertical ? l.y2() - l.y1() < pen.width : l.y1() != l.y2() || l.x2() - l.x1() < pen.width)
        return false;
    if (painter.deviceTransform().type() != QTransform::TxNone)
        return false;
    const std::vector<LineSpan>& spans = wideLineSpans(cache, pen, vertical);
    if (spans.empty())
        return false;
    const QColor colour = toQColor(pen.color);
    for (const LineSpan& s : spans) {
        if (vertical)
            painter.fillRect(QRect(QPoint(l.x1() + s.across, l.y1() + s.fromStart),
                                   QPoint(l.x1() + s.across, l.y2() + s.fromEnd)),
                             colour);
        else
            painter.fillRect(QRect(QPoint(l.x1() + s.fromStart, l.y1() + s.across),
                                   QPoint(l.x2() + s.fromEnd, l.y1() + s.across)),
                             colour);
    }
    return true;
}

// The length in pixels after which a thin pen's dash pattern repeats (the
// dash patterns of the pen styles, in pixels at width 1); 1 for solid pens;
// 0 where it is not known (wide dashed pens).
int dashPeriod(const Pen& p)
{
    if (p.style == PenStyle::Solid)
        return 1;
    if (p.width > 1)
        return 0;
    switch (p.style) {
    case PenStyle::Dot: return 3;
    case PenStyle::Dash: return 6;
    case PenStyle::DashDot: return 9;
    case PenStyle::DashDotDot: return 12;
    default: return 0;
    }
}

// The pixels of a one-pixel pen drawn along a row or a column: the offsets
// from the line's first point that are drawn repeat every `period` pixels,
// up to and including the last point. Learnt once per pen and direction from
// the painter's own drawing of a line of every length up to three periods;
// period 0 (the painter draws) where any of them comes out otherwise.
struct ThinPattern {
    int period = 0;
    std::array<bool, 12> on{};
};

const ThinPattern& thinPattern(CanvasCache& cache, const Pen& p, bool vertical, bool backwards)
{
    // The pixels do not depend on the colour.
    const Pen key{0, std::min(p.width, 1), p.style, p.cap, true};
    thread_local std::vector<std::tuple<Pen, int, ThinPattern>> known;
    const int direction = int(vertical) * 2 + int(backwards);
    for (const auto& [pen, d, pattern] : known)
        if (pen == key && d == direction)
            return pattern;
    ThinPattern pattern;
    pattern.period = dashPeriod(key);
    const int period = pattern.period;
    constexpr int kMargin = 4;
    const QPen& qp = cache.pen(key);
    // Draws a line of `length` + 1 pixels and reads which of them came out
    // (by their offset from the first point); false when anything else was
    // drawn or a pixel is not the pen's colour.
    const auto probe = [&](int length, std::array<bool, 40>& drawn) {
        const int along = length + 2 * kMargin + 1, across = 2 * kMargin + 1;
        QImage image(vertical ? across : along, vertical ? along : across, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(qp);
            const int a = backwards ? kMargin + length : kMargin, b = backwards ? kMargin : kMargin + length;
            if (vertical)
                painter.drawLine(kMargin, a, kMargin, b);
            else
                painter.drawLine(a, kMargin, b, kMargin);
        }
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                if (qAlpha(px) == 0)
                    continue;
                const int along = vertical ? y : x, other = vertical ? x : y;
                const int k = backwards ? kMargin + length - along : along - kMargin;
                if (other != kMargin || k < 0 || k > length || px != 0xFF000000u)
                    return false;
                drawn[std::size_t(k)] = true;
            }
        return true;
    };
    if (period > 0) {
        std::array<bool, 40> drawn{};
        bool same = probe(3 * period, drawn);
        for (int k = 0; k < period; ++k)
            pattern.on[std::size_t(k)] = drawn[std::size_t(k)];
        for (int length = 0; same && length <= 3 * period; ++length) {
            drawn.fill(false);
            same = probe(length, drawn);
            for (int k = 0; same && k <= length; ++k)
                same = drawn[std::size_t(k)] == pattern.on[std::size_t(k % period)];
        }
        if (!same)
            pattern.period = 0;
    }
    if (known.size() >= 64)
        known.clear();
    known.emplace_back(key, direction, pattern);
    return std::get<2>(known.back());
}

// A one-pixel line along a row or a column, into an image of 32-bit pixels
// at full opacity without a transform: the pixels the painter would draw
// (its dashes in step from the line's first point, as thinPattern learnt
// them), written directly within the clip. The raster engine walks a dotted
// line dot by dot, and a clip by span tables. False where the painter must
// draw.
bool writeThinLine(QImage* image, CanvasCache& cache, const Pen& pen, const QLine& l, const QRect* clipRect,
                   const QRegion& baseClip)
{
    if (pen.width > 1 || (l.x1() != l.x2() && l.y1() != l.y2()))
        return false;
    if (!image)
        return false;
    const bool vertical = l.x1() == l.x2() && l.y1() != l.y2();
    const int first = vertical ? l.y1() : l.x1(), last = vertical ? l.y2() : l.x2();
    const bool backwards = last < first;
    const ThinPattern& pattern = thinPattern(cache, pen, vertical, backwards);
    if (pattern.period == 0)
        return false;
    QRect bounds = image->rect();
    if (clipRect)
        bounds = meet(bounds, *clipRect);
    const quint32 pixel = colourPixel(pen.color);
    uchar* bits = const_cast<uchar*>(image->constBits());
    const qsizetype stride = image->bytesPerLine();
    const int across = vertical ? l.x1() : l.y1();
    const auto write = [&](const QRect& area) {
        const QRect part = meet(area, bounds);
        if (part.isEmpty() || across < (vertical ? part.left() : part.top())
            || across > (vertical ? part.right() : part.bottom()))
            return;
        const int from = std::max(std::min(first, last), vertical ? part.top() : part.left());
        const int to = std::min(std::max(first, last), vertical ? part.bottom() : part.right());
        if (from > to)
            return;
        const int period = pattern.period;
        // The pixel at offset k from the first point shows when on[k mod
        // period]: each shown offset of the period is written along the
        // line a period apart.
        auto* origin = reinterpret_cast<quint32*>(bits + (vertical ? 0 : across) * stride) + (vertical ? across : 0);
        const qsizetype step = vertical ? stride / qsizetype(sizeof(quint32)) : 1;
        for (int j = 0; j < period; ++j) {
            if (!pattern.on[std::size_t(j)])
                continue;
            // The first a >= from with a = first + j (forwards) or
            // first - j (backwards), modulo the period.
            const int residue = backwards ? first - j : first + j;
            const int a0 = from + ((residue - from) % period + period) % period;
            quint32* p = origin + qsizetype(a0) * step;
            for (int a = a0; a <= to; a += period, p += step * period)
                *p = pixel;
        }
    };
    if (baseClip.isEmpty())
        write(bounds);
    else
        for (const QRect& r : baseClip)
            write(r);
    return true;
}
} // namespace

void Canvas::line(int x0, int y0, int x1, int y1)
{
    const SettleVectorState settle;
    if (!pen_.draws())
        return;
    const QRect bounds =
        penBounds(QRect(QPoint(std::min(x0, x1), std::min(y0, y1)), QPoint(std::max(x0, x1), std::max(y0, y1))), pen_);
    if (recorder_)
        record(bounds, mix(mixRect(kLine, QRect(QPoint(x0, y0), QPoint(x1, y1))), penDigest()));
    if (hidden(bounds))
        return;
    if (pen_.width <= 1
        && writeThinLine(frameImage(), *cache_, pen_, QLine(x0, y0, x1, y1), hasClipRect_ ? &clipRect_ : nullptr,
                         baseClip_))
        return;
    applyClip();
    applyPen();
    if (baseClip_.isEmpty()) {
        if (!fillWideLine(painter_, *cache_, pen_, QLine(x0, y0, x1, y1)))
            painter_.drawLine(x0, y0, x1, y1);
        return;
    }
    std::vector<QLine>& pieces = cache_->segments();
    piecesInBaseClip(x0, y0, x1, y1, pieces);
    if (pieces.size() == 1) {
        if (!fillWideLine(painter_, *cache_, pen_, pieces[0]))
            painter_.drawLine(pieces[0]);
    } else if (!pieces.empty()) {
        if (!roundWide(pen_)) {
            painter_.drawLines(pieces.data(), int(pieces.size()));
        } else {
            // The pieces do not overlap: one at a time draws the same.
            for (const QLine& piece : pieces)
                if (!fillWideLine(painter_, *cache_, pen_, piece))
                    painter_.drawLine(piece);
        }
    }
}

namespace {
// Moves the start of the span a -> b (a <= b when 'up', else a >= b) to the
// last whole dash period before lo (or after hi when going down), and its end
// to hi (or lo): the pixels inside [lo, hi] stay as drawn from a.
void trimSpan(int& a, int& b, int lo, int hi, int period)
{
    if (a <= b) {
        if (a < lo)
            a += (lo - a) / period * period;
        b = std::min(b, hi);
    } else {
        if (a > hi)
            a -= (a - hi) / period * period;
        b = std::max(b, lo);
    }
}
} // namespace

void Canvas::piecesInBaseClip(int x0, int y0, int x1, int y1, std::vector<QLine>& pieces) const
{
    // A render of part of the frame draws grid and axis lines across the
    // whole chart; the raster engine would walk every pixel (every dot of a
    // dotted line) and drop it at the clip. Horizontal and vertical lines
    // are cut to the parts of the clip they cross instead, each piece
    // starting a whole number of dash periods from the line's start so that
    // its dashes stay in phase. The pieces do not overlap (no pixel is
    // blended twice).
    pieces.clear();
    const int period = (x0 != x1 && y0 != y1) ? 0 : dashPeriod(pen_);
    if (period == 0) {
        pieces.emplace_back(x0, y0, x1, y1);
        return;
    }
    const bool horizontal = y0 == y1;
    const int m = std::max(1, pen_.width) + 2;
    // The spans along the line of the clip's rectangles it crosses (with
    // the pen's reach around them), joined where they touch.
    std::vector<std::pair<int, int>> spans;
    spans.reserve(8);
    for (const QRect& r : baseClip_) {
        const QRect b = r.adjusted(-m, -m, m, m);
        if (horizontal ? (y0 >= b.top() && y0 <= b.bottom()) : (x0 >= b.left() && x0 <= b.right()))
            spans.emplace_back(horizontal ? b.left() : b.top(), horizontal ? b.right() : b.bottom());
    }
    std::sort(spans.begin(), spans.end());
    const int lo = horizontal ? std::min(x0, x1) : std::min(y0, y1);
    const int hi = horizontal ? std::max(x0, x1) : std::max(y0, y1);
    for (std::size_t i = 0; i < spans.size();) {
        int first = spans[i].first, last = spans[i].second;
        // Spans closer than a dash period would give overlapping pieces.
        for (++i; i < spans.size() && spans[i].first <= last + period; ++i)
            last = std::max(last, spans[i].second);
        if (last < lo || first > hi)
            continue;
        int a = horizontal ? x0 : y0, b = horizontal ? x1 : y1;
        trimSpan(a, b, first, last, period);
        if (horizontal)
            pieces.emplace_back(a, y0, b, y0);
        else
            pieces.emplace_back(x0, a, x0, b);
    }
}

void Canvas::polyline(std::span<const QPoint> pts)
{
    const SettleVectorState settle;
    if (pts.size() < 2 || !pen_.draws())
        return;
    const QRect bounds = penBounds(pointsBounds(pts), pen_);
    if (recorder_) {
        std::size_t d = mix(kPolyline, penDigest());
        for (const QPoint& p : pts)
            d = mix(mix(d, std::size_t(p.x())), std::size_t(p.y()));
        record(bounds, d);
    }
    if (culled(bounds))
        return;
    if (pen_.width > 1 && pen_.style == PenStyle::Solid && painter_.opacity() >= 1.0) {
        // Wide solid lines as separate segments with flat ends: the raster
        // engine fills each segment's band directly, where a polyline goes
        // through the path stroker (joins, an outline of the whole line,
        // and a fill of that outline), about 20 times dearer. Only the
        // small bevel wedges at the corners are left out. A translucent
        // line keeps the stroker: its segments would overlap twice blended.
        Pen flat = pen_;
        flat.cap = PenCap::Flat;
        painter_.setPen(cache_->pen(flat));
        penApplied_ = false;
        std::vector<QLine>& segments = cache_->segments();
        segments.clear();
        for (std::size_t i = 1; i < pts.size(); ++i)
            segments.emplace_back(pts[i - 1], pts[i]);
        painter_.drawLines(segments.data(), int(segments.size()));
        return;
    }
    applyPen();
    painter_.drawPolyline(pts.data(), int(pts.size()));
}

void Canvas::arrow(QPoint from, QPoint to, int headWidth, int headHeight, bool filled)
{
    line(from.x(), from.y(), to.x(), to.y());
    const double dx = to.x() - from.x(), dy = to.y() - from.y();
    const double len = std::hypot(dx, dy);
    if (len <= 0)
        return;
    const double ux = dx / len, uy = dy / len;
    const double bx = to.x() - ux * headHeight, by = to.y() - uy * headHeight;
    const double hw = headWidth / 2.0;
    const QPoint head[3] = {to, QPoint(roundPixel(bx - uy * hw), roundPixel(by + ux * hw)),
                            QPoint(roundPixel(bx + uy * hw), roundPixel(by - ux * hw))};
    if (filled) {
        polygon(head);
    } else {
        line(head[1].x(), head[1].y(), to.x(), to.y());
        line(head[2].x(), head[2].y(), to.x(), to.y());
    }
}

} // namespace kit
