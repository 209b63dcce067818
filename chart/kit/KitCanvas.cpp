// The canvas of one paint: its pen, brush and clip, the caches of Qt pens
// and brushes, the records of what a render draws, and the primitives
// other than lines and text (KitCanvasLines.cpp, KitCanvasText.cpp):
// shapes, pixmaps and the fills of rectangles and pixel columns, which go
// to the direct pixel writers (KitCanvasPixels.cpp) where they can.
#include "KitCanvasInternal.h"

#include <climits>
#include <cmath>

namespace kit {

using namespace detail;

QColor toQColor(Color c)
{
    if (c == clNone)
        return QColor(0, 0, 0, 0);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

Color fromQColor(const QColor& c)
{
    if (c.alpha() == 0)
        return clNone;
    return Color(c.red()) | (Color(c.green()) << 8) | (Color(c.blue()) << 16);
}

// ---- CanvasCache ----

namespace {
// Keeps a new entry; when full, replaces the entries in turn.
template <class Key, class Value>
const Value& store(std::vector<std::pair<Key, Value>>& entries, std::size_t& next, std::size_t limit, const Key& key,
                   const Value& value)
{
    if (entries.size() < limit) {
        entries.emplace_back(key, value);
        return entries.back().second;
    }
    auto& slot = entries[next];
    next = (next + 1) % limit;
    slot = {key, value};
    return slot.second;
}
} // namespace

const QPen& CanvasCache::pen(const Pen& p)
{
    for (auto& e : pens_)
        if (e.first == p)
            return e.second;
    QPen qp;
    if (!p.draws()) {
        qp = QPen(Qt::NoPen);
    } else {
        qp = QPen(toQColor(p.color));
        qp.setWidth(p.width <= 1 ? 1 : p.width);
        switch (p.style) {
        case PenStyle::Dot: qp.setStyle(Qt::DotLine); break;
        case PenStyle::Dash: qp.setStyle(Qt::DashLine); break;
        case PenStyle::DashDot: qp.setStyle(Qt::DashDotLine); break;
        case PenStyle::DashDotDot: qp.setStyle(Qt::DashDotDotLine); break;
        default: qp.setStyle(Qt::SolidLine); break;
        }
        // A one-pixel line with a flat cap leaves out its last pixel; the kit
        // draws both end points, so thin pens use a square cap.
        if (p.width <= 1)
            qp.setCapStyle(Qt::SquareCap);
        else if (p.cap == PenCap::Flat)
            qp.setCapStyle(Qt::FlatCap);
        else if (p.cap == PenCap::Square)
            qp.setCapStyle(Qt::SquareCap);
        else
            qp.setCapStyle(Qt::RoundCap);
        // Round joins cost a curve per vertex in the stroker; bevels look the
        // same at chart line widths.
        qp.setJoinStyle(Qt::BevelJoin);
    }
    return store(pens_, nextPen_, kLimit, p, qp);
}

const QBrush& CanvasCache::brush(const Brush& b)
{
    for (auto& e : brushes_)
        if (e.first == b)
            return e.second;
    const QBrush qb = (b.clear || b.color == clNone) ? QBrush(Qt::NoBrush) : QBrush(toQColor(b.color));
    return store(brushes_, nextBrush_, kLimit, b, qb);
}

// ---- Canvas ----

void Canvas::record(const QRect& bounds, std::size_t digest) { recorder_->push_back({bounds, mix(digest, opacityDigest())}); }

std::size_t Canvas::opacityDigest() const { return std::size_t(std::lround(painter_.opacity() * 1000)); }

std::size_t Canvas::penDigest() const
{
    return mix(mix(mix(mix(std::size_t(pen_.color), std::size_t(pen_.width)), std::size_t(pen_.style)),
                   std::size_t(pen_.cap)),
               std::size_t(pen_.draws()));
}

std::size_t Canvas::brushDigest() const { return mix(std::size_t(brush_.color), std::size_t(brush_.clear)); }

Canvas::Canvas(QPainter& painter, CanvasCache* cache)
    : painter_(painter), cache_(cache ? cache : &ownCache_)
{
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void Canvas::reset(const Font& font)
{
    // Whatever set a clip on the painter directly has put it back by now.
    ownClip_ = true;
    pen_ = Pen{};
    brush_ = Brush{};
    font_ = font;
    align_ = HAlign::Left;
    transparentText_ = true;
    penApplied_ = false;
    brushState_ = 0;
    fontApplied_ = false;
    if (painter_.opacity() != 1.0) {
        painter_.setOpacity(1.0);
        imageKnown_ = false;
    }
    clearClip();
}

void Canvas::applyPen()
{
    if (penApplied_ && appliedPen_ == pen_)
        return;
    painter_.setPen(cache_->pen(pen_));
    appliedPen_ = pen_;
    penApplied_ = true;
}

void Canvas::applyBrush()
{
    if (brushState_ == 1 && appliedBrush_ == brush_)
        return;
    painter_.setBrush(cache_->brush(brush_));
    appliedBrush_ = brush_;
    brushState_ = 1;
}

void Canvas::applyNoBrush()
{
    if (brushState_ == 2)
        return;
    painter_.setBrush(Qt::NoBrush);
    brushState_ = 2;
}

void Canvas::applyFont()
{
    if (fontApplied_ && appliedFont_ == font_)
        return;
    painter_.setFont(qFont(font_));
    appliedFont_ = font_;
    fontApplied_ = true;
}

// ---- Shapes and fills ----

void Canvas::polygon(std::span<const QPoint> pts, bool winding)
{
    const SettleVectorState settle;
    if (pts.size() < 3)
        return;
    const QRect bounds = penBounds(pointsBounds(pts), pen_);
    if (recorder_) {
        std::size_t d = mix(mix(mix(kPolygon, penDigest()), brushDigest()), std::size_t(winding));
        for (const QPoint& p : pts)
            d = mix(mix(d, std::size_t(p.x())), std::size_t(p.y()));
        record(bounds, d);
    }
    if (culled(bounds))
        return;
    applyPen();
    applyBrush();
    painter_.drawPolygon(pts.data(), int(pts.size()), winding ? Qt::WindingFill : Qt::OddEvenFill);
}

void Canvas::rectangle(const QRect& r)
{
    const SettleVectorState settle;
    if (r.isEmpty())
        return;
    const QRect bounds = penBounds(r, pen_);
    if (recorder_)
        record(bounds, mix(mix(mixRect(kRectangle, r), penDigest()), brushDigest()));
    if (culled(bounds))
        return;
    if (!brush_.clear && brush_.color != clNone)
        painter_.fillRect(r, toQColor(brush_.color));
    if (pen_.draws()) {
        applyPen();
        applyNoBrush();
        if (r.width() == 1 || r.height() == 1)
            painter_.drawLine(r.topLeft(), r.bottomRight());
        else
            painter_.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void Canvas::fillRect(const QRect& r, Color c)
{
    const SettleVectorState settle;
    if (c == clNone || r.isEmpty())
        return;
    if (recorder_)
        record(r, mix(mixRect(kFill, r), std::size_t(c)));
    if (culled(r))
        return;
    painter_.fillRect(r, toQColor(c));
}

void Canvas::fillRects(std::span<const QRect> rects, Color c)
{
    if (c == clNone || rects.empty())
        return;
    bool visible = false;
    const std::size_t opacity = recorder_ ? opacityDigest() : 0;
    for (const QRect& r : rects) {
        if (r.isEmpty()) {
            // An empty rectangle would fill its normalised form.
            for (const QRect& each : rects)
                fillRect(each, c);
            return;
        }
        if (recorder_)
            recorder_->push_back({r, mix(mix(mixRect(kFill, r), std::size_t(c)), opacity)});
        visible = visible || reaches(r);
    }
    if (touched_)
        touch(rectsBounds(rects));
    if (visible)
        paintRects(rects, c);
}

void Canvas::fillRects(std::span<const QRect> rects, std::span<const Color> colours)
{
    if (rects.empty())
        return;
    // Whether each fills something, and the rectangles' bounds.
    bool plain = true;
    int left = rects[0].left(), top = rects[0].top(), right = rects[0].right(), bottom = rects[0].bottom();
    for (std::size_t k = 0; k < rects.size(); ++k) {
        const QRect& r = rects[k];
        plain &= !r.isEmpty() && colours[k] != clNone;
        left = std::min(left, r.left());
        top = std::min(top, r.top());
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
    }
    if (!plain) {
        // Some fill nothing: each as fillRect takes it.
        for (std::size_t j = 0; j < rects.size(); ++j)
            fillRect(rects[j], colours[j]);
        return;
    }
    if (recorder_) {
        const std::size_t opacity = opacityDigest();
        for (std::size_t k = 0; k < rects.size(); ++k)
            recorder_->push_back({rects[k], mix(mix(mixRect(kFill, rects[k]), std::size_t(colours[k])), opacity)});
    }
    // Where the rectangles' bounds reach the clip and none of them does,
    // the clipped writes below leave every pixel as it is.
    const QRect bounds(QPoint(left, top), QPoint(right, bottom));
    touch(bounds);
    if (!reaches(bounds))
        return;
    applyClip();
    if (fillEachInImage(frameImage(), rects, colours, hasClipRect_ ? &clipRect_ : nullptr, baseClip_))
        return;
    // Through the painter. Rectangles left to right, each clear of the one
    // before, overlap nowhere: a call per colour. Otherwise a run of one
    // colour at a time, in order.
    bool apart = true;
    for (std::size_t k = 1; k < rects.size() && apart; ++k)
        apart = rects[k].left() > rects[k - 1].right();
    if (apart) {
        std::vector<QRect>& run = cache_->rects();
        thread_local std::vector<char> taken;
        taken.assign(rects.size(), 0);
        for (std::size_t from = 0; from < rects.size(); ++from) {
            if (taken[from])
                continue;
            const Color c = colours[from];
            run.clear();
            for (std::size_t k = from; k < rects.size(); ++k) {
                if (!taken[k] && colours[k] == c) {
                    run.push_back(rects[k]);
                    taken[k] = 1;
                }
            }
            paintRects(run, c);
        }
        return;
    }
    for (std::size_t from = 0; from < rects.size();) {
        std::size_t to = from + 1;
        while (to < rects.size() && colours[to] == colours[from])
            ++to;
        paintRects(rects.subspan(from, to - from), colours[from]);
        from = to;
    }
}

void Canvas::fillColumns(int left, std::span<const int> tops, std::span<const int> bottoms,
                         std::span<const Color> colours)
{
    const SettleVectorState settle;
    const int n = int(tops.size());
    int first = 0, last = n - 1;
    while (first < n && tops[std::size_t(first)] > bottoms[std::size_t(first)])
        ++first;
    while (last > first && tops[std::size_t(last)] > bottoms[std::size_t(last)])
        --last;
    if (first >= n)
        return;
    // The rows they reach, and whether each that draws has a colour (in
    // one pass without branches).
    int top = INT_MAX, bottom = INT_MIN, drawnColumns = 0;
    bool plain = true;
    for (int k = first; k <= last; ++k) {
        const std::size_t i = std::size_t(k);
        const bool drawn = tops[i] <= bottoms[i];
        top = std::min(top, drawn ? tops[i] : INT_MAX);
        bottom = std::max(bottom, drawn ? bottoms[i] : INT_MIN);
        plain &= !drawn | (colours[i] != clNone);
        drawnColumns += drawn;
    }
    // Written row by row straight into the image where it can be (and
    // nothing is recorded): the columns' arrays are what those writes take.
    if (plain && !recorder_ && columnRowsAvailable()) {
        const QRect bounds(QPoint(left + first, top), QPoint(left + last, bottom));
        touch(bounds);
        if (!reaches(bounds))
            return;
        applyClip();
        if (writeColumnsInImage(frameImage(), left, tops, bottoms, colours, bounds, drawnColumns,
                                hasClipRect_ ? &clipRect_ : nullptr, baseClip_))
            return;
    }
    // Otherwise as the columns' rectangles.
    thread_local std::vector<QRect> rects;
    thread_local std::vector<Color> each;
    rects.clear();
    each.clear();
    for (int k = first; k <= last; ++k) {
        const std::size_t i = std::size_t(k);
        if (tops[i] <= bottoms[i]) {
            rects.emplace_back(QPoint(left + k, tops[i]), QPoint(left + k, bottoms[i]));
            each.push_back(colours[i]);
        }
    }
    fillRects(rects, each);
}

void Canvas::paintRects(std::span<const QRect> rects, Color c)
{
    const SettleVectorState settle;
    applyClip();
    if (fillInImage(frameImage(), rects, c, hasClipRect_ ? &clipRect_ : nullptr, baseClip_))
        return;
    // With no pen the painter fills each rectangle's own pixels, as fillRect.
    painter_.setPen(Qt::NoPen);
    penApplied_ = false;
    const Brush fill{c};
    if (brushState_ != 1 || !(appliedBrush_ == fill)) {
        painter_.setBrush(cache_->brush(fill));
        appliedBrush_ = fill;
        brushState_ = 1;
    }
    painter_.drawRects(rects.data(), int(rects.size()));
}

void Canvas::ellipse(const QRect& r)
{
    const SettleVectorState settle;
    if (r.isEmpty())
        return;
    const QRect bounds = penBounds(r, pen_);
    if (recorder_)
        record(bounds, mix(mix(mixRect(kEllipse, r), penDigest()), brushDigest()));
    if (culled(bounds))
        return;
    applyPen();
    applyBrush();
    painter_.drawEllipse(r.adjusted(0, 0, -1, -1));
}

void Canvas::draw(const QRect& target, const QPixmap& pm)
{
    const SettleVectorState settle;
    if (pm.isNull() || target.isEmpty())
        return;
    if (recorder_)
        record(target, mix(mixRect(kPixmap, target), std::size_t(pm.cacheKey())));
    if (culled(target))
        return;
    if (target.size() == pm.size())
        painter_.drawPixmap(target.topLeft(), pm);
    else
        painter_.drawPixmap(target, pm);
}

// ---- The clip, and what reaches the frame ----

// Clips reach the painter only when something is drawn under them: setting a
// clip costs the raster engine a rebuild of its span tables, and the series
// and tools set and clear theirs whether they draw or not (in a render of
// part of the frame most draw nothing).
void Canvas::setClipRect(const QRect& r)
{
    clipRect_ = r;
    hasClipRect_ = true;
}

void Canvas::clearClip() { hasClipRect_ = false; }

void Canvas::setBaseClip(const QRegion& r)
{
    baseClip_ = r;
    baseBounds_ = r.boundingRect();
    baseRects_ = r.rectCount();
    baseList_.assign(r.begin(), r.end());
    hasClipRect_ = false;
    appliedClip_ = AppliedClip::Unknown;
}

void Canvas::setBaseClip(const QRegion& r, const QRect& clip)
{
    setBaseClip(r);
    if (!clip.isNull())
        setClipRect(clip);
}

void Canvas::applyClip()
{
    if (hasClipRect_) {
        if (appliedClip_ == AppliedClip::Rect && appliedRect_ == clipRect_)
            return;
        // The part of the base clip within the rectangle is often one
        // rectangle itself (a pane's columns of a tick): the raster engine
        // draws under a rectangle far faster than under a region. (Only
        // then: a region of several rectangles cut down to one around a
        // wide line can move the line's edge pixels.)
        // (Counted on the rectangles: the region is built only where it
        // takes more than one.)
        int pieces = 0;
        QRect piece;
        for (const QRect& r : baseClip_) {
            if (const QRect part = r & clipRect_; !part.isEmpty()) {
                ++pieces;
                piece = part;
            }
        }
        if (baseClip_.isEmpty())
            painter_.setClipRect(clipRect_);
        else if (pieces <= 1)
            painter_.setClipRect(piece);
        else
            painter_.setClipRegion(baseClip_ & clipRect_);
        appliedClip_ = AppliedClip::Rect;
        appliedRect_ = clipRect_;
    } else {
        if (appliedClip_ == AppliedClip::Base)
            return;
        if (baseClip_.isEmpty())
            painter_.setClipping(false);
        else
            painter_.setClipRegion(baseClip_);
        appliedClip_ = AppliedClip::Base;
    }
}

void Canvas::touch(const QRect& bounds)
{
    if (touched_)
        *touched_ |= bounds;
}

bool Canvas::reaches(const QRect& bounds) const
{
    // The base clip's bounds first: most primitives of a render of part of
    // the frame lie beside all of it.
    if (recordOnly_)
        return false;
    if (!bounds.isValid() || (hasClipRect_ && !clipRect_.isValid()))
        return (!hasClipRect_ || clipRect_.intersects(bounds))
               && (baseClip_.isEmpty()
                   || (baseBounds_.intersects(bounds) && (baseRects_ == 1 || baseClip_.intersects(bounds))));
    // (The same for rectangles with pixels, without calls into the library.)
    return (!hasClipRect_ || meets(clipRect_, bounds))
           && (baseList_.empty()
               || (meets(baseBounds_, bounds)
                   && (baseRects_ == 1
                       || std::any_of(baseList_.begin(), baseList_.end(),
                                      [&](const QRect& r) { return meets(r, bounds); }))));
}

bool Canvas::hidden(const QRect& bounds)
{
    touch(bounds);
    return !reaches(bounds);
}

bool Canvas::culled(const QRect& bounds)
{
    if (hidden(bounds))
        return true;
    applyClip();
    return false;
}

QPainter& Canvas::painter()
{
    applyClip();
    ownClip_ = false;
    // Whatever is set on the painter now may stay after the next reset.
    imageKnown_ = false;
    return painter_;
}

// ---- Blend and the image written directly ----

void Canvas::beginBlend(int transparencyPercent)
{
    const int t = std::clamp(transparencyPercent, 0, 100);
    painter_.setOpacity(1.0 - t / 100.0);
    imageKnown_ = false;
}

void Canvas::endBlend()
{
    painter_.setOpacity(1.0);
    imageKnown_ = false;
}

QImage* Canvas::frameImage()
{
    // After a call of painter() its state may change at any time, until
    // the next reset.
    if (!ownClip_)
        return plainImage(painter_);
    if (!imageKnown_) {
        image_ = plainImage(painter_);
        imageKnown_ = true;
    }
    return image_;
}

} // namespace kit
