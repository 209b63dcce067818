#pragma once
// Plots: the visible output series of a chart function. A plot binds one
// named plot definition of the catalogue entry to one series of the chart,
// whose kind follows the definition's series style name, applies the style
// variables to it and writes the function's values into it, one point per
// bar. The plot list holds a function's plots in the order they were added,
// plus the signal plot on which the price function collects the buy and
// sell marks of every function of its pane. Every plot has a legend in the
// top-left corner of its pane, which the plot list lays out in a row.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QPoint>

#include "KitSeriesKinds.h"
#include "KitTypes.h"
#include "UKivBarJournal.h"
#include "UKivFuncOutput.h"
#include "UKivLegendTool.h"

class TBarJournal;
class TChartFunction;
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

class TPlotItem : public TLegendSource {
public:
    explicit TPlotItem(TPlotList* AOwner);
    ~TPlotItem() override;
    TPlotItem(const TPlotItem&) = delete;
    TPlotItem& operator=(const TPlotItem&) = delete;

    TPlotList* PlotList() const { return FPlotList; }
    TSetupChartPlot* SetupPlot() const { return FSetupPlot; }
    void SetSetupPlot(TSetupChartPlot* Value) { FSetupPlot = Value; }
    const std::string& ChartName() const final { return FChartName; }
    // Also renames the plot definition.
    void SetChartName(std::string_view Value);
    kit::Series* ChartSeries() const { return FChartSeries.get(); }
    // The series as a candle series when the plot appends candles, else
    // nullptr (found without a look at the series' type).
    kit::CandleSeries* CandleSeries() const
    {
        return FAppend == TAppend::Candle ? static_cast<kit::CandleSeries*>(FChartSeries.get()) : nullptr;
    }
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
    TSetupChartItem* SetupItem() const override { return FSetupItem; }
    // Also gives the legend the item's function, and the item as its owner.
    void SetSetupItem(TSetupChartItem* Value);
    // The legend; made with the first series.
    TLegendTool* Legend() const { return FLegend.get(); }

    // (Re)creates the series of the plot's kind on the parent series' chart,
    // and the legend when the plot has none yet; nothing without a parent
    // series.
    void ChartCreate();
    // Empties the series.
    void DataClear();
    // Applies one style variable (PERIOD, COLOR, LINEWIDTH ...); names are
    // compared upper-cased, unknown names and other series kinds do nothing.
    void SetProp(std::string_view PropName, const TSetupValue& Value);
    // How the plot is drawn beyond its style variables: kept, and applied to
    // the series now and by ApplyOptions (after the style variables, and
    // whenever the series is made anew).
    void SetOptions(const TPlotOptions& Options);
    const TPlotOptions& Options() const { return FOptions; }
    void ApplyOptions();

    // One value at bar XValue: the newest point is updated (in the series
    // colour) when it is at or after that bar, else points are appended up
    // to it (a gap takes the new value). Area points sit at bar + 0.5.
    // (Inline: a full run appends the bar after the newest point on every
    // bar, into a series that takes it at once.)
    void Plot(int XValue, double YValue)
    {
        if (kit::Series* s = FValueSeries) {
            const int n = s->count();
            const auto append = [&] { return s->appendValueInFill(XValue + Offset(), YValue) ? n : -1; };
            if ((n == 0 || static_cast<int>(s->x(n - 1)) == XValue - 1) && AddPoint(append)) return;
        }
        PlotPoints(XValue, YValue);
    }
    // One value of colour Color at bar XValue: appended when the newest point
    // is at another bar, else the newest point takes value and colour.
    void PlotEx(int XValue, double YValue, kit::Color Color)
    {
        if (kit::Series* s = FValueSeries) {
            const int n = s->count();
            const double target = XValue + Offset();
            const auto append = [&] { return s->appendValueInFill(target, YValue, Color) ? n : -1; };
            if ((n == 0 || s->x(n - 1) < target) && AddPoint(append)) return;
        }
        PlotPoint(XValue, YValue, Color);
    }
    // A two-value point of colour Color: high and low on a high-low series, a
    // bar from YValue2 up to YValue1 on a bar series, YValue1 elsewhere.
    void PlotEx(int XValue, double YValue1, double YValue2, kit::Color Color);
    // A candle while bar Bar executes, at bar XValue (negative: at Bar): on a
    // candle series appended after the newest candle (the bars between
    // filled with it), else it replaces the candle at XValue; on a box the
    // corners (Open, High) and (Low, Close); on a series of another kind
    // (the definition's style was changed) the close, as a value at Bar.
    // (Inline where a full run appends a candle after the newest on every
    // bar.)
    void PlotCandle(int Bar, int XValue, double Open, double High, double Low, double Close)
    {
        kit::CandleSeries* candle = CandleSeries();
        if (candle && XValue < 0 && (candle->count() == 0 || LastX() < Bar)) {
            AddPoint([&] { return candle->addOHLC(Bar, Open, High, Low, Close); });
            return;
        }
        PlotCandleAt(Bar, XValue, Open, High, Low, Close);
    }
    // A candle spanning Cnt bars (centred on them, ending at Bar) with an
    // effect code while bar Bar executes: appended to an empty series or,
    // spanning one bar, after the newest candle; else it replaces the newest
    // candle. On a series of another kind the close, as a value at Bar.
    void PlotCandleEx(int Bar, double Open, double High, double Low, double Close, int Cnt, int Effect);
    // Point i (0..count-1) takes colour Color.
    void SetPointColor(int i, kit::Color Color);
    // A buy (Kind 2) or sell (1) mark at bar Bar of a mark series (SELLBUY),
    // or the removal of the bar's marks of the plot (Kind 0); false for
    // another series.
    bool Mark(int Bar, int Kind, double YValue, int Image, const std::string& Text);

    // The X of the newest point, -1 when the series is empty or missing.
    double LastX() const
    {
        const kit::Series* s = FChartSeries.get();
        return s && s->count() > 0 ? s->x(s->count() - 1) : -1;
    }
    // Room for Points points in the series, so that a full run appends
    // without growing it step by step.
    void Reserve(int Points);
    // A full run fills the series in bulk: the chart is told once, at
    // EndFill, instead of at every point (see kit::Series::beginFill).
    void BeginFill();
    void EndFill();

    // ---- what the legend reads --------------------------------------------------
    const TSetupChartPlot* PlotSetup() const override { return FSetupPlot; }
    kit::Series* Series() const override { return FChartSeries.get(); }
    // Whether the function has its bar series.
    bool HasQuoteSeries() const override;
    // The decimals of the function's quote group (0 without one).
    int QuoteFloat() const override;
    // The legend font of the function's chart settings; the kit's default
    // font where the function has no chart.
    kit::Font LegendFont() const override;
    // The options' mode text when they give one.
    std::string ModeText() const override;

private:
    // ---- every write of the series while the function runs ---------------------
    // The series changes only through these, one place for each of its kinds
    // of output (points, a box, marks), each telling the journal of the
    // plot list while it records (the last bar executes) what is about to
    // change, so that the output can put the bar back as it was before (see
    // TBarJournal). A new write of the series goes through one of them.
    // Point i changes: the journal records it, then Write() writes it.
    template <class F>
    void ChangePoint(int i, F&& Write)
    {
        if (TBarJournal* journal = Journal()) journal->PointChanging(*this, i);
        Write();
    }
    // Append() appends one point to the series and answers its index (-1
    // when it appended none); the journal records the new point. False when
    // none was appended. (Inline, as the value writes above: a full run
    // appends a point per plot on every bar, with nothing recording.)
    template <class F>
    bool AddPoint(F&& Append)
    {
        const int i = Append();
        if (i < 0) return false;
        if (TBarJournal* journal = Journal()) journal->PointAdded(*this, i);
        return true;
    }
    // The box of a shape series takes the corners (X0, Y0) and (X1, Y1).
    void SetBox(double X0, double Y0, double X1, double Y1);
    // The journal of the plot list when it records, else nullptr.
    TBarJournal* Journal() const;
    // The newest point takes Value.
    void SetLastValue(double Value);

    // How a value point is appended to the series; resolved when the series
    // is made, so that writing a point needs no look at the series' type.
    enum class TAppend : unsigned char { None, Line, Volume, Area, Point, Bar, HighLow, Candle, FastLine };
    static TAppend AppendOf(const kit::Series& s);
    void AppendValue(double x, double y, kit::Color c);
    // PlotCandle where the candle is not appended after the newest.
    void PlotCandleAt(int Bar, int XValue, double Open, double High, double Low, double Close);
    // Plot and PlotEx where the series does not take the point at once.
    void PlotPoints(int XValue, double YValue);
    void PlotPoint(int XValue, double YValue, kit::Color Color);
    // Where a value of bar b stands: area points at b + 0.5.
    double Offset() const { return FSeriesClass == TPlotSeriesClass::Area ? 0.5 : 0; }

    void ApplyStyle(kit::Series& s, int BarWidth);
    void CreateLegend(kit::Chart* Chart);
    // The function of the catalogue entry.
    TChartFunction* Function() const;

    TPlotList* FPlotList;
    int FPeriod = 1;
    std::string FChartName;
    std::string FSeriesName;
    TPlotSeriesClass FSeriesClass = TPlotSeriesClass::Line;
    std::unique_ptr<TLegendTool> FLegend;
    std::unique_ptr<kit::Series> FChartSeries;
    // What the series takes: None for mark and shape series, which take no
    // values.
    TAppend FAppend = TAppend::None;
    // The series when it takes value points as they come (lines, volumes,
    // areas, points), else nullptr.
    kit::Series* FValueSeries = nullptr;
    // The series a fill began on; nullptr outside a fill and once the
    // series is made anew.
    kit::Series* FFilling = nullptr;
    kit::Series* FParentSeries = nullptr;
    TSetupChartPlot* FSetupPlot = nullptr;
    TPlotOptions FOptions;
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
    // Where the plots record the changes of their points (nullptr: nowhere).
    TBarJournal* Journal() const { return FJournal; }
    void SetJournal(TBarJournal* Value) { FJournal = Value; }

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
    // The legends' click and double-click handlers, given to the legend of
    // every plot in the list and of every plot made later.
    const TLegendClick& OnClick() const { return FOnClick; }
    void SetOnClick(TLegendClick Value);
    const TLegendClick& OnDblClick() const { return FOnDblClick; }
    void SetOnDblClick(TLegendClick Value);

    // Series of the chart tagged 999 are exchanged with the first series, so
    // that they are drawn beneath the others.
    void ChaneTopMost();
    // Every plot series (and the signal plot's) takes the parent series'
    // vertical axis.
    void ChangeVertAxis();
    // Binds the plots to the parent's horizontal axis (its own or the bottom).
    void ChangeHorizAxis();
    // Widens MinValue/MaxValue by the plots' values over bars
    // StartPos..EndPos; plots are aligned to the newest bar.
    void FindYMinMax(int StartPos, int EndPos, int& MinPos, int& MaxPos, double& MinValue, double& MaxValue) const;
    // Draws the legends of the plots whose legend type is not empty in a row
    // at Top, from TopLeft.X (which moves past each legend and the settings'
    // legend gap); TopLeft.Y moves one text line down, below the row, unless
    // an earlier function of the pane moved it already. A single-legend entry
    // shows the strategy name of its first such plot only. Draws only while
    // the chart paints.
    void DrawLegend(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
                    QPoint& RightBottom);

private:
    std::vector<std::unique_ptr<TPlotItem>> FList;
    std::unique_ptr<TPlotItem> FSignal;
    kit::Series* FParentSeries = nullptr;
    TSetupChartItem* FSetupItem = nullptr;
    TLegendClick FOnClick, FOnDblClick;
    TBarJournal* FJournal = nullptr;
};

inline TBarJournal* TPlotItem::Journal() const
{
    TBarJournal* journal = FPlotList ? FPlotList->Journal() : nullptr;
    return journal && journal->Recording() ? journal : nullptr;
}
