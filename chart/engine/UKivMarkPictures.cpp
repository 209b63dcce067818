/*
 * Draws the small buy, sell, exit and smile marks with QPainter at the sizes in kPictures, and
 * lays out their rectangles and labels. DrawMarkPicture turns the enum into a table index and
 * paints with antialiasing off, so every painted pixel is fully opaque. TSharedImages draws each
 * picture once through kit::applicationCache. Each TMarkPictureSet copies those images and,
 * through Recolour, swaps the buy or sell arrows' exact colour for another, replacing pixmaps as
 * it goes. MarkPictureRect and DrawMarkLabel place a mark and its text around a chart point.
 */
#include "UKivMarkPictures.h"

#include "KitResources.h"

#include <QPainter>
#include <QPolygon>

namespace {

// The picture's name and the pixel size of the image drawn for it.
struct PictureInfo {
    const char* Name;
    int Width, Height;
};

// Entries are indexed by the TMarkPicture value, so their order must match the enum from 0 to
// kMarkPictureCount - 1.
constexpr PictureInfo kPictures[kMarkPictureCount] = {
    {"BUY1_ARROW", 17, 17},
    {"BUY2_ARROW", 17, 17},
    {"BUY3_ARROW", 24, 24},
    {"SELL1_ARROW", 17, 17},
    {"SELL2_ARROW", 17, 17},
    {"SELL3_ARROW", 24, 24},
    {"SELL_LOSSCUT", 20, 31},
    {"SELL_APPLE", 20, 34},
    {"SELL_INSURANCE", 20, 34},
    {"SMILE1", 15, 15},
    {"SMILE2", 15, 15},
    {"SMILE3", 15, 15},
    {"BIGSMILE1", 27, 27},
    {"BIGSMILE2", 26, 26},
    {"BIGSMILE3", 26, 26},
};

constexpr kit::Color kRed = 0x0000FF;
constexpr kit::Color kBlue = 0xFF0000;
constexpr kit::Color kBlack = 0x000000;
constexpr kit::Color kWhite = 0xFFFFFF;
constexpr kit::Color kYellow = 0x00FFFF;
constexpr kit::Color kGreen = 0x008000;
constexpr kit::Color kBrown = 0x13458B;

QColor Q(kit::Color c) { return kit::toQColor(c); }

// An upward arrow filling the box (x, y, w, h): a head over the upper half
// and a shaft a third of the width wide below it.
QPolygon UpArrow(int x, int y, int w, int h)
{
    // For 17 x 17 at the origin, the head runs from (8, 0) to the base line y = 8 between x = 0
    // and 16. The shaft runs from x = 5 to 11, down to y = 16.
    const int cx = x + (w - 1) / 2;
    const int mid = y + h / 2;
    const int s0 = x + w / 3, s1 = x + w - 1 - w / 3;
    QPolygon p;
    p << QPoint(cx, y) << QPoint(x + w - 1, mid) << QPoint(s1, mid) << QPoint(s1, y + h - 1) << QPoint(s0, y + h - 1)
      << QPoint(s0, mid) << QPoint(x, mid);
    return p;
}

QPolygon Mirrored(const QPolygon& p, int y, int h)
{
    QPolygon m;
    for (const QPoint& pt : p)
        m << QPoint(pt.x(), y + h - 1 - (pt.y() - y));
    return m;
}

// An arrow filling the picture, pointing up or down, drawn with the given
// outline and fill.
void Arrow(QPainter& g, int w, int h, bool up, kit::Color outline, kit::Color fill)
{
    QPolygon p = UpArrow(0, 0, w, h);
    if (!up)
        p = Mirrored(p, 0, h);
    g.setPen(Q(outline));
    g.setBrush(Q(fill));
    g.drawPolygon(p);
}

// Plain arrow in one colour (pictures 1 of each side).
void PlainArrow(QPainter& g, int w, int h, bool up, kit::Color c) { Arrow(g, w, h, up, c, c); }

// Arrow of one colour with a white inner stripe (the second pictures).
void StripedArrow(QPainter& g, int w, int h, bool up, kit::Color c)
{
    PlainArrow(g, w, h, up, c);
    // The stripe runs down the arrow's centre column. The down arrow's stripe is one row higher,
    // so it stays within the flipped shape.
    const int cx = (w - 1) / 2;
    g.setPen(Q(kWhite));
    if (up)
        g.drawLine(cx, 3, cx, h - 3);
    else
        g.drawLine(cx, 2, cx, h - 4);
}

// Arrow of one colour inside a black outline (the large pictures).
void OutlinedArrow(QPainter& g, int w, int h, bool up, kit::Color c) { Arrow(g, w, h, up, kBlack, c); }

void Smile(QPainter& g, int size, kit::Color face)
{
    g.setPen(Q(kBlack));
    g.setBrush(Q(face));
    g.drawEllipse(0, 0, size - 1, size - 1);
    // Pictures 20 px and larger get 3 px eyes, smaller ones 2 px. On the 15 px face the eyes start
    // at x = 4 and x = 9, at y = 4.
    const int eye = size >= 20 ? 3 : 2;
    g.setBrush(Q(kBlack));
    g.drawRect(size * 3 / 10, size * 3 / 10, eye - 1, eye - 1);
    g.drawRect(size - 1 - size * 3 / 10 - (eye - 1), size * 3 / 10, eye - 1, eye - 1);
    g.setBrush(Qt::NoBrush);
    // QPainter angles are in sixteenths of a degree. The arc from 200 to 340 degrees is the part
    // of the ellipse below its centre. On a 15 px face it sits in the box from 3 to 11.
    const int m = size / 4;
    // the lower half of an ellipse: the smiling mouth
    g.drawArc(m, m, size - 1 - 2 * m, size - 1 - 2 * m, 200 * 16, 140 * 16);
}

} // namespace

// Picture must be one of the enum's values; the table is indexed without a check.
const char* MarkPictureName(TMarkPicture Picture) { return kPictures[static_cast<int>(Picture)].Name; }

QSize MarkPictureSize(TMarkPicture Picture)
{
    const PictureInfo& i = kPictures[static_cast<int>(Picture)];
    return QSize(i.Width, i.Height);
}

QImage DrawMarkPicture(TMarkPicture Picture)
{
    const QSize size = MarkPictureSize(Picture);
    // A non-premultiplied format keeps straight colour values, so Recolour can compare opaque
    // pixels to a colour directly.
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter g(&img);
    // With antialiasing off, edges carry no blended colours, so the exact-colour swap in Recolour
    // catches every pixel of an arrow's fill.
    g.setRenderHint(QPainter::Antialiasing, false);
    const int w = size.width(), h = size.height();
    switch (Picture) {
    case TMarkPicture::Buy1: PlainArrow(g, w, h, true, kRed); break;
    case TMarkPicture::Buy2: StripedArrow(g, w, h, true, kRed); break;
    case TMarkPicture::Buy3: OutlinedArrow(g, w, h, true, kRed); break;
    case TMarkPicture::Sell1: PlainArrow(g, w, h, false, kBlue); break;
    case TMarkPicture::Sell2: StripedArrow(g, w, h, false, kBlue); break;
    case TMarkPicture::Sell3: OutlinedArrow(g, w, h, false, kBlue); break;
    case TMarkPicture::LossCut: {
        // a black cross over a blue downward arrow
        g.setPen(QPen(Q(kBlack), 2));
        g.drawLine(4, 1, 15, 9);
        g.drawLine(15, 1, 4, 9);
        g.setPen(Q(kBlue));
        g.setBrush(Q(kBlue));
        // The down arrow fills the box below row 12, from y = 12 for 19 rows on the 31 px picture,
        // under the cross in rows 1 to 9.
        g.drawPolygon(Mirrored(UpArrow(0, 12, w, h - 12), 12, h - 12));
        break;
    }
    case TMarkPicture::Apple: {
        // a red apple with a brown stem and a green leaf
        g.setPen(Q(kBrown));
        g.drawLine(10, 4, 10, 12);
        g.setPen(Q(kGreen));
        g.setBrush(Q(kGreen));
        g.drawEllipse(11, 3, 6, 3);
        g.setPen(Q(kBlack));
        g.setBrush(Q(kRed));
        // The apple's body fills the width from row 12 down to the bottom, under the stem and
        // leaf.
        g.drawEllipse(0, 12, w - 1, h - 13);
        break;
    }
    case TMarkPicture::Insurance: {
        // a green shield with a white cross
        QPolygon shield;
        // The shield has straight sides from row 4 to row 20 and a point at the bottom centre. The
        // two white bars form the cross.
        shield << QPoint(0, 4) << QPoint(w / 2, 0) << QPoint(w - 1, 4) << QPoint(w - 1, 20) << QPoint(w / 2, h - 1)
               << QPoint(0, 20);
        g.setPen(Q(kBlack));
        g.setBrush(Q(kGreen));
        g.drawPolygon(shield);
        g.setPen(Qt::NoPen);
        g.setBrush(Q(kWhite));
        g.drawRect(w / 2 - 2, 7, 4, 16);
        g.drawRect(w / 2 - 7, 13, 14, 4);
        break;
    }
    // Small and big smiles share Smile and differ only in size; the size is taken from the width.
    case TMarkPicture::Smile1: Smile(g, w, kYellow); break;
    case TMarkPicture::Smile2: Smile(g, w, kRed); break;
    case TMarkPicture::Smile3: Smile(g, w, 0xFF8000); break;
    case TMarkPicture::BigSmile1: Smile(g, w, kYellow); break;
    case TMarkPicture::BigSmile2: Smile(g, w, kRed); break;
    case TMarkPicture::BigSmile3: Smile(g, w, 0xFF8000); break;
    }
    g.end();
    return img;
}

// ---- TMarkPictureSet --------------------------------------------------------

namespace {

// Pictures are drawn once per application and shared; a set detaches the ones
// it recolours.
struct TSharedImages {
    TSharedImages()
    {
        // Each enum value is drawn once in index order, so Images[i] belongs to kPictures[i].
        for (int i = 0; i < kMarkPictureCount; ++i)
            Images[std::size_t(i)] = DrawMarkPicture(static_cast<TMarkPicture>(i));
    }
    std::array<QImage, kMarkPictureCount> Images;
};

const std::array<QImage, kMarkPictureCount>& SharedImages()
{
    return kit::applicationCache<TSharedImages>().Images;
}

} // namespace

TMarkPictureSet::TMarkPictureSet()
{
    // Starts from the shared images, and every pixmap begins as a conversion of its shared
    // picture.
    FImages = SharedImages();
    for (int i = 0; i < kMarkPictureCount; ++i)
        FPixmaps[std::size_t(i)] = QPixmap::fromImage(FImages[std::size_t(i)]);
}

void TMarkPictureSet::Recolour(TMarkPicture Picture, kit::Color From, kit::Color To)
{
    QImage& img = FImages[Index(Picture)];
    // Only the colour bits are compared. A pixel changes only if it is fully opaque and exactly
    // matches From, so white stripes and black outlines stay as they are unless they equal From.
    const QRgb from = kit::toQColor(From).rgb() & 0xFFFFFF;
    const QRgb to = kit::toQColor(To).rgb() & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) == 255 && (line[x] & 0xFFFFFF) == from)
                line[x] = 0xFF000000u | to;
    }
    // The pixmap is rebuilt from the changed image, so the drawn mark shows the new colour.
    FPixmaps[Index(Picture)] = QPixmap::fromImage(img);
}

void TMarkPictureSet::SetBuyColor(kit::Color Value)
{
    // Recolouring starts from the colour the arrows have now, and the new colour is only recorded
    // afterwards. Each later call therefore finds the pixels it has to replace.
    if (Value == FBuyColor)
        return;
    for (TMarkPicture p : {TMarkPicture::Buy1, TMarkPicture::Buy2, TMarkPicture::Buy3})
        Recolour(p, FBuyColor, Value);
    FBuyColor = Value;
}

void TMarkPictureSet::SetSellColor(kit::Color Value)
{
    if (Value == FSellColor)
        return;
    for (TMarkPicture p : {TMarkPicture::Sell1, TMarkPicture::Sell2, TMarkPicture::Sell3})
        Recolour(p, FSellColor, Value);
    FSellColor = Value;
}

// ---- geometry and labels ---------------------------------------------------

QRect MarkPictureRect(int X, int Y, QSize Size, bool BuySide, int& NextRow)
{
    // The mark is centred on X. On the buy side, for Y = 50 and a 17 x 17 picture, top = 52,
    // NextRow = 74, and the rectangle starts at row 57. On the sell side, top = 25, NextRow = 15,
    // and the rectangle starts at row 30. Both sides add 5 to the returned top, but NextRow is
    // computed before that shift.
    const int w = Size.width(), h = Size.height();
    const int left = X - w / 2;
    int top;
    if (BuySide) {
        top = Y - h / 2 + 10;
        NextRow = top + h + 5;
    } else {
        const int bottom = Y - h / 2;
        top = bottom - h;
        NextRow = top - 10;
    }
    return QRect(left, top + 5, w, h);
}

void DrawMarkLabel(kit::Canvas& Canvas, const kit::Font& ChartFont, kit::Color TextColor, int X, int Top,
    const QString& Text)
{
    // The canvas font and alignment are saved and put back after the label is written. The label
    // uses the chart font, bold at 10 pt in TextColor, centred on X.
    const kit::Font saved = Canvas.font();
    const kit::HAlign savedAlign = Canvas.textAlign();
    kit::Font f = ChartFont;
    f.bold = true;
    f.sizePt = 10;
    f.color = TextColor;
    Canvas.setFont(f);
    Canvas.setTransparentText(true);
    Canvas.setTextAlign(kit::HAlign::Center);
    Canvas.textOut(X, Top, Text);
    Canvas.setTextAlign(savedAlign);
    Canvas.setFont(saved);
}
