// The canvas's text: the fonts (one QFont and one set of metrics per
// family, size and weight), texts laid out once and kept, text drawn and
// measured, the stamps that copy a text drawn again over the same
// background instead of laying its glyphs again, and the framed text box.
#include "KitCanvasInternal.h"

#include "KitResources.h"

#include <QStringList>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace kit {

using namespace detail;

// ---- Fonts ----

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

// ---- Laid-out texts ----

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

// ---- Text drawn ----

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
