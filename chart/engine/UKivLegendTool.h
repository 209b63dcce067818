#pragma once
// The legend of one plot: the indicator's name, the plot's name, the current
// mode and the last value, as the plot's legend type chooses, drawn at the
// legend's position in the top-left corner of its pane; with the click,
// double-click and hover behaviour of the annotation tool.
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

#include <string>
#include <vector>

#include "KitSeries.h"
#include "KitTool.h"
#include "UKivAnnotationTool.h"
#include "UKivChartDef.h"

class TSetupChartItem;
class TSetupChartPlot;

// What a legend reads of its plot and of the plot's function.
class TLegendSource {
public:
    virtual ~TLegendSource() = default;
    // The function's catalogue entry: strategy name, mode legend, Multiplier.
    virtual const TSetupChartItem* SetupItem() const = 0;
    // The plot's settings: legend type and series style name.
    virtual const TSetupChartPlot* PlotSetup() const = 0;
    // The plot's name.
    virtual const std::string& ChartName() const = 0;
    // The plot's series (nullptr: no values).
    virtual kit::Series* Series() const = 0;
    // Whether the function has its quote series.
    virtual bool HasQuoteSeries() const = 0;
    // The decimals of the quote group's prices (0: whole numbers).
    virtual int QuoteFloat() const = 0;
    // The chart settings' legend font.
    virtual kit::Font LegendFont() const = 0;
    // What the legend shows for the mode (ltMode): the entry's mode legend.
    virtual std::string ModeText() const;
};

class TLegendTool;
using TLegendClick = TAnnotationClickEvent<TLegendTool>;

class TLegendTool : public kit::Tool {
public:
    explicit TLegendTool(kit::Chart* chart = nullptr);
    ~TLegendTool() override;

    // Copies the callout and the shape.
    void Assign(const TLegendTool& Source);

    TTextShape& Shape() { return FShape; }
    const TTextShape& Shape() const { return FShape; }
    TAnnotationCallout& Callout() { return FCallout; }
    // What the last DrawLegend drew.
    const QString& Text() const { return FShape.text; }
    // Around Text at the shape's left and top.
    QRect Bounds() const;
    bool Clicked(int X, int Y) const;

    TChartFunction* Func = nullptr;
    TLegendSource* PlotItem = nullptr;
    TLegendClick OnClick, OnDblClick;
    std::function<void(TLegendTool* Sender)> OnBeforeDraw;

    // Draws the legend at (shape left, shape top) on the canvas of the
    // chart's paint and sets Text to what it drew. Nothing without Func,
    // PlotItem or quote series, with the left edge at 0 or less, or with an
    // empty legend type.
    void DrawLegend();
    void DrawLegend(kit::Canvas& c);

    // One piece of the last drawing, for those who check it.
    struct Piece {
        QString Text;
        int X = 0;
        kit::Color Color = 0;
    };
    const std::vector<Piece>& Pieces() const { return FPieces; }

protected:
    // Raises OnBeforeDraw before the series are drawn; draws nothing itself.
    void chartEvent(kit::DrawPhase Phase, kit::Canvas& c) override;
    void mouseEvent(const kit::MouseEvent& e) override;

private:
    kit::Font FFont; // the font the legend was last drawn in
    bool FDrawn = false;
    TAnnotationCallout FCallout;
    TTextShape FShape;
    std::vector<Piece> FPieces;
    // What the box's size was last measured from (the text, its font and
    // what the shape adds around it) and that size: Bounds, asked at every
    // paint, measures again only when one of them changed.
    struct TBoundsKey {
        QString Text;
        kit::Font Font;
        bool AutoSize = true;
        QMargins Margins;
        kit::Pen FramePen;
        int Width = 0, Height = 0;
        bool operator==(const TBoundsKey&) const = default;
    };
    mutable TBoundsKey FBoundsKey;
    mutable QSize FBoundsSize;
    mutable bool FBoundsKnown = false;
};
