/*
 * Draws the pictures the chart functions place on the chart, using QPainter on transparent images
 * at the fixed sizes listed in kPictures. IndexOf turns a name into its catalogue index, and
 * FunctionPictureSize reads the size at that index. DrawFunctionPicture sets up a painter and
 * picks one helper by exact name: the seal, badge, dragon, diver, card or analysis mark.
 * FunctionPicture hands out pixmaps from TSharedPictures, which draws every catalogue entry
 * through kit::applicationCache. It stores them in catalogue order, so an index from IndexOf
 * addresses both kPictures and the pixmap array. A catalogue name with no branch in
 * DrawFunctionPicture would still get a fully transparent image of its listed size.
 */
#include "UKivFuncPictures.h"

#include "KitResources.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <cstdlib>
#include <string>

namespace {

// One catalogue entry: the name, matched exactly and case-sensitively, and the pixel size of the
// image drawn for it.
struct TPictureInfo {
    const char* Name;
    int Width, Height;
};

// The element count written in the array type must equal the number of entries listed. The order
// fixes each name's index into TSharedPictures::Pixmaps, so a new entry needs only a row here and
// a branch in DrawFunctionPicture.
constexpr std::array<TPictureInfo, 18> kPictures{{
    {"STAMP_SUCC", 60, 60},
    {"STAMP_FAIL", 60, 60},
    {"BUY_NARA", 143, 144},
    {"SELL_NARA", 144, 145},
    {"DRAGON_UP", 527, 593},
    {"DIVER_DOWN", 478, 396},
    {"ANAL_DAYANALYSIS", 36, 60},
    {"ANAL_EPS_NOSELLBUY", 85, 60},
    {"ANAL_EPS_BUY1", 85, 60},
    {"ANAL_EPS_SELL1", 85, 60},
    {"ANAL_EPS_BUY2", 85, 60},
    {"ANAL_EPS_SELL2", 85, 60},
    {"ANAL_EPS_BUY3", 85, 60},
    {"ANAL_EPS_SELL3", 85, 60},
    {"ANAL_SU_BUY", 85, 60},
    {"ANAL_SU_SELL", 85, 60},
    {"ANAL_PA_BUY", 85, 60},
    {"ANAL_PA_SELL", 85, 60},
}};

// Ink of the positive pictures (pass stamp, buy badge, rising grades); kStampBlue is the ink of
// their negative counterparts.
const QColor kStampRed(0xD0, 0x10, 0x10);
const QColor kStampBlue(0x10, 0x30, 0xC8);

// A linear scan over the 18 entries that returns the first exact match, so a duplicated name would
// hide its later copy; -1 means the name is not in the catalogue.
int IndexOf(std::string_view Name)
{
    for (std::size_t i = 0; i < kPictures.size(); ++i)
        if (Name == kPictures[i].Name) return static_cast<int>(i);
    return -1;
}

// The size is set in pixels rather than points, so the text scales with the picture's height and
// does not change with the screen's resolution.
QFont StampFont(int PixelSize)
{
    QFont f;
    f.setBold(true);
    f.setPixelSize(PixelSize);
    return f;
}

// A round seal: a thick outer ring, a thin inner ring and the word across
// the middle, tilted as a hand-pressed stamp is.
void DrawSeal(QPainter& p, const QSize& size, const QColor& ink, const QString& word)
{
    const double w = size.width(), h = size.height();
    // Every picture gets its own painter in DrawFunctionPicture, so this translation and rotation
    // need no undoing. Text and rings are laid out around the origin, which is the image centre
    // tilted 12 degrees counter-clockwise.
    p.translate(w / 2, h / 2);
    p.rotate(-12);
    // For the 60 x 60 stamps r = 28: the outer ring has radius 27 with a 3.5 px pen (r/8, never
    // under 2), and the inner ring has radius about 21.8 with a 1 px pen.
    const double r = std::min(w, h) / 2 - 2;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, std::max(2.0, r / 8)));
    p.drawEllipse(QPointF(0, 0), r - 1, r - 1);
    p.setPen(QPen(ink, 1));
    p.drawEllipse(QPointF(0, 0), r * 0.78, r * 0.78);
    // A word of more than two characters gets a smaller font, so it fits inside the inner ring. At
    // r = 28 a three-character word gets 14 px and a two-character word gets 18 px.
    const int pixel = static_cast<int>(r * (word.size() > 2 ? 0.5 : 0.66));
    p.setFont(StampFont(pixel));
    p.setPen(ink);
    p.drawText(QRectF(-r, -r, 2 * r, 2 * r), Qt::AlignCenter, word);
}

// A rounded badge with a thick arrow (up for buy, down for sell) over the
// word.
void DrawBadge(QPainter& p, const QSize& size, const QColor& ink, bool Up, const QString& word)
{
    const double w = size.width(), h = size.height();
    p.setPen(QPen(ink, 4));
    p.setBrush(QColor(255, 255, 255, 235));
    // The inset of 3 keeps the 4 px frame, which straddles the rectangle's edge, inside the image.
    // The near-opaque white fill hides what lies under the badge.
    p.drawRoundedRect(QRectF(3, 3, w - 6, h - 6), 18, 18);
    // Both branches of headEnd give the midpoint (top + bottom) / 2. For the 144 px buy badge, top
    // is 17.28, bottom is 83.52 and the head's base is at 50.4. The head is 0.52 of the width
    // across and the shaft 0.2 of it.
    const double cx = w / 2, top = h * 0.12, bottom = h * 0.58, half = w * 0.26, shaft = w * 0.1;
    const double headEnd = Up ? top + (bottom - top) * 0.5 : bottom - (bottom - top) * 0.5;
    QPolygonF arrow;
    if (Up)
        arrow << QPointF(cx, top) << QPointF(cx + half, headEnd) << QPointF(cx + shaft, headEnd)
              << QPointF(cx + shaft, bottom) << QPointF(cx - shaft, bottom) << QPointF(cx - shaft, headEnd)
              << QPointF(cx - half, headEnd);
    else
        arrow << QPointF(cx, bottom) << QPointF(cx + half, headEnd) << QPointF(cx + shaft, headEnd)
              << QPointF(cx + shaft, top) << QPointF(cx - shaft, top) << QPointF(cx - shaft, headEnd)
              << QPointF(cx - half, headEnd);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(arrow);
    p.setFont(StampFont(static_cast<int>(h * 0.24)));
    p.setPen(ink);
    // The word sits in the band from 60% to 94% of the height, under the arrow that ends at 58%,
    // in a font 24% of the height (34 px at 144).
    p.drawText(QRectF(0, h * 0.6, w, h * 0.34), Qt::AlignCenter, word);
}

// A rising dragon: a thick red body winding up from the bottom left to a
// head at the top right, with the word under it; half transparent, so that
// the candles in the box stay readable.
void DrawDragon(QPainter& p, const QSize& size)
{
    const double w = size.width(), h = size.height();
    QPainterPath body;
    body.moveTo(w * 0.08, h * 0.92);
    // Two cubic curves make an S from the lower left through the middle (0.45w, 0.5h) up to near
    // the head. The pen is 7% of the width (about 37 px at 527) with round caps, so the ends look
    // like a tail and a neck.
    body.cubicTo(w * 0.55, h * 0.95, w * 0.05, h * 0.55, w * 0.45, h * 0.5);
    body.cubicTo(w * 0.85, h * 0.45, w * 0.35, h * 0.2, w * 0.78, h * 0.14);
    p.setPen(QPen(QColor(0xE0, 0x20, 0x20, 150), w * 0.07, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0x20, 0x20, 170));
    // The head, horn and yellow eye are filled shapes with no pen. Their radii are taken from the
    // width alone, so the head and eye stay round whatever the height.
    p.drawEllipse(QPointF(w * 0.8, h * 0.12), w * 0.08, w * 0.065);
    QPolygonF horn;
    horn << QPointF(w * 0.84, h * 0.07) << QPointF(w * 0.95, h * 0.02) << QPointF(w * 0.88, h * 0.1);
    p.drawPolygon(horn);
    p.setBrush(QColor(0xFF, 0xD0, 0x20, 200));
    p.drawEllipse(QPointF(w * 0.82, h * 0.11), w * 0.015, w * 0.015);
    p.setFont(StampFont(static_cast<int>(h * 0.09)));
    p.setPen(QColor(0xC0, 0x10, 0x10, 190));
    // The word is right-aligned in the band from 60% to 80% of the height, ending at 95% of the
    // width, in a font 9% of the height (53 px at 593).
    p.drawText(QRectF(0, h * 0.6, w * 0.95, h * 0.2), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("상승"));
}

// A diver heading down: a blue body diving to the bottom right, a mask, and
// air bubbles rising behind; half transparent.
void DrawDiver(QPainter& p, const QSize& size)
{
    const double w = size.width(), h = size.height();
    const QColor ink(0x20, 0x40, 0xD0, 160);
    p.setPen(QPen(ink, w * 0.06, Qt::SolidLine, Qt::RoundCap));
    // The body runs from the upper left to the lower right. The two thinner strokes fan out from
    // just above its upper end.
    p.drawLine(QPointF(w * 0.25, h * 0.25), QPointF(w * 0.7, h * 0.75));
    p.setPen(QPen(ink, w * 0.03, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(w * 0.22, h * 0.22), QPointF(w * 0.1, h * 0.12));
    p.drawLine(QPointF(w * 0.22, h * 0.22), QPointF(w * 0.18, h * 0.06));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // The head sits at the lower end of the body. The pale ellipse drawn after it, slightly to the
    // right, is the mask.
    p.drawEllipse(QPointF(w * 0.76, h * 0.82), w * 0.07, w * 0.07);
    p.setBrush(QColor(0x90, 0xD0, 0xFF, 200));
    p.drawEllipse(QPointF(w * 0.79, h * 0.83), w * 0.035, w * 0.025);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x40, 0x90, 0xE0, 170), 3));
    // Each bubble is {x fraction, y fraction, radius fraction}. The radius is taken from the width
    // for both axes, so the bubbles stay circular, and they are drawn as outlines only.
    const double bubbles[][3] = {{0.86, 0.62, 0.025}, {0.9, 0.45, 0.035}, {0.85, 0.28, 0.02}, {0.92, 0.12, 0.03}};
    for (const auto& b : bubbles) p.drawEllipse(QPointF(w * b[0], h * b[1]), w * b[2], w * b[2]);
    p.setFont(StampFont(static_cast<int>(h * 0.12)));
    p.setPen(QColor(0x10, 0x30, 0xC0, 190));
    p.drawText(QRectF(w * 0.05, h * 0.55, w * 0.5, h * 0.2), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("하락"));
}

// A state card of the composite analysis: a rounded card with the state's
// title on top and its grade under it (arrows up in red, down in blue, a
// crown for the strongest long-term grade, a dash for none).
void DrawCard(QPainter& p, const QSize& size, const QString& title, int grade, bool crown)
{
    const double w = size.width(), h = size.height();
    // The sign of grade alone picks the ink: red above 0, blue below 0, grey at 0. The crown
    // therefore follows the sign of ±3 too.
    const QColor ink = grade > 0 ? kStampRed : (grade < 0 ? kStampBlue : QColor(0x60, 0x60, 0x60));
    p.setPen(QPen(ink, 2));
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 8, 8);
    p.setFont(StampFont(static_cast<int>(h * 0.26)));
    p.setPen(ink);
    // The title fills the top 40% of the card in a font 26% of the height (15 px on the 60 px
    // cards).
    p.drawText(QRectF(0, 2, w, h * 0.4), Qt::AlignCenter, title);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const int n = std::abs(grade);
    const double cy = h * 0.7, aw = w * 0.16, ah = h * 0.2;
    // The crown is checked first, so it replaces the arrows for the ±3 grades. Its base spans 28%
    // to 72% of the width, with three points at half the height and two notches at 66%.
    if (crown) {
        QPolygonF c;
        const double x0 = w * 0.28, x1 = w * 0.72, top = h * 0.5, bottom = h * 0.88;
        c << QPointF(x0, bottom) << QPointF(x0, top) << QPointF(w * 0.39, h * 0.66) << QPointF(w * 0.5, top)
          << QPointF(w * 0.61, h * 0.66) << QPointF(x1, top) << QPointF(x1, bottom);
        p.drawPolygon(c);
        return;
    }
    // Grade 0 shows a 4 px bar across the middle 40% of the width, centred at 70% of the height.
    if (n == 0) {
        p.drawRect(QRectF(w * 0.3, cy - 2, w * 0.4, 4));
        return;
    }
    for (int i = 0; i < n; ++i) {
        // The arrows are spaced 1.2 arrow widths apart around the centre. On an 85 px card with n
        // = 2, the arrow width is 13.6 and the centres are about 34.3 and 50.7; a single arrow
        // sits at 42.5.
        const double cx = w / 2 + (i - (n - 1) / 2.0) * aw * 1.2;
        QPolygonF a;
        // Positive grades get triangles pointing up and negative ones triangles pointing down, all
        // within a band 20% of the height around cy.
        if (grade > 0)
            a << QPointF(cx, cy - ah / 2) << QPointF(cx + aw / 2, cy + ah / 2) << QPointF(cx - aw / 2, cy + ah / 2);
        else
            a << QPointF(cx, cy + ah / 2) << QPointF(cx + aw / 2, cy - ah / 2) << QPointF(cx - aw / 2, cy - ah / 2);
        p.drawPolygon(a);
    }
}

// The commentary's mark: a narrow card with the word written downwards.
void DrawAnalysisMark(QPainter& p, const QSize& size)
{
    const double w = size.width(), h = size.height();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x60, 0x30));
    // A solid rounded card with no frame. Its two characters are stacked in the top and bottom
    // halves in white at 24% of the height (14 px on the 36 x 60 mark).
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 5, 5);
    p.setPen(Qt::white);
    p.setFont(StampFont(static_cast<int>(h * 0.24)));
    p.drawText(QRectF(0, 2, w, h / 2 - 2), Qt::AlignCenter, QStringLiteral("분"));
    p.drawText(QRectF(0, h / 2, w, h / 2 - 2), Qt::AlignCenter, QStringLiteral("석"));
}

// Holds a pixmap of every catalogue entry, drawn through DrawFunctionPicture in kPictures order.
// The array is sized from kPictures, so the indices from IndexOf always fit.
struct TSharedPictures {
    TSharedPictures()
    {
        for (std::size_t i = 0; i < kPictures.size(); ++i)
            Pixmaps[i] = QPixmap::fromImage(DrawFunctionPicture(kPictures[i].Name));
    }
    std::array<QPixmap, kPictures.size()> Pixmaps;
};

} // namespace

QSize FunctionPictureSize(std::string_view Name)
{
    const int i = IndexOf(Name);
    // An unknown name yields a default QSize, which is invalid and empty; DrawFunctionPicture
    // relies on that emptiness to return early.
    return i < 0 ? QSize() : QSize(kPictures[std::size_t(i)].Width, kPictures[std::size_t(i)].Height);
}

QImage DrawFunctionPicture(std::string_view Name)
{
    const QSize size = FunctionPictureSize(Name);
    // Unknown names return a null image before any painter is made.
    if (size.isEmpty()) return {};
    // Filling with transparent leaves every pixel the helpers don't paint see-through on the
    // chart.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (Name == "STAMP_SUCC")
        DrawSeal(p, size, kStampRed, QStringLiteral("합격"));
    else if (Name == "STAMP_FAIL")
        DrawSeal(p, size, kStampBlue, QStringLiteral("불합격"));
    else if (Name == "BUY_NARA")
        DrawBadge(p, size, kStampRed, true, QStringLiteral("매수"));
    else if (Name == "SELL_NARA")
        DrawBadge(p, size, kStampBlue, false, QStringLiteral("매도"));
    else if (Name == "DRAGON_UP")
        DrawDragon(p, size);
    else if (Name == "DIVER_DOWN")
        DrawDiver(p, size);
    else if (Name == "ANAL_DAYANALYSIS")
        DrawAnalysisMark(p, size);
    else if (Name == "ANAL_EPS_NOSELLBUY")
        DrawCard(p, size, QStringLiteral("장기"), 0, false);
    else if (Name == "ANAL_EPS_BUY1")
        DrawCard(p, size, QStringLiteral("장기"), 1, false);
    else if (Name == "ANAL_EPS_SELL1")
        DrawCard(p, size, QStringLiteral("장기"), -1, false);
    else if (Name == "ANAL_EPS_BUY2")
        DrawCard(p, size, QStringLiteral("장기"), 2, false);
    else if (Name == "ANAL_EPS_SELL2")
        DrawCard(p, size, QStringLiteral("장기"), -2, false);
    else if (Name == "ANAL_EPS_BUY3")
        DrawCard(p, size, QStringLiteral("장기"), 3, true);
    else if (Name == "ANAL_EPS_SELL3")
        DrawCard(p, size, QStringLiteral("장기"), -3, true);
    else if (Name == "ANAL_SU_BUY")
        DrawCard(p, size, QStringLiteral("중기"), 1, false);
    else if (Name == "ANAL_SU_SELL")
        DrawCard(p, size, QStringLiteral("중기"), -1, false);
    else if (Name == "ANAL_PA_BUY")
        DrawCard(p, size, QStringLiteral("단기"), 1, false);
    else if (Name == "ANAL_PA_SELL")
        DrawCard(p, size, QStringLiteral("단기"), -1, false);
    // Painting is ended before the image is returned, so the caller never receives an image a
    // painter is still working on.
    p.end();
    return image;
}

const QPixmap& FunctionPicture(std::string_view Name)
{
    // Unknown names get this one static null pixmap, so the returned reference stays valid for the
    // life of the program.
    static const QPixmap none;
    const int i = IndexOf(Name);
    if (i < 0) return none;
    // The application cache builds TSharedPictures on first use, and later calls index the same
    // pixmaps.
    return kit::applicationCache<TSharedPictures>().Pixmaps[std::size_t(i)];
}
