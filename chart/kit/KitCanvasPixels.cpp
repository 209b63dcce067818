// The canvas's direct pixel writers: fills of rectangles and pixel columns
// written straight into the frame image, where the raster engine would
// take a call per row, and the one place that chooses among them.
//
// A fill of rectangles reaches the pixels in one of five ways:
//  1. through the painter: a single rectangle (Canvas::fillRect) always,
//     a fill of several (Canvas::paintRects) where the image is not plain
//     (plainImage: another device or pixel format, an opacity, a transform
//     or a composition mode);
//  2. direct rows (fillInClip): a store per pixel, the bar's width (one,
//     two or more pixels) chosen once per bar;
//  3. the same in bands of rows (inRowBands) where the image's rows lie a
//     multiple of the cache's way span apart;
//  4. pairs of one-pixel columns side by side (fillEachInClip): a 64-bit
//     store for each row two columns of their own colours share;
//  5. masked wide rows: dense bars (WideBars) and pixel columns
//     (writeColumnsInImage) written row by row, 16 or 8 columns a store,
//     by the processor-specific writers (writeColumnRows).
// Ways 2 to 5 share the images they may write (plainImage: no opacity, so
// no blend), the pixel (colourPixel) and the clip (imageClip); a change of
// pixel format, clip or blend is made there. The constants the choice
// rests on come first; the entry points at the end make it.
#include "KitCanvasInternal.h"

#include <QPaintEngine>
#include <atomic>
#include <climits>
#include <cstring>
#include <numeric>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace kit {
namespace detail {
namespace {

// ---- When each way is taken ----

// The cache the fills are written through: lines of kCacheLine bytes, and
// addresses a way's span (kCacheWaySpan bytes) apart share a set of lines.
constexpr qsizetype kCacheWaySpan = 4096, kCacheLine = 64;
// The lines of one set that a band of rows (way 3) keeps in use at once.
constexpr int kLinesPerSet = 8;
// The band of rows whose rows spread over every set of the cache: a fill's
// rows crowd a few sets where their band (bandRows) is smaller.
constexpr int kSpreadBandRows = kLinesPerSet * int(kCacheWaySpan / kCacheLine);
// Masked wide rows (way 5) fill the columns' arrays first, once per fill:
// a fill of fewer rectangles, or a span of fewer columns (four 16-pixel
// stores a row), is written column by column.
constexpr std::size_t kWideRowsMinRects = 16;
constexpr int kWideRowsMinWidth = 64;
// Columns written row by row pay where the drawn columns are at least one
// in kRowsPayShare of the columns they span (the rows' stores then cost
// about what the columns' would), one in kRowsPayShareCrowded where the
// image's rows crowd a few sets of the cache (which makes the columns'
// stores dearer).
constexpr long long kRowsPayShare = 2, kRowsPayShareCrowded = 4;

// Columns written side by side (bars) run down the rows of each, so every
// line of the cache a column touches is wanted again by the columns next
// to it. Where the image's rows lie a multiple of a cache way's span apart
// (4096 bytes: 1024 pixels a row, or 512, 2048, ...) all those lines fall
// into a few sets of the cache and push each other out at every pixel (a
// fill of dense bars about 20 times slower). Such fills go down the image
// in bands of rows that keep at most kLinesPerSet lines in each set at
// once; with other strides in one band.
int bandRows(qsizetype bytesPerLine)
{
    const qsizetype step = bytesPerLine % kCacheWaySpan;
    const qsizetype sets =
        step == 0 ? 1 : std::min(kCacheWaySpan / kCacheLine, kCacheWaySpan / std::gcd(step, kCacheWaySpan));
    return int(kLinesPerSet * sets);
}

// Whether columns written row by row (writeColumnRows) pay, where `covered`
// of the `width` columns they span are drawn.
bool rowsPay(long long covered, long long width, qsizetype bytesPerLine)
{
    const bool crowded = bandRows(bytesPerLine) < kSpreadBandRows;
    return covered * (crowded ? kRowsPayShareCrowded : kRowsPayShare) >= width;
}

// ---- The image and its clip ----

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

quint32* imageBits(QImage& image)
{
    // Written through constBits: bits() would detach the painter's image.
    return reinterpret_cast<quint32*>(const_cast<uchar*>(image.constBits()));
}

// ---- Direct rows (ways 2 and 4) ----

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

// ---- Bands of rows (way 3) ----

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

// ---- Masked wide rows (way 5): the processor-specific writers ----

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

// The widest stores the writers may use (limitVectorStores), where the
// processor has them: the 16-pixel writer, else the 8-pixel one.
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

// Bars of a dense chart, left to right and apart, written row by row
// (writeColumnRows): per pixel column its first and last row and its pixel,
// and per row the columns whose rows reach it. Down the columns a pixel is
// a store of its own.
class WideBars {
public:
    static bool available() { return hasStores16() || hasStores8(); }

    // Takes the rectangles within area, with pixel(k) for rectangle k: false
    // (nothing written) where they do not lie left to right, each clear of
    // the one before, or are too sparse or too narrow for the rows to pay.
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
        if (!apart || !rowsPay(covered, width, stride * qsizetype(sizeof(quint32))) || width < kWideRowsMinWidth)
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

// WideBars::fill where the processor has the stores, the clip is one
// rectangle and the rectangles are enough of them.
template <class PixelOfRect>
bool fillWide(quint32* bits, qsizetype stride, std::span<const QRect> rects, const std::vector<QRect>& clip,
              PixelOfRect pixel)
{
    if (clip.size() != 1 || rects.size() < kWideRowsMinRects || !WideBars::available())
        return false;
    thread_local WideBars bars;
    return bars.fill(bits, stride, rects, clip[0], pixel);
}

} // namespace

// ---- The entry points: the choice among the ways ----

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

bool fillInImage(QImage* image, std::span<const QRect> rects, Color c, const QRect* clipRect,
                 const QRegion& baseClip)
{
    if (!image)
        return false;
    const std::vector<QRect>& clip = imageClip(*image, clipRect, baseClip);
    const quint32 pixel = colourPixel(c);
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

bool columnRowsAvailable() { return WideBars::available(); }

bool writeColumnsInImage(QImage* image, int left, std::span<const int> tops, std::span<const int> bottoms,
                         std::span<const Color> colours, const QRect& bounds, int drawnColumns,
                         const QRect* clipRect, const QRegion& baseClip)
{
    if (!image || !rowsPay(drawnColumns, bounds.width(), image->bytesPerLine()))
        return false;
    const std::vector<QRect>& clip = imageClip(*image, clipRect, baseClip);
    if (clip.size() > 1)
        return false;
    const QRect area = clip.empty() ? QRect() : clip[0];
    const int from = std::max(bounds.left(), area.left()), to = std::min(bounds.right(), area.right());
    const int rowFrom = std::max(bounds.top(), area.top()), rowTo = std::min(bounds.bottom(), area.bottom());
    if (clip.empty() || from > to || rowFrom > rowTo)
        return true;
    const std::size_t skip = std::size_t(from - left), width = std::size_t(to - from + 1);
    thread_local std::vector<quint32> pixels;
    pixels.resize(width);
    for (std::size_t k = 0; k < width; ++k)
        pixels[k] = colourPixel(colours[skip + k]);
    writeColumnRows(imageBits(*image) + from, image->bytesPerLine() / qsizetype(sizeof(quint32)),
                    tops.data() + skip, bottoms.data() + skip, pixels.data(), int(width), rowFrom, rowTo);
    return true;
}

} // namespace detail

void limitVectorStores(int pixels) { detail::storeLimit.store(pixels, std::memory_order_relaxed); }

} // namespace kit
