/*
 * Draws, hit-tests and measures each concrete series kind on top of the Series base: lines,
 * candles, volume bars, areas, high-low bands, pointers, images, bars and shapes. The drawing
 * paths map points with the mappings captured at the start of the paint (paintX, paintY). The hit
 * tests and rectangle helpers go through the axes' current mappings (calcXPos, calcYPos) and look
 * only at the index range hitRange gives, widened by one neighbour where segments matter. Dense
 * data is thinned per pixel column: PolylineBuffer keeps at most four points of a column, candles
 * in one column merge into one, and volume bars in one column draw as one. Kinds with extra value
 * lists add them in their constructors, so the lists' order is fixed before any point exists.
 */
#include "KitSeriesKinds.h"

#include "KitAxis.h"
#include "KitChart.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Distance from p to the segment a-b, in pixels.
double segmentDistance(QPoint p, QPoint a, QPoint b)
{
    // The point is projected onto the segment as a fraction t of its length, clamped to the ends;
    // a zero-length segment leaves t at 0, the distance to a. Example: a=(0,0), b=(10,0), p=(5,3)
    // gives t=0.5 and a distance of 3; p=(14,3) clamps t to 1 and measures to b, 5.
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    double t = 0;
    if (len2 > 0)
        t = std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2, 0.0, 1.0);
    const double cx = a.x() + t * dx - p.x(), cy = a.y() + t * dy - p.y();
    return std::sqrt(cx * cx + cy * cy);
}

// Squared distance, so callers compare it with the squared tolerance and take no root.
double pointDistance2(QPoint a, QPoint b)
{
    const double dx = a.x() - b.x(), dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

// The pixels of the segments from point i to its neighbours, of a line of
// `count` points at these pixels.
template <class Pixel>
QRect segmentExtent(int i, int count, Pixel pixel)
{
    // QRect(p, p) is the one-pixel box of the point; each neighbour that exists widens it, so the
    // first and last points take in only one segment.
    const QPoint p = pixel(i);
    QRect r(p, p);
    for (const int j : {i - 1, i + 1})
        if (j >= 0 && j < count) {
            const QPoint q = pixel(j);
            r.setLeft(std::min(r.left(), q.x()));
            r.setRight(std::max(r.right(), q.x()));
            r.setTop(std::min(r.top(), q.y()));
            r.setBottom(std::max(r.bottom(), q.y()));
        }
    return r;
}

// The line hit test shared by the line kinds: the nearer end point of the
// first segment within the tolerance.
int lineClicked(const Series& s, int x, int y, std::pair<int, int> range)
{
    const int n = s.count();
    if (n == 0)
        return -1;
    // The range grows by one point each way, so a segment entering it from a neighbour outside is
    // still tested.
    const int first = std::max(0, range.first - 1), last = std::min(n - 1, range.second + 1);
    const QPoint p(x, y);
    // A single candidate has no segment: only a hit within the tolerance of the point itself
    // counts.
    if (first == last) {
        const QPoint a(s.calcXPos(first), s.calcYPos(first));
        return pointDistance2(a, p) <= Series::kClickTolerance * Series::kClickTolerance ? first : -1;
    }
    // Segments are tried left to right and the first within 3 px wins, even if a later one passes
    // closer; the index returned is its nearer end, the left one on a tie.
    for (int i = first + 1; i <= last; ++i) {
        const QPoint a(s.calcXPos(i - 1), s.calcYPos(i - 1));
        const QPoint b(s.calcXPos(i), s.calcYPos(i));
        if (segmentDistance(p, a, b) <= Series::kClickTolerance)
            return pointDistance2(p, a) <= pointDistance2(p, b) ? i - 1 : i;
    }
    return -1;
}

// The base row of a bar or area: the origin's row, or without an origin the
// axis' edge at its minimum end.
int baseRow(const Axis* a, bool useOrigin, double origin)
{
    // Without an axis the base is row 0.
    if (!a)
        return 0;
    if (useOrigin)
        return a->calcPosValue(origin);
    return a->inverted() ? a->iStartPos() : a->iEndPos();
}

// Columns x - w/2 .. x - w/2 + w - 1 between two rows, both included.
QRect barColumns(int x, int width, int row0, int row1)
{
    // Example: x=100 and width 4 give columns 98..101, width 3 gives 99..101, and a width of 0 or
    // less still gives one column. The rows are ordered, so either may be the top.
    const int w = std::max(1, width);
    const int left = x - w / 2;
    return QRect(QPoint(left, std::min(row0, row1)), QPoint(left + w - 1, std::max(row0, row1)));
}

// The topmost candidate whose rectangle, grown by the tolerance, holds (x, y).
template <class RectOf>
int rectClicked(std::pair<int, int> range, int x, int y, RectOf rectOf)
{
    const int t = Series::kClickTolerance;
    // Walks from the last candidate down, so where rectangles overlap, the one drawn later and on
    // top is returned.
    for (int i = range.second; i >= range.first; --i)
        if (rectOf(i).adjusted(-t, -t, t, t).contains(x, y))
            return i;
    return -1;
}

} // namespace

// ---- PolylineBuffer ----

void PolylineBuffer::reset()
{
    out_.clear();
    // A zero count makes the next add start a fresh column.
    count_ = 0;
}

void PolylineBuffer::add(QPoint p)
{
    // A new pixel column closes the previous one before this point is counted.
    if (count_ > 0 && p.x() != last_.x())
        flushColumn();
    // The first four points are kept in case the column stays that short.
    if (count_ < 4)
        first_[count_] = p;
    // low_ holds the smallest y (topmost on screen) and high_ the largest, each with its order in
    // the column; only a strictly smaller or larger y replaces them, so the first of equals stays.
    if (count_ == 0 || p.y() < low_.y()) {
        low_ = p;
        lowOrder_ = count_;
    }
    if (count_ == 0 || p.y() > high_.y()) {
        high_ = p;
        highOrder_ = count_;
    }
    last_ = p;
    ++count_;
}

void PolylineBuffer::flushColumn()
{
    // A column of up to four points goes out unchanged.
    if (count_ <= 4) {
        out_.insert(out_.end(), first_, first_ + count_);
    } else {
        // first, the extremes in their order, last
        out_.push_back(first_[0]);
        const int lastOrder = count_ - 1;
        struct Pick {
            int order;
            QPoint p;
        } picks[2] = {{lowOrder_, low_}, {highOrder_, high_}};
        // The extremes go out in the order they came, so the line still passes through both. One
        // that is the column's first point (order 0, the starting prev), its last, or the same as
        // the other pick is skipped, since first and last are always written. Example: ten points
        // with the smallest y at order 3 and the largest at 7 give first, 3, 7, last; with the
        // smallest at order 0, first, 7, last.
        if (picks[0].order > picks[1].order)
            std::swap(picks[0], picks[1]);
        int prev = 0;
        for (const auto& pk : picks) {
            if (pk.order != prev && pk.order != lastOrder) {
                out_.push_back(pk.p);
                prev = pk.order;
            }
        }
        out_.push_back(last_);
    }
    count_ = 0;
}

std::span<const QPoint> PolylineBuffer::finish()
{
    if (count_ > 0)
        flushColumn();
    // The span views out_, so it stays valid only until the next reset or add.
    return out_;
}

// ---- FastLineSeries ----

void FastLineSeries::drawAllPoints(Canvas& c, int first, int last)
{
    // One colour for the whole line: nothing draws without a drawing pen or with a clear series
    // colour.
    if (!pen.draws() || color == clNone)
        return;
    buffer_.reset();
    for (int i = first; i <= last; ++i)
        buffer_.add(QPoint(paintX(x(i)), paintY(y(i))));
    Pen p = pen;
    p.color = color;
    c.setPen(p);
    const auto pts = buffer_.finish();
    // A single point becomes a zero-length line so it still shows as a dot.
    if (pts.size() == 1)
        c.line(pts[0].x(), pts[0].y(), pts[0].x(), pts[0].y());
    else
        c.polyline(pts);
}

int FastLineSeries::clicked(int x, int y) const { return lineClicked(*this, x, y, hitRange(x, 0)); }

bool FastLineSeries::pointExtent(int i, QRect& r) const
{
    // For partial renders: the box of the point and its segments to the neighbours, in the mapping
    // of the last paint.
    r = segmentExtent(i, count(), [this](int j) { return QPoint(paintX(x(j)), paintY(y(j))); });
    return true;
}

// ---- LineSeries ----

void LineSeries::drawAllPoints(Canvas& c, int first, int last)
{
    if (!pen.draws())
        return;
    Pen p = pen;
    // flush emits the buffered run in its colour; a clear colour skips the run, though its last
    // point still starts the next one.
    auto flush = [&](Color runColor) {
        const auto pts = buffer_.finish();
        if (runColor == clNone || pts.empty())
            return;
        p.color = runColor;
        c.setPen(p);
        if (pts.size() == 1)
            c.line(pts[0].x(), pts[0].y(), pts[0].x(), pts[0].y());
        else
            c.polyline(pts);
    };
    buffer_.reset();
    QPoint prev(paintX(x(first)), paintY(y(first)));
    buffer_.add(prev);
    // Segment i-1..i takes the colour of point i, so the first run's colour is that of first+1, or
    // with one point, that point's own.
    Color runColor = resolveColor(first < last ? first + 1 : first);
    for (int i = first + 1; i <= last; ++i) {
        const QPoint pt(paintX(x(i)), paintY(y(i)));
        const Color segColor = resolveColor(i);
        // On a colour change the run ends at the previous point and the new run starts from it, so
        // the two polylines join. Example: points first+1..first+4 coloured red, red, blue, blue
        // draw first..first+2 in red and first+2..first+4 in blue.
        if (segColor != runColor) {
            flush(runColor);
            buffer_.reset();
            buffer_.add(prev);
            runColor = segColor;
        }
        buffer_.add(pt);
        prev = pt;
    }
    flush(runColor);
}

int LineSeries::clicked(int x, int y) const { return lineClicked(*this, x, y, hitRange(x, 0)); }

bool LineSeries::pointExtent(int i, QRect& r) const
{
    r = segmentExtent(i, count(), [this](int j) { return QPoint(paintX(x(j)), paintY(y(j))); });
    return true;
}

// ---- CandleSeries ----

CandleSeries::CandleSeries(Chart* chart)
    : Series(chart)
{
    // Close is the main value; open, high and low are extra lists in this order, the order
    // appendWithValuesInFill fills them.
    open_ = &addValueList(QStringLiteral("Open"));
    high_ = &addValueList(QStringLiteral("High"));
    low_ = &addValueList(QStringLiteral("Low"));
}

int CandleSeries::insertOHLC(double x, double open, double high, double low, double close)
{
    // addPoint places the candle by X; each set then tells the chart of the point unless a fill
    // has already recorded a change.
    const int i = addPoint(x, close);
    open_->set(i, open);
    high_->set(i, high);
    low_->set(i, low);
    return i;
}

Color CandleSeries::candleColor(int i) const
{
    const double o = open(i), c = close(i);
    if (o > c)
        return downColor;
    if (o < c)
        return upColor;
    // Equal open and close take the direction from the previous close. Example: a previous close
    // of 10 with open and close at 9 gives downColor.
    if (i > 0 && close(i - 1) > c)
        return downColor;
    return upColor;
}

QRect CandleSeries::bodyRect(int i, int width) const
{
    const int w = std::max(0, width);
    // The width splits into w/2 columns left of the centre and the rest to the right, both ends
    // included, so the body is w+1 columns wide: width 5 spans x-2..x+3. This rectangle uses the
    // axes' mappings and serves the hit test.
    const int w1 = w / 2, w2 = w - w1;
    const int x = calcXPos(i);
    const int yo = calcYPosValue(open(i)), yc = calcYPosValue(close(i));
    return QRect(QPoint(x - w1, std::min(yo, yc)), QPoint(x + w2, std::max(yo, yc)));
}

void CandleSeries::drawCandle(Canvas& c, int i, Color color, int width, int bodyTransparency)
{
    drawCandleAt(c, paintX(x(i)), Ohlc{open(i), high(i), low(i), close(i)}, color, width, bodyTransparency);
}

void CandleSeries::drawAllPoints(Canvas& c, int first, int last)
{
    for (int i = first; i <= last;) {
        const int px = paintX(x(i));
        int j = i;
        // j runs over the following candles that map to the same pixel column.
        while (j < last && paintX(x(j + 1)) == px)
            ++j;
        if (j == i) {
            drawPoint(c, i);
            ++i;
            continue;
        }
        // A merged candle opens with the first, closes with the last and spans the highest high
        // and lowest low; its colour follows candleColor's rule, using the close before the group.
        // Example: three candles in one column, the first opening at 10 and the last closing at
        // 12, draw one up candle from 10 to 12.
        Ohlc v{open(i), high(i), low(i), close(j)};
        for (int k = i + 1; k <= j; ++k) {
            v.high = std::max(v.high, high(k));
            v.low = std::min(v.low, low(k));
        }
        Color color = upColor;
        if (v.open > v.close || (v.open == v.close && i > 0 && close(i - 1) > v.close))
            color = downColor;
        // Merged candles are drawn opaque at candleWidth.
        drawCandleAt(c, px, v, color, candleWidth, 0);
        i = j + 1;
    }
}

void CandleSeries::drawCandleAt(Canvas& c, int x, const Ohlc& v, Color color, int width, int bodyTransparency)
{
    const int w = std::max(0, width);
    // Same body geometry as bodyRect, but at a given pixel column and through the paint mapping.
    const int w1 = w / 2, w2 = w - w1;
    const int yo = paintY(v.open), yc = paintY(v.close);
    const QRect body(QPoint(x - w1, std::min(yo, yc)), QPoint(x + w2, std::max(yo, yc)));
    const int yh = paintY(v.high), yl = paintY(v.low);
    const int top = std::min(yh, yl), bottom = std::max(yh, yl);
    // Wicks are one-pixel columns drawn only where the high or low reaches beyond the body, so
    // they never overdraw it.
    if (top < body.top())
        c.fillRect(QRect(QPoint(x, top), QPoint(x, body.top() - 1)), color);
    if (bottom > body.bottom())
        c.fillRect(QRect(QPoint(x, body.bottom() + 1), QPoint(x, bottom)), color);
    if (bodyTransparency > 0) {
        QPainter& p = c.painter();
        const qreal old = p.opacity();
        // Opacity is scaled rather than set, and restored afterwards: transparency 40 under
        // opacity 1 gives 0.6; the value is clamped to 0..100.
        p.setOpacity(old * (1.0 - std::clamp(bodyTransparency, 0, 100) / 100.0));
        c.fillRect(body, color);
        p.setOpacity(old);
    } else {
        c.fillRect(body, color);
    }
}

void CandleSeries::drawPoint(Canvas& c, int i) { drawCandle(c, i, candleColor(i), candleWidth, 0); }

int CandleSeries::clicked(int x, int y) const
{
    // hitRange widens by candleWidth so a candle whose body covers x is a candidate; later candles
    // are tried first.
    const auto [first, last] = hitRange(x, candleWidth);
    const int t = kClickTolerance;
    for (int i = last; i >= first; --i) {
        if (bodyRect(i, candleWidth).adjusted(-t, -t, t, t).contains(x, y))
            return i;
        // Failing the body, the wick counts within the tolerance of its column and of its ends.
        const int xc = calcXPos(i);
        const int yh = calcYPosValue(high(i)), yl = calcYPosValue(low(i));
        if (std::abs(x - xc) <= t && y >= std::min(yh, yl) - t && y <= std::max(yh, yl) + t)
            return i;
    }
    return -1;
}

// ---- VolumeSeries ----

int VolumeSeries::basePixel() const { return baseRow(vertAxis(), useOrigin, origin); }

// The bar's width is the pen width, from the point's row to the base row, in the axes' mapping.
QRect VolumeSeries::barRect(int i) const { return barColumns(calcXPos(i), pen.width, calcYPos(i), basePixel()); }

void VolumeSeries::drawPoint(Canvas& c, int i)
{
    // paintBase_ comes from drawAllPoints, so this draws correctly only inside a paint that went
    // through it.
    c.fillRect(barColumns(paintX(x(i)), pen.width, paintY(y(i)), paintBase_), resolveColor(i));
}

void VolumeSeries::drawAllPoints(Canvas& c, int first, int last)
{
    // Set before the empty check so the base is this paint's even when no bar is in range.
    paintBase_ = basePixel();
    if (first > last)
        return;
    // Bars that fall in one pixel column are drawn as one: the one farthest
    // from the base (the first of equals), in the colour of the column's
    // last bar. Worked out without a branch per bar: in a dense chart the
    // columns change at no pattern the processor could foresee.
    const int base = paintBase_;
    paintPositions(first, last, xs_, ys_);
    const std::size_t n = xs_.size();
    // One-pixel bars left to right that fill a quarter of their span or
    // more go to the canvas as its pixel columns, gaps included.
    const int left = xs_.front(), span = xs_.back() - left + 1;
    // Example: 100 one-pixel bars over 300 columns give 300 <= 400 and take the dense path; over
    // 500 columns they do not. Columns must also be in order, since the dense path indexes them
    // from the leftmost.
    if (std::max(1, pen.width) == 1 && span >= 64 && std::size_t(span) <= 4 * n
        && std::is_sorted(xs_.begin(), xs_.end())) {
        drawDenseColumns(c, first, left, span);
        return;
    }
    columns_.resize(n);
    Column* column = columns_.data();
    // Each written Column holds its column's state so far and the column's last bar overwrites it
    // with the final one, so no closing step is needed.
    int px = xs_[0], top = ys_[0], reach = std::abs(top - base);
    *column = {px, top, first};
    for (std::size_t k = 1; k < n; ++k) {
        const int nx = xs_[k], t = ys_[k], r = std::abs(t - base);
        const bool same = nx == px;
        // column moves to a new slot only when the pixel column changes.
        column += !same;
        // top stays where the new bar is no farther from the base (as a
        // mask: a conditional here would be compiled as a branch; the
        // distance carried along keeps the chain from bar to bar short)
        const int keep = -int(same & (reach >= r));
        // keep is all bits set in the same column when the kept bar reaches at least as far, else
        // 0, so a tie keeps the earlier bar. Example: base 200, tops 150 then 140 in one column
        // reach 50 and 60; keep is 0 and top becomes 140.
        top = (top & keep) | (t & ~keep);
        reach = (reach & keep) | (r & ~keep);
        px = nx;
        *column = {px, top, first + int(k)};
    }
    const std::size_t count = std::size_t(column - columns_.data()) + 1;
    rects_.resize(count);
    colours_.resize(count);
    std::size_t drawn = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const Column& col = columns_[k];
        // a clear colour draws nothing
        rects_[drawn] = barColumns(col.x, pen.width, col.top, base);
        // The rectangle is always written, but a clear colour does not advance drawn, so the next
        // column overwrites the slot.
        colours_[drawn] = resolveColor(col.last);
        drawn += colours_[drawn] != clNone;
    }
    // Where bars are wider than their spacing, a later one stays on top.
    c.fillRects(std::span<const QRect>(rects_.data(), drawn), std::span<const Color>(colours_.data(), drawn));
}

void VolumeSeries::drawDenseColumns(Canvas& c, int first, int left, int span)
{
    // Per pixel column from left on: the rows of its bar and its last bar
    // (none: the column stays empty). Each bar writes its column's state
    // so far; the column's last bar writes the whole column's.
    const int base = paintBase_;
    const std::size_t n = xs_.size();
    // An untouched column keeps top 1 over bottom 0, rows the wrong way round, with point first as
    // its last bar.
    tops_.assign(std::size_t(span), 1);
    bottoms_.assign(std::size_t(span), 0);
    lasts_.assign(std::size_t(span), first);
    int* const tops = tops_.data();
    int* const bottoms = bottoms_.data();
    int* const lasts = lasts_.data();
    const int* const xs = xs_.data();
    const int* const ys = ys_.data();
    // Column indices count from left, the leftmost bar's column.
    int px = xs[0] - left, top = ys[0], reach = std::abs(top - base);
    tops[px] = std::min(top, base);
    bottoms[px] = std::max(top, base);
    for (std::size_t k = 1; k < n; ++k) {
        const int nx = xs[k] - left, t = ys[k], r = std::abs(t - base);
        const int same = -int(nx == px);
        // The top stays where the new bar is no farther from the base. The
        // distance carried from bar to bar is the largest of the column so
        // far (none in a new one): a mask and a maximum per bar.
        const int keep = same & -int(reach >= r);
        top = (top & keep) | (t & ~keep);
        // reach & same zeroes the carried distance in a new column, so reach is the largest
        // distance in the column so far.
        reach = std::max(reach & same, r);
        px = nx;
        // Each bar writes its column's rows; the column's last bar leaves the final ones.
        tops[px] = std::min(top, base);
        bottoms[px] = std::max(top, base);
        lasts[px] = first + int(k);
    }
    colours_.resize(std::size_t(span));
    // Colours are resolved for every column, empty ones included.
    for (int k = 0; k < span; ++k)
        colours_[std::size_t(k)] = resolveColor(lasts[k]);
    c.fillColumns(left, tops_, bottoms_, colours_);
}

int VolumeSeries::clicked(int x, int y) const
{
    return rectClicked(hitRange(x, pen.width), x, y, [this](int i) { return barRect(i); });
}

// ---- AreaSeries ----

int AreaSeries::basePixel() const { return baseRow(vertAxis(), useOrigin, origin); }

void AreaSeries::drawAllPoints(Canvas& c, int first, int last)
{
    // An area needs at least one segment.
    if (first >= last)
        return;
    const int base = basePixel();
    // A clear pen: only the fill draws.
    c.setPen(Pen{0, 1, PenStyle::Clear});
    // Runs of segments of one colour become one polygon down to the base.
    int runStart = first;
    while (runStart < last) {
        // Segment runStart..runStart+1 takes the colour of its right point, as in LineSeries.
        const Color colour = resolveColor(runStart + 1);
        int runEnd = runStart + 1;
        while (runEnd < last && resolveColor(runEnd + 1) == colour)
            ++runEnd;
        if (colour != clNone) {
            buffer_.clear();
            // The polygon drops to the base under the run's first point, follows the points and
            // returns to the base under its last.
            buffer_.push_back(QPoint(paintX(x(runStart)), base));
            for (int i = runStart; i <= runEnd; ++i)
                buffer_.push_back(QPoint(paintX(x(i)), paintY(y(i))));
            buffer_.push_back(QPoint(paintX(x(runEnd)), base));
            c.setBrush(Brush{colour});
            c.polygon(buffer_, true);
        }
        // The next run starts at this run's last point so the polygons share that edge. Example:
        // segment colours A, A, B over points 0..3 draw 0..2 in A and 2..3 in B.
        runStart = runEnd;
    }
}

int AreaSeries::clicked(int px, int py) const
{
    const auto [f, l] = hitRange(px, 0);
    const int first = std::max(0, f - 1), last = std::min(count() - 1, l + 1);
    const int base = basePixel();
    const QPoint p(px, py);
    // Each segment is tested as the trapezoid between it and the base, or within 3 px of the line;
    // the hit goes to the end nearer in x, the left one on a tie.
    for (int i = first + 1; i <= last; ++i) {
        const QPoint a(calcXPos(i - 1), calcYPos(i - 1)), b(calcXPos(i), calcYPos(i));
        const QPolygon poly({QPoint(a.x(), base), a, b, QPoint(b.x(), base)});
        if (poly.containsPoint(p, Qt::WindingFill) || segmentDistance(p, a, b) <= kClickTolerance)
            return std::abs(px - a.x()) <= std::abs(px - b.x()) ? i - 1 : i;
    }
    return -1;
}

// ---- HighLowSeries ----

HighLowSeries::HighLowSeries(Chart* chart)
    : Series(chart)
{
    // High is the main value and low an extra list; the band is only filled, so the outline pen is
    // hidden.
    low_ = &addValueList(QStringLiteral("Low"));
    pen.visible = false;
}

int HighLowSeries::addHighLow(double x, double high, double low, Color c)
{
    const int i = addPoint(x, high, c);
    low_->set(i, low);
    return i;
}

Color HighLowSeries::segmentColor(int i) const
{
    // A point colour wins; otherwise the brush follows whether high is at or above low, and a
    // clear brush gives clNone, which the draw skips.
    const Color c = pointColor(i);
    if (c != clDefault)
        return c;
    const Brush& b = high(i) >= low(i) ? highBrush : lowBrush;
    return b.clear ? clNone : b.color;
}

void HighLowSeries::drawAllPoints(Canvas& c, int first, int last)
{
    if (first >= last)
        return;
    c.setPen(Pen{0, 1, PenStyle::Clear});
    int runStart = first;
    while (runStart < last) {
        const Color colour = segmentColor(runStart + 1);
        int runEnd = runStart + 1;
        while (runEnd < last && segmentColor(runEnd + 1) == colour)
            ++runEnd;
        if (colour != clNone) {
            band_.clear();
            // The polygon runs along the highs left to right and back along the lows, so it closes
            // on itself.
            for (int i = runStart; i <= runEnd; ++i)
                band_.push_back(QPoint(paintX(x(i)), paintY(high(i))));
            for (int i = runEnd; i >= runStart; --i)
                band_.push_back(QPoint(paintX(x(i)), paintY(low(i))));
            c.setBrush(Brush{colour});
            c.polygon(band_, true);
        }
        runStart = runEnd;
    }
}

int HighLowSeries::clicked(int px, int py) const
{
    const auto [f, l] = hitRange(px, 0);
    const int first = std::max(0, f - 1), last = std::min(count() - 1, l + 1);
    const QPoint p(px, py);
    for (int i = first + 1; i <= last; ++i) {
        const QPoint h0(calcXPos(i - 1), calcYPosValue(high(i - 1))), h1(calcXPos(i), calcYPosValue(high(i)));
        const QPoint l0(calcXPos(i - 1), calcYPosValue(low(i - 1))), l1(calcXPos(i), calcYPosValue(low(i)));
        // Each segment pair is tested as the quadrilateral between highs and lows, or within 3 px
        // of either edge.
        const QPolygon poly({h0, h1, l1, l0});
        if (poly.containsPoint(p, Qt::WindingFill) || segmentDistance(p, h0, h1) <= kClickTolerance
            || segmentDistance(p, l0, l1) <= kClickTolerance)
            return std::abs(px - h0.x()) <= std::abs(px - h1.x()) ? i - 1 : i;
    }
    return -1;
}

// ---- PointSeries ----

QRect PointSeries::pointRect(int i) const
{
    // Width and height are at least 1 and the box is centred with the odd pixel to the right:
    // width 5 at x=100 spans 98..102.
    const int w = std::max(1, pointerWidth), h = std::max(1, pointerHeight);
    return QRect(calcXPos(i) - w / 2, calcYPos(i) - h / 2, w, h);
}

void PointSeries::drawPoint(Canvas& c, int i)
{
    const int w = std::max(1, pointerWidth), h = std::max(1, pointerHeight);
    const QRect r(pointPixelX(i) - w / 2, pointPixelY(i) - h / 2, w, h);
    c.setBrush(Brush{resolveColor(i)});
    Pen p = pen;
    // The outline shows only when both flags allow it.
    p.visible = pointerPenVisible && pen.visible;
    c.setPen(p);
    c.rectangle(r);
}

double PointSeries::maxHalfWidth() const
{
    const Axis* a = horizAxis();
    if (!a)
        return 0;
    const double factor = std::fabs(a->mapping().factor);
    if (factor <= 0)
        return 0;
    int w = pointerWidth;
    if (kind() == SeriesKind::ImagePoint)
        w = std::max(w, static_cast<const ImagePointSeries*>(this)->image().width());
    // Half the pointer width plus one pixel, turned into X units by the horizontal factor.
    // Example: width 9 and factor 2 give (4 + 1) / 2 = 2.5. No axis or a zero factor gives no
    // margin.
    return (w / 2 + 1) / factor;
}

int PointSeries::clicked(int x, int y) const
{
    int w = pointerWidth;
    // Image pointers count the wider of pointer and image.
    if (kind() == SeriesKind::ImagePoint)
        w = std::max(w, static_cast<const ImagePointSeries*>(this)->image().width());
    return rectClicked(hitRange(x, w), x, y, [this](int i) { return pointRect(i); });
}

// ---- ImagePointSeries ----

QRect ImagePointSeries::pointRect(int i) const
{
    // Without an image the point is a plain pointer.
    if (image_.isNull())
        return PointSeries::pointRect(i);
    // The image's device-independent size, centred on the point like the pointer box.
    const QSize s = image_.deviceIndependentSize().toSize();
    return QRect(calcXPos(i) - s.width() / 2, calcYPos(i) - s.height() / 2, s.width(), s.height());
}

void ImagePointSeries::drawPoint(Canvas& c, int i)
{
    if (image_.isNull()) {
        PointSeries::drawPoint(c, i);
        return;
    }
    const QSize s = image_.deviceIndependentSize().toSize();
    c.draw(QRect(pointPixelX(i) - s.width() / 2, pointPixelY(i) - s.height() / 2, s.width(), s.height()), image_);
}

// ---- BarSeries ----

BarSeries::BarSeries(Chart* chart)
    : Series(chart)
{
    // Offset is the value each bar stands on: a bar spans from its value to its offset.
    offset_ = &addValueList(QStringLiteral("Offset"));
}

int BarSeries::addBar(double x, double y, double offset, Color c)
{
    const int i = addPoint(x, y, c);
    offset_->set(i, offset);
    return i;
}

QRect BarSeries::barRect(int i) const
{
    return barColumns(calcXPos(i), barWidth, calcYPos(i), calcYPosValue(offset(i)));
}

void BarSeries::drawPoint(Canvas& c, int i)
{
    c.fillRect(barColumns(paintX(x(i)), barWidth, paintY(y(i)), paintY(offset(i))), resolveColor(i));
}

int BarSeries::clicked(int x, int y) const
{
    return rectClicked(hitRange(x, barWidth), x, y, [this](int i) { return barRect(i); });
}

// ---- ShapeSeries ----

void ShapeSeries::setPoints(double x0, double y0, double x1, double y1)
{
    // A shape set again where it stands (on every tick, mostly) changes
    // nothing on the chart.
    if (count() == 2 && x(0) == x0 && y(0) == y0 && x(1) == x1 && y(1) == y1)
        return;
    // The shape is drawn as recorded items, so a render of part of the frame
    // finds wherever it now draws differently (its text included); its old
    // and new box are made stale here so that one pass redraws both.
    const QRect before = boxBounds();
    const double xs[2] = {x0, x1}, ys[2] = {y0, y1};
    // Quiet, so the chart learns only of the two boxes below.
    assignPointsQuietly(xs, ys);
    // A shape that is inactive or on no chart has nothing to make stale.
    if (chart() && active()) {
        chart()->invalidateRect(before);
        chart()->invalidateRect(boxBounds());
    }
}

QRect ShapeSeries::boxBounds() const
{
    const QRect b = screenBounds();
    if (b.isEmpty())
        return {};
    // Grows by pen width plus one on each side: a pen of width 2 gives 3 pixels.
    const int pw = std::max(1, pen.width) + 1;
    return b.adjusted(-pw, -pw, pw, pw);
}

QRect ShapeSeries::screenBounds() const
{
    // Two points and both axes are needed; otherwise the empty rect means nothing draws or hits.
    if (count() < 2 || !horizAxis() || !vertAxis())
        return {};
    const int x0 = calcXPos(0), x1 = calcXPos(1);
    const int y0 = calcYPos(0), y1 = calcYPos(1);
    // A horizontal line lies on the first point's row; the second point's Y is not used.
    if (style == Style::HorizLine)
        return QRect(QPoint(std::min(x0, x1), y0), QPoint(std::max(x0, x1), y0));
    return QRect(QPoint(std::min(x0, x1), std::min(y0, y1)), QPoint(std::max(x0, x1), std::max(y0, y1)));
}

int ShapeSeries::clicked(int x, int y) const
{
    const QRect b = screenBounds();
    if (b.isEmpty() || !chart() || !b.intersects(chart()->chartRect()))
        return -1;
    if (style == Style::HorizLine) {
        const int t = kClickTolerance;
        // The line is hit within 3 px of its row and up to 3 px beyond either end.
        return std::abs(y - b.top()) <= t && x >= b.left() - t && x <= b.right() + t ? 0 : -1;
    }
    // Boxes are hit only inside, without the tolerance.
    return b.contains(x, y) ? 0 : -1;
}

void ShapeSeries::drawSeries(Canvas& c)
{
    // Replaces the base frame step: no points, marks or visible range, just body and text, and
    // nothing at all outside the chart rectangle.
    const QRect b = screenBounds();
    if (b.isEmpty() || !chart() || !b.intersects(chart()->chartRect()))
        return;
    if (onBeforeDraw)
        onBeforeDraw(*this, c);
    // The blend covers body and text together, between the two hooks.
    if (transparency() > 0)
        c.beginBlend(transparency());
    drawBody(c, b);
    if (!text.isEmpty()) {
        c.setFont(font);
        c.setTransparentText(true);
        c.textOutCentered(b, text);
    }
    if (transparency() > 0)
        c.endBlend();
    if (onAfterDraw)
        onAfterDraw(*this, c);
}

void ShapeSeries::drawBody(Canvas& c, const QRect& b)
{
    c.setPen(pen);
    if (style == Style::HorizLine) {
        c.line(b.left(), b.top(), b.right(), b.top());
        return;
    }
    // A transparent shape keeps its outline but fills with a clear brush.
    c.setBrush(transparent ? Brush{0, true} : brush);
    c.rectangle(b);
}

} // namespace kit
