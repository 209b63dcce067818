#pragma once
// The canvas of one paint: the current pen, brush and font as plain values,
// turned into Qt objects only when they changed, from caches that live
// across paints so that point loops allocate nothing.
#include "KitTextTable.h"
#include "KitTypes.h"

#include <QBrush>
#include <QImage>
#include <QMargins>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPoint>
#include <QLine>
#include <QRect>
#include <QRegion>
#include <QStaticText>
#include <span>
#include <vector>

namespace kit {

// A laid-out line of text, kept between paints: its width and the glyphs
// ready to draw.
struct TextLayout {
    int width = 0;
    int height = 0; // the font's line height
    std::size_t hash = 0; // of the text and the font
    QStaticText text;
    // Times drawn; from the fourth time the text is stamped where it can be.
    int draws = 0;
    // Where the glyphs leave pixels, from the text's top-left (measured at
    // the first stamp; empty: nothing is drawn).
    QRect ink;
    bool inkKnown = false;
    // The pixels of the text's ink rectangle (its part on the frame) after the text was drawn over
    // a background: a plain one (one pixel value, wherever it lies) or the
    // pixels that were there (the same place again, or another place that
    // looks the same).
    struct Stamp {
        Color color = 0;
        // The part of the ink it holds, from the text's top-left: all of
        // it, or what lay on the frame.
        QRect part;
        bool plain = true;
        quint32 background = 0; // plain: its pixel
        QImage before;          // not plain: the pixels under the ink
        QImage image;
    };
    std::vector<Stamp> stamps;
};

// Caches of QPen, QBrush and laid-out texts keyed by value. A chart owns
// one, so that its paints reuse the Qt objects built by earlier paints; a
// frame's labels and legends are laid out once, not at every frame.
class CanvasCache {
public:
    const QPen& pen(const Pen& p);
    const QBrush& brush(const Brush& b);
    // Valid until the next call.
    TextLayout& text(QStringView s, const Font& f);
    // Scratch space for the segments of a wide line and the rectangles of
    // one colour, reused across paints.
    std::vector<QLine>& segments() { return segments_; }
    std::vector<QRect>& rects() { return rects_; }

private:
    static constexpr std::size_t kLimit = 64;
    static constexpr std::size_t kTextLimit = 1024;
    std::vector<std::pair<Pen, QPen>> pens_;
    std::vector<std::pair<Brush, QBrush>> brushes_;
    std::size_t nextPen_ = 0, nextBrush_ = 0;
    TextTable<TextLayout, kTextLimit> texts_;
    std::vector<QLine> segments_;
    std::vector<QRect> rects_;
};

// One drawing of a frame that does not belong to a series' points (tools,
// hooks, legends): where it lands and a digest of what it draws. Two renders
// that give the same items draw the same pixels there.
struct DrawItem {
    QRect bounds;
    std::size_t digest = 0;
    bool operator==(const DrawItem& o) const { return digest == o.digest && bounds == o.bounds; }
};

class Canvas {
public:
    explicit Canvas(QPainter& painter, CanvasCache* cache = nullptr);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Back to the state every paint starts from: pen black, width 1, solid;
    // brush white; the given font; text aligned left on a clear background.
    void reset(const Font& font);

    Pen& pen() { return pen_; }
    void setPen(const Pen& p) { pen_ = p; }
    Brush& brush() { return brush_; }
    void setBrush(const Brush& b) { brush_ = b; }
    Font& font() { return font_; }
    void setFont(const Font& f) { font_ = f; }
    void setTextAlign(HAlign a) { align_ = a; }
    HAlign textAlign() const { return align_; }
    void setTransparentText(bool t) { transparentText_ = t; }
    bool transparentText() const { return transparentText_; }

    // One line of text; y is the top of the text, x its left edge, centre or
    // right edge by the text alignment. Line breaks are drawn as nothing.
    void textOut(int x, int y, const QString& text);
    // textOut that answers textWidth(text): one look-up for both.
    int textOutWidth(int x, int y, const QString& text);
    void textOutCentered(const QRect& r, const QString& text);
    int textWidth(const QString& text);
    int textHeight(const QString& text);

    // Both end points are drawn.
    void line(int x0, int y0, int x1, int y1);
    void polyline(std::span<const QPoint> pts);
    // Pen and brush; 'winding' fills self-crossing outlines completely.
    void polygon(std::span<const QPoint> pts, bool winding = false);
    // Outline with the pen on the rectangle's edge pixels, inside with the brush.
    void rectangle(const QRect& r);
    void fillRect(const QRect& r, Color c);
    // The same pixels, records and bounds as fillRect on each rectangle in
    // turn, handed to the painter in one call.
    void fillRects(std::span<const QRect> rects, Color c);
    // fillRect of each rectangle in its own colour, in turn.
    void fillRects(std::span<const QRect> rects, std::span<const Color> colours);
    // One-pixel columns side by side from x = left on: column k from row
    // tops[k] to bottoms[k] (none where its top lies below its bottom) in
    // colours[k]. The pixels and bounds of fillRects of their rectangles.
    void fillColumns(int left, std::span<const int> tops, std::span<const int> bottoms,
                     std::span<const Color> colours);
    void ellipse(const QRect& r);
    // Line from 'from' to 'to' with a head at 'to': headHeight long along the
    // line, headWidth wide across; filled with the brush when 'filled'.
    void arrow(QPoint from, QPoint to, int headWidth, int headHeight, bool filled);
    // The pixmap stretched (without smoothing) into target; alpha kept.
    void draw(const QRect& target, const QPixmap& pm);

    // Within the base clip, when there is one.
    void setClipRect(const QRect& r);
    // Back to the base clip (none: the whole device).
    void clearClip();
    // The rectangle of the last setClipRect; null when back at the base clip.
    QRect clipRect() const { return hasClipRect_ ? clipRect_ : QRect(); }
    // A render of part of a frame: nothing is drawn outside this region, and
    // texts wholly outside it are not drawn at all. Empty: no base clip.
    void setBaseClip(const QRegion& r);
    // The same, with the clip rectangle set to clip (null: none).
    void setBaseClip(const QRegion& r, const QRect& clip);
    const QRegion& baseClip() const { return baseClip_; }
    // Whether anything within these bounds would reach the frame (inside
    // the clip rectangle and, when there is one, the base clip).
    bool reaches(const QRect& bounds) const;
    // When set, every primitive appends a DrawItem here.
    void setRecorder(std::vector<DrawItem>* r) { recorder_ = r; }
    // When set, the bounds of every primitive from now on, drawn or culled,
    // are joined to *r (a text left out beside a render's region counts
    // with its whole row).
    void setTouched(QRect* r) { touched_ = r; }
    std::vector<DrawItem>* recorder() const { return recorder_; }
    // Transparency in per cent: 0 opaque, 100 invisible, until endBlend.
    void beginBlend(int transparencyPercent);
    void endBlend();

    // With the clip set and cleared so far; clips set on it directly must be
    // put back as they were.
    QPainter& painter();

private:
    void applyPen();
    void applyBrush();
    void applyNoBrush();
    void applyFont();
    void record(const QRect& bounds, std::size_t digest);
    // What a record takes of the painter's opacity.
    std::size_t opacityDigest() const;
    // The fill part of fillRects, after the records: into the image or
    // through the painter.
    void paintRects(std::span<const QRect> rects, Color c);
    // textOut of a text without line breaks, laid out.
    void drawText(int x, int y, TextLayout& layout);
    // A text drawn again over a background it was stamped on, in a plain
    // image (no opacity, no transform), is copied from its stamp: the same
    // pixels the glyphs give there, without laying each glyph again. False:
    // it must be drawn.
    bool stampText(int left, int y, TextLayout& layout);
    // Puts a stamp's pixels at `at` (its size), within the clip.
    void putStamp(const QRect& at, const QImage& stamp);
    // Nothing of what lies within these bounds would reach the frame (it is
    // outside the clip rectangle or, in a render of part of the frame, the
    // base clip): the primitive is not handed to the painter (it is recorded
    // first, so the renders still compare it). Otherwise the painter gets
    // the clip now.
    bool culled(const QRect& bounds);
    // culled() without giving the painter the clip, for a primitive that
    // may write its pixels itself.
    bool hidden(const QRect& bounds);
    // Joins bounds to the touched rectangle.
    void touch(const QRect& bounds);
    void applyClip();
    // The pieces of a horizontal or vertical line that cross the base clip
    // (none when it misses it); any other line whole.
    void piecesInBaseClip(int x0, int y0, int x1, int y1, std::vector<QLine>& pieces) const;
    // The current font's line height, kept while the font stays.
    int lineHeight();
    std::size_t penDigest() const;
    std::size_t brushDigest() const;

    // The image the painter draws on, when pixels may be written into it
    // directly (plain raster drawing: no transform, opacity or composition
    // mode); null otherwise. Kept while the painter's state stays.
    QImage* frameImage();

    QPainter& painter_;
    QRegion baseClip_;
    QRect baseBounds_;
    int baseRects_ = 0;
    std::vector<QRect> baseList_; // the base clip's rectangles

    QImage* image_ = nullptr;
    bool imageKnown_ = false;
    // The clip asked for: the base clip, cut to clipRect_ when set.
    QRect clipRect_;
    bool hasClipRect_ = false;
    // What the painter holds (clips set through painter() directly must be
    // put back as they were).
    enum class AppliedClip { Unknown, Base, Rect };
    AppliedClip appliedClip_ = AppliedClip::Unknown;
    // False from a call of painter() to the next reset: the painter's clip
    // may then be one set on it directly, not the canvas's.
    bool ownClip_ = true;
    QRect appliedRect_;
    std::vector<DrawItem>* recorder_ = nullptr;
    QRect* touched_ = nullptr;
    // Primitives are recorded, and none is drawn.
    bool recordOnly_ = false;
    friend struct TextShape;
    CanvasCache ownCache_;
    CanvasCache* cache_;
    Pen pen_;
    Brush brush_;
    Font font_;
    HAlign align_ = HAlign::Left;
    bool transparentText_ = true;
    // What the painter holds now.
    Pen appliedPen_;
    bool penApplied_ = false;
    Brush appliedBrush_;
    int brushState_ = 0; // 0 unknown, 1 brush, 2 no brush
    Font appliedFont_;
    bool fontApplied_ = false;
    Font heightFont_;
    int height_ = -1;
};

// A framed box of text: the annotation's shape and the cross-label frame.
// Lines split on "\r\n", "\r" and "\n".
struct TextShape {
    QString text;
    bool autoSize = true, clipText = true, visible = true, transparent = false;
    QMargins margins{3, 2, 3, 2};
    Font font;
    Brush brush;
    Pen framePen;
    HAlign textAlign = HAlign::Left;
    int left = 0, top = 0, width = 0, height = 0;
    CursorId cursor = CursorId::Default;

    // Auto-size: the text's extent plus margins and the frame pen; otherwise
    // width x height. Placed at (left, top).
    QRect bounds(const TextMetrics& m) const;
    QSize extent(const TextMetrics& m) const;
    // Draws the box and the text into r.
    void draw(Canvas& c, const QRect& r) const;
};

// Splits text into lines on "\r\n", "\r" and "\n".
std::vector<QString> splitLines(const QString& text);

// The widest vector stores (in pixels: 16, 8, or 0 for none) the canvas's
// direct image writes may use, where the processor has them; 16 unless
// set. For tests of each way on one machine.
void limitVectorStores(int pixels);

} // namespace kit
