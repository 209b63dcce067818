#include "UKivFuncPictures.h"

#include "KitResources.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <string>

namespace {

struct TPictureInfo {
    const char* Name;
    int Width, Height;
};

constexpr std::array<TPictureInfo, 4> kPictures{{
    {"STAMP_SUCC", 60, 60},
    {"STAMP_FAIL", 60, 60},
    {"BUY_NARA", 143, 144},
    {"SELL_NARA", 144, 145},
}};

const QColor kStampRed(0xD0, 0x10, 0x10);
const QColor kStampBlue(0x10, 0x30, 0xC8);

int IndexOf(std::string_view Name)
{
    for (std::size_t i = 0; i < kPictures.size(); ++i)
        if (Name == kPictures[i].Name) return static_cast<int>(i);
    return -1;
}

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
    p.translate(w / 2, h / 2);
    p.rotate(-12);
    const double r = std::min(w, h) / 2 - 2;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, std::max(2.0, r / 8)));
    p.drawEllipse(QPointF(0, 0), r - 1, r - 1);
    p.setPen(QPen(ink, 1));
    p.drawEllipse(QPointF(0, 0), r * 0.78, r * 0.78);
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
    p.drawRoundedRect(QRectF(3, 3, w - 6, h - 6), 18, 18);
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
    p.drawText(QRectF(0, h * 0.6, w, h * 0.34), Qt::AlignCenter, word);
}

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
    return i < 0 ? QSize() : QSize(kPictures[std::size_t(i)].Width, kPictures[std::size_t(i)].Height);
}

QImage DrawFunctionPicture(std::string_view Name)
{
    const QSize size = FunctionPictureSize(Name);
    if (size.isEmpty()) return {};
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
    p.end();
    return image;
}

const QPixmap& FunctionPicture(std::string_view Name)
{
    static const QPixmap none;
    const int i = IndexOf(Name);
    if (i < 0) return none;
    return kit::applicationCache<TSharedPictures>().Pixmaps[std::size_t(i)];
}
