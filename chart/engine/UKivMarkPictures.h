#pragma once
// The pictures of the buy and sell mark series: arrows, the loss-cut, apple
// and insurance pictures and the smiles, drawn by the library itself at
// their fixed sizes on a transparent background; and the picture set a mark
// series owns, with the recolouring of its buy and sell arrows.
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>

#include "KitCanvas.h"
#include "KitTypes.h"

enum class TMarkPicture {
    Buy1,      // "BUY1_ARROW" 17x17
    Buy2,      // "BUY2_ARROW" 17x17
    Buy3,      // "BUY3_ARROW" 24x24
    Sell1,     // "SELL1_ARROW" 17x17
    Sell2,     // "SELL2_ARROW" 17x17
    Sell3,     // "SELL3_ARROW" 24x24
    LossCut,   // "SELL_LOSSCUT" 20x31
    Apple,     // "SELL_APPLE" 20x34
    Insurance, // "SELL_INSURANCE" 20x34
    Smile1,    // "SMILE1" 15x15
    Smile2,    // "SMILE2" 15x15
    Smile3,    // "SMILE3" 15x15
    BigSmile1, // "BIGSMILE1" 27x27
    BigSmile2, // "BIGSMILE2" 26x26
    BigSmile3, // "BIGSMILE3" 26x26
};
inline constexpr int kMarkPictureCount = 15;

// The resource name of a picture ("BUY1_ARROW", ...).
const char* MarkPictureName(TMarkPicture Picture);
QSize MarkPictureSize(TMarkPicture Picture);
// The picture as drawn by the library (ARGB, transparent background). The
// buy arrows carry their colour in pixels of exactly the default buy colour
// $0000FF, the sell arrows in pixels of exactly $FF0000, so that a series
// can recolour them pixel by pixel.
QImage DrawMarkPicture(TMarkPicture Picture);

// The pictures of one mark series. Buy and sell colours start as $0000FF
// (red) and $FF0000 (blue).
class TMarkPictureSet {
public:
    TMarkPictureSet();

    const QImage& Image(TMarkPicture Picture) const { return FImages[Index(Picture)]; }
    const QPixmap& Pixmap(TMarkPicture Picture) const { return FPixmaps[Index(Picture)]; }

    kit::Color BuyColor() const { return FBuyColor; }
    kit::Color SellColor() const { return FSellColor; }
    // Every pixel of the old colour in the three buy (sell) arrows takes the
    // new one; nothing happens when the colour is unchanged.
    void SetBuyColor(kit::Color Value);
    void SetSellColor(kit::Color Value);

private:
    static int Index(TMarkPicture p) { return static_cast<int>(p); }
    void Recolour(TMarkPicture Picture, kit::Color From, kit::Color To);

    std::array<QImage, kMarkPictureCount> FImages;
    std::array<QPixmap, kMarkPictureCount> FPixmaps;
    kit::Color FBuyColor = 0x0000FF;
    kit::Color FSellColor = 0xFF0000;
};

// Where a mark picture of Size goes for the point at pixel column X and the
// anchor row Y: buy-side pictures hang below the row (top = Y - h div 2 +
// 10), sell-side pictures stand above it (bottom = Y - h div 2); the result
// is moved 5 pixels down. NextRow receives the row of the picture's label
// and of the next picture of that side of the bar: the bottom + 5 below, the
// top - 10 above (both before the 5-pixel move).
QRect MarkPictureRect(int X, int Y, QSize Size, bool BuySide, int& NextRow);

// Draws a mark label: the chart's font, bold, 10 points, centred on X with
// its top at Top. The canvas font and alignment are restored afterwards.
void DrawMarkLabel(kit::Canvas& Canvas, const kit::Font& ChartFont, kit::Color TextColor, int X, int Top,
    const QString& Text);

// Draws the label of every mark of List that has one and whose kind and
// picture number Shown(SellBuy, Image) allows, at the row its picture left
// in the mark's FPos.
template <class MarkList, class ShownRule>
void DrawMarkLabels(kit::Canvas& Canvas, const kit::Font& ChartFont, kit::Color TextColor, int X, const MarkList& List,
    ShownRule Shown)
{
    for (int k = 0; k < List.Count(); ++k) {
        const auto& mark = *List.Items(k);
        if (!mark.FMark.empty() && Shown(mark.FSellBuy, mark.FImage))
            DrawMarkLabel(Canvas, ChartFont, TextColor, X, mark.FPos, QString::fromStdString(mark.FMark));
    }
}
