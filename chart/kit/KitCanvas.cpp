#include "KitCanvas.h"

#include "KitResources.h"

#include <QFontDatabase>
#include <QPaintEngine>
#include <QStringList>
#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <tuple>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace kit {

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

namespace {

struct FontKey {
    QString family;
    int sizePt;
    bool bold;
    bool operator<(const FontKey& o) const
    {
        return std::tie(sizePt, bold, family) < std::tie(o.sizePt, o.bold, o.family);
    }
};

struct FontEntry {
    QFont font;
    QFontMetrics metrics;
};

// One QFont and one QFontMetrics per (family, size, bold) for the running
// application: they are never built per call. Map nodes are stable, so the
// references handed out stay valid until the application tears down.
const FontEntry& fontEntry(const Font& f)
{
    auto& cache = applicationCache<std::map<FontKey, FontEntry>>();
    FontKey key{f.family, f.sizePt, f.bold};
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    QFont qf;
    QStringList families;
    if (!f.family.isEmpty())
        families << f.family;
    families << QStringLiteral("NanumGothic") << QStringLiteral("Noto Sans CJK KR");
    qf.setFamilies(families);
    qf.setPixelSize(std::max(1, pointsToPixels(f.sizePt)));
    qf.setBold(f.bold);
    qf.setKerning(false);
    return cache.emplace(key, FontEntry{qf, QFontMetrics(qf)}).first->second;
}

} // namespace

const QFont& qFont(const Font& f) { return fontEntry(f).font; }
const QFontMetrics& qFontMetrics(const Font& f) { return fontEntry(f).metrics; }

std::size_t textKeyHash(QStringView text, const Font& f)
{
    const std::size_t seed = qHash(f.family, std::size_t(f.sizePt) * 2 + std::size_t(f.bold));
    return qHash(text, seed);
}

int textAdvance(const Font& f, const QString& s)
{
    // Texts that change at every tick (a legend's value) come and go; the
    // steady ones stay.
    auto& cache = applicationCache<TextTable<int, 4096>>();
    return cache.find(s, f, [](QStringView text, const Font& font) {
        return qFontMetrics(font).horizontalAdvance(text.toString());
    });
}

QString formatThousands(double v, int decimals)
{
    if (!std::isfinite(v))
        return QString::number(v);
    decimals = std::clamp(decimals, 0, 15);
    QString s = QString::number(std::fabs(v), 'f', decimals);
    bool nonZero = false;
    for (QChar ch : s)
        nonZero = nonZero || (ch >= QLatin1Char('1') && ch <= QLatin1Char('9'));
    const bool negative = v < 0 && nonZero;
    int point = s.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = s.size();
    for (int i = point - 3; i > 0; i -= 3)
        s.insert(i, QLatin1Char(','));
    if (negative)
        s.prepend(QLatin1Char('-'));
    return s;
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

TextLayout& CanvasCache::text(QStringView s, const Font& f)
{
    return texts_.find(s, f, [](QStringView text, const Font& font) {
        TextLayout layout;
        const QString whole = text.toString();
        layout.width = textAdvance(font, whole);
        layout.height = qFontMetrics(font).height();
        layout.hash = textKeyHash(text, font);
        layout.text.setText(whole);
        layout.text.setTextFormat(Qt::PlainText);
        layout.text.prepare(QTransform(), qFont(font));
        return layout;
    });
}

// ---- Canvas ----

namespace {
std::size_t mix(std::size_t h, std::size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)); }
std::size_t mixRect(std::size_t h, const QRect& r)
{
    return mix(mix(mix(mix(h, std::size_t(r.left())), std::size_t(r.top())), std::size_t(r.right())),
               std::size_t(r.bottom()));
}
QRect pointsBounds(std::span<const QPoint> pts)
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
QRect rectsBounds(std::span<const QRect> rects)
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
QRect penBounds(const QRect& r, const Pen& pen)
{
    const int pw = std::max(1, pen.width);
    return r.adjusted(-pw, -pw, pw, pw);
}
enum ItemKind : std::size_t { kText = 1, kLine, kPolyline, kPolygon, kRectangle, kFill, kEllipse, kPixmap };

// The image of 32-bit pixels the painter draws into without a transform,
// at full opacity, over what is there: what it draws there can be written
// or copied into the pixels directly. Null otherwise.
QImage* plainImage(QPainter& painter)
{
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image || !painter.paintEngine()
        || painter.paintEngine()->type() != QPaintEngine::Raster
        || painter.deviceTransform().type() != QTransform::TxNone || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
        && format != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    return image;
}

// Rows of W (1 or 2) pixels from row on, stride pixels apart, four rows a
// step; two pixels are one 64-bit store (value's low half the left one).
template <int W>
void fillRows(quint32* row, qsizetype stride, int n, quint64 value)
{
    using Unit = std::conditional_t<W == 2, quint64, quint32>;
    const Unit unit = Unit(value);
    const auto put = [unit](quint32* at) { std::memcpy(at, &unit, sizeof(Unit)); };
    const qsizetype stride2 = 2 * stride, stride3 = 3 * stride, stride4 = 4 * stride;
    for (; n >= 4; n -= 4, row += stride4) {
        put(row);
        put(row + stride);
        put(row + stride2);
        put(row + stride3);
    }
    for (; n > 0; --n, row += stride)
        put(row);
}

quint64 pixelPair(quint32 left, quint32 right) { return quint64(left) | (quint64(right) << 32); }

// The parts of the image a direct write may reach: the image, cut to the
// clip rectangle when there is one, in the base clip's rectangles when
// there is one.
const std::vector<QRect>& imageClip(const QImage& image, const QRect* clipRect, const QRegion& baseClip)
{
    QRect bounds = image.rect();
    if (clipRect)
        bounds &= *clipRect;
    thread_local std::vector<QRect> clip;
    clip.clear();
    if (baseClip.isEmpty()) {
        if (!bounds.isEmpty())
            clip.push_back(bounds);
    } else {
        for (const QRect& r : baseClip)
            if (const QRect part = r & bounds; !part.isEmpty())
                clip.push_back(part);
    }
    return clip;
}

// Columns written side by side (bars) run down the rows of each, so every
// line of the cache a column touches is wanted again by the columns next
// to it. Where the image's rows lie a multiple of a cache way's span apart
// (4096 bytes: 1024 pixels a row, or 512, 2048, ...) all those lines fall
// into a few sets of the cache and push each other out at every pixel (a
// fill of dense bars about 20 times slower). Such fills go down the image
// in bands of rows that keep at most 8 lines in each set at once; with
// other strides in one band.
int bandRows(qsizetype bytesPerLine)
{
    constexpr qsizetype kWaySpan = 4096, kLine = 64;
    const qsizetype step = bytesPerLine % kWaySpan;
    const qsizetype sets = step == 0 ? 1 : std::min(kWaySpan / kLine, kWaySpan / std::gcd(step, kWaySpan));
    return int(8 * sets);
}

// Calls fill(clip) once with the clip, or once per band of rows (bandRows)
// with the clip cut to the band, where the rectangles run down more rows.
template <class Fill>
void inRowBands(const QImage& image, std::span<const QRect> rects, const std::vector<QRect>& clip, Fill fill)
{
    const int band = bandRows(image.bytesPerLine());
    const QRect bounds = rectsBounds(rects);
    const int top = bounds.top(), bottom = bounds.bottom();
    if (bottom - top < band) {
        fill(clip);
        return;
    }
    thread_local std::vector<QRect> part;
    for (int from = top; from <= bottom; from += band) {
        part.clear();
        const QRect rows(QPoint(INT_MIN / 2, from), QPoint(INT_MAX / 2, std::min(bottom, from + band - 1)));
        for (const QRect& area : clip)
            if (const QRect r = area & rows; !r.isEmpty())
                part.push_back(r);
        if (!part.empty())
            fill(part);
    }
}

quint32* imageBits(QImage& image)
{
    // Written through constBits: bits() would detach the painter's image.
    return reinterpret_cast<quint32*>(const_cast<uchar*>(image.constBits()));
}

// One rectangle of pixel into the image within the clip's rectangles.
void fillInClip(quint32* bits, qsizetype stride, const QRect& r, quint32 pixel, const std::vector<QRect>& clip)
{
    for (const QRect& area : clip) {
        const int left = std::max(r.left(), area.left()), right = std::min(r.right(), area.right());
        const int top = std::max(r.top(), area.top()), bottom = std::min(r.bottom(), area.bottom());
        if (left > right || top > bottom)
            continue;
        // Bars are mostly one or two pixels wide: a store per pixel,
        // with the width's case chosen once per bar.
        quint32* row = bits + top * stride + left;
        const int width = right - left + 1;
        const int n = bottom - top + 1;
        if (width == 1)
            fillRows<1>(row, stride, n, pixel);
        else if (width == 2)
            fillRows<2>(row, stride, n, pixelPair(pixel, pixel));
        else
            for (int k = 0; k < n; ++k, row += stride)
                std::fill_n(row, width, pixel);
    }
}

// Pixel columns side by side, column x from row tops[x] to bottoms[x] in
// pixels[x] (none where its top lies below its bottom), written row by row
// from top to bottom: per row the columns that reach it in one masked
// 16-pixel store per 16 columns. Needs the processor's 16-pixel or 8-pixel
// stores (WideBars::available).
#if defined(__x86_64__) && defined(__GNUC__)
// R rows from row on (y its first): the columns' values loaded once for
// all of them.
template <int R>
[[gnu::target("avx512f")]] inline void writeColumnRowsAt(quint32* row, qsizetype stride, const int* tops,
                                                         const int* bottoms, const quint32* pixels, int whole,
                                                         __mmask16 tail, int y)
{
    __m512i at[R];
    for (int r = 0; r < R; ++r)
        at[r] = _mm512_set1_epi32(y + r);
    for (int x = 0; x < whole; x += 16) {
        const __m512i t = _mm512_loadu_si512(tops + x), b = _mm512_loadu_si512(bottoms + x);
        const __m512i p = _mm512_loadu_si512(pixels + x);
        for (int r = 0; r < R; ++r)
            _mm512_mask_storeu_epi32(row + r * stride + x,
                                     _mm512_cmple_epi32_mask(t, at[r]) & _mm512_cmpge_epi32_mask(b, at[r]), p);
    }
    if (tail) {
        const __m512i t = _mm512_maskz_loadu_epi32(tail, tops + whole);
        const __m512i b = _mm512_maskz_loadu_epi32(tail, bottoms + whole);
        const __m512i p = _mm512_maskz_loadu_epi32(tail, pixels + whole);
        for (int r = 0; r < R; ++r)
            _mm512_mask_storeu_epi32(row + r * stride + whole,
                                     _mm512_mask_cmple_epi32_mask(tail, t, at[r]) & _mm512_cmpge_epi32_mask(b, at[r]),
                                     p);
    }
}

[[gnu::target("avx512f")]] void writeColumnRows16(quint32* bits, qsizetype stride, const int* tops,
                                                  const int* bottoms, const quint32* pixels, int width, int top,
                                                  int bottom)
{
    // Four rows a step: the loads of the columns' values, not the stores,
    // would otherwise set the pace.
    const int whole = width & ~15;
    const __mmask16 tail = __mmask16((1u << (width - whole)) - 1);
    int y = top;
    for (; y + 3 <= bottom; y += 4)
        writeColumnRowsAt<4>(bits + y * stride, stride, tops, bottoms, pixels, whole, tail, y);
    for (; y <= bottom; ++y)
        writeColumnRowsAt<1>(bits + y * stride, stride, tops, bottoms, pixels, whole, tail, y);
}

// The same with 8-pixel stores, for processors without the 16-pixel ones:
// 8 pixels of a row are read, the columns that reach the row blended in
// and the 8 written back whole (masked stores of this width are slow on
// some of them); the last few columns pixel by pixel. R rows at a time.
template <int R>
[[gnu::target("avx2")]] inline void writeColumnRows8At(quint32* row, qsizetype stride, const int* tops,
                                                      const int* bottoms, const quint32* pixels, int width, int y)
{
    const int whole = width & ~7;
    for (int x = 0; x < whole; x += 8) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tops + x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottoms + x));
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + x));
        for (int r = 0; r < R; ++r) {
            const __m256i at = _mm256_set1_epi32(y + r);
            // outside the column: its top below the row or its bottom above
            const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(t, at), _mm256_cmpgt_epi32(at, b));
            auto* eight = reinterpret_cast<__m256i*>(row + r * stride + x);
            _mm256_storeu_si256(eight, _mm256_blendv_epi8(p, _mm256_loadu_si256(eight), outside));
        }
    }
    for (int r = 0; r < R; ++r)
        for (int x = whole; x < width; ++x)
            if (tops[x] <= y + r && y + r <= bottoms[x])
                row[r * stride + x] = pixels[x];
}

[[gnu::target("avx2")]] void writeColumnRows8(quint32* bits, qsizetype stride, const int* tops, const int* bottoms,
                                              const quint32* pixels, int width, int top, int bottom)
{
    int y = top;
    for (; y + 3 <= bottom; y += 4)
        writeColumnRows8At<4>(bits + y * stride, stride, tops, bottoms, pixels, width, y);
    for (; y <= bottom; ++y)
        writeColumnRows8At<1>(bits + y * stride, stride, tops, bottoms, pixels, width, y);
}

std::atomic<int> storeLimit{16};

bool hasStores16()
{
    static const bool wide = __builtin_cpu_supports("avx512f");
    return wide && storeLimit.load(std::memory_order_relaxed) >= 16;
}

bool hasStores8()
{
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide && storeLimit.load(std::memory_order_relaxed) >= 8;
}

void writeColumnRows(quint32* bits, qsizetype stride, const int* tops, const int* bottoms, const quint32* pixels,
                     int width, int top, int bottom)
{
    if (hasStores16())
        writeColumnRows16(bits, stride, tops, bottoms, pixels, width, top, bottom);
    else
        writeColumnRows8(bits, stride, tops, bottoms, pixels, width, top, bottom);
}
#else
std::atomic<int> storeLimit{16};
bool hasStores16() { return false; }
bool hasStores8() { return false; }
void writeColumnRows(quint32*, qsizetype, const int*, const int*, const quint32*, int, int, int) {}
#endif

// Whether columns written row by row (writeColumnRows) pay, where `covered`
// of the `width` columns they span are drawn: where they fill half of them
// the rows' stores cost about what the columns' would; a quarter is enough
// where the image's rows crowd a few sets of the cache (bandRows), which
// makes the columns' stores dearer.
bool rowsPay(long long covered, long long width, qsizetype bytesPerLine)
{
    const bool crowded = bandRows(bytesPerLine) < 512;
    return covered * (crowded ? 4 : 2) >= width;
}

// Bars of a dense chart, left to right and apart, written row by row
// (writeColumnRows): per pixel column its first and last row and its pixel,
// and per row the columns whose rows reach it. Down the columns a pixel is
// a store of its own.
class WideBars {
public:
    static bool available() { return hasStores16() || hasStores8(); }

    // Takes the rectangles within area, with pixel(k) for rectangle k: false
    // (nothing written) where they do not lie left to right, each clear of
    // the one before, or are too sparse for the rows to pay.
    template <class PixelOfRect>
    bool fill(quint32* bits, qsizetype stride, std::span<const QRect> rects, const QRect& area, PixelOfRect pixel)
    {
        const int left = std::max(rects.front().left(), area.left());
        const int right = std::min(rects.back().right(), area.right());
        if (left > right)
            return false;
        const int width = right - left + 1;
        // Worth it where the bars lie left to right, each clear of the one
        // before, and fill enough of their span (rowsPay).
        long long covered = rects[0].right() - rects[0].left() + 1;
        bool apart = true;
        for (std::size_t k = 1; k < rects.size(); ++k) {
            apart &= rects[k].left() > rects[k - 1].right();
            covered += rects[k].right() - rects[k].left() + 1;
        }
        if (!apart || !rowsPay(covered, width, stride * qsizetype(sizeof(quint32))) || width < 64)
            return false;
        tops_.assign(std::size_t(width), INT_MAX);
        bottoms_.assign(std::size_t(width), INT_MIN);
        pixels_.resize(std::size_t(width));
        int* const tops = tops_.data();
        int* const bottoms = bottoms_.data();
        quint32* const pixels = pixels_.data();
        int top = INT_MAX, bottom = INT_MIN;
        for (std::size_t k = 0; k < rects.size(); ++k) {
            const QRect& r = rects[k];
            const int t = std::max(r.top(), area.top()), b = std::min(r.bottom(), area.bottom());
            const int from = std::max(r.left(), left), to = std::min(r.right(), right);
            if (t > b || from > to)
                continue;
            const quint32 p = pixel(k);
            for (int x = from - left; x <= to - left; ++x) {
                tops[x] = t;
                bottoms[x] = b;
                pixels[x] = p;
            }
            top = std::min(top, t);
            bottom = std::max(bottom, b);
        }
        if (top <= bottom)
            writeRows(bits + left, stride, width, top, bottom);
        return true;
    }

private:
    void writeRows(quint32* bits, qsizetype stride, int width, int top, int bottom) const
    {
        writeColumnRows(bits, stride, tops_.data(), bottoms_.data(), pixels_.data(), width, top, bottom);
    }

    std::vector<int> tops_, bottoms_;
    std::vector<quint32> pixels_;
};

// WideBars::fill where the processor has the stores and the clip is one
// rectangle.
template <class PixelOfRect>
bool fillWide(quint32* bits, qsizetype stride, std::span<const QRect> rects, const std::vector<QRect>& clip,
              PixelOfRect pixel)
{
    if (clip.size() != 1 || rects.size() < 16 || !WideBars::available())
        return false;
    thread_local WideBars bars;
    return bars.fill(bits, stride, rects, clip[0], pixel);
}

// The raster engine fills a rectangle a row at a time, a call per row: for
// the narrow columns of bars nearly all of the cost. Into an image of
// 32-bit pixels, at full opacity, without a transform, an opaque colour
// over anything is the colour's pixel: written here directly, within the
// clip (the clip rectangle, when there is one, cut to the base clip, when
// there is one). False where the painter must fill.
bool fillInImage(QImage* image, std::span<const QRect> rects, Color c, const QRect* clipRect,
                 const QRegion& baseClip)
{
    if (!image)
        return false;
    const std::vector<QRect>& clip = imageClip(*image, clipRect, baseClip);
    const quint32 pixel = toQColor(c).rgba();
    quint32* bits = imageBits(*image);
    const qsizetype stride = image->bytesPerLine() / qsizetype(sizeof(quint32));
    if (rects.empty() || clip.empty())
        return true;
    if (fillWide(bits, stride, rects, clip, [pixel](std::size_t) { return pixel; }))
        return true;
    inRowBands(*image, rects, clip, [&](const std::vector<QRect>& within) {
        for (const QRect& r : rects)
            fillInClip(bits, stride, r, pixel, within);
    });
    return true;
}

// The pixel of a colour in a 32-bit image, as toQColor(c).rgba() (clNone:
// 0), without a QColor: a few operations the processor does for many
// columns at once.
inline quint32 colourPixel(Color c)
{
    const quint32 pixel = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    return c == clNone ? 0u : pixel;
}

// Each rectangle in its colour over those before it, within the clip. Two
// one-pixel columns side by side (bars of a dense chart) are written
// together: a 64-bit store for each row they share, where one by one they
// take a store per pixel.
void fillEachInClip(quint32* bits, qsizetype stride, std::span<const QRect> rects, std::span<const Color> colours,
                    const std::vector<QRect>& clip)
{
    const std::size_t n = rects.size();
    for (std::size_t k = 0; k < n; ++k) {
        const QRect& a = rects[k];
        const quint32 pa = colourPixel(colours[k]);
        const int x = a.left();
        if (k + 1 < n && clip.size() == 1 && a.right() == x && rects[k + 1].left() == x + 1
            && rects[k + 1].right() == x + 1 && x >= clip[0].left() && x + 1 <= clip[0].right()) {
            const QRect& area = clip[0];
            const QRect& b = rects[k + 1];
            const quint32 pb = colourPixel(colours[k + 1]);
            const int ta = std::max(a.top(), area.top()), ba = std::min(a.bottom(), area.bottom());
            const int tb = std::max(b.top(), area.top()), bb = std::min(b.bottom(), area.bottom());
            const int top = std::max(ta, tb), bottom = std::min(ba, bb);
            quint32* column = bits + x;
            const auto fill = [&](int from, int to, int dx, quint32 pixel) {
                if (from <= to)
                    fillRows<1>(column + from * stride + dx, stride, to - from + 1, pixel);
            };
            if (top > bottom) {
                fill(ta, ba, 0, pa);
                fill(tb, bb, 1, pb);
            } else {
                fillRows<2>(column + top * stride, stride, bottom - top + 1, pixelPair(pa, pb));
                fill(ta, std::min(ba, top - 1), 0, pa);
                fill(std::max(ta, bottom + 1), ba, 0, pa);
                fill(tb, std::min(bb, top - 1), 1, pb);
                fill(std::max(tb, bottom + 1), bb, 1, pb);
            }
            ++k;
            continue;
        }
        fillInClip(bits, stride, a, pa, clip);
    }
}

// fillInImage of rectangles of their own colours, each over those before it.
bool fillEachInImage(QImage* image, std::span<const QRect> rects, std::span<const Color> colours,
                     const QRect* clipRect, const QRegion& baseClip)
{
    if (!image)
        return false;
    const std::vector<QRect>& clip = imageClip(*image, clipRect, baseClip);
    if (rects.empty() || clip.empty())
        return true;
    quint32* bits = imageBits(*image);
    const qsizetype stride = image->bytesPerLine() / qsizetype(sizeof(quint32));
    if (fillWide(bits, stride, rects, clip, [&](std::size_t k) { return colourPixel(colours[k]); }))
        return true;
    inRowBands(*image, rects, clip, [&](const std::vector<QRect>& within) {
        fillEachInClip(bits, stride, rects, colours, within);
    });
    return true;
}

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

void limitVectorStores(int pixels) { storeLimit.store(pixels, std::memory_order_relaxed); }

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

void Canvas::textOut(int x, int y, const QString& text)
{
    if (text.isEmpty())
        return;
    // Unrecorded text wholly beside the base clip (an axis label away from
    // the redrawn columns) is dropped before it is looked up: its row, and
    // the side of x it lies on, are enough to tell.
    if (!recorder_ && !baseClip_.isEmpty()) {
        constexpr int kFar = 1 << 24;
        const int h = lineHeight();
        QRect band(-kFar, y, 2 * kFar, h);
        if (align_ == HAlign::Left)
            band.setLeft(x);
        else if (align_ == HAlign::Right)
            band.setRight(x - 1);
        if (!baseClip_.intersects(band)) {
            touch(band);
            return;
        }
    }
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
        QString shown = text;
        shown.remove(QLatin1Char('\r'));
        shown.remove(QLatin1Char('\n'));
        drawText(x, y, cache_->text(shown, font_));
        return;
    }
    drawText(x, y, cache_->text(text, font_));
}

int Canvas::textOutWidth(int x, int y, const QString& text)
{
    if (text.isEmpty())
        return 0;
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
        textOut(x, y, text);
        return textWidth(text);
    }
    TextLayout& layout = cache_->text(text, font_);
    const int width = layout.width;
    drawText(x, y, layout);
    return width;
}

void Canvas::drawText(int x, int y, TextLayout& layout)
{
    const SettleVectorState settle;
    const int w = layout.width;
    int left = x;
    if (align_ == HAlign::Center)
        left = x - w / 2;
    else if (align_ == HAlign::Right)
        left = x - w;
    const QRect box(left, y, w, layout.height);
    const bool opaque = !transparentText_ && !brush_.clear;
    if (recorder_) {
        // The layout's hash covers the text, family, size and weight.
        const std::size_t d = mix(mix(mixRect(kText, box), layout.hash), std::size_t(font_.color));
        record(box, opaque ? mix(d, brushDigest()) : d);
    }
    if (culled(box))
        return;
    if (opaque)
        painter_.fillRect(box, toQColor(brush_.color));
    if (stampText(left, y, layout))
        return;
    applyFont();
    // Text takes the font's colour; the pen is rebuilt at the next primitive.
    painter_.setPen(toQColor(font_.color));
    penApplied_ = false;
    painter_.drawStaticText(QPoint(left, y), layout.text);
}

namespace {
// The rectangle of the pixels whose alpha is not zero.
QRect opaqueBounds(const QImage& img)
{
    const int width = img.width(), height = img.height();
    int l = width, t = height, r = -1, b = -1;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const quint32*>(img.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            l = std::min(l, x);
            r = std::max(r, x);
            t = std::min(t, y);
            b = std::max(b, y);
        }
    }
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

// Whether every pixel of r is the given one.
bool plain(const QImage& img, const QRect& r, quint32 pixel)
{
    // A row's differences gathered without a branch per pixel (a loop the
    // compiler vectorises), looked at once per row.
    const uchar* bits = img.constBits();
    const qsizetype stride = img.bytesPerLine();
    const int width = r.width();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(bits + y * stride) + r.left();
        quint32 differ = 0;
        for (int x = 0; x < width; ++x)
            differ |= line[x] ^ pixel;
        if (differ != 0)
            return false;
    }
    return true;
}

// Whether the pixels of r are those of 'same' (of r's size).
bool samePixels(const QImage& img, const QRect& r, const QImage& same)
{
    const std::size_t bytes = std::size_t(r.width()) * sizeof(quint32);
    for (int y = 0; y < r.height(); ++y) {
        const uchar* line = img.constScanLine(r.top() + y) + std::size_t(r.left()) * sizeof(quint32);
        if (std::memcmp(line, same.constScanLine(y), bytes) != 0)
            return false;
    }
    return true;
}
} // namespace

bool Canvas::stampText(int left, int y, TextLayout& layout)
{
    // A stamp costs about three drawings: texts that change at every tick
    // (a new price) are drawn; those drawn again and again are stamped, from
    // their fourth drawing over a background they have no stamp for.
    constexpr int kStampAfterDraws = 4;
    constexpr std::size_t kStamps = 4;
    if (layout.draws < kStampAfterDraws)
        ++layout.draws;
    if (layout.stamps.empty() && layout.draws < kStampAfterDraws)
        return false;
    // Opaque pixels only: a stamp is copied over what lies there, which is
    // the text's own drawing only where nothing shows through.
    const QImage* image = frameImage();
    if (image == nullptr || image->format() != QImage::Format_RGB32 || image->devicePixelRatio() != 1.0)
        return false;
    const QImage& frame = *image;
    const QPainter::RenderHints hints = painter_.renderHints();
    if (!layout.inkKnown) {
        // Every pixel a glyph covers at all, found on a clear image with a
        // margin of a line around the text.
        const int m = layout.height + 2;
        QImage probe(layout.width + 2 * m, layout.height + 2 * m, QImage::Format_ARGB32_Premultiplied);
        probe.fill(0);
        {
            QPainter p(&probe);
            p.setRenderHints(hints);
            p.setFont(qFont(font_));
            p.setPen(Qt::black);
            p.drawStaticText(QPoint(m, m), layout.text);
        }
        const QRect ink = opaqueBounds(probe);
        // Ink that reaches the margin's edge may go further: never stamped.
        layout.ink = ink.isNull() ? QRect() : ink.translated(-m, -m);
        layout.inkKnown = !ink.isNull() && probe.rect().adjusted(1, 1, -1, -1).contains(ink);
        if (!layout.inkKnown) {
            layout.draws = -(1 << 30);
            return false;
        }
    }
    // A text that runs off the frame (a label at its edge) is stamped with
    // the part of its ink on the frame.
    const QRect at = layout.ink.translated(left, y) & frame.rect();
    if (at.isEmpty())
        return false;
    const QRect part = at.translated(-left, -y);
    const Color colour = font_.color;
    const quint32 first = reinterpret_cast<const quint32*>(frame.constScanLine(at.top()))[at.left()];
    const bool isPlain = plain(frame, at, first);
    for (const TextLayout::Stamp& s : layout.stamps) {
        if (s.color != colour || s.part != part || s.plain != isPlain || (isPlain && s.background != first)
            || (!isPlain && !samePixels(frame, at, s.before)))
            continue;
        putStamp(at, s.image);
        return true;
    }
    if (layout.draws < kStampAfterDraws)
        return false;
    // A new stamp; the oldest makes room. Its text is drawn directly for
    // three more drawings before the next new stamp.
    if (layout.stamps.size() >= kStamps)
        layout.stamps.erase(layout.stamps.begin());
    layout.draws = 0;
    TextLayout::Stamp stamp;
    stamp.color = colour;
    stamp.part = part;
    stamp.plain = isPlain;
    stamp.background = first;
    stamp.image = frame.copy(at);
    if (!isPlain)
        stamp.before = stamp.image;
    {
        QPainter p(&stamp.image);
        p.setRenderHints(hints);
        p.setFont(qFont(font_));
        p.setPen(toQColor(colour));
        p.drawStaticText(-part.topLeft(), layout.text);
    }
    putStamp(at, stamp.image);
    layout.stamps.push_back(std::move(stamp));
    return true;
}

void Canvas::textOutCentered(const QRect& r, const QString& text)
{
    const QFontMetrics& fm = qFontMetrics(font_);
    const HAlign old = align_;
    align_ = HAlign::Center;
    textOut(r.left() + r.width() / 2, r.top() + (r.height() - fm.height()) / 2, text);
    align_ = old;
}

int Canvas::textWidth(const QString& text) { return cache_->text(text, font_).width; }
int Canvas::textHeight(const QString&) { return qFontMetrics(font_).height(); }

int Canvas::lineHeight()
{
    if (height_ < 0 || heightFont_.sizePt != font_.sizePt || heightFont_.bold != font_.bold
        || heightFont_.family != font_.family) {
        heightFont_ = font_;
        height_ = qFontMetrics(font_).height();
    }
    return height_;
}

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
        plain &= !r.isEmpty() & (colours[k] != clNone);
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
    if (plain && !recorder_ && WideBars::available()) {
        const QRect bounds(QPoint(left + first, top), QPoint(left + last, bottom));
        touch(bounds);
        if (!reaches(bounds))
            return;
        applyClip();
        QImage* image = frameImage();
        if (image && rowsPay(drawnColumns, last - first + 1, image->bytesPerLine())) {
            const std::vector<QRect>& clip = imageClip(*image, hasClipRect_ ? &clipRect_ : nullptr, baseClip_);
            if (clip.size() <= 1) {
                const QRect area = clip.empty() ? QRect() : clip[0];
                const int from = std::max(left + first, area.left()), to = std::min(left + last, area.right());
                const int rowFrom = std::max(top, area.top()), rowTo = std::min(bottom, area.bottom());
                if (clip.empty() || from > to || rowFrom > rowTo)
                    return;
                const std::size_t skip = std::size_t(from - left), width = std::size_t(to - from + 1);
                thread_local std::vector<quint32> pixels;
                pixels.resize(width);
                for (std::size_t k = 0; k < width; ++k)
                    pixels[k] = colourPixel(colours[skip + k]);
                writeColumnRows(imageBits(*image) + from, image->bytesPerLine() / qsizetype(sizeof(quint32)),
                                tops.data() + skip, bottoms.data() + skip, pixels.data(), int(width), rowFrom, rowTo);
                return;
            }
        }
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

void Canvas::putStamp(const QRect& at, const QImage& stamp)
{
    // The stamp is opaque: drawn, it is copied. Its rows are copied here
    // within the canvas's clip, unless the painter's clip may be another
    // one set on it directly (a text box clips its text).
    QImage* image = ownClip_ ? frameImage() : nullptr;
    if (image == nullptr || stamp.format() != image->format()) {
        painter_.drawImage(at.topLeft(), stamp);
        return;
    }
    const QRect bounds = hasClipRect_ ? at & clipRect_ & image->rect() : at & image->rect();
    // (Written through constBits, as fillInImage: the painter's image is
    // not to detach.)
    uchar* bits = const_cast<uchar*>(image->constBits());
    const qsizetype stride = image->bytesPerLine();
    const uchar* stampBits = stamp.constBits();
    const qsizetype stampStride = stamp.bytesPerLine();
    const auto copy = [&](const QRect& area) {
        const QRect part = bounds & area;
        if (part.isEmpty())
            return;
        const std::size_t bytes = std::size_t(part.width()) * sizeof(quint32);
        for (int y = part.top(); y <= part.bottom(); ++y)
            std::memcpy(bits + y * stride + std::size_t(part.left()) * sizeof(quint32),
                        stampBits + (y - at.top()) * stampStride
                            + std::size_t(part.left() - at.left()) * sizeof(quint32),
                        bytes);
    };
    if (baseClip_.isEmpty())
        copy(bounds);
    else
        for (const QRect& r : baseClip_)
            copy(r);
}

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

// ---- TextShape ----

std::vector<QString> splitLines(const QString& text)
{
    std::vector<QString> lines;
    QString current;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            lines.push_back(current);
            current.clear();
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            current.append(ch);
        }
    }
    lines.push_back(current);
    return lines;
}

QSize TextShape::extent(const TextMetrics& m) const
{
    if (!autoSize)
        return QSize(width, height);
    int w = 0;
    const auto lines = splitLines(text);
    for (const auto& l : lines)
        w = std::max(w, m.width(l));
    const int h = m.fm.height() * int(lines.size());
    const int pen = framePen.draws() ? std::max(1, framePen.width) : 0;
    return QSize(w + margins.left() + margins.right() + 2 * pen,
                 h + margins.top() + margins.bottom() + 2 * pen);
}

QRect TextShape::bounds(const TextMetrics& m) const
{
    return QRect(QPoint(left, top), extent(m));
}

void TextShape::draw(Canvas& c, const QRect& r) const
{
    if (!visible || r.isEmpty())
        return;
    const Pen oldPen = c.pen();
    const Brush oldBrush = c.brush();
    const Font oldFont = c.font();
    const HAlign oldAlign = c.textAlign();
    const bool oldTransparent = c.transparentText();
    c.setPen(framePen);
    c.setBrush(transparent ? Brush{0, true} : brush);
    c.rectangle(r);
    c.setFont(font);
    c.setTransparentText(true);
    const int pen = framePen.draws() ? std::max(1, framePen.width) : 0;
    const QRect inner = r.adjusted(pen + margins.left(), pen + margins.top(),
                                   -(pen + margins.right()), -(pen + margins.bottom()));
    const auto texts = [&] {
        if (text.isEmpty())
            return;
        const auto lines = splitLines(text);
        const int lh = c.textHeight(QString());
        int y = inner.top();
        for (const auto& l : lines) {
            switch (textAlign) {
            case HAlign::Left: c.setTextAlign(HAlign::Left); c.textOut(inner.left(), y, l); break;
            case HAlign::Center: c.setTextAlign(HAlign::Center); c.textOut(inner.left() + inner.width() / 2, y, l); break;
            case HAlign::Right: c.setTextAlign(HAlign::Right); c.textOut(inner.right() + 1, y, l); break;
            }
            y += lh;
        }
    };
    if (clipText && !c.reaches(r)) {
        // Texts cut to a box that lies beside the clip (a render of another
        // part of the frame) draw nothing: they are only recorded, without
        // the painter's clip set and put back around them.
        const bool recordOnly = c.recordOnly_;
        c.recordOnly_ = true;
        texts();
        c.recordOnly_ = recordOnly;
    } else {
        QPainter& p = c.painter();
        const bool hadClip = p.hasClipping();
        const QRegion oldClip = hadClip ? p.clipRegion() : QRegion();
        if (clipText)
            p.setClipRect(r, hadClip ? Qt::IntersectClip : Qt::ReplaceClip);
        texts();
        if (clipText) {
            if (hadClip)
                p.setClipRegion(oldClip);
            else
                p.setClipping(false);
        }
    }
    c.setPen(oldPen);
    c.setBrush(oldBrush);
    c.setFont(oldFont);
    c.setTextAlign(oldAlign);
    c.setTransparentText(oldTransparent);
}

} // namespace kit
