#pragma once
// Plain value types that cross the chart kit's API: colours, pens, brushes,
// fonts, text metrics, mouse events and cursor ids.
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <cstdint>

namespace kit {

// A colour as 0x00BBGGRR ($0000FF is red).
using Color = std::uint32_t;
inline constexpr Color clNone = 0x1FFFFFFF;    // no colour
inline constexpr Color clDefault = 0x20000000; // per-point: use the series colour
inline constexpr Color clBlack = 0x000000;
inline constexpr Color clWhite = 0xFFFFFF;

// clNone becomes a fully transparent colour.
QColor toQColor(Color c);
Color fromQColor(const QColor& c);

enum class PenStyle { Solid, Dot, Dash, DashDot, DashDotDot, Clear }; // setting codes 0..5
enum class PenCap { Round, Square, Flat };

struct Pen {
    Color color = 0;
    int width = 1;
    PenStyle style = PenStyle::Solid;
    PenCap cap = PenCap::Round;
    bool visible = true;
    bool draws() const { return visible && style != PenStyle::Clear && color != clNone; }
    bool operator==(const Pen&) const = default;
};

struct Brush {
    Color color = 0xFFFFFF;
    bool clear = false;
    bool operator==(const Brush&) const = default;
};

struct Font {
    QString family; // empty: the kit's default family
    int sizePt = 9;
    bool bold = false;
    Color color = 0;
    bool operator==(const Font&) const = default;
};

enum class HAlign { Left, Center, Right };

// Font sizes are points at a fixed 96 dpi, so layout is the same on every screen.
inline int pointsToPixels(int pt) { return (pt * 96 + (pt >= 0 ? 36 : -36)) / 72; }

// The QFont for a kit font (family fallback, 96-dpi pixel size, weight), cached.
const QFont& qFont(const Font& f);
const QFontMetrics& qFontMetrics(const Font& f);

// The advance width of s in f. Each text is measured once per font for the
// running application: legends, boxes and labels ask again at every frame.
int textAdvance(const Font& f, const QString& s);

// Text measurement outside a paint; answers as the canvas does.
struct TextMetrics {
    explicit TextMetrics(const Font& f) : fm(qFontMetrics(f)), font(f) {}
    int width(const QString& s) const { return textAdvance(font, s); }
    int height(const QString&) const { return fm.height(); }
    int ascent() const { return fm.ascent(); }
    QFontMetrics fm;
    Font font;
};

enum class MouseAction { Down, Move, Up };
enum class MouseButton { None, Left, Right, Middle };
struct ShiftState {
    bool shift = false, ctrl = false, alt = false;
    bool left = false, right = false, middle = false;
    bool doubleClick = false;
};
struct MouseEvent {
    MouseAction action = MouseAction::Move;
    MouseButton button = MouseButton::None;
    ShiftState shift;
    int x = 0, y = 0;
};

enum class CursorId {
    Default, HandPoint, SplitVertical, SplitHorizontal, SizeAll, SizeNESW,
    Slot5, Slot6, Slot7, Slot8, Slot9
};

// Rounds half away from zero, the kit's rule for pixel positions.
inline int roundPixel(double v) { return v < 0 ? -static_cast<int>(-v + 0.5) : static_cast<int>(v + 0.5); }

// Some library routines (the raster engine's fills among them) return with
// the upper halves of the wide vector registers in use. Processors that
// then make every later SSE instruction wait on those halves run the
// double arithmetic after them several times slower (mapping a pane's
// 2,000 points took 5 times as long). Called after the painter has drawn:
// clears the halves where the processor has them.
inline void settleVectorState()
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool wide = __builtin_cpu_supports("avx");
    if (wide)
        __asm__ volatile("vzeroupper");
#endif
}

// settleVectorState when the scope ends.
struct SettleVectorState {
    SettleVectorState() = default;
    SettleVectorState(const SettleVectorState&) = delete;
    SettleVectorState& operator=(const SettleVectorState&) = delete;
    ~SettleVectorState() { settleVectorState(); }
};

// A number with "," thousands separators and a fixed count of decimals.
QString formatThousands(double v, int decimals);

} // namespace kit
