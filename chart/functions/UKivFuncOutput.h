#pragma once
// The two things a chart function talks to besides the quote store:
//
// - TFunctionOutput: where a function's output goes (plots, candles, marks on
//   the price pane and on its own SELLBUY plots, base lines). The output object
//   of a function implements it; a recording implementation lets functions run
//   and be checked without a chart.
// - TFunctionParent: the parent series the function is attached to (one point
//   per bar, which gives the chart its horizontal extent) together with the
//   pane entry that holds it: the entry's catalogue item and quote store, the
//   pane's value axis, and the chart's signal-sound player.
//
// Argument orders are those of the output object's operations.
#include <string>
#include <string_view>

#include <QPoint>

namespace kit {
class Series;
}

class TBaseItem;
class TInterFunction;
class TObjectFunction;
class TKivChart;
class TKivChartQuote;
class TPlotItem;
class TQuoteValue;
class TSetupChartItem;
class TSubChartItem;

// Colours are 0x00BBGGRR values.
using TColor = int;
inline constexpr TColor clNone = 0x1FFFFFFF;

class TFunctionOutput {
public:
    virtual ~TFunctionOutput() = default;

    // Binding and life cycle, driven by TInterFunction.
    virtual void SetQuoteValue(TQuoteValue* Value) = 0;
    // Binds the function (its path, store, series and catalogue item) and
    // builds the plots and base lines of the catalogue item.
    virtual void Initialize(TInterFunction* Func) = 0;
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
};

class TFunctionParent {
public:
    virtual ~TFunctionParent() = default;

    // The parent series: emptied before a full run, one point (x = bar, y = 0)
    // added per bar.
    virtual void ClearPoints() = 0;
    virtual void AddPoint(double X, double Y) = 0;
    virtual int PointCount() const = 0;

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
    virtual TObjectFunction* PaneFunction(std::string_view Strategy) const
    {
        (void)Strategy;
        return nullptr;
    }
    // The chart setting that shows corporate-event marks on the price pane.
    virtual bool VisibleLock() const { return false; }
};
