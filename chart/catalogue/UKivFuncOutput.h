#pragma once
// What a chart function talks to besides the quote store: declared here,
// below the engine, and implemented by the engine (the function framework
// and every indicator and signal unit use these and never the chart's
// series or tools; nothing here hands a function an object of the engine):
//
// - TFunctionOutput: where a function's output goes (plots, candles, marks on
//   the price pane and on its own SELLBUY plots, base lines), and what a
//   function owns on its pane besides its plots (a shape, a label), how its
//   plots are drawn beyond their style variables (plot options), the few
//   changes of its plots' points it makes while it runs (recolouring points,
//   the blink colours), and the canvas its draw hooks write text on. The
//   output object of a function implements it; a recording implementation
//   lets functions run and be checked without a chart.
//
// A function writes to the plots its catalogue item registered, through
// handles it finds once per run (in Reset), never by name per bar; a name
// the item did not register finds no plot, and nothing is made for it.
// - TFunctionParent: the parent series the function is attached to (one point
//   per bar, which gives the chart its horizontal extent) together with what
//   the pane entry that holds it gives the function: the entry's catalogue
//   item and quote store, the pane's value axis and its other functions, and
//   the chart's signal-sound player and mark setting.
//
// Argument orders are those of the output object's operations.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QPoint>
#include <QRect>

namespace kit {
class Series;
}

class TChartFunction;
class TKivChartQuote;
class TQuoteValue;
class TSetupChartItem;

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
    // Where the pane's own button (its close box) sits; empty when none.
    // Drawings at the pane's edge keep clear of it.
    virtual QRect PaneButton() const { return {}; }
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

// A plot of a function's output, found once by its name (TFunctionOutput::
// FindPlot) and written through on every bar. An empty handle found nothing
// and writes nothing.
class TPlotHandle {
public:
    constexpr TPlotHandle() = default;
    constexpr explicit TPlotHandle(int Index) : FIndex(Index) {}
    // The plot's place among the output's plots; -1 for an empty handle.
    constexpr int Index() const { return FIndex; }
    constexpr bool Valid() const { return FIndex >= 0; }
    constexpr bool operator==(const TPlotHandle&) const = default;

private:
    int FIndex = -1;
};

// How the engine draws a plot beyond its style variables: what a class asks
// once per run (in Reset) for a plot of its own. The output keeps the
// options and applies them to the plot's series after the style variables,
// and again whenever the series is made anew. An option left empty keeps
// what the series' style gives.
struct TPlotOptions {
    // Shown; false: computed (its values read) but not drawn.
    std::optional<bool> Visible;
    // SELLBUY and SIGNAL plots: the colours of the buy and sell arrows.
    std::optional<std::pair<TColor, TColor>> MarkColors;
    // The marks of the plot's series.
    std::optional<TPlotMarks> Marks;
    // CANDLE: whether its candles may blink (the effect), and how candles
    // that span several bars are drawn: 0 every candle at one bar's width,
    // 1 only the newest at its span, 2 every candle at its span.
    std::optional<bool> CandleEffect;
    std::optional<int> CandleMode;
    // DARVAS: whether its candles are drawn and its boxes filled.
    std::optional<std::pair<bool, bool>> BoxLook;
    // What the plot's legend shows for the mode (ltMode) in place of the
    // catalogue entry's mode legend.
    std::optional<std::string> ModeText;
    bool operator==(const TPlotOptions&) const = default;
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
    // (negative: the current bar). False where no mark could be written.
    virtual bool Buy(const std::string& SignalName, int Image, const std::string& Mark) = 0;
    virtual bool Sell(const std::string& SignalName, int Image, const std::string& Mark) = 0;
    virtual bool NotSellBuy(const std::string& SignalName, int Pos) = 0;

    // The plot Name among those the function's catalogue item registered;
    // an empty handle when there is none (nothing is made for the name).
    virtual TPlotHandle FindPlot(std::string_view Name) = 0;
    // Output at the current bar through a plot handle. Each answers false,
    // writing nothing, for an empty handle, without a catalogue item, before
    // the first bar, or where the plot's series is of another kind.
    // Marks on the function's own SELLBUY plot at bar XValue (negative: the
    // current bar), and their removal.
    virtual bool PlotBuy(TPlotHandle Plot, double YValue, int Image, const std::string& Mark, int XValue) = 0;
    virtual bool PlotSell(TPlotHandle Plot, double YValue, int Image, const std::string& Mark, int XValue) = 0;
    virtual bool PlotNotSellBuy(TPlotHandle Plot, int XValue) = 0;
    // One point at bar XValue (negative: the current bar).
    virtual bool Plot(double Value, TPlotHandle Plot, int XValue) = 0;
    // One coloured point at the current bar.
    virtual bool PlotEx(double Value, TPlotHandle Plot, TColor Color) = 0;
    // A coloured two-value point at the current bar.
    virtual bool PlotEx(double Value1, double Value2, TPlotHandle Plot, TColor Color) = 0;
    // One candle at bar XValue.
    virtual bool Plot(double dOpen, double dHigh, double dLow, double dClose, TPlotHandle Plot, int XValue) = 0;
    // A candle spanning Cnt bars, with an effect code.
    virtual bool Plot(double dOpen, double dHigh, double dLow, double dClose, int Cnt, int Effect,
                      TPlotHandle Plot) = 0;
    // How the plot is drawn beyond its style variables.
    virtual void SetPlotOptions(TPlotHandle Plot, const TPlotOptions& Options)
    {
        (void)Plot;
        (void)Options;
    }
    // Renames plot Index of the catalogue item, and the output's plot made
    // from it (handles found before stay with the plot). Outputs that keep
    // plots by name alone have nothing to rename.
    virtual void RenamePlot(int Index, const std::string& Name)
    {
        (void)Index;
        (void)Name;
    }
    // Updates base line Name, or adds it (to the output and the catalogue
    // item) when missing: colour unless clNone, width and style when >= 0.
    virtual void SetBaseLine(const std::string& Name, double Value, TColor Color, int Width, int Style,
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

    // ---- the points of the function's plots while it runs ------------------
    // Nothing (or the answer given) for an empty handle or where the plot's
    // series is missing or of another kind.
    // The plot's series colour; clNone when there is none.
    virtual TColor PlotColor(TPlotHandle Plot) const
    {
        (void)Plot;
        return clNone;
    }
    // The points of a plot's series: their number, and the colour of point i.
    virtual int PointCount(TPlotHandle Plot) const
    {
        (void)Plot;
        return 0;
    }
    virtual TColor PointColor(TPlotHandle Plot, int i) const
    {
        (void)Plot;
        (void)i;
        return clNone;
    }
    virtual void SetPointColor(TPlotHandle Plot, int i, TColor Color)
    {
        (void)Plot;
        (void)i;
        (void)Color;
    }
    // The colour a blinking line (LINEEX) blinks to and against.
    virtual void SetBlinkColors(TPlotHandle Plot, TColor TargetColor, TColor InvertColor)
    {
        (void)Plot;
        (void)TargetColor;
        (void)InvertColor;
    }
    // The highest high and lowest low a candle plot found in its last range
    // search, with their bars; false when it found none or the bars are
    // beyond its candles.
    virtual bool CandleExtremes(TPlotHandle Plot, int& MaxPos, double& High, int& MinPos, double& Low) const
    {
        (void)Plot;
        (void)MaxPos;
        (void)High;
        (void)MinPos;
        (void)Low;
        return false;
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
    // A blink of what the function draws: phases of ShownMs milliseconds
    // shown and HiddenMs hidden alternate, shown first, and the chart paints
    // again at every change, until StopBlink (which ends it shown). Nothing
    // while one runs. The output keeps the clock; a function owns none.
    virtual void StartBlink(int ShownMs, int HiddenMs)
    {
        (void)ShownMs;
        (void)HiddenMs;
    }
    virtual void StopBlink() {}
    // Whether a blink runs, and whether it is in its hidden phase.
    virtual bool Blinking() const { return false; }
    virtual bool BlinkHidden() const { return false; }

    // A full run of Bars bars starts (after Clear) and ends: the output may
    // make room for the bars' points and resolve, for the run, what every
    // bar would otherwise look up again. Nothing the run resolves outlives
    // EndRun.
    virtual void BeginRun(int Bars) { (void)Bars; }
    virtual void EndRun() {}
    // The last bar, Bar, is executed again (a tick) between these two: the
    // output first puts back what the bar held before its first execution,
    // so that whatever an earlier execution wrote and this one does not
    // write again is gone, as a full run over the same prices would not have
    // it (see ExecuteBar).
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
    // The points of bars First..Last at once (a full run, before its bars
    // execute): what AddPoint(bar, 0) adds for each.
    virtual void AddBarPoints(int First, int Last)
    {
        for (int bar = First; bar <= Last; ++bar) AddPoint(bar, 0);
    }

    // The catalogue item and quote store of the pane entry.
    virtual TSetupChartItem* SetupItem() const = 0;
    virtual TKivChartQuote* Quote() const = 0;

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
