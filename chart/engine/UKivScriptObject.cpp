/*
 * Ties a chart function's script output to the chart: its plots, base lines, buy and sell marks on
 * the price pane, shapes, labels, a drawing canvas, an optional horizontal axis and a blink timer.
 * Initialize binds the function, quote values and setup item, builds plots and base lines from the
 * setup, then Reset applies the setup's styles. A run is framed by BeginRun and EndRun, which can
 * nest; SetIndex moves the current bar, and the output calls then write at that bar. A journal
 * records the changes made at the last bar of a run (or at any bar outside a run), so BeginRepeat
 * can roll that bar back before it runs again and EndRepeat closes the repeat.
 */
#include "UKivScriptObject.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

#include "KitAnnotationTool.h"
#include "KitAxis.h"
#include "KitChart.h"
#include "KitSeriesKinds.h"
#include "UKivCandleExSeries.h"
#include "UKivChart.h"
#include "UKivChartItem.h"
#include "UKivDarvasExSeries.h"
#include "UKivChartFunction.h"
#include "UKivChartShape.h"
#include "UKivChartPen.h"
#include "UKivChartUtil.h"
#include "UKivColorLineTool.h"
#include "UKivFuncPictures.h"
#include "UKivLineSeries.h"
#include "UKivSellBuySeries.h"
#include "UKivSignalSeries.h"
#include "UKivSetupItem.h"

namespace {

// Buy and sell kinds of a mark; 0 removes.
constexpr int kSell = 1;
constexpr int kBuy = 2;

}  // namespace

// The plot list reports its changes into the same journal that base lines and pane marks use, so
// one rewind restores them all.
TKivScriptObject::TKivScriptObject(TChartFunction* AOwner) : FFunc(AOwner) { FPlotList.SetJournal(&FJournal); }

TKivScriptObject::~TKivScriptObject()
{
    // Marks this function left on the price pane's signal series are removed only when it has
    // placed or cleared marks there.
    if (FUsedSignal) ClearSignal();
}

// ---- binding --------------------------------------------------------------------

void TKivScriptObject::SetFunc(TChartFunction* Value)
{
    FFunc = Value;
    // Plots and base lines hang on the parent series of the pane that owns the function; with no
    // function or no pane they get nullptr.
    kit::Series* parent = Value && Value->Parent() ? Value->Parent()->ParentSeries() : nullptr;
    FPlotList.SetParentSeries(parent);
    FBaseList.SetParentSeries(parent);
}

void TKivScriptObject::SetSetupItem(TSetupChartItem* Value)
{
    FSetupItem = Value;
    FPlotList.SetSetupItem(Value);
}

void TKivScriptObject::SetQuoteValue(TQuoteValue* Value)
{
    FQuoteValue = Value;
    if (Value == nullptr) {
        // Without quote values every price item is cleared, so Buy and Sell fall back to a price
        // of 0.
        FOpenItem = FHighItem = FLowItem = FCloseItem = FTotVolItem = FMoneyItem = FLockItem = nullptr;
        return;
    }
    FOpenItem = Value->Open();
    FHighItem = Value->High();
    FLowItem = Value->Low();
    FCloseItem = Value->Close();
    FTotVolItem = Value->Totvol();
    FMoneyItem = Value->Money();
    FLockItem = Value->Lock();
}

// ---- life cycle -------------------------------------------------------------------

void TKivScriptObject::Initialize(TChartFunction* Func)
{
    // SetFunc runs first so that the plot and base lists already know their parent series when
    // Initialize adds plots and base lines to them.
    SetFunc(Func);
    if (Func) {
        FPath = Func->Path();
        FQuote = Func->Quote();
        SetQuoteValue(Func->QuoteValue().get());
        SetSetupItem(Func->SetupItem());
    }
    Initialize();
}

void TKivScriptObject::Initialize()
{
    if (FSetupItem) {
        // The trade list takes the plot list's signal, the quote values and the setup's trade
        // settings before any plot is added.
        FTradeList.Signal = FPlotList.Signal();
        FTradeList.Values = FQuoteValue;
        FTradeList.TradeSetup = &FSetupItem->TradeSetup;
        for (const auto& plot : FSetupItem->Plots) AddPlot(plot->Name, plot->SeriesName(), plot->Period);
        for (const auto& base : FSetupItem->Bases)
            AddBaseLine(base->Name, base->Value(), base->Color, base->Width, base->Style, base->ValueVisible);
    }
    // Reset then applies the setup's styles and values to what was just created.
    Reset();
}

void TKivScriptObject::SetIndex(int Value)
{
    if (Value != FIndex) {
        // A bar executed for the first time: what the bars before it wrote
        // stands. Only the last bar can run again, so a full run records
        // nothing before its last bar.
        if (FRunDepth == 0 || Value == FRunLast)
            FJournal.Start(Value);
        else if (FJournal.Recording())
            FJournal.Stop();
    }
    FIndex = Value;
}

bool TKivScriptObject::Reset()
{
    // Anything recorded belongs to the old output, so recording stops before the plots and lines
    // are rebuilt.
    FJournal.Stop();
    if (FUsedSignal) ClearSignal();
    if (FSetupItem == nullptr) return false;
    bool recreated = false;
    const TSetupChartPlots& plots = FSetupItem->Plots;
    // Setup plots beyond the plot list's count are skipped; the result tells the caller whether
    // any plot had to change its series kind.
    for (int i = plots.Count() - 1; i >= 0; --i) {
        if (i >= FPlotList.Count()) continue;
        TPlotItem* plot = FPlotList[i];
        const std::string& style = plots.Items(i)->SeriesName();
        if (style != plot->SeriesName()) {
            plot->SetSeriesName(style);
            recreated = true;
        }
    }
    // Style variables are applied first, then each plot's own options, so options the function
    // asked for win over the settings.
    for (const auto& plot : plots)
        for (const auto& var : plot->PlotVars) SetPlot(plot->Name, var->Name, var->Value());
    // What the function asked beyond the style variables comes after them.
    for (int i = 0; i < FPlotList.Count(); ++i) FPlotList[i]->ApplyOptions();
    for (const auto& base : FSetupItem->Bases) {
        // Every base line of the setup gets its value, colour, pen and value label back; blink and
        // invert colour are set separately, and only on lines that exist in the output.
        SetBase(base->Name, base->Value(), base->Color, base->Width, base->Style, base->ValueVisible);
        if (TBaseItem* line = FBaseList.Find(base->Name)) {
            line->SetBlink(base->Blink);
            line->SetInvertColor(static_cast<kit::Color>(base->InvertColor));
        }
    }
    return recreated;
}

void TKivScriptObject::Clear()
{
    FJournal.Stop();
    // FIndex -1 makes Buy, Sell and the mark calls refuse until SetIndex names a bar again.
    FIndex = -1;
    FPlotList.ClearData();
    FTradeList.Clear();
    FDataGroup.Clear();
}

void TKivScriptObject::ClearSignal()
{
    TPlotItem* signal = PriceSignal();
    if (signal == nullptr) return;
    FUsedSignal = true;
    // Removes only this function's marks from the price pane's signal series; without a signal
    // plot nothing happens.
    static_cast<TSignalSeries*>(signal->ChartSeries())->ClearSignal(FFunc);
}

void TKivScriptObject::BeginRun(int Bars)
{
    // Every call, nested or not, lets each plot reserve room for Bars points.
    for (int i = 0; i < FPlotList.Count(); ++i) FPlotList[i]->Reserve(Bars);
    // Only the outermost call goes on: it sets the last bar, caches the signal plot and the parent
    // series, and starts the fills.
    if (FRunDepth++ > 0) return;
    // Example: Bars 250 gives FRunLast 249, the bar SetIndex starts recording at.
    FRunLast = Bars - 1;
    // Nothing during a run adds or removes functions of the pane, so the
    // signal plot found now stands until the run ends.
    FRunSignal = PriceSignal();
    // The pane's parent series takes a point per bar as well.
    FRunParent = ParentSeries();
    if (FRunParent) FRunParent->beginFill();
    for (int i = 0; i < FPlotList.Count(); ++i) FPlotList[i]->BeginFill();
}

void TKivScriptObject::EndRun()
{
    // An EndRun without a matching BeginRun is ignored; only the outermost one ends the fills,
    // plots first and the parent series last, the reverse of the order they began in.
    if (FRunDepth == 0 || --FRunDepth > 0) return;
    FRunSignal = nullptr;
    FRunLast = -1;
    for (int i = 0; i < FPlotList.Count(); ++i) FPlotList[i]->EndFill();
    if (FRunParent) FRunParent->endFill();
    FRunParent = nullptr;
}

void TKivScriptObject::BeginRepeat(int Bar)
{
    // Only the bar the journal recorded can be rewound; a repeat of any other bar keeps its
    // output.
    if (Bar != FJournal.Bar()) return;
    TPlotItem* signal = PriceSignal();
    // The pane's signal series is passed so the rewind can also put back the marks this function
    // changed there.
    FJournal.Rewind(signal ? static_cast<TSignalSeries*>(signal->ChartSeries()) : nullptr, FFunc);
}

void TKivScriptObject::EndRepeat() { FJournal.Finish(); }

void TKivScriptObject::ChangeVertAxis(TSetupChartItem* SetupItem)
{
    SetSetupItem(SetupItem);
    FPlotList.ChangeVertAxis();
}

void TKivScriptObject::FindYMinMax(int aStartPos, int aEndPos, int& aMinPos, int& aMaxPos, double& aMinValue,
                                   double& aMaxValue)
{
    FPlotList.FindYMinMax(aStartPos, aEndPos, aMinPos, aMaxPos, aMinValue, aMaxValue);
}

void TKivScriptObject::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                            QPoint& RightTop, QPoint& RightBottom)
{
    FPlotList.DrawLegend(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
}

// ---- plots and base lines -----------------------------------------------------------

TPlotItem* TKivScriptObject::AddPlot(std::string_view Name, std::string_view SeriesClass, int Period)
{
    TPlotItem* plot = FPlotList.Add(Name, SeriesClass, Period);
    // The plot is also registered in the setup item, and the setup entry that call returns is tied
    // to the plot; without a setup item the plot has no setup entry.
    if (plot && FSetupItem) plot->SetSetupPlot(FSetupItem->AddPlot(Name, SeriesClass, 1));
    return plot;
}

TBaseItem* TKivScriptObject::AddBaseLine(std::string_view Name, double Value, TColor Color, int LineWidth,
                                         int LineStyle, bool ValueVisible)
{
    return FBaseList.Add(Name, Value, static_cast<kit::Color>(Color), LineWidth, LineStyle, ValueVisible);
}

TPlotItem* TKivScriptObject::SetPlot(std::string_view Name, std::string_view PropName, const TSetupValue& Value)
{
    // An unknown plot name changes nothing and returns nullptr.
    TPlotItem* plot = FPlotList.Find(Name);
    if (plot) plot->SetProp(PropName, Value);
    return plot;
}

TBaseItem* TKivScriptObject::SetBase(std::string_view Name, double Value, TColor Color, int Width, int Style,
                                     bool ValueVisible)
{
    // Unlike SetBaseLine, every field is set as given and nothing is journaled.
    TBaseItem* line = FBaseList.Find(Name);
    if (line == nullptr) return nullptr;
    line->SetValue(Value);
    line->SetColor(static_cast<kit::Color>(Color));
    line->SetWidth(Width);
    line->SetStyle(Style);
    line->SetValueVisible(ValueVisible);
    return line;
}

template <class F>
bool TKivScriptObject::ChangeBase(std::string_view Name, F&& Change)
{
    TBaseItem* line = FBaseList.Find(Name);
    if (line == nullptr) return false;
    // The journal takes the line's look before the change so that a repeat of the bar can restore
    // it; an unknown name returns false without recording anything.
    FJournal.BaseChanging(*line);
    Change(*line);
    return true;
}

void TKivScriptObject::SetBaseLine(const std::string& Name, double Value, TColor Color, int Width, int Style,
                                   bool ValueVisible)
{
    // A colour of clNone and a negative width or style keep the line's current ones, while the
    // value is always replaced; the invert colour comes from the setup's definition when one
    // exists.
    TSetupChartBaseLine* definition = FSetupItem ? FSetupItem->Bases.Find(Name) : nullptr;
    const bool changed = ChangeBase(Name, [&](TBaseItem& line) {
        if (Color != clNone) line.SetColor(static_cast<kit::Color>(Color));
        if (Width >= 0) line.SetWidth(Width);
        if (Style >= 0) line.SetStyle(Style);
        line.SetValue(Value);
        if (definition) line.SetInvertColor(static_cast<kit::Color>(definition->InvertColor));
    });
    if (changed) return;
    // A line the output lacks is added to it and to the catalogue entry (the
    // settings keep it): no repeat of the bar takes that back, as no full
    // run over the same prices would.
    // A width or style left open takes the defaults: width 1, solid.
    if (Width < 0) Width = 1;
    if (Style < 0) Style = 0;
    TBaseItem* line = AddBaseLine(Name, Value, Color, Width, Style, ValueVisible);
    if (FSetupItem) {
        definition = FSetupItem->AddBase(Name, Value, Color, Width, Style, ValueVisible);
        // The setup entry just added supplies the invert colour of the new line.
        line->SetInvertColor(static_cast<kit::Color>(definition->InvertColor));
    }
}

// ---- output at the current bar ------------------------------------------------------

TPlotHandle TKivScriptObject::FindPlot(std::string_view Name)
{
    // Without a setup item no plot can be found; otherwise the handle is the index of the first
    // plot whose chart name matches.
    if (FSetupItem == nullptr) return {};
    for (int i = 0; i < FPlotList.Count(); ++i)
        if (FPlotList[i]->ChartName() == Name) return TPlotHandle(i);
    return {};
}

void TKivScriptObject::SetPlotOptions(TPlotHandle Plot, const TPlotOptions& Options)
{
    if (TPlotItem* plot = PlotOf(Plot)) plot->SetOptions(Options);
}

void TKivScriptObject::RenamePlot(int Index, const std::string& Name)
{
    // Index counts setup plots; an index the setup lacks does nothing.
    TSetupChartPlot* definition = FSetupItem ? FSetupItem->Plots.Items(Index) : nullptr;
    if (definition == nullptr) return;
    // The plot is found by its definition, not by name: renames that swap
    // names between plots pass through a moment with two equal names.
    for (int i = 0; i < FPlotList.Count(); ++i)
        if (FPlotList[i]->SetupPlot() == definition) FPlotList[i]->SetChartName(Name);
    definition->Name = Name;
}

bool TKivScriptObject::Plot(double Value, TPlotHandle Plot, int XValue)
{
    // Nothing is written when BarRefused holds or the handle names no plot; both cases return
    // false.
    TPlotItem* plot = BarRefused() ? nullptr : PlotOf(Plot);
    if (plot == nullptr) return false;
    // A negative XValue writes at the current bar.
    plot->Plot(XValue < 0 ? FIndex : XValue, Value);
    return true;
}

bool TKivScriptObject::PlotEx(double Value, TPlotHandle Plot, TColor Color)
{
    TPlotItem* plot = BarRefused() ? nullptr : PlotOf(Plot);
    if (plot == nullptr) return false;
    plot->PlotEx(FIndex, Value, static_cast<kit::Color>(Color));
    return true;
}

bool TKivScriptObject::PlotEx(double Value1, double Value2, TPlotHandle Plot, TColor Color)
{
    TPlotItem* plot = BarRefused() ? nullptr : PlotOf(Plot);
    if (plot == nullptr) return false;
    plot->PlotEx(FIndex, Value1, Value2, static_cast<kit::Color>(Color));
    return true;
}

bool TKivScriptObject::Plot(double dOpen, double dHigh, double dLow, double dClose, TPlotHandle Plot, int XValue)
{
    TPlotItem* plot = BarRefused() ? nullptr : PlotOf(Plot);
    // Candle output needs the plot's chart series, so a plot without one returns false.
    if (plot == nullptr || plot->ChartSeries() == nullptr) return false;
    plot->PlotCandle(FIndex, XValue, dOpen, dHigh, dLow, dClose);
    return true;
}

bool TKivScriptObject::Plot(double dOpen, double dHigh, double dLow, double dClose, int Cnt, int Effect,
                            TPlotHandle Plot)
{
    TPlotItem* plot = BarRefused() ? nullptr : PlotOf(Plot);
    if (plot == nullptr || plot->ChartSeries() == nullptr) return false;
    plot->PlotCandleEx(FIndex, dOpen, dHigh, dLow, dClose, Cnt, Effect);
    return true;
}

bool TKivScriptObject::OwnMark(TPlotHandle Plot, int Kind, double YValue, int Image, const std::string& Mark,
                               int XValue)
{
    // Marks on a plot need a setup item. The bar comes from XValue, or from the current bar when
    // XValue is negative, and a negative bar is refused; FIndex -1 after Clear is one such case.
    TPlotItem* plot = FSetupItem ? PlotOf(Plot) : nullptr;
    const int bar = XValue < 0 ? FIndex : XValue;
    return plot != nullptr && bar >= 0 && plot->Mark(bar, Kind, YValue, Image, Mark);
}

bool TKivScriptObject::PlotBuy(TPlotHandle Plot, double YValue, int Image, const std::string& Mark, int XValue)
{
    return OwnMark(Plot, kBuy, YValue, Image, Mark, XValue);
}

bool TKivScriptObject::PlotSell(TPlotHandle Plot, double YValue, int Image, const std::string& Mark, int XValue)
{
    return OwnMark(Plot, kSell, YValue, Image, Mark, XValue);
}

// Removes the marks of the plot at the bar, so that a mark an earlier tick
// placed on the live bar goes when the rule no longer holds.
bool TKivScriptObject::PlotNotSellBuy(TPlotHandle Plot, int XValue)
{
    // Kind 0 with no picture and no text removes whatever marks the plot holds at that bar.
    return OwnMark(Plot, 0, 0, 0, std::string(), XValue);
}

// ---- marks on the price pane ----------------------------------------------------------

TPlotItem* TKivScriptObject::PriceSignal() const
{
    // Finds the price function of the same pane by name, its script output and that output's
    // signal plot; the plot counts only if its chart series really is a TSignalSeries.
    TFunctionParent* parent = FFunc ? FFunc->Parent() : nullptr;
    if (parent == nullptr) return nullptr;
    TChartFunction* price = parent->PaneFunction(kPriceFunctionName);
    auto* output = price ? dynamic_cast<TKivScriptObject*>(price->Script()) : nullptr;
    if (output == nullptr) return nullptr;
    TPlotItem* signal = output->FPlotList.SignalPlot();
    return signal && dynamic_cast<TSignalSeries*>(signal->ChartSeries()) ? signal : nullptr;
}

TPlotItem* TKivScriptObject::PaneMark(const std::string& SignalName, int Bar, int Kind, double YValue, int Image,
                                      const std::string& Mark)
{
    // Inside a run the signal plot cached by BeginRun is used instead of searching the pane on
    // every bar.
    TPlotItem* signal = FRunDepth > 0 ? FRunSignal : PriceSignal();
    if (signal == nullptr) return nullptr;
    FUsedSignal = true;
    auto* marks = static_cast<TSignalSeries*>(signal->ChartSeries());
    // The marks at this bar are journaled before the series changes them, so a repeat of the bar
    // can restore them.
    FJournal.PaneMarksChanging(*marks, FFunc, Bar);
    marks->Signal(FFunc, Bar, Kind, YValue, SignalName, Image, Mark);
    return signal;
}

bool TKivScriptObject::Buy(const std::string& SignalName, int Image, const std::string& Mark)
{
    if (FIndex < 0) return false;
    // A buy mark sits at the bar's low, or at 0 without a low item.
    const double low = FLowItem ? FLowItem->GetValue(FIndex) : 0;
    return PaneMark(SignalName, FIndex, kBuy, low, Image, Mark) != nullptr;
}

bool TKivScriptObject::Sell(const std::string& SignalName, int Image, const std::string& Mark)
{
    if (FIndex < 0) return false;
    // A sell mark sits at the bar's high, or at 0 without a high item.
    const double high = FHighItem ? FHighItem->GetValue(FIndex) : 0;
    return PaneMark(SignalName, FIndex, kSell, high, Image, Mark) != nullptr;
}

bool TKivScriptObject::NotSellBuy(const std::string& SignalName, int Pos)
{
    const int bar = Pos < 0 ? FIndex : Pos;
    if (bar < 0) return false;
    if (FRunDepth > 0) {
        // A run clears marks on nearly every bar where none stands: the
        // series' points are sorted by bar, so a bar after its newest point
        // (or a series without points) has no mark to remove.
        if (FRunSignal == nullptr) return false;
        FUsedSignal = true;
        const kit::Series* marks = FRunSignal->ChartSeries();
        // Example: the newest mark stands at bar 120 and the run clears bar 130, so the call
        // returns false without journaling or touching the series.
        if (marks->count() == 0 || marks->x(marks->count() - 1) < bar) return false;
    }
    return PaneMark(SignalName, bar, 0, 0, 0, std::string()) != nullptr;
}

// ---- what the function owns besides its plots ---------------------------------------

kit::Series* TKivScriptObject::ParentSeries() const
{
    TFunctionParent* parent = FFunc ? FFunc->Parent() : nullptr;
    return parent ? parent->ParentSeries() : nullptr;
}

kit::Series* TKivScriptObject::SeriesOf(TPlotHandle Plot) const
{
    TPlotItem* plot = PlotOf(Plot);
    return plot ? plot->ChartSeries() : nullptr;
}

TFunctionShape* TKivScriptObject::AddShape(TShapeDragTarget* DragTarget)
{
    // Shapes and labels are owned here and live as long as this object; each one is bound to the
    // pane's parent series when it is added.
    FShapes.push_back(std::make_unique<TScriptShape>(DragTarget));
    FShapes.back()->Bind(ParentSeries());
    return FShapes.back().get();
}

void TKivScriptObject::Repaint()
{
    kit::Series* parent = ParentSeries();
    if (kit::Chart* chart = parent ? parent->chart() : nullptr) chart->update();
}

void TKivScriptObject::StartBlink(int ShownMs, int HiddenMs)
{
    // A second start while the timer runs changes nothing, not even the durations.
    if (Blinking()) return;
    if (!FBlink) {
        FBlink = std::make_unique<QTimer>();
        // The timer is created once and owned by this object, so its slot never outlives the
        // object it calls.
        QObject::connect(FBlink.get(), &QTimer::timeout, [this] { BlinkBeat(); });
    }
    FShownMs = ShownMs;
    FHiddenMs = HiddenMs;
    // Each start begins in the shown phase and waits ShownMs before the first switch.
    FBlinkHidden = false;
    FBlink->start(FShownMs);
}

void TKivScriptObject::StopBlink()
{
    if (FBlink) FBlink->stop();
    FBlinkHidden = false;
}

bool TKivScriptObject::Blinking() const { return FBlink && FBlink->isActive(); }

// When the timer is stopped the output always counts as shown.
bool TKivScriptObject::BlinkHidden() const { return Blinking() && FBlinkHidden; }

void TKivScriptObject::BlinkBeat()
{
    if (!Blinking()) return;
    FBlinkHidden = !FBlinkHidden;
    // Example: shown 500 and hidden 250 ms show the output for 500 ms, hide it for 250 ms, and so
    // on; each beat repaints the chart.
    FBlink->setInterval(FBlinkHidden ? FHiddenMs : FShownMs);
    Repaint();
}

TFunctionShape* TKivScriptObject::AddPictureShape(std::string_view UpPicture, std::string_view DownPicture)
{
    // A picture shape has no drag target and draws the two named function pictures.
    FShapes.push_back(std::make_unique<TScriptShape>(nullptr, true));
    FShapes.back()->SetPictures(UpPicture, DownPicture);
    FShapes.back()->Bind(ParentSeries());
    return FShapes.back().get();
}

TFunctionLabel* TKivScriptObject::AddLabel()
{
    FLabels.push_back(std::make_unique<TScriptLabel>(FFunc));
    FLabels.back()->Bind(ParentSeries());
    return FLabels.back().get();
}

void TKivScriptObject::SetBaseLineText(const std::string& Name, bool Visible, const std::string& Text,
                                       bool TextVisible)
{
    // The journal records the line even when it has no tool, though only a tool takes the
    // visibility and the caption.
    ChangeBase(Name, [&](TBaseItem& line) {
        if (TColorLineToolEx* tool = line.Base()) {
            tool->setActive(Visible);
            tool->Text = Text;
            tool->TextVisible = TextVisible;
        }
    });
}

bool TKivScriptObject::BaseLineValue(const std::string& Name, double& Value) const
{
    const TBaseItem* line = FBaseList.Find(Name);
    if (line == nullptr) return false;
    Value = line->Value();
    return true;
}

void TKivScriptObject::SetBaseLineBlink(const std::string& Name, bool Blink, TColor InvertColor)
{
    ChangeBase(Name, [&](TBaseItem& line) {
        if (InvertColor != clNone) line.SetInvertColor(static_cast<kit::Color>(InvertColor));
        line.SetBlink(Blink);
    });
}

void TKivScriptObject::SetBaseLineCaption(const std::string& Name, const std::string& Text, TLineCorner Corner,
                                          int FontSize, bool Visible)
{
    // The corner picks its text position from this table by its number, so the enum must keep the
    // order left-top, left-bottom, right-top, right-bottom.
    static constexpr TColorLineTextPos kPos[] = {clLeftTop, clLeftBottom, clRightTop, clRightBottom};
    ChangeBase(Name, [&](TBaseItem& line) {
        if (TColorLineToolEx* tool = line.Base()) {
            tool->Text = Text;
            tool->TextPos = kPos[static_cast<int>(Corner)];
            tool->FontSize = FontSize;
            tool->TextVisible = Visible;
        }
    });
}

TColor TKivScriptObject::PlotColor(TPlotHandle Plot) const
{
    const kit::Series* series = SeriesOf(Plot);
    // clNone stands for a plot without a series.
    return series ? static_cast<TColor>(series->color) : clNone;
}

int TKivScriptObject::PointCount(TPlotHandle Plot) const
{
    const kit::Series* series = SeriesOf(Plot);
    return series ? series->count() : 0;
}

TColor TKivScriptObject::PointColor(TPlotHandle Plot, int i) const
{
    const kit::Series* series = SeriesOf(Plot);
    return series && i >= 0 && i < series->count() ? static_cast<TColor>(series->pointColor(i)) : clNone;
}

void TKivScriptObject::SetPointColor(TPlotHandle Plot, int i, TColor Color)
{
    TPlotItem* plot = PlotOf(Plot);
    kit::Series* series = plot ? plot->ChartSeries() : nullptr;
    // An out-of-range point index changes nothing; the plot itself sets the colour, not the series
    // directly.
    if (series == nullptr || i < 0 || i >= series->count()) return;
    plot->SetPointColor(i, static_cast<kit::Color>(Color));
}

void TKivScriptObject::SetBlinkColors(TPlotHandle Plot, TColor TargetColor, TColor InvertColor)
{
    // Only line-ex series take blink colours; any other series kind ignores the call.
    if (auto* line = dynamic_cast<TLineExSeries*>(SeriesOf(Plot))) {
        line->SetTargetColor(static_cast<kit::Color>(TargetColor));
        line->InvertColor = static_cast<kit::Color>(InvertColor);
    }
}

bool TKivScriptObject::CandleExtremes(TPlotHandle Plot, int& MaxPos, double& High, int& MinPos, double& Low) const
{
    const auto* candles = dynamic_cast<const TCandleExSeries*>(SeriesOf(Plot));
    if (candles == nullptr) return false;
    MaxPos = candles->MaxXPos;
    MinPos = candles->MinXPos;
    // MaxXPos and MinXPos are point indices; the call fails when either is negative or past the
    // last point.
    if (MaxPos < 0 || MinPos < 0 || candles->count() <= std::max(MaxPos, MinPos)) return false;
    High = candles->high(MaxPos);
    Low = candles->low(MinPos);
    // Points to bars (the same where the candles start at bar 0).
    MaxPos = static_cast<int>(std::lround(candles->x(MaxPos)));
    MinPos = static_cast<int>(std::lround(candles->x(MinPos)));
    return true;
}

TFunctionCanvas* TKivScriptObject::Canvas()
{
    kit::Series* parent = ParentSeries();
    kit::Chart* chart = parent ? parent->chart() : nullptr;
    kit::Canvas* canvas = chart ? chart->canvas() : nullptr;
    if (canvas == nullptr) return nullptr;
    // The chart's settings, and the pane entry whose parent series this is
    // (its owner), when the chart is one of the engine's.
    auto* settings = dynamic_cast<TKivChart*>(chart);
    // The close-button rectangle stays empty unless the pane entry has a chart item with an active
    // close button and the chart's settings set a close button.
    QRect button;
    if (TSubChartItem* sub = parent->ownerAs<TSubChartItem>(); sub && sub->ChartItem())
        if (const kit::AnnotationTool* close = sub->ChartItem()->CloseButton();
            close && close->active() && settings && !settings->Prop().CloseButton.isNull()) {
            const kit::TextShape& shape = close->shape();
            button = QRect(shape.left, shape.top, shape.width, shape.height);
        }
    // The right margin comes from the chart's settings, or is 20 when the chart is not a
    // TKivChart.
    FCanvas.Bind(canvas, parent, settings ? settings->Prop().RightMargin() : 20, button);
    return &FCanvas;
}

void TKivScriptObject::SendCandlesToBack()
{
    kit::Series* parent = ParentSeries();
    kit::Chart* chart = parent ? parent->chart() : nullptr;
    if (chart == nullptr) return;
    // Each series tagged 999 is swapped with position 0, so with several such series the last one
    // found ends up at position 0.
    for (int i = 0; i < chart->seriesCount(); ++i)
        if (chart->series(i)->tag == 999) chart->exchangeSeries(i, 0);  // the plot's bottom-most tag
}

// ---- shapes, labels and the canvas --------------------------------------------------------

TScriptShape::TScriptShape(TShapeDragTarget* DragTarget, bool Picture)
    : FSeries(Picture ? std::make_unique<TChartShapeEx>() : std::make_unique<kit::ShapeSeries>())
{
    // Shapes start as transparent rectangles with a 2-pixel pen and stay inactive until made
    // active.
    if (DragTarget) FSeries->owner = DragTarget;
    FSeries->style = kit::ShapeSeries::Style::Rectangle;
    FSeries->transparent = true;
    FSeries->pen.width = 2;
    FSeries->setActive(false);
}

// The series leaves its chart before the unique_ptr destroys it.
TScriptShape::~TScriptShape() { FSeries->setChart(nullptr); }

void TScriptShape::Bind(kit::Series* Parent)
{
    if (Parent == nullptr) return;
    FSeries->setChart(Parent->chart());
    FSeries->setVertAxis(Parent->vertAxis());
    // The shape draws with the same before- and after-draw hooks as the pane's parent series.
    FSeries->onBeforeDraw = Parent->onBeforeDraw;
    FSeries->onAfterDraw = Parent->onAfterDraw;
}

void TScriptShape::SetPen(TColor Color, int Width, int Style)
{
    FStyle = Style;
    FSeries->pen.color = static_cast<kit::Color>(Color);
    FSeries->pen.width = Width;
    FSeries->pen.style = LineStyleToKitPen(Style);
}

void TScriptShape::SetPoints(double X0, double Y0, double X1, double Y1) { FSeries->setPoints(X0, Y0, X1, Y1); }

// A missing corner reads as 0 for both its coordinates.
double TScriptShape::X0() const { return FSeries->count() > 0 ? FSeries->x(0) : 0; }
double TScriptShape::Y0() const { return FSeries->count() > 0 ? FSeries->y(0) : 0; }
double TScriptShape::X1() const { return FSeries->count() > 1 ? FSeries->x(1) : 0; }
double TScriptShape::Y1() const { return FSeries->count() > 1 ? FSeries->y(1) : 0; }

bool TScriptShape::FirstCornerPixel(int& X, int& Y) const
{
    // Pixels need a chart and both corners; otherwise X and Y stay as they were and false is
    // returned.
    if (FSeries->chart() == nullptr || FSeries->count() < 2) return false;
    X = FSeries->calcXPosValue(FSeries->x(0));
    Y = FSeries->calcYPosValue(FSeries->y(0));
    return true;
}

void TScriptShape::SetHorizLine()
{
    FSeries->style = kit::ShapeSeries::Style::HorizLine;
    FSeries->pen.cap = kit::PenCap::Square;
}

bool TScriptShape::ScreenBounds(QRect& R) const
{
    if (FSeries->chart() == nullptr || FSeries->count() < 2) return false;
    R = FSeries->screenBounds();
    return true;
}

void TScriptShape::SetPictures(std::string_view Up, std::string_view Down)
{
    if (auto* picture = dynamic_cast<TChartShapeEx*>(FSeries.get())) {
        picture->UpBmp = FunctionPicture(Up);
        picture->DownBmp = FunctionPicture(Down);
    }
}

void TScriptShape::SetUpDown(int Value)
{
    if (auto* picture = dynamic_cast<TChartShapeEx*>(FSeries.get())) picture->UpDown = Value;
}

int TScriptShape::UpDown() const
{
    const auto* picture = dynamic_cast<const TChartShapeEx*>(FSeries.get());
    return picture ? picture->UpDown : 0;
}

void TScriptShape::SetPictureMargins(int Up, int Down)
{
    if (auto* picture = dynamic_cast<TChartShapeEx*>(FSeries.get())) {
        picture->MarginUp = Up;
        picture->MarginDown = Down;
    }
}

void TScriptShape::SendToBack()
{
    kit::Chart* chart = FSeries->chart();
    if (chart == nullptr) return;
    const int at = chart->seriesIndex(FSeries.get());
    // A series already at position 0, or one not found on the chart, is left in place; any other
    // is swapped with the first series.
    if (at > 0) chart->exchangeSeries(at, 0);
}

TScriptLabel::TScriptLabel(TChartFunction* Owner)
{
    FTool.owner = Owner;
    FTool.setActive(true);
    TTextShape& shape = FTool.Shape();
    shape.cursor = kit::CursorId::HandPoint;
    shape.autoSize = true;
    shape.clipText = true;
    shape.margins = QMargins(0, 0, 0, 0);
    shape.framePen.visible = false;
    // The label starts hidden, frameless and auto-sized, with a hand cursor over it.
    shape.visible = false;
}

void TScriptLabel::Bind(kit::Series* Parent)
{
    kit::Chart* chart = Parent ? Parent->chart() : nullptr;
    if (chart == nullptr) return;
    FTool.setChart(chart);
    // The label takes the chart's font when it is bound.
    FTool.Shape().font = chart->chartFont();
}

kit::Font TScriptCanvas::FontOf(const TTextStyle& Style) const
{
    kit::Chart* chart = FParent ? FParent->chart() : nullptr;
    // The chart font is used only when the style asks for it and a chart exists; colour always
    // comes from the style, size only when positive, and bold can only be turned on.
    kit::Font f = Style.ChartFont && chart ? chart->chartFont() : FCanvas->font();
    f.color = static_cast<kit::Color>(Style.Color);
    if (Style.SizePt > 0) f.sizePt = Style.SizePt;
    if (Style.Bold) f.bold = true;
    return f;
}

template <class F>
auto TScriptCanvas::WithFont(const TTextStyle& Style, F Draw)
{
    // Font, alignment and transparency are saved and restored in reverse order around Draw, whose
    // result is returned; the drawing-only callers return 0 for that reason.
    const kit::Font font = FCanvas->font();
    const kit::HAlign align = FCanvas->textAlign();
    const bool transparent = FCanvas->transparentText();
    FCanvas->setFont(FontOf(Style));
    FCanvas->setTextAlign(kit::HAlign::Left);
    if (Style.Transparent) FCanvas->setTransparentText(true);
    auto result = Draw(*FCanvas);
    FCanvas->setTransparentText(transparent);
    FCanvas->setTextAlign(align);
    FCanvas->setFont(font);
    return result;
}

int TScriptCanvas::TextWidth(const std::string& Text, const TTextStyle& Style)
{
    if (FCanvas == nullptr) return 0;
    const QString text = QString::fromStdString(Text);
    return WithFont(Style, [&](kit::Canvas& c) { return c.textWidth(text); });
}

int TScriptCanvas::TextHeight(const std::string& Text, const TTextStyle& Style)
{
    if (FCanvas == nullptr) return 0;
    const QString text = QString::fromStdString(Text);
    return WithFont(Style, [&](kit::Canvas& c) { return c.textHeight(text); });
}

void TScriptCanvas::TextOut(int X, int Y, const std::string& Text, const TTextStyle& Style)
{
    if (FCanvas == nullptr) return;
    const QString text = QString::fromStdString(Text);
    WithFont(Style, [&](kit::Canvas& c) {
        c.textOut(X, Y, text);
        return 0;
    });
}

void TScriptCanvas::TextOutCentered(const QRect& R, const std::string& Text, const TTextStyle& Style)
{
    if (FCanvas == nullptr) return;
    const QString text = QString::fromStdString(Text);
    WithFont(Style, [&](kit::Canvas& c) {
        c.textOutCentered(R, text);
        return 0;
    });
}

void TScriptCanvas::FillRect(const QRect& R, TColor Color)
{
    if (FCanvas) FCanvas->fillRect(R, static_cast<kit::Color>(Color));
}

void TScriptCanvas::Arrow(QPoint From, QPoint To, int HeadWidth, int HeadHeight, TColor Color)
{
    if (FCanvas == nullptr) return;
    const kit::Pen pen = FCanvas->pen();
    // The arrow is drawn with a 1-pixel solid pen, and the canvas pen is put back afterwards.
    FCanvas->setPen(kit::Pen{static_cast<kit::Color>(Color), 1, kit::PenStyle::Solid});
    FCanvas->arrow(From, To, HeadWidth, HeadHeight, false);
    FCanvas->setPen(pen);
}

void TScriptCanvas::DrawPicture(const QRect& R, std::string_view Name)
{
    if (FCanvas == nullptr) return;
    const QPixmap& picture = FunctionPicture(Name);
    // An unknown picture name gives a null pixmap, which is skipped.
    if (!picture.isNull()) FCanvas->draw(R, picture);
}

void TScriptCanvas::Polygon(const std::vector<QPoint>& Points, TColor Fill, TColor Pen)
{
    // Fewer than three points draw nothing; the canvas pen and brush are restored after the
    // polygon.
    if (FCanvas == nullptr || Points.size() < 3) return;
    const kit::Pen pen = FCanvas->pen();
    const kit::Brush brush = FCanvas->brush();
    FCanvas->setPen(kit::Pen{static_cast<kit::Color>(Pen), 1, kit::PenStyle::Solid});
    FCanvas->setBrush(Fill == clNone ? kit::Brush{0, true} : kit::Brush{static_cast<kit::Color>(Fill), false});
    FCanvas->polygon(Points);
    FCanvas->setBrush(brush);
    FCanvas->setPen(pen);
}

bool TScriptCanvas::HasPaneAxis() const { return FParent && FParent->vertAxis(); }

int TScriptCanvas::BarPixel(double Bar) const
{
    kit::Chart* chart = FParent ? FParent->chart() : nullptr;
    // A pane without a chart gives 0, which cannot be told apart from a real pixel at 0.
    return chart ? chart->bottomAxis().calcPosValue(Bar) : 0;
}

int TScriptCanvas::ValuePixel(double Value) const
{
    return HasPaneAxis() ? FParent->vertAxis()->calcPosValue(Value) : 0;
}

int TScriptCanvas::PaneStart() const { return HasPaneAxis() ? FParent->vertAxis()->iStartPos() : 0; }
int TScriptCanvas::PaneEnd() const { return HasPaneAxis() ? FParent->vertAxis()->iEndPos() : 0; }

int TScriptCanvas::BottomStart() const
{
    kit::Chart* chart = FParent ? FParent->chart() : nullptr;
    return chart ? chart->bottomAxis().iStartPos() : 0;
}

int TScriptCanvas::BottomEnd() const
{
    kit::Chart* chart = FParent ? FParent->chart() : nullptr;
    return chart ? chart->bottomAxis().iEndPos() : 0;
}

void TKivScriptObject::SetAxisLabels(const std::vector<std::pair<double, std::string>>& Labels)
{
    kit::Series* parent = ParentSeries();
    kit::Axis* axis = parent ? parent->vertAxis() : nullptr;
    // Labels go only to a custom vertical axis, and they replace all the labels it had.
    if (axis == nullptr || !axis->isCustom()) return;
    axis->clearCustomLabels();
    for (const auto& [value, text] : Labels) axis->addCustomLabel(value, QString::fromStdString(text));
}

TScriptAxis::TScriptAxis(kit::Series* Parent) : FChart(Parent ? Parent->chart() : nullptr)
{
    if (FChart == nullptr) return;
    // The axis is horizontal, drawn on the other side, anchored to the parent's vertical axis and
    // shown without grid or axis line; the parent series is moved onto it.
    FAxis = FChart->addCustomAxis(kit::Axis::Orientation::Horizontal);
    FAxis->setOtherSide(true);
    FAxis->setPositionAnchor(Parent->vertAxis());
    FAxis->gridVisible = false;
    FAxis->axisPen.width = 0;
    FAxis->visible = true;
    FAxis->clearCustomLabels();
    Parent->setHorizAxis(FAxis);
}

TScriptAxis::~TScriptAxis()
{
    // Series still on the axis go back to the chart's bottom axis.
    if (FChart && FAxis) FChart->deleteCustomAxis(FAxis);
}

void TScriptAxis::SetRange(double Min, double Max)
{
    if (FAxis) FAxis->setMinMax(Min, Max);
}

double TScriptAxis::Minimum() const { return FAxis ? FAxis->minimum() : 0; }
double TScriptAxis::Maximum() const { return FAxis ? FAxis->maximum() : 0; }

void TScriptAxis::ClearLabels()
{
    FLabels.clear();
    if (FAxis) FAxis->clearCustomLabels();
}

void TScriptAxis::AddLabel(double Value, const std::string& Text)
{
    FLabels.emplace_back(Value, Text);
    // FLabels keeps a copy even when the axis could not be made.
    if (FAxis) FAxis->addCustomLabel(Value, QString::fromStdString(Text));
}

TFunctionAxis* TKivScriptObject::AddHorizAxis()
{
    kit::Series* parent = ParentSeries();
    if (parent == nullptr || parent->chart() == nullptr) return nullptr;
    // The axis is made only once; the plot list is then moved onto it.
    if (!FHorizAxis) {
        FHorizAxis = std::make_unique<TScriptAxis>(parent);
        FPlotList.ChangeHorizAxis();
    }
    return FHorizAxis.get();
}

void TScriptCanvas::Ellipse(const QRect& R, TColor Color, int Width)
{
    if (FCanvas == nullptr) return;
    const kit::Pen pen = FCanvas->pen();
    const kit::Brush brush = FCanvas->brush();
    FCanvas->setPen(kit::Pen{static_cast<kit::Color>(Color), Width, kit::PenStyle::Solid});
    FCanvas->setBrush(kit::Brush{0xFFFFFF, true});
    FCanvas->ellipse(R);
    FCanvas->setBrush(brush);
    FCanvas->setPen(pen);
}

int TScriptCanvas::ChartWidth() const
{
    kit::Chart* chart = FParent ? FParent->chart() : nullptr;
    // A pane without a chart reports a width of 0.
    return chart ? chart->width() : 0;
}
