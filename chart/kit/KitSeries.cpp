#include "KitSeries.h"

#include "KitAxis.h"
#include "KitChart.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kit {

// ---- marks ----

QString SeriesMarks::text(double value)
{
    QString s = formatThousands(value, 3);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QRect SeriesMarks::bounds(const Series& s, int i) const
{
    const QFontMetrics& fm = qFontMetrics(font);
    const int w = fm.horizontalAdvance(text(s.y(i))) + 6;
    const int h = fm.height() + 2;
    const int x = s.calcXPos(i), y = s.calcYPos(i);
    return QRect(x - w / 2, y - distance - h, w, h);
}

// ---- series ----

Series::Series(Chart* chart)
{
    if (chart)
        setChart(chart);
}

Series::~Series()
{
    if (chart_)
        chart_->unregisterSeries(this);
}

void Series::detachFromChart()
{
    chart_ = nullptr;
    horiz_ = vert_ = nullptr;
}

void Series::setChart(Chart* chart)
{
    if (chart == chart_)
        return;
    if (chart_) {
        Chart* old = chart_;
        chart_ = nullptr;
        horiz_ = vert_ = nullptr;
        old->unregisterSeries(this);
    }
    chart_ = chart;
    if (chart_)
        chart_->registerSeries(this);
}

Axis* Series::horizAxis() const
{
    if (horiz_)
        return horiz_;
    return chart_ ? &chart_->bottomAxis() : nullptr;
}

Axis* Series::vertAxis() const
{
    if (vert_)
        return vert_;
    return chart_ ? &chart_->leftAxis() : nullptr;
}

void Series::setHorizAxis(Axis* a)
{
    horiz_ = a;
    dataChanged();
}

void Series::setVertAxis(Axis* a)
{
    vert_ = a;
    dataChanged();
}

void Series::setActive(bool v)
{
    if (active_ == v)
        return;
    active_ = v;
    if (chart_) {
        chart_->markDirty();
        chart_->notifySeries(SeriesEvent::ActiveChanged, *this);
    }
}

void Series::setTransparency(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent != transparency_) {
        transparency_ = percent;
        dataChanged();
    }
}

void Series::dataChanged()
{
    if (fillDepth_ > 0) {
        fillChanged_ = true;
        return;
    }
    if (chart_)
        chart_->markDirty();
}

void Series::pointChanged(int i)
{
    // A hidden series draws nothing and takes no part in the axes' ranges;
    // a change made while the frame renders (a point's colour set as it is
    // drawn) is in that frame already.
    if (!chart_ || !active_ || chart_->rendering())
        return;
    if (fillDepth_ > 0) {
        fillChanged_ = true;
        return;
    }
    const Axis* h = horizAxis();
    // Marks need no more: every render draws them all and records them, so
    // a mark that moved or reads differently is redrawn where it was and
    // where it is now.
    if (!localPoints() || !h || chart_->frameDirty()) {
        chart_->markDirty();
        return;
    }
    // From the point before to the point after: the segments that join them.
    const double half = maxHalfWidth();
    const double lo = x(std::max(0, i - 1)) - half, hi = x(std::min(count() - 1, i + 1)) + half;
    const int a = h->calcPosValue(lo), b = h->calcPosValue(hi);
    const int pad = pointPadding() + 2;
    chart_->invalidateRect(QRect(QPoint(std::min(a, b) - pad, 0), QPoint(std::max(a, b) + pad, chart_->height())));
}

void Series::setX(int i, double v)
{
    assert((i == 0 || x_[std::size_t(i - 1)] <= v) && (i + 1 >= count() || v <= x_[std::size_t(i + 1)]));
    x_[std::size_t(i)] = v;
    dataChanged();
}

void Series::setY(int i, double v)
{
    y_[std::size_t(i)] = v;
    pointChanged(i);
}

void Series::setPointColor(int i, Color c)
{
    if (colors_.empty()) {
        if (c == clDefault)
            return;
        colors_.assign(x_.size(), clDefault);
    }
    colors_[std::size_t(i)] = c;
    pointChanged(i);
}

ValueList& Series::addValueList(const QString& name)
{
    if (ValueList* l = valueList(name))
        return *l;
    lists_.push_back(std::make_unique<ValueList>(this, name));
    lists_.back()->values_.assign(x_.size(), 0.0);
    return *lists_.back();
}

ValueList* Series::valueList(const QString& name) const
{
    for (const auto& l : lists_)
        if (l->name() == name)
            return l.get();
    return nullptr;
}

int Series::indexOfX(double x) const
{
    auto it = std::lower_bound(x_.begin(), x_.end(), x);
    if (it == x_.end() || *it != x)
        return -1;
    return int(it - x_.begin());
}

int Series::insertPoint(double x, double y, Color c)
{
    // Appending, the usual case, needs no search.
    const std::size_t pos = x_.empty() || x >= x_.back()
                                ? x_.size()
                                : std::size_t(std::upper_bound(x_.begin(), x_.end(), x) - x_.begin());
    x_.insert(x_.begin() + std::ptrdiff_t(pos), x);
    y_.insert(y_.begin() + std::ptrdiff_t(pos), y);
    if (!colors_.empty())
        colors_.insert(colors_.begin() + std::ptrdiff_t(pos), c);
    else if (c != clDefault) {
        colors_.assign(x_.size(), clDefault);
        colors_[pos] = c;
    }
    for (auto& l : lists_)
        l->values_.insert(l->values_.begin() + std::ptrdiff_t(pos), 0.0);
    dataChanged();
    return int(pos);
}

void Series::assignPoints(std::span<const double> xs, std::span<const double> ys)
{
    assignPointsQuietly(xs, ys);
    dataChanged();
}

void Series::assignPointsQuietly(std::span<const double> xs, std::span<const double> ys)
{
    const std::size_t n = std::min(xs.size(), ys.size());
    x_.assign(xs.begin(), xs.begin() + std::ptrdiff_t(n));
    y_.assign(ys.begin(), ys.begin() + std::ptrdiff_t(n));
    colors_.clear();
    for (auto& l : lists_)
        l->values_.assign(n, 0.0);
}

void Series::deletePoint(int i)
{
    if (i < 0 || i >= count())
        return;
    x_.erase(x_.begin() + i);
    y_.erase(y_.begin() + i);
    if (!colors_.empty())
        colors_.erase(colors_.begin() + i);
    for (auto& l : lists_)
        l->values_.erase(l->values_.begin() + i);
    dataChanged();
}

void Series::reserve(int n)
{
    if (n <= 0)
        return;
    x_.reserve(std::size_t(n));
    y_.reserve(std::size_t(n));
    if (!colors_.empty())
        colors_.reserve(std::size_t(n));
    for (auto& l : lists_)
        l->values_.reserve(std::size_t(n));
}

void Series::appendBars(int first, int last, double y)
{
    if (first > last)
        return;
    if (!colors_.empty() || !lists_.empty() || (!x_.empty() && first < x_.back())) {
        for (int bar = first; bar <= last; ++bar)
            addPoint(bar, y);
        return;
    }
    // Plain points at the end: the lists grow in one go, and the chart is
    // told once.
    y_.resize(y_.size() + std::size_t(last - first) + 1, y);
    for (int bar = first; bar <= last; ++bar)
        x_.push_back(bar);
    dataChanged();
}

void Series::endFill()
{
    if (fillDepth_ == 0 || --fillDepth_ > 0 || !fillChanged_)
        return;
    fillChanged_ = false;
    dataChanged();
}

void Series::endFill(int first, std::span<const PointState> shown)
{
    if (fillDepth_ == 0 || --fillDepth_ > 0 || !fillChanged_)
        return;
    fillChanged_ = false;
    const int n = int(shown.size());
    bool moved = count() - first != n;
    for (int k = 0; !moved && k < n; ++k)
        moved = x(first + k) != shown[std::size_t(k)].x;
    if (moved) {
        dataChanged();
        return;
    }
    for (int k = 0; k < n; ++k)
        if (!(pointState(first + k) == shown[std::size_t(k)]))
            pointChanged(first + k);
}

bool Series::PointState::operator==(const PointState& o) const
{
    return x == o.x && y == o.y && color == o.color && lists == o.lists &&
           std::equal(values, values + lists, o.values);
}

Series::PointState Series::pointState(int i) const
{
    PointState s;
    s.x = x(i);
    s.y = y(i);
    s.color = pointColor(i);
    s.lists = std::min(int(lists_.size()), PointState::kMaxLists);
    assert(int(lists_.size()) <= PointState::kMaxLists);
    for (int k = 0; k < s.lists; ++k)
        s.values[k] = lists_[std::size_t(k)]->values_[std::size_t(i)];
    return s;
}

void Series::setPointState(int i, const PointState& State)
{
    if (x(i) != State.x)
        setX(i, State.x);
    y_[std::size_t(i)] = State.y;
    if (!colors_.empty() || State.color != clDefault)
        setPointColor(i, State.color);
    for (int k = 0; k < State.lists && k < int(lists_.size()); ++k)
        lists_[std::size_t(k)]->values_[std::size_t(i)] = State.values[k];
    pointChanged(i);
}

void Series::clear()
{
    x_.clear();
    y_.clear();
    colors_.clear();
    for (auto& l : lists_)
        l->values_.clear();
    dataChanged();
    if (onCleared)
        onCleared();
}

int Series::calcXPos(int i) const { return calcXPosValue(x(i)); }
int Series::calcYPos(int i) const { return calcYPosValue(y(i)); }

int Series::calcXPosValue(double v) const
{
    const Axis* a = horizAxis();
    return a ? a->calcPosValue(v) : 0;
}

int Series::calcYPosValue(double v) const
{
    const Axis* a = vertAxis();
    return a ? a->calcPosValue(v) : 0;
}

std::pair<int, int> Series::indexRange(double lo, double hi) const
{
    const int f = int(std::lower_bound(x_.begin(), x_.end(), lo) - x_.begin());
    const int l = int(std::upper_bound(x_.begin(), x_.end(), hi) - x_.begin()) - 1;
    return {f, l};
}

std::pair<int, int> Series::visibleRange() const
{
    const Axis* h = horizAxis();
    if (!h || x_.empty())
        return {0, -1};
    const double lo = std::min(h->minimum(), h->maximum());
    const double hi = std::max(h->minimum(), h->maximum());
    const double margin = 1 + maxHalfWidth();
    auto [f, l] = indexRange(lo - margin, hi + margin);
    const int n = neighbourPoints();
    if (n > 0) {
        f = std::max(0, f - n);
        l = std::min(count() - 1, l + n);
    }
    return {f, l};
}

std::pair<int, int> Series::hitRange(int x, int extraPixels) const
{
    const Axis* h = horizAxis();
    if (!h || x_.empty())
        return {0, -1};
    const int d = kClickTolerance + std::max(0, extraPixels);
    double a = h->calcPosPoint(x - d), b = h->calcPosPoint(x + d);
    if (a > b)
        std::swap(a, b);
    const double half = maxHalfWidth();
    auto [f, l] = indexRange(a - half, b + half);
    const auto [vf, vl] = visibleRange();
    return {std::max(f, vf), std::min(l, vl)};
}

int Series::clicked(int, int) const { return -1; }

namespace {

// base without the rows of bands outside rows top..bottom. The panes'
// series of one render mostly ask for the same (bands wholly above or below
// their rows): the last few answers are kept.
const QRegion& withoutBandRows(const QRegion& base, const QRegion& bands, int top, int bottom)
{
    // The rows that count: those within the bands' span (none: an empty
    // span at its top).
    const QRect span = bands.boundingRect();
    top = std::max(top, span.top());
    bottom = std::min(bottom, span.bottom());
    if (top > bottom) {
        top = span.top();
        bottom = top - 1;
    }
    struct Entry {
        QRegion base, bands;
        int top, bottom;
        QRegion result;
    };
    thread_local std::vector<Entry> kept;
    for (const Entry& e : kept)
        if (e.top == top && e.bottom == bottom && e.base == base && e.bands == bands)
            return e.result;
    if (kept.size() >= 8)
        kept.erase(kept.begin());
    constexpr int kFar = 1 << 24;
    const QRegion away = top > bottom ? bands : bands.subtracted(QRect(QPoint(-kFar, top), QPoint(kFar, bottom)));
    kept.push_back({base, bands, top, bottom, base.subtracted(away)});
    return kept.back().result;
}

} // namespace

void Series::drawSeries(Canvas& c)
{
    const Axis* h = horizAxis();
    const Axis* v = vertAxis();
    if (!h || !v)
        return;
    paintX_ = h->mapping();
    const Axis::Mapping drawnY = paintY_;
    paintY_ = v->mapping();
    if (onBeforeDraw)
        onBeforeDraw(*this, c);
    const auto [first, last] = visibleRange();
    if (transparency_ > 0)
        c.beginBlend(transparency_);
    drawnClip_ = c.clipRect();
    const bool partial = chart_ && !chart_->renderColumns().empty();
    if (!partial)
        drawnBounds_ = QRect();
    if (first <= last) {
        // The points are not recorded: their changes reach the frame
        // through pointChanged and the axes' range changes.
        std::vector<DrawItem>* recorder = c.recorder();
        c.setRecorder(nullptr);
        QRect touched;
        c.setTouched(&touched);
        if (!partial) {
            drawAllPoints(c, first, last);
            drawnBounds_ = touched;
        } else {
            // Only the part of the render where the points can draw counts:
            // inside their clip (their pane), and, while the vertical
            // mapping stays, the rows they drew in before (a point changed
            // since then has its columns redrawn at full height). Nothing
            // at all when the render lies elsewhere.
            constexpr int kFar = 1 << 24;
            QRect within = drawnClip_.isNull() ? QRect(QPoint(-kFar, -kFar), QPoint(kFar, kFar)) : drawnClip_;
            const bool kept = drawnY == paintY_ && !drawnBounds_.isNull();
            const QRect rows(QPoint(-kFar, drawnBounds_.top()), QPoint(kFar, drawnBounds_.bottom()));
            if (kept)
                within &= rows;
            chart_->renderColumnsWithin(within, clipColumns_);
            // Rows that only another pane's range change made stale hold
            // none of these points' pixels outside the rows they drew in:
            // the painter's clip leaves them out, so that it stays one
            // rectangle where the rest of the render is the points' columns.
            // Only worth a region of its own where such rows meet the clip.
            const QRegion base = c.baseClip();
            bool leaveOut = false;
            if (kept)
                for (const QRect& band : chart_->renderBands_) {
                    const QRect inClip = drawnClip_.isNull() ? band : band & drawnClip_;
                    if (!inClip.isEmpty() && (inClip.top() < rows.top() || inClip.bottom() > rows.bottom()))
                        leaveOut = true;
                }
            const QRegion narrowed =
                leaveOut ? withoutBandRows(base, chart_->renderBands_, rows.top(), rows.bottom()) : base;
            if (!narrowed.isEmpty() && !clipColumns_.empty()) {
                if (leaveOut)
                    c.setBaseClip(narrowed, drawnClip_);
                if (localPoints())
                    drawColumns(c, first, last, clipColumns_, within);
                else
                    drawAllPoints(c, first, last);
                if (leaveOut)
                    c.setBaseClip(base, drawnClip_);
            }
            drawnBounds_ |= touched;
        }
        c.setTouched(nullptr);
        c.setRecorder(recorder);
    }
    if (transparency_ > 0)
        c.endBlend();
    if (marks_.visible)
        for (int i = first; i <= last; ++i)
            if (markVisible(i))
                drawMark(c, i);
    if (onAfterDraw)
        onAfterDraw(*this, c);
}

void Series::drawColumns(Canvas& c, int first, int last, const std::vector<std::pair<int, int>>& cols,
                         const QRect& within)
{
    // Where the render takes only some of the rows the points drew in (a
    // band across the pane), the points that reach them; where it takes
    // whole columns, every point in them.
    QRect extent;
    QRegion target;
    if (pointExtent(first, extent)) {
        // Whole columns where every piece of the render within spans the
        // same rows: found on the rectangles in one pass, without building
        // a region.
        bool whole = true, any = false;
        int top = 0, bottom = 0;
        for (const QRect& r : chart_->renderRegion_) {
            const QRect part = r & within;
            if (part.isEmpty())
                continue;
            if (!any) {
                any = true;
                top = part.top();
                bottom = part.bottom();
            }
            whole = whole && part.top() == top && part.bottom() == bottom;
        }
        if (!whole) {
            // (the pieces may still join into whole columns)
            target = chart_->renderRegion_ & within;
            const QRect rows = target.boundingRect();
            if (std::all_of(target.begin(), target.end(), [&](const QRect& r) {
                    return r.top() <= rows.top() && r.bottom() >= rows.bottom();
                }))
                target = QRegion();
        }
    }
    const auto draw = [&](int f, int l) {
        if (target.isEmpty())
            drawAllPoints(c, f, l);
        else
            drawMeeting(c, f, l, target);
    };
    const Axis* h = horizAxis();
    // Past the columns by the point's reach and a few more points, so that
    // lines and merged pixel columns come out as in a whole render there.
    const int pad = pointPadding() + 4;
    const int extra = neighbourPoints() + 2;
    const double margin = 1 + maxHalfWidth();
    int runFirst = -1, runLast = -1;
    for (const auto& [x0, x1] : cols) {
        double a = h->calcPosPoint(x0 - pad), b = h->calcPosPoint(x1 + pad);
        if (a > b)
            std::swap(a, b);
        auto [f, l] = indexRange(a - margin, b + margin);
        f = std::max(first, f - extra);
        l = std::min(last, l + extra);
        if (f > l)
            continue;
        if (runFirst >= 0 && f <= runLast + 1) {
            runLast = std::max(runLast, l);
            continue;
        }
        if (runFirst >= 0)
            draw(runFirst, runLast);
        runFirst = f;
        runLast = l;
    }
    if (runFirst >= 0)
        draw(runFirst, runLast);
}

void Series::drawMeeting(Canvas& c, int first, int last, const QRegion& target)
{
    const int pad = pointPadding() + 4;
    const int extra = neighbourPoints() + 2;
    const auto column = [this](int i) { return paintX(x(i)); };
    int runFirst = -1, runLast = -1;
    QRect extent;
    for (int i = first; i <= last; ++i) {
        if (!pointExtent(i, extent) || !target.intersects(extent.adjusted(-pad, -pad, pad, pad)))
            continue;
        int f = std::max(first, i - extra), l = std::min(last, i + extra);
        // A pixel column's points are drawn together (merged), or not at all.
        while (f > first && column(f - 1) == column(f))
            --f;
        while (l < last && column(l + 1) == column(l))
            ++l;
        if (runFirst >= 0 && f <= runLast + 1) {
            runLast = std::max(runLast, l);
            continue;
        }
        if (runFirst >= 0)
            drawAllPoints(c, runFirst, runLast);
        runFirst = f;
        runLast = l;
    }
    if (runFirst >= 0)
        drawAllPoints(c, runFirst, runLast);
}

void Series::drawAllPoints(Canvas& c, int first, int last)
{
    for (int i = first; i <= last; ++i)
        drawPoint(c, i);
}

void Series::drawPoint(Canvas&, int) {}

Color Series::resolveColor(int i) const
{
    const Color c = pointColor(i);
    return c == clDefault ? color : c;
}

bool Series::markVisible(int) const { return true; }

void Series::drawMark(Canvas& c, int i)
{
    const QRect box = marks_.bounds(*this, i);
    if (!marks_.transparent)
        c.fillRect(box, marks_.backColor);
    if (marks_.frameVisible) {
        c.setPen(Pen{});
        c.setBrush(Brush{0, true});
        c.rectangle(box);
    }
    Font f = marks_.font;
    f.color = marks_.textColor;
    c.setFont(f);
    c.setTransparentText(true);
    c.textOutCentered(box, SeriesMarks::text(y(i)));
}

} // namespace kit
