#pragma once
// Plots: the visible output series of a chart function. A plot binds one
// named plot definition of the catalogue entry to one series of the chart,
// whose kind follows the definition's series style name, applies the style
// variables to it and writes the function's values into it, one point per
// bar. The plot list holds a function's plots in the order they were added,
// plus the signal plot on which the price function collects the buy and
// sell marks of every function of its pane.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KitTypes.h"

namespace kit {
class Series;
}
class TSetupChartItem;
class TSetupChartPlot;
class TSetupValue;
class TPlotList;

// The kind of series a style name asks for.
enum class TPlotSeriesClass {
    Line,      // any style name outside the table
    LineEx,    // LINE, LINEEX
    Volume,    // VOLUME, UPDOWN
    Candle,    // CANDLE
    Area,      // AREA, UDAREA
    Shape,     // BOX
    HighLow,   // HIGHLOW
    SellBuy,   // SELLBUY
    Signal,    // SIGNAL
    Point,     // POINT
    FastLine,  // FASTLINE
    Darvas,    // DARVAS
    Bar,       // UDVOL
};

// Style names are compared exactly (case-sensitive).
TPlotSeriesClass SeriesClassOfStyle(std::string_view SeriesName);

class TPlotItem {
public:
    explicit TPlotItem(TPlotList* AOwner);
    ~TPlotItem();
    TPlotItem(const TPlotItem&) = delete;
    TPlotItem& operator=(const TPlotItem&) = delete;

    TPlotList* PlotList() const { return FPlotList; }
    TSetupChartPlot* SetupPlot() const { return FSetupPlot; }
    void SetSetupPlot(TSetupChartPlot* Value) { FSetupPlot = Value; }
    const std::string& ChartName() const { return FChartName; }
    // Also renames the plot definition.
    void SetChartName(std::string_view Value);
    kit::Series* ChartSeries() const { return FChartSeries.get(); }
    const std::string& SeriesName() const { return FSeriesName; }
    // Nothing when unchanged; otherwise takes the kind of the name and
    // creates the series anew.
    void SetSeriesName(std::string_view Value);
    TPlotSeriesClass SeriesClass() const { return FSeriesClass; }
    kit::Series* ParentSeries() const { return FParentSeries; }
    void SetParentSeries(kit::Series* Value) { FParentSeries = Value; }
    int Period() const { return FPeriod; }
    // Only values above 0 are taken.
    void SetPeriod(int Value);
    TSetupChartItem* SetupItem() const { return FSetupItem; }
    void SetSetupItem(TSetupChartItem* Value) { FSetupItem = Value; }

    // (Re)creates the series of the plot's kind on the parent series' chart;
    // nothing without a parent series.
    void ChartCreate();
    // Empties the series.
    void DataClear();
    // Applies one style variable (PERIOD, COLOR, LINEWIDTH ...); names are
    // compared upper-cased, unknown names and other series kinds do nothing.
    void SetProp(std::string_view PropName, const TSetupValue& Value);

    // One value at bar XValue: the newest point is updated when it is at or
    // after that bar, else points are appended up to it (a gap takes the new
    // value). Area points sit at bar + 0.5.
    void Plot(int XValue, double YValue);
    // One value of colour Color at bar XValue: appended when the newest point
    // is at another bar, else the newest point takes value and colour.
    void PlotEx(int XValue, double YValue, kit::Color Color);
    // A two-value point of colour Color: high and low on a high-low series, a
    // bar from YValue2 up to YValue1 on a bar series, YValue1 elsewhere.
    void PlotEx(int XValue, double YValue1, double YValue2, kit::Color Color);

    // The X of the newest point, -1 when the series is empty or missing.
    double LastX() const;

private:
    void ApplyStyle(kit::Series& s, int BarWidth);

    TPlotList* FPlotList;
    int FPeriod = 1;
    std::string FChartName;
    std::string FSeriesName;
    TPlotSeriesClass FSeriesClass = TPlotSeriesClass::Line;
    std::unique_ptr<kit::Series> FChartSeries;
    kit::Series* FParentSeries = nullptr;
    TSetupChartPlot* FSetupPlot = nullptr;
    TSetupChartItem* FSetupItem = nullptr;
};

class TPlotList {
public:
    TPlotList();
    ~TPlotList();
    TPlotList(const TPlotList&) = delete;
    TPlotList& operator=(const TPlotList&) = delete;

    // The plot of that name when there is one; otherwise, with a parent
    // series, a new plot of that style and period appended to the list;
    // nullptr for a new name without a parent series. Series tagged 999 then
    // move to the front of the chart's series list.
    TPlotItem* Add(std::string_view ChartName, std::string_view SeriesName, int Period);
    // The first plot of exactly that name, or nullptr.
    TPlotItem* Find(std::string_view ChartName) const;
    // The signal plot; its SIGNAL series is made on the first access that
    // finds a parent series.
    TPlotItem* Signal();
    // The signal plot as it is, without making its series.
    TPlotItem* SignalPlot() const { return FSignal.get(); }
    // Empties the signal plot's series and every plot's series.
    void ClearData();

    int Count() const { return static_cast<int>(FList.size()); }
    // nullptr outside 0..Count-1.
    TPlotItem* operator[](int i) const
    {
        return i >= 0 && i < Count() ? FList[static_cast<std::size_t>(i)].get() : nullptr;
    }
    kit::Series* ParentSeries() const { return FParentSeries; }
    // Every plot takes the series (the signal plot on its first access).
    void SetParentSeries(kit::Series* Value);
    TSetupChartItem* SetupItem() const { return FSetupItem; }
    void SetSetupItem(TSetupChartItem* Value);

    // Series of the chart tagged 999 are exchanged with the first series, so
    // that they are drawn beneath the others.
    void ChaneTopMost();
    // Every plot series (and the signal plot's) takes the parent series'
    // vertical axis.
    void ChangeVertAxis();
    // Widens MinValue/MaxValue by the plots' values over bars
    // StartPos..EndPos; plots are aligned to the newest bar.
    void FindYMinMax(int StartPos, int EndPos, int& MinPos, int& MaxPos, double& MinValue, double& MaxValue) const;

private:
    std::vector<std::unique_ptr<TPlotItem>> FList;
    std::unique_ptr<TPlotItem> FSignal;
    kit::Series* FParentSeries = nullptr;
    TSetupChartItem* FSetupItem = nullptr;
};
