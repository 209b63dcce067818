/*
 * Draws a plot's legend and handles its box. DrawLegend reads the plot through TLegendSource and
 * writes the pieces in order: strategy, title, mode, then last value. Each piece is written in its
 * own colour at an advancing x and recorded in FPieces, and the joined text becomes the shape's
 * text. Bounds measures that text in the font last drawn with and caches the size under a key.
 * Clicks and hovers are tested against it by the shared annotation handler. chartEvent only raises
 * OnBeforeDraw.
 */
#include "UKivLegendTool.h"

#include "KitChart.h"
#include "UKivChartUtil.h"
#include "UKivSetupItem.h"
#include "UKivSetupObject.h"

namespace {

constexpr kit::Color kBlack = 0x000000;
constexpr kit::Color kRed = 0x0000FF;
constexpr kit::Color kBlue = 0xFF0000;

QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

std::string TLegendSource::ModeText() const
{
    // Without a setup item the mode text is empty, and DrawLegend then leaves out the mode piece.
    const TSetupChartItem* item = SetupItem();
    return item ? item->Legend : std::string();
}

TLegendTool::TLegendTool(kit::Chart* chart)
    : kit::Tool(chart)
{
}

TLegendTool::~TLegendTool() = default;

void TLegendTool::Assign(const TLegendTool& Source)
{
    // Only callout and shape are copied; Func, PlotItem, the handlers and the drawing state stay
    // as they were.
    FCallout = Source.FCallout;
    FShape = Source.FShape;
}

QRect TLegendTool::Bounds() const
{
    // Once drawn, the key uses the font the legend was actually drawn in: the plot's legend font
    // with the shape's bold flag, rather than the shape's own font.
    TBoundsKey key{FShape.text,     FDrawn ? FFont : FShape.font, FShape.autoSize, FShape.margins,
                   FShape.framePen, FShape.width,                 FShape.height};
    if (!FBoundsKnown || !(key == FBoundsKey)) {
        TTextShape s = FShape;
        // The text is trimmed before measuring, because the mode and value pieces end with a space
        // that would widen the box.
        s.text = s.text.trimmed();
        FBoundsSize = s.extent(kit::TextMetrics(key.Font));
        FBoundsKey = std::move(key);
        FBoundsKnown = true;
    }
    // Position is not in the key, so moving the shape changes the rectangle without measuring
    // again.
    return QRect(QPoint(FShape.left, FShape.top), FBoundsSize);
}

bool TLegendTool::Clicked(int X, int Y) const { return Bounds().contains(X, Y); }

void TLegendTool::chartEvent(kit::DrawPhase Phase, kit::Canvas&)
{
    if (Phase == kit::DrawPhase::BeforeSeries && OnBeforeDraw)
        OnBeforeDraw(this);
}

void TLegendTool::mouseEvent(const kit::MouseEvent& e)
{
    AnnotationMouseEvent<TLegendTool>(*this, FShape, Clicked(e.x, e.y), e, OnClick, OnDblClick);
}

void TLegendTool::DrawLegend()
{
    if (chart() && chart()->canvas())
        DrawLegend(*chart()->canvas());
}

void TLegendTool::DrawLegend(kit::Canvas& c)
{
    // A left edge of 0 or less means the legend is hidden.
    if (!Func || !PlotItem || FShape.left <= 0)
        return;
    const TSetupChartItem* item = PlotItem->SetupItem();
    const TSetupChartPlot* plot = PlotItem->PlotSetup();
    if (!item || !plot)
        return;
    const TLegendType type = plot->LegendType;
    if (type.Empty() || !PlotItem->HasQuoteSeries())
        return;

    const kit::Font saved = c.font();
    const kit::HAlign savedAlign = c.textAlign();
    kit::Font font = PlotItem->LegendFont();
    font.bold = FShape.font.bold;
    c.setFont(font);
    c.setTextAlign(kit::HAlign::Left);
    c.setTransparentText(true);
    FFont = font;
    FDrawn = true;
    FPieces.clear();
    QString text;
    int x = FShape.left;
    const int y = FShape.top;
    kit::Color colour = font.color;
    // Writes one piece at x in its colour and records its x and colour. Only pieces with advance
    // set move x on by their width, so the last piece leaves x where it started. colour keeps the
    // last piece's colour for the value piece.
    auto write = [&](const QString& piece, kit::Color pieceColour, bool advance) {
        colour = pieceColour;
        c.font().color = colour;
        const int width = c.textOutWidth(x, y, piece);
        FPieces.push_back({piece, x, colour});
        text += piece;
        if (advance)
            x += width;
    };

    kit::Series* series = PlotItem->Series();
    const std::string& style = plot->SeriesName();
    // AREA and UPDOWN plots, and plots without a series, show their title in black; others use the
    // series colour.
    const kit::Color c0 = (style == "AREA" || style == "UPDOWN" || !series) ? kBlack : series->color;

    if (type.Has(ltStrategy))
        write(Q(item->Strategy), kBlack, true);
    if (type.Has(ltTitle))
        write(Q(PlotItem->ChartName()), c0, true);
    if (const std::string mode = PlotItem->ModeText(); type.Has(ltMode) && !mode.empty())
        write("(" + Q(mode) + ") ", kBlack, true);
    if (type.Has(ltValue) || type.Has(ltColorValue)) {
        QString piece;
        double v = 0;
        // With no points the value piece is "(N/A) " and v stays 0, so a colour-value legend shows
        // it in black.
        if (!series || series->count() == 0) {
            piece = QStringLiteral("(N/A) ");
        } else {
            v = series->y(series->count() - 1);
            if (item->Multiplier > 0) {
                // Multiplier scales the value and rounds it half-to-even to a whole number. For
                // example, 1234567 with Multiplier 1000 becomes 1234.567 and then 1235.
                v = roundHalfEven(v / item->Multiplier);
                piece = "(" + Q(FormatNumberText(0, v)) + ") ";
            } else {
                // Decimals are dropped only when the value is above 1 and the quote prices are
                // whole numbers. 0.5 keeps two decimals, and so does 12.3 with decimal quotes.
                const int digits = (v > 1 && PlotItem->QuoteFloat() == 0) ? 0 : 2;
                piece = "(" + Q(FormatNumberText(digits, v)) + ") ";
            }
        }
        kit::Color valueColour = colour;
        // Only a legend type of exactly ltValue or exactly ltColorValue picks its own colour. With
        // other flags set as well, the value takes the colour of the previous piece.
        if (type == TLegendType{ltValue})
            valueColour = c0;
        else if (type == TLegendType{ltColorValue})
            valueColour = v > 0 ? kRed : (v < 0 ? kBlue : kBlack);
        write(piece, valueColour, false);
    }
    // Storing the drawn text in the shape makes the next Bounds call see a changed key and measure
    // again.
    FShape.text = text;
    c.setFont(saved);
    c.setTextAlign(savedAlign);
}
