/*
 * Paints the corner state badges at call time: StatePicture matches the resource name, and Badge
 * draws a 64x64 pixmap holding a ringed circle, a white arrow and bold centred text.
 */
#include "UKivStatePictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

constexpr int kSize = 64;

// A round badge in Fill with a white ring, an arrow (up or down) and a word.
QPixmap Badge(const QColor& Fill, bool Up, const QString& Word)
{
    QPixmap pm(kSize, kSize);
    // A QPixmap's contents are undefined until filled; filling it transparent keeps the corners
    // outside the circle clear.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255), 3));
    p.setBrush(Fill);
    // The circle is inset 2 px, so it is 60x60. Its 3 px ring reaches 1.5 px past that edge and
    // stays inside the pixmap.
    p.drawEllipse(QRectF(2, 2, kSize - 4, kSize - 4));
    // The arrow in the upper half.
    const double cx = kSize / 2.0;
    QPolygonF arrow;
    // The arrow spans y 8 to 33 and the text starts at 35, so the two never overlap.
    if (Up)
        arrow << QPointF(cx, 8) << QPointF(cx + 13, 24) << QPointF(cx + 5, 24) << QPointF(cx + 5, 33)
              << QPointF(cx - 5, 33) << QPointF(cx - 5, 24) << QPointF(cx - 13, 24);
    else
        arrow << QPointF(cx, 33) << QPointF(cx + 13, 17) << QPointF(cx + 5, 17) << QPointF(cx + 5, 8)
              << QPointF(cx - 5, 8) << QPointF(cx - 5, 17) << QPointF(cx - 13, 17);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawPolygon(arrow);
    QFont font;
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255));
    p.drawText(QRectF(0, 35, kSize, 20), Qt::AlignCenter, Word);
    return pm;
}

}  // namespace

QPixmap StatePicture(const std::string& Name)
{
    if (Name == "BUY_NARA") return Badge(QColor(230, 20, 20), true, QStringLiteral("매수"));
    if (Name == "SELL_NARA") return Badge(QColor(20, 60, 230), false, QStringLiteral("매도"));
    // Any other name gets a default-constructed, null pixmap.
    return {};
}
