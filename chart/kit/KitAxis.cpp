/*
 * Places a chart axis inside the chart rect and turns values into pixel rows or columns and back
 * again. Start and end percentages give the axis's span, offsets pull each end inward, and a
 * vertical axis that is not inverted puts its maximum at the top. Each setter marks the chart
 * dirty only when its value really changes. Mapping caches the linear map so that arrays of values
 * are converted with vector instructions where the processor has them. layoutLabels builds and
 * caches the label list from custom labels or from an automatic step, and drops labels that
 * overlap; drawGrid and drawAxis paint from the list it last built, so it has to run before they
 * do.
 */
#include "KitAxis.h"

#include "KitChart.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit {

namespace {
// When an automatic step would give more labels than this, the automatic layout shows none at all.
constexpr int kMaxAutoLabels = 100;
// The label event's y is the value row minus this; the text top is y + 14.
constexpr int kLabelRowOffset = 21;
constexpr int kLabelTextOffset = 14;
} // namespace

Axis::Axis(Chart* chart, Role role, Orientation orientation)
    : chart_(chart), role_(role), orientation_(orientation), title_(chart, this)
{
}

// Each setter below calls this only after its value has changed, so setting the same value again
// does not mark the chart dirty.
void Axis::changed()
{
    if (chart_)
        chart_->markDirty();
}

void Axis::setOtherSide(bool v)
{
    if (otherSide_ != v) {
        otherSide_ = v;
        changed();
    }
}

void Axis::setStartPosition(double pct)
{
    if (startPct_ != pct) {
        startPct_ = pct;
        changed();
    }
}

void Axis::setEndPosition(double pct)
{
    if (endPct_ != pct) {
        endPct_ = pct;
        changed();
    }
}

void Axis::setPositionPixels(int px)
{
    if (positionPx_ != px) {
        positionPx_ = px;
        changed();
    }
}

void Axis::setPositionPercent(double pct)
{
    if (positionPct_ != pct) {
        positionPct_ = pct;
        changed();
    }
}

// Gives the chart rect's extent along the axis: top to bottom when vertical, left to right
// otherwise, and an empty rect when there is no chart.
std::pair<int, int> Axis::span() const
{
    const QRect r = chart_ ? chart_->chartRect() : QRect();
    return isVertical() ? std::pair{r.top(), r.bottom()} : std::pair{r.left(), r.right()};
}

std::pair<int, int> Axis::iStartEndPos() const
{
    const auto [a, b] = span();
    // Start and end are percentages of the span: for example, a span of 100..300 with start 10 and
    // end 90 gives 120 and 280.
    return {a + roundPixel(startPct_ * (b - a) / 100.0), a + roundPixel(endPct_ * (b - a) / 100.0)};
}

int Axis::iStartPos() const { return iStartEndPos().first; }

int Axis::iEndPos() const { return iStartEndPos().second; }

// Bottom, Left and Right axes sit on the matching edge of the chart rect; a Custom vertical axis
// sits positionPx_ pixels past the right edge, and a Custom horizontal one sits at a percentage of
// the height.
int Axis::iPosition() const
{
    const QRect r = chart_ ? chart_->chartRect() : QRect();
    switch (role_) {
    case Role::Bottom: return r.bottom();
    case Role::Left: return r.left();
    case Role::Right: return r.right();
    case Role::Custom: break;
    }
    if (isVertical())
        return r.right() + positionPx_;
    // An anchored horizontal axis takes its percentage from the anchor's end position, so it
    // follows that axis; for example, top 0, bottom 200 and 50 percent give row 100.
    const double pct = anchor_ ? anchor_->endPosition() : positionPct_;
    return r.top() + roundPixel(pct * (r.bottom() - r.top()) / 100.0);
}

void Axis::setPositionAnchor(const Axis* vertical)
{
    if (anchor_ != vertical) {
        anchor_ = vertical;
        changed();
    }
}

void Axis::setMinMax(double min, double max)
{
    // A range change goes to axisRangeChanged instead of changed(), and only when at least one end
    // differs.
    if (min_ != min || max_ != max) {
        min_ = min;
        max_ = max;
        if (chart_)
            chart_->axisRangeChanged(*this);
    }
}

void Axis::setMinimum(double v) { setMinMax(v, max_); }
void Axis::setMaximum(double v) { setMinMax(min_, v); }

void Axis::setInverted(bool v)
{
    if (!isVertical())
        return; // horizontal axes are never inverted
    if (inverted_ != v) {
        inverted_ = v;
        changed();
    }
}

void Axis::setMinimumOffset(int px)
{
    if (minOffset_ != px) {
        minOffset_ = px;
        changed();
    }
}

void Axis::setMaximumOffset(int px)
{
    if (maxOffset_ != px) {
        maxOffset_ = px;
        changed();
    }
}

// The maximum is placed at the start, so values grow upwards on a normal vertical axis; the
// offsets move each end inward. For example, s 0, e 200 and both offsets 5 give pMax 5 and pMin
// 195.
void Axis::pixelRange(double& pMin, double& pMax) const
{
    const auto [s, e] = iStartEndPos();
    if (isVertical() && !inverted_) {
        pMax = s + maxOffset_;
        pMin = e - minOffset_;
    } else {
        pMin = s + minOffset_;
        pMax = e - maxOffset_;
    }
}

// Builds the linear map once so that many values can be converted without working out the range
// again; it is flat, with factor 0, when the range or the pixel span is zero or the range is not
// finite.
Axis::Mapping Axis::mapping() const
{
    double pMin, pMax;
    pixelRange(pMin, pMax);
    Mapping m;
    const double range = max_ - min_;
    m.min = min_;
    m.pMin = pMin;
    m.mid = (pMin + pMax) / 2;
    m.flat = range == 0 || pMax == pMin || !std::isfinite(range);
    // For example, min 0, max 100, pMin 195 and pMax 5 give a factor of -1.9, so the value 50 maps
    // to 195 - 95 = 100, which is also mid.
    m.factor = m.flat ? 0 : (pMax - pMin) / range;
    return m;
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

// Axis::Mapping::positions eight values a step, where the processor has
// the instructions: the same operations on each value. Returns how many
// values it took. (The compiler's own headers start some of these
// operations from a deliberately unset register and then warn of it; clang
// has no such warning.)
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
[[gnu::target("avx512f")]] std::size_t positionsWide(const Axis::Mapping& m, const double* values, std::size_t n,
                                                     int* out)
{
    const __m512d lo = _mm512_set1_pd(-1e6), hi = _mm512_set1_pd(1e6), zero = _mm512_setzero_pd();
    const __m512d vMin = _mm512_set1_pd(m.min), vFactor = _mm512_set1_pd(m.factor), vPMin = _mm512_set1_pd(m.pMin),
                  vMid = _mm512_set1_pd(m.mid);
    const __m512i half = _mm512_castpd_si512(_mm512_set1_pd(0.5)), sign = _mm512_castpd_si512(_mm512_set1_pd(-0.0));
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m512d v = _mm512_loadu_pd(values + i);
        // v - v equals 0 only for a finite v, so lanes holding infinity or NaN fail this mask and
        // take mid.
        const __mmask8 finite = _mm512_cmp_pd_mask(_mm512_sub_pd(v, v), zero, _CMP_EQ_OQ);
        __m512d p = _mm512_mask_blend_pd(finite, vMid, _mm512_add_pd(vPMin, _mm512_mul_pd(_mm512_sub_pd(v, vMin), vFactor)));
        // A lane keeps p when p is finite or above zero, so +infinity survives to be clamped at
        // hi, while NaN and -infinity take lo.
        const __mmask8 number =
            _mm512_cmp_pd_mask(_mm512_sub_pd(p, p), zero, _CMP_EQ_OQ) | _mm512_cmp_pd_mask(p, zero, _CMP_GT_OQ);
        p = _mm512_mask_blend_pd(number, lo, p);
        p = _mm512_min_pd(_mm512_max_pd(p, lo), hi);
        // OR-ing p's sign bit onto 0.5 gives plus or minus 0.5, so the truncating conversion
        // rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        const __m512i away = _mm512_or_si512(_mm512_and_si512(_mm512_castpd_si512(p), sign), half);
        p = _mm512_add_pd(p, _mm512_castsi512_pd(away));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm512_cvttpd_epi32(p));
    }
    // Fewer than eight values left over are handled by the narrower loops in positions, which
    // start from this index.
    return i;
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool wideDoubles()
{
    // The processor check runs only once, and the static keeps its answer for every later call.
    static const bool wide = __builtin_cpu_supports("avx512f");
    return wide;
}

} // namespace
#endif

void Axis::Mapping::positions(const double* values, std::size_t n, int* out) const
{
    if (flat) {
        // A flat mapping writes pos(0) into every slot and skips all the vector paths.
        std::fill_n(out, n, pos(0));
        return;
    }
    // The painter's clip or font set just before may have left the wide
    // registers in use (settleVectorState).
    settleVectorState();
    std::size_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    // The eight-wide loop runs first, and i carries its stopping point into the two-wide loop.
    if (wideDoubles())
        i = positionsWide(*this, values, n, out);
#endif
#ifdef __SSE2__
    // Two values a step, each operation as pos() does it: not finite
    // values at the middle, infinities and NaN of the arithmetic at the
    // clamp's ends (NaN at the low one), halves rounded away from zero.
    const __m128d lo = _mm_set1_pd(-1e6), hi = _mm_set1_pd(1e6), zero = _mm_setzero_pd();
    const __m128d vMin = _mm_set1_pd(min), vFactor = _mm_set1_pd(factor), vPMin = _mm_set1_pd(pMin),
                  vMid = _mm_set1_pd(mid), half = _mm_set1_pd(0.5), sign = _mm_set1_pd(-0.0);
    const auto select = [](__m128d mask, __m128d a, __m128d b) {
        return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
    };
    for (; i + 2 <= n; i += 2) {
        const __m128d v = _mm_loadu_pd(values + i);
        const __m128d finite = _mm_cmpeq_pd(_mm_sub_pd(v, v), zero);
        __m128d p = select(finite, _mm_add_pd(vPMin, _mm_mul_pd(_mm_sub_pd(v, vMin), vFactor)), vMid);
        const __m128d number = _mm_or_pd(_mm_cmpeq_pd(_mm_sub_pd(p, p), zero), _mm_cmpgt_pd(p, zero));
        p = select(number, p, lo);
        p = _mm_min_pd(_mm_max_pd(p, lo), hi);
        // 0.5 with p's sign: -0 takes -0.5, which truncates to 0 as +0.5 does
        p = _mm_add_pd(p, _mm_or_pd(_mm_and_pd(p, sign), half));
        // The two converted ints come from the low 64 bits of the register and are stored
        // together.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_cvttpd_epi32(p));
    }
#endif
    // The scalar loop finishes whatever values remain, and it does all the work when neither
    // vector path is compiled in.
    for (; i < n; ++i)
        out[i] = pos(values[i]);
}

int Axis::calcPosValue(double value) const { return mapping().pos(value); }

// Inverts the mapping from a pixel back to a value, and returns min_ when the pixel span or the
// range is zero; for example, pMin 195, pMax 5, min 0, max 100 and pixel 100 give (100 - 195) *
// 100 / -190 = 50.
double Axis::calcPosPoint(int pixel) const
{
    double pMin, pMax;
    pixelRange(pMin, pMax);
    if (pMax == pMin || max_ == min_)
        return min_;
    return min_ + (pixel - pMin) * (max_ - min_) / (pMax - pMin);
}

int Axis::pixelOfMinimum() const
{
    double pMin, pMax;
    pixelRange(pMin, pMax);
    return roundPixel(pMin);
}

int Axis::pixelOfMaximum() const
{
    double pMin, pMax;
    pixelRange(pMin, pMax);
    return roundPixel(pMax);
}

// Covers every row the axis may touch: its start and end, its pixel range, and the text of a label
// at either end, which begins kLabelTextOffset - kLabelRowOffset = -7 rows from its value and is
// one font height tall.
std::pair<int, int> Axis::rangeRows() const
{
    const auto [s, e] = iStartEndPos();
    double pMin, pMax;
    pixelRange(pMin, pMax);
    const int lo = int(std::floor(std::min(pMin, pMax))), hi = int(std::ceil(std::max(pMin, pMax)));
    const int text = kLabelTextOffset - kLabelRowOffset;
    const int h = qFontMetrics(labelFont).height();
    return {std::min({s, e, lo, lo + text}), std::max({s, e, hi, hi + text + h - 1})};
}

void Axis::addCustomLabel(double value, const QString& text, LabelWeight weight)
{
    // upper_bound keeps the list sorted by value and places a label after any existing ones with
    // an equal value; bumping customVersion_ lets layoutLabels see that the list has changed.
    auto it = std::upper_bound(customLabels_.begin(), customLabels_.end(), value,
                               [](double v, const auto& e) { return v < e.value; });
    customLabels_.insert(it, {value, text, weight});
    ++customVersion_;
    custom_labels_ = true;
    changed();
}

void Axis::clearCustomLabels()
{
    // Clearing keeps the axis in custom mode, so it shows no labels until some are added or
    // useAutomaticLabels is called.
    customLabels_.clear();
    ++customVersion_;
    custom_labels_ = true;
    changed();
}

void Axis::useAutomaticLabels()
{
    customLabels_.clear();
    ++customVersion_;
    custom_labels_ = false;
    changed();
}

// Left and Right axes report no area. Bottom takes the fixed strip under the plot. A Custom
// vertical axis takes a column labelsSize + 1 wide starting at its position, and a horizontal one
// takes a band of the tick, one row and one font height, above or below its row.
QRect Axis::labelArea() const
{
    if (!chart_)
        return {};
    const QRect r = chart_->chartRect();
    if (role_ == Role::Left || role_ == Role::Right)
        return {};
    if (role_ == Role::Bottom)
        return QRect(r.left(), r.bottom() + 1, r.right() - r.left() + 1, Chart::kBottomAxisHeight);
    if (isVertical())
        return QRect(iPosition(), iStartPos(), std::max(0, labelsSize) + 1, iEndPos() - iStartPos() + 1);
    const int h = tickLength + 1 + qFontMetrics(labelFont).height();
    if (otherSide_)
        return QRect(r.left(), iPosition() - h, r.right() - r.left() + 1, h);
    return QRect(r.left(), iPosition() + 1, r.right() - r.left() + 1, h);
}

void Axis::layoutLabels()
{
    // The layout is rebuilt only when some part of this key differs, including the pixel range
    // filled in next and the custom labels' version.
    LayoutKey key{visible, labelsVisible, custom_labels_, labelFont, min_, max_, 0, 0, customVersion_};
    pixelRange(key.pMin, key.pMax);
    if (layoutValid_ && key == layoutKey_)
        return;
    layoutKey_ = key;
    // The cache is marked valid before the early returns, so a hidden axis keeps an empty layout
    // until its key changes.
    layoutValid_ = true;
    layout_.clear();
    if (!visible || !labelsVisible)
        return;
    const QFontMetrics& fm = qFontMetrics(labelFont);
    const double lo = std::min(min_, max_), hi = std::max(min_, max_);
    if (custom_labels_) {
        // Only custom labels whose values lie between min and max, in either order, are laid out;
        // binary search finds them in the sorted list.
        auto first = std::lower_bound(customLabels_.begin(), customLabels_.end(), lo,
                                      [](const auto& e, double v) { return e.value < v; });
        auto last = std::upper_bound(customLabels_.begin(), customLabels_.end(), hi,
                                     [](double v, const auto& e) { return v < e.value; });
        for (auto it = first; it != last; ++it)
            layout_.push_back(Label{it->value, calcPosValue(it->value), it->text, false, it->weight});
    } else {
        const double range = max_ - min_;
        double pMin, pMax;
        pixelRange(pMin, pMax);
        const double pixels = std::fabs(pMax - pMin);
        if (!std::isfinite(range) || range <= 0 || pixels <= 0 || !std::isfinite(min_) || !std::isfinite(max_))
            return;
        // Labels must be at least two font heights apart, and the step is raised to 1, 2, 5 or 10
        // times a power of ten. For example, a range of 100 over 200 pixels with a 14-pixel font
        // gives minStep 14, base 10 and step 20.
        const double minStep = range * 2.0 * fm.height() / pixels;
        const double base = std::pow(10.0, std::floor(std::log10(minStep)));
        double step = 10 * base;
        for (double m : {1.0, 2.0, 5.0, 10.0}) {
            // The small tolerance lets a minStep that equals exactly 2, 5 or 10 times base still
            // pick that multiple despite rounding.
            if (m * base >= minStep * (1 - 1e-12)) {
                step = m * base;
                break;
            }
        }
        if (!(step > 0) || !std::isfinite(step))
            return;
        // Labels fall on whole multiples of the step inside the range; with min 3, max 97 and step
        // 20, k runs from 1 to 4, giving the values 20 to 80.
        const double k0 = std::ceil(min_ / step - 1e-9), k1 = std::floor(max_ / step + 1e-9);
        if (k1 - k0 + 1 > kMaxAutoLabels || k1 < k0)
            return;
        // The number of decimals follows the step: a step of 0.05 gives 2 and a step of 20 gives
        // 0.
        const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
        for (double k = k0; k <= k1; k += 1) {
            const double v = k * step;
            // Testing v == 0 turns a negative zero from k * step into a plain 0 before it is
            // formatted.
            layout_.push_back(Label{v, calcPosValue(v), formatThousands(v == 0 ? 0.0 : v, decimals), false});
        }
    }
    // Skip labels whose text box overlaps a kept one. A label heavier than
    // every kept label it overlaps takes their place; the kept boxes never
    // overlap each other, so those it overlaps are the last kept ones.
    kept_.clear();
    for (auto& l : layout_) {
        int a, b;
        if (isVertical()) {
            // A vertical label's box is the row its text is drawn in, from the value row - 21 +
            // 14, one font height tall; a horizontal label's box is its text width centred on the
            // pixel.
            a = l.pixel - kLabelRowOffset + kLabelTextOffset;
            b = a + fm.height() - 1;
        } else {
            const int w = fm.horizontalAdvance(l.text);
            a = l.pixel - w / 2;
            b = a + w - 1;
        }
        const auto overlaps = [a, b](const Kept& k) { return a <= k.hi && b >= k.lo; };
        std::size_t crowded = kept_.size();
        // For example, if a kept label of weight 1 overlaps a new label of weight 2, the kept one
        // is marked skipped and the new one takes its place.
        while (crowded > 0 && overlaps(kept_[crowded - 1]) && kept_[crowded - 1].label->weight < l.weight)
            --crowded;
        if (crowded > 0 && overlaps(kept_[crowded - 1])) {
            l.skipped = true;
            continue;
        }
        for (std::size_t k = crowded; k < kept_.size(); ++k)
            kept_[k].label->skipped = true;
        kept_.resize(crowded);
        kept_.push_back(Kept{&l, a, b});
    }
}

void Axis::drawGrid(Canvas& c)
{
    if (!visible || !gridVisible || !gridPen.draws() || !chart_)
        return;
    const QRect r = chart_->chartRect();
    c.setPen(gridPen);
    for (const auto& l : layout_) {
        // Grid lines are drawn only for labels where marked() is true, and only inside the plot
        // rect.
        if (!l.marked())
            continue;
        if (isVertical()) {
            if (l.pixel >= r.top() && l.pixel <= r.bottom())
                c.line(r.left(), l.pixel, r.right(), l.pixel);
        } else if (l.pixel >= r.left() && l.pixel <= r.right()) {
            c.line(l.pixel, r.top(), l.pixel, r.bottom());
        }
    }
}

void Axis::drawAxis(Canvas& c)
{
    if (!visible || !chart_ || role_ == Role::Left || role_ == Role::Right)
        return;
    const QRect r = chart_->chartRect();
    const int pos = iPosition();
    if (axisPen.width > 0 && axisPen.draws()) {
        c.setPen(axisPen);
        if (isVertical())
            c.line(pos, iStartPos(), pos, iEndPos());
        else
            c.line(r.left(), pos, r.right(), pos);
    }
    const QFontMetrics& fm = qFontMetrics(labelFont);
    // Only a horizontal axis on the other side draws its ticks and text upwards from its row.
    const bool up = !isVertical() && otherSide_;
    const QRegion& part = c.baseClip();
    const QRect plot = chart_->chartRect();
    for (const auto& l : layout_) {
        // In a render of part of the frame, a vertical axis's label is left
        // out, label event and all, when the part misses the margins (with
        // the plot's edge columns) in its rows: its tick and its text row,
        // all the label event may draw in.
        if (isVertical() && !part.isEmpty()) {
            // kFar stands in for an unbounded edge, so each test rect spans the whole margin to
            // the left or right of the plot.
            constexpr int kFar = 1 << 24;
            const int top = std::min(l.pixel, l.pixel - kLabelRowOffset + kLabelTextOffset);
            const int bottom = std::max(l.pixel, l.pixel - kLabelRowOffset + kLabelTextOffset + fm.height() - 1);
            if (!part.intersects(QRect(QPoint(-kFar, top), QPoint(plot.left(), bottom)))
                && !part.intersects(QRect(QPoint(plot.right(), top), QPoint(kFar, bottom))))
                continue;
        }
        if (l.marked() && tickLength > 0 && tickPen.draws()) {
            c.setPen(tickPen);
            if (isVertical())
                c.line(pos, l.pixel, pos + tickLength, l.pixel);
            else if (up)
                c.line(l.pixel, pos, l.pixel, pos - tickLength);
            else
                c.line(l.pixel, pos, l.pixel, pos + tickLength);
        }
        int x, y;
        if (isVertical()) {
            x = pos + labelsSize;
            y = l.pixel - kLabelRowOffset;
        } else {
            x = l.pixel;
            y = up ? pos - tickLength - 1 - fm.height() : pos + tickLength + 1;
        }
        QString text = l.text;
        bool draw = true;
        c.setFont(labelFont);
        c.setTextAlign(isVertical() ? HAlign::Right : HAlign::Center);
        // onDrawLabel may move the label, change its text or cancel the draw; the font and
        // alignment are set again afterwards, so canvas changes made in the handler do not carry
        // into the text.
        if (onDrawLabel)
            onDrawLabel(*this, x, y, text, draw);
        // A skipped label still gets its tick and its label event; only its text is held back.
        if (draw && !l.skipped) {
            c.setFont(labelFont);
            c.setTextAlign(isVertical() ? HAlign::Right : HAlign::Center);
            c.setTransparentText(true);
            c.textOut(x, isVertical() ? y + kLabelTextOffset : y, text);
        }
    }
    // Left alignment is restored for whatever is painted afterwards.
    c.setTextAlign(HAlign::Left);
}

QRect Axis::drawAxisLabel(Canvas& c, int x, int y, const QString& text, const TextShape& frame) const
{
    TextShape shape = frame;
    shape.text = text;
    shape.autoSize = true;
    const QSize s = shape.extent(TextMetrics(shape.font));
    QRect box;
    // The auto-sized box is centred on y for vertical axes, placed left of x for Left and right of
    // x for other vertical axes, and centred under x for horizontal ones; for example, 40x16 at x
    // 100, y 50 on Left gives a top-left of 60,42.
    if (role_ == Role::Left)
        box = QRect(x - s.width(), y - s.height() / 2, s.width(), s.height());
    else if (isVertical())
        box = QRect(x, y - s.height() / 2, s.width(), s.height());
    else
        box = QRect(x - s.width() / 2, y, s.width(), s.height());
    shape.draw(c, box);
    return box;
}

} // namespace kit
