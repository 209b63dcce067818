#pragma once
// What a chart function talks to besides the quote store, declared by the
// engine and implemented by it (the function framework and every indicator
// and signal unit use these and never the chart's series or tools):
//
// - TFunctionOutput: where a function's output goes (plots, candles, marks on
//   the price pane and on its own SELLBUY plots, base lines), and what a
//   function owns on its pane besides its plots (a shape, a label), the few
//   adjustments of its plots' series it makes (hiding one, recolouring its
//   marks or points, the blink colours), and the canvas its draw hooks write
//   text on. The output object of a function implements it; a recording
//   implementation lets functions run and be checked without a chart.
// - TFunctionParent: the parent series the function is attached to (one point
//   per bar, which gives the chart its horizontal extent) together with the
//   pane entry that holds it: the entry's catalogue item and quote store, the
//   pane's value axis, and the chart's signal-sound player.
//
// Argument orders are those of the output object's operations.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QPoint>
#include <QRect>

namespace kit {
class Series;
}

class TBaseItem;
class TChartFunction;
class TKivChart;
class TKivChartQuote;
class TPlotItem;
class TQuoteValue;
class TSetupChartItem;
class TSubChartItem;

// Colours are 0x00BBGGRR values.
using TColor = int;
inline constexpr TColor clNone = 0x1FFFFFFF;

// The corner of a base line where its caption stands.
enum class TLineCorner { LeftTop, LeftBottom, RightTop, RightBottom };

// A function whose shape the user may drag sideways: the chart's drag tool
// passes the bar under the mouse (rounded) while the shape is dragged.
class TShapeDragTarget {
public:
    virtual ~TShapeDragTarget() = default;
    virtual void ShapeDragged(int XValue) = 0;
};

// A shape a function owns on its pane: a rectangle in axis values (bars
// across, the pane's values up), transparent, drawn with its pen. It is made
// hidden and lives as long as the function's output.
class TFunctionShape {
public:
    virtual ~TFunctionShape() = default;
    // Style is a line-style code of the settings (0 solid ... 5 clear).
    virtual void SetPen(TColor Color, int Width, int Style) = 0;
    virtual TColor PenColor() const = 0;
    virtual int PenWidth() const = 0;
    virtual int PenStyle() const = 0;
    // The corners (X0, Y0) and (X1, Y1).
    virtual void SetPoints(double X0, double Y0, double X1, double Y1) = 0;
    virtual double X0() const = 0;
    virtual double Y0() const = 0;
    virtual double X1() const = 0;
    virtual double Y1() const = 0;
    virtual void SetVisible(bool Value) = 0;
    virtual bool Visible() const = 0;
    // The pixel position of the corner (X0, Y0) on the chart; false where
    // the shape is not on a chart or has no corners yet.
    virtual bool FirstCornerPixel(int& X, int& Y) const = 0;
    // Draws the shape as a horizontal line at Y0 from X0 to X1, with square
    // line ends, in place of a rectangle.
    virtual void SetHorizLine() {}
    // The shape's pixel bounds on the chart (a horizontal line's are one row
    // high at Y0); false where it is not on a chart or has no corners yet.
    virtual bool ScreenBounds(QRect& R) const
    {
        (void)R;
        return false;
    }
    // A picture shape (TFunctionOutput::AddPictureShape) draws its up
    // picture from state 1 on, its down picture below 0 and nothing at 0,
    // stretched into its rectangle and moved down by the state's margin.
    virtual void SetUpDown(int Value) { (void)Value; }
    virtual int UpDown() const { return 0; }
    virtual void SetPictureMargins(int Up, int Down)
    {
        (void)Up;
        (void)Down;
    }
    // Moves the shape beneath every other series of its chart.
    virtual void SendToBack() {}
};

// A text label a function owns on its pane (hand cursor, sized to its text,
// no frame); made without a text and with its box hidden.
class TFunctionLabel {
public:
    virtual ~TFunctionLabel() = default;
    virtual void SetText(const std::string& Text) = 0;
    virtual std::string Text() const = 0;
    virtual void SetVisible(bool Value) = 0;
    virtual bool Visible() const = 0;
};

// How a text is written on the canvas of a draw hook.
struct TTextStyle {
    TColor Color = 0;
    // Points; 0 keeps the size of the font the text starts from.
    int SizePt = 0;
    bool Bold = false;
    // Start from the chart's font in place of the canvas's current font.
    bool ChartFont = false;
    // No background behind the text.
    bool Transparent = false;
};

// The canvas of the chart paint in progress, as a function's Draw and
// DrawReverse hooks see it. Every operation sets its own font and pen and
// leaves the canvas as it found it. Positions are pixels of the chart.
class TFunctionCanvas {
public:
    virtual ~TFunctionCanvas() = default;
    virtual int TextWidth(const std::string& Text, const TTextStyle& Style) = 0;
    virtual int TextHeight(const std::string& Text, const TTextStyle& Style) = 0;
    // The text with its top-left corner at (X, Y).
    virtual void TextOut(int X, int Y, const std::string& Text, const TTextStyle& Style) = 0;
    // The text centred in R.
    virtual void TextOutCentered(const QRect& R, const std::string& Text, const TTextStyle& Style) = 0;
    virtual void FillRect(const QRect& R, TColor Color) = 0;
    // A line from From to To with an open arrow head at To, in Color.
    virtual void Arrow(QPoint From, QPoint To, int HeadWidth, int HeadHeight, TColor Color) = 0;
    // A polygon filled with Fill (clNone: not filled) and outlined in Pen.
    virtual void Polygon(const std::vector<QPoint>& Points, TColor Fill, TColor Pen)
    {
        (void)Points;
        (void)Fill;
        (void)Pen;
    }
    // The library's picture of that name (UKivFuncPictures.h), stretched
    // into R with its white background left out; nothing for an unknown name.
    virtual void DrawPicture(const QRect& R, std::string_view Name)
    {
        (void)R;
        (void)Name;
    }
    // Whether the function's pane has its value axis (without it the
    // value pixels and pane rows below are 0).
    virtual bool HasPaneAxis() const = 0;
    // The pixel of a bar on the bottom axis and of a value on the function's
    // pane; the pane's first and last pixel rows; the bottom axis' first and
    // last pixel; the chart's width.
    virtual int BarPixel(double Bar) const = 0;
    virtual int ValuePixel(double Value) const = 0;
    virtual int PaneStart() const = 0;
    virtual int PaneEnd() const = 0;
    virtual int BottomStart() const = 0;
    virtual int BottomEnd() const = 0;
    virtual int ChartWidth() const = 0;
    // The chart setting that keeps state words off the right edge (the gap
    // left of a pane's right corner point), in pixels.
    virtual int RightMargin() const { return 20; }
    // An ellipse outline in R with a pen of Color and Width.
    virtual void Ellipse(const QRect& R, TColor Color, int Width)
    {
        (void)R;
        (void)Color;
        (void)Width;
    }
};

// A horizontal axis of a function's own on its pane: the function's series
// and plots take their x positions from it instead of the chart's bars.
class TFunctionAxis {
public:
    virtual ~TFunctionAxis() = default;
    virtual void SetRange(double Min, double Max) = 0;
    virtual double Minimum() const = 0;
    virtual double Maximum() const = 0;
    // Labels at values, in custom-label mode; cleared leaves the axis with none.
    virtual void ClearLabels() = 0;
    virtual void AddLabel(double Value, const std::string& Text) = 0;
    virtual std::vector<std::pair<double, std::string>> Labels() const = 0;
};

// How the marks of a plot's series look: a box just above a point with the
// point's value, in the chart's font. A blinking line (LINEEX) marks only
// its first point and the points where its value changes.
struct TPlotMarks {
    bool Visible = false;
    TColor TextColor = 0;
    // clNone: no box behind the text.
    TColor BackColor = 0xFFFFFF;
    // A frame around the box.
    bool Frame = true;
    bool operator==(const TPlotMarks&) const = default;
};

class TFunctionOutput {
public:
    virtual ~TFunctionOutput() = default;

    // Binding and life cycle, driven by TInterFunction.
    virtual void SetQuoteValue(TQuoteValue* Value) = 0;
    // Binds the function (its path, store, series and catalogue item) and
    // builds the plots and base lines of the catalogue item.
    virtual void Initialize(TChartFunction* Func) = 0;
    // Re-applies the plot and base-line settings of the catalogue item and
    // removes this function's marks from the price pane.
    virtual bool Reset() = 0;
    // The bar being executed.
    virtual void SetIndex(int Index) = 0;
    // Empties the plot data (the parent series was cleared).
    virtual void Clear() = 0;
    // The function moved to another pane: re-bind the plots to its axis.
    virtual void ChangeVertAxis(TSetupChartItem* SetupItem) = 0;
    // Widens the range over the plots' values at bars aStartPos..aEndPos.
    virtual void FindYMinMax(int aStartPos, int aEndPos, int& aMinPos, int& aMaxPos, double& aMinValue,
                             double& aMaxValue) = 0;
    // Draws the plots' legends.
    virtual void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                      QPoint& RightTop, QPoint& RightBottom) = 0;

    // Marks on the price pane's signal plot: buy (at the bar's low), sell (at
    // its high), and removal of this function's marks of a name at bar Pos
    // (negative: the current bar).
    virtual TPlotItem* Buy(const std::string& SignalName, int Image, const std::string& Mark) = 0;
    virtual TPlotItem* Sell(const std::string& SignalName, int Image, const std::string& Mark) = 0;
    virtual TPlotItem* NotSellBuy(const std::string& SignalName, int Pos) = 0;
    // Marks on the function's own SELLBUY plot Name at bar XValue (negative:
    // the current bar), and their removal.
    virtual TPlotItem* PlotBuy(const std::string& Name, double YValue, int Image, const std::string& Mark,
                               int XValue) = 0;
    virtual TPlotItem* PlotSell(const std::string& Name, double YValue, int Image, const std::string& Mark,
                                int XValue) = 0;
    virtual TPlotItem* PlotNotSellBuy(const std::string& Name, int XValue) = 0;
    // One point of plot Name (created as LINE when missing) at bar XValue.
    virtual TPlotItem* Plot(double Value, const std::string& Name, int XValue) = 0;
    // One coloured point at the current bar (LINE when missing).
    virtual TPlotItem* PlotEx(double Value, const std::string& Name, TColor Color) = 0;
    // A coloured two-value point at the current bar (HIGHLOW when missing).
    virtual TPlotItem* PlotEx(double Value1, double Value2, const std::string& Name, TColor Color) = 0;
    // One candle (CANDLE when missing) at bar XValue.
    virtual TPlotItem* Plot(double dOpen, double dHigh, double dLow, double dClose, const std::string& Name,
                            int XValue) = 0;
    // A candle spanning Cnt bars, with an effect code.
    virtual TPlotItem* Plot(double dOpen, double dHigh, double dLow, double dClose, int Cnt, int Effect,
                            const std::string& Name) = 0;
    // The plot Name, created as LINE when missing.
    virtual TPlotItem* Plot(const std::string& Name) = 0;
    // Renames plot Index of the catalogue item, and the output's plot made
    // from it, so that writes under the new name reach that plot. Outputs
    // that keep plots by name alone have nothing to rename.
    virtual void RenamePlot(int Index, const std::string& Name)
    {
        (void)Index;
        (void)Name;
    }
    // Updates base line Name, or adds it (to the output and the catalogue
    // item) when missing: colour unless clNone, width and style when >= 0.
    virtual TBaseItem* SetBaseLine(const std::string& Name, double Value, TColor Color, int Width, int Style,
                                   bool ValueVisible) = 0;

    // The value of base line Name; false (Value untouched) where the output
    // has no such line.
    virtual bool BaseLineValue(const std::string& Name, double& Value) const
    {
        (void)Name;
        (void)Value;
        return false;
    }
    // Starts or stops the blinking of base line Name; a colour other than
    // clNone becomes the colour it blinks to. Nothing where it is missing.
    virtual void SetBaseLineBlink(const std::string& Name, bool Blink, TColor InvertColor)
    {
        (void)Name;
        (void)Blink;
        (void)InvertColor;
    }
    // The caption of base line Name: Text at FontSize points in one corner
    // of the line, shown or not. Nothing where it is missing.
    virtual void SetBaseLineCaption(const std::string& Name, const std::string& Text, TLineCorner Corner,
                                    int FontSize, bool Visible)
    {
        (void)Name;
        (void)Text;
        (void)Corner;
        (void)FontSize;
        (void)Visible;
    }

    // ---- what a function owns on its pane besides its plots ----------------
    // A new shape on the function's pane, owned by the output; DragTarget
    // (may be nullptr) is told when the user drags it. nullptr from an
    // output that keeps no shapes.
    virtual TFunctionShape* AddShape(TShapeDragTarget* DragTarget)
    {
        (void)DragTarget;
        return nullptr;
    }
    // A new picture shape on the function's pane (the library's pictures
    // UpPicture and DownPicture, UKivFuncPictures.h), owned by the output;
    // nullptr from an output that keeps no shapes.
    virtual TFunctionShape* AddPictureShape(std::string_view UpPicture, std::string_view DownPicture)
    {
        (void)UpPicture;
        (void)DownPicture;
        return nullptr;
    }
    // A new label on the function's chart, owned by the output; nullptr from
    // an output that keeps no labels.
    virtual TFunctionLabel* AddLabel() { return nullptr; }
    // Shows or hides base line Name and its text; nothing when missing.
    virtual void SetBaseLineText(const std::string& Name, bool Visible, const std::string& Text, bool TextVisible)
    {
        (void)Name;
        (void)Visible;
        (void)Text;
        (void)TextVisible;
    }

    // ---- the series of the function's plots -------------------------------
    // Nothing (or the answer given) where the plot or its series is missing
    // or is of another kind.
    virtual void SetPlotVisible(const std::string& Name, bool Visible)
    {
        (void)Name;
        (void)Visible;
    }
    // The plot's series colour; clNone when there is none.
    virtual TColor PlotColor(const std::string& Name) const
    {
        (void)Name;
        return clNone;
    }
    // The buy and sell colours of a mark plot's (SELLBUY or SIGNAL) arrows.
    virtual void SetMarkColors(const std::string& Name, TColor BuyColor, TColor SellColor)
    {
        (void)Name;
        (void)BuyColor;
        (void)SellColor;
    }
    // The marks of a plot's series.
    virtual void SetPlotMarks(const std::string& Name, const TPlotMarks& Marks)
    {
        (void)Name;
        (void)Marks;
    }
    // The points of a plot's series: their number, and the colour of point i.
    virtual int PointCount(const std::string& Name) const
    {
        (void)Name;
        return 0;
    }
    virtual TColor PointColor(const std::string& Name, int i) const
    {
        (void)Name;
        (void)i;
        return clNone;
    }
    virtual void SetPointColor(const std::string& Name, int i, TColor Color)
    {
        (void)Name;
        (void)i;
        (void)Color;
    }
    // The colour a blinking line (LINEEX) blinks to and against.
    virtual void SetBlinkColors(const std::string& Name, TColor TargetColor, TColor InvertColor)
    {
        (void)Name;
        (void)TargetColor;
        (void)InvertColor;
    }
    // Whether a candle plot (CANDLE) lets its candles blink (the effect).
    virtual void SetCandleEffect(const std::string& Name, bool Value)
    {
        (void)Name;
        (void)Value;
    }
    // The highest high and lowest low a candle plot found in its last range
    // search, with their bars; false when it found none or the bars are
    // beyond its candles.
    virtual bool CandleExtremes(const std::string& Name, int& MaxPos, double& High, int& MinPos,
                                double& Low) const
    {
        (void)Name;
        (void)MaxPos;
        (void)High;
        (void)MinPos;
        (void)Low;
        return false;
    }

    // How a candle plot draws candles that span several bars: 0 every
    // candle at one bar's width, 1 only the newest at its span, 2 every
    // candle at its span.
    virtual void SetCandleMode(const std::string& Name, int Mode)
    {
        (void)Name;
        (void)Mode;
    }
    // Whether a box plot (DARVAS) draws its candles and fills its boxes.
    virtual void SetBoxLook(const std::string& Name, bool VisibleCandle, bool VisibleBox)
    {
        (void)Name;
        (void)VisibleCandle;
        (void)VisibleBox;
    }
    // Moves the pane chart's bottom-most candle series (those of a plot
    // named "더블차트") to the front of its series list, so that they are
    // painted behind every other series.
    virtual void SendCandlesToBack() {}
    // Replaces the labels of the function's own value axis (a pane's custom
    // vertical axis) by texts at the given values; nothing on a shared axis.
    virtual void SetAxisLabels(const std::vector<std::pair<double, std::string>>& Labels) { (void)Labels; }
    // A horizontal axis of the function's own along the bottom row of its
    // pane (ticks and labels above the line, no grid, no axis line, range
    // 0..100 until set), owned by the output; the function's series and its
    // plots, those made later included, use it from then on. Made once,
    // before the function's first run; nullptr without a chart.
    virtual TFunctionAxis* AddHorizAxis() { return nullptr; }

    // The canvas of the chart paint in progress, for the draw hooks; nullptr
    // outside a paint or without a chart.
    virtual TFunctionCanvas* Canvas() { return nullptr; }
    // Asks the function's chart to paint again (what the function draws
    // changed between executions: a blinking word).
    virtual void Repaint() {}

    // A full run of Bars bars starts (after Clear) and ends: the output may
    // make room for the bars' points and resolve, for the run, what every
    // bar would otherwise look up again. Nothing the run resolves outlives
    // EndRun.
    virtual void BeginRun(int Bars) { (void)Bars; }
    virtual void EndRun() {}
    // The last bar, Bar, is executed again (a tick) between these two: what
    // its earlier execution plotted and this one no longer plots is taken
    // away at the end, as a full run over the same prices would not have it.
    virtual void BeginRepeat(int Bar) { (void)Bar; }
    virtual void EndRepeat() {}
};

class TFunctionParent {
public:
    virtual ~TFunctionParent() = default;

    // The parent series: emptied before a full run, one point (x = bar, y = 0)
    // added per bar.
    virtual void ClearPoints() = 0;
    virtual void AddPoint(double X, double Y) = 0;
    virtual int PointCount() const = 0;
    // Room for Points points in the parent series before a full run.
    virtual void ReservePoints(int Points) { (void)Points; }

    // The pane entry stored with the parent series and what it holds.
    virtual TSubChartItem* SubItem() const = 0;
    virtual TSetupChartItem* SetupItem() const = 0;
    virtual TKivChartQuote* Quote() const = 0;
    virtual TKivChart* Chart() const = 0;

    // The value axis of the function's pane.
    virtual void SetVertRange(double aMinValue, double aMaxValue) = 0;
    // The bottom axis maximum and the value range of the function's pane;
    // false when the chart has none yet.
    virtual bool AxisRanges(double& BottomMaximum, double& PaneMinimum, double& PaneMaximum) const = 0;
    // Asks the chart's signal player for a sound: 2 buy, 1 sell.
    virtual void SignalSound(int Kind, int Image) = 0;

    // The parent series in the chart, which the function's plots and base
    // lines join; nullptr where the function runs without a chart.
    virtual kit::Series* ParentSeries() const { return nullptr; }
    // The function of that strategy name on the same pane; nullptr when the
    // pane has none.
    virtual TChartFunction* PaneFunction(std::string_view Strategy) const
    {
        (void)Strategy;
        return nullptr;
    }
    // The chart setting that shows corporate-event marks on the price pane.
    virtual bool VisibleLock() const { return false; }
};
