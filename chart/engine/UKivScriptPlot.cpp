/*
 * Builds, styles and feeds the chart series that a script function draws: one series for each
 * named plot, plus one signal plot. TPlotList owns the plots and passes each one the parent
 * series, the setup item and the legend click handlers; it also finds plots by name. TPlotItem
 * turns a style name into a series class through kStyles, builds that series and its legend on the
 * parent's chart, and appends or rewrites points through AddPoint and ChangePoint. A plot builds
 * nothing until it has a parent series, so the parent must be set before the style name. The list
 * also lays out the legends in one row, moves plots onto the parent's axes, keeps the bottom-most
 * plot first and widens a y range over its plots.
 */
#include "UKivScriptPlot.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "KitChart.h"
#include "KitSeriesKinds.h"
#include "UKivBarJournal.h"
#include "UKivCandleExSeries.h"
#include "UKivChart.h"
#include "UKivDarvasExSeries.h"
#include "UKivChartFunction.h"
#include "UKivFuncOutput.h"
#include "UKivLineSeries.h"
#include "UKivScriptBase.h"
#include "UKivSellBuySeries.h"
#include "UKivSetupItem.h"
#include "UKivSetupObject.h"
#include "UKivSignalSeries.h"

namespace {

// Whether the first and the last sizeof(Word) characters at a and b (n of
// them, at least sizeof(Word)) are the same.
template <class Word>
bool SameEnds(const char* a, const char* b, std::size_t n)
{
    // For n from sizeof(Word) up to twice that, the two words overlap and together cover every
    // character: with n=5 and 4-byte words they read bytes 0 to 3 and 1 to 4. memcpy reads the
    // words whatever their alignment.
    Word a0, a1, b0, b1;
    std::memcpy(&a0, a, sizeof(Word));
    std::memcpy(&b0, b, sizeof(Word));
    std::memcpy(&a1, a + n - sizeof(Word), sizeof(Word));
    std::memcpy(&b1, b + n - sizeof(Word), sizeof(Word));
    return a0 == b0 && a1 == b1;
}

// Whether the n characters at a and b are the same: up to 16 compared as two
// (overlapping) words, without a library call.
bool SameChars(const char* a, const char* b, std::size_t n)
{
    // Above 16 characters two 8-byte words would leave a gap in the middle, so memcmp takes over;
    // below 4 the characters are compared one by one.
    if (n > 16) return std::memcmp(a, b, n) == 0;
    if (n >= 8) return SameEnds<std::uint64_t>(a, b, n);
    if (n >= 4) return SameEnds<std::uint32_t>(a, b, n);
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

constexpr kit::Color kRed = 0x0000FF;
constexpr kit::Color kBlue = 0xFF0000;
// The tag of a series that is drawn beneath all others.
constexpr int kBottomMostTag = 999;
// The gap between two legends where the function has no chart settings (the
// settings' default).
constexpr int kDefaultLegendGap = 4;
// The name of the candle plot that lies beneath the price candles.
constexpr std::string_view kDoubleChartName = "더블차트";

// One style name and the series class it builds.
struct TStyleEntry {
    std::string_view Name;
    TPlotSeriesClass Class;
};

// Several names share a class: UPDOWN and UDAREA build the same classes as VOLUME and AREA and
// differ only in ApplyStyle, which draws them from origin 0. LINE builds the extended line, and
// names are matched exactly, so case matters.
constexpr TStyleEntry kStyles[] = {
    {"LINE", TPlotSeriesClass::LineEx},      {"VOLUME", TPlotSeriesClass::Volume},
    {"CANDLE", TPlotSeriesClass::Candle},    {"AREA", TPlotSeriesClass::Area},
    {"BOX", TPlotSeriesClass::Shape},        {"UPDOWN", TPlotSeriesClass::Volume},
    {"HIGHLOW", TPlotSeriesClass::HighLow},  {"SELLBUY", TPlotSeriesClass::SellBuy},
    {"SIGNAL", TPlotSeriesClass::Signal},    {"UDAREA", TPlotSeriesClass::Area},
    {"POINT", TPlotSeriesClass::Point},      {"FASTLINE", TPlotSeriesClass::FastLine},
    {"LINEEX", TPlotSeriesClass::LineEx},    {"DARVAS", TPlotSeriesClass::Darvas},
    {"UDVOL", TPlotSeriesClass::Bar},
};

// The candle width for a bar width of w pixels.
int CandleWidthOf(int w)
{
    // Narrow bars get a one-pixel candle, wider ones leave a 2- or 4-pixel gap: w=2 gives 1, w=10
    // gives 8 and w=30 gives 26.
    if (w < 3) return 1;
    if (w < 21) return w - 2;
    return w - 4;
}

std::unique_ptr<kit::Series> NewSeries(TPlotSeriesClass Class)
{
    // Each listed class gets a new series; Line falls through to a plain line series.
    switch (Class) {
    case TPlotSeriesClass::LineEx: return std::make_unique<TLineExSeries>();
    case TPlotSeriesClass::FastLine: return std::make_unique<kit::FastLineSeries>();
    case TPlotSeriesClass::Volume: return std::make_unique<kit::VolumeSeries>();
    case TPlotSeriesClass::Candle: return std::make_unique<TCandleExSeries>();
    case TPlotSeriesClass::Darvas: return std::make_unique<TDarvasExSeries>();
    case TPlotSeriesClass::Area: return std::make_unique<kit::AreaSeries>();
    case TPlotSeriesClass::Shape: return std::make_unique<kit::ShapeSeries>();
    case TPlotSeriesClass::HighLow: return std::make_unique<kit::HighLowSeries>();
    case TPlotSeriesClass::SellBuy: return std::make_unique<TSellBuySeries>();
    case TPlotSeriesClass::Signal: return std::make_unique<TSignalSeries>();
    case TPlotSeriesClass::Point: return std::make_unique<kit::PointSeries>();
    case TPlotSeriesClass::Bar: return std::make_unique<kit::BarSeries>();
    case TPlotSeriesClass::Line: break;
    }
    return std::make_unique<kit::LineSeries>();
}

// The chart of the function's parent series, whose settings give the
// legends their font and gap; nullptr where the function runs without one,
// or on a chart that is no chart of the engine.
TKivChart* SettingsChart(const kit::Series* Parent)
{
    return Parent ? dynamic_cast<TKivChart*>(Parent->chart()) : nullptr;
}

kit::Font KitFont(const QFont& f)
{
    kit::Font r;
    r.family = f.family();
    // A point size is used when set; otherwise a pixel size is converted at 96 pixels per inch,
    // rounded to the nearest point, so 13 px gives (936+48)/96 = 10. With neither set, the default
    // size stays.
    if (f.pointSize() > 0)
        r.sizePt = f.pointSize();
    else if (f.pixelSize() > 0)
        r.sizePt = (f.pixelSize() * 72 + 48) / 96;
    r.bold = f.bold();
    return r;
}

std::string Upper(std::string_view s)
{
    std::string r(s);
    // toupper is given an unsigned char value, because a negative char, such as a byte of a UTF-8
    // name, is outside its domain.
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

}  // namespace

TPlotSeriesClass SeriesClassOfStyle(std::string_view SeriesName)
{
    // A linear scan of kStyles; an unknown or empty name yields a plain line.
    for (const TStyleEntry& e : kStyles)
        if (e.Name == SeriesName) return e.Class;
    return TPlotSeriesClass::Line;
}

// ---- TPlotItem ----------------------------------------------------------------

TPlotItem::TPlotItem(TPlotList* AOwner) : FPlotList(AOwner) {}

// The checks run in order and the first match wins. The result is cached in FAppend, so
// AppendValue can cast without checking again.
TPlotItem::TAppend TPlotItem::AppendOf(const kit::Series& s)
{
    // Mark and shape series take no values.
    if (dynamic_cast<const TSignalSeries*>(&s) || dynamic_cast<const TSellBuySeries*>(&s) ||
        dynamic_cast<const kit::ShapeSeries*>(&s))
        return TAppend::None;
    if (dynamic_cast<const kit::LineSeries*>(&s)) return TAppend::Line;
    if (dynamic_cast<const kit::VolumeSeries*>(&s)) return TAppend::Volume;
    if (dynamic_cast<const kit::AreaSeries*>(&s)) return TAppend::Area;
    if (dynamic_cast<const kit::PointSeries*>(&s)) return TAppend::Point;
    if (dynamic_cast<const kit::BarSeries*>(&s)) return TAppend::Bar;
    if (dynamic_cast<const kit::HighLowSeries*>(&s)) return TAppend::HighLow;
    if (dynamic_cast<const kit::CandleSeries*>(&s)) return TAppend::Candle;
    if (dynamic_cast<const kit::FastLineSeries*>(&s)) return TAppend::FastLine;
    return TAppend::None;
}

// Appends one value point of colour c (clDefault: the series colour).
void TPlotItem::AppendValue(double x, double y, kit::Color c)
{
    // FAppend was taken from this same series in ChartCreate, so the static casts below match the
    // series' real type. The lambda's index, -1 for a kind that takes no values, goes to AddPoint.
    kit::Series& s = *FChartSeries;
    AddPoint([&] {
        switch (FAppend) {
        case TAppend::Line: return static_cast<kit::LineSeries&>(s).addXY(x, y, c);
        case TAppend::Volume: return static_cast<kit::VolumeSeries&>(s).addXY(x, y, c);
        case TAppend::Area: return static_cast<kit::AreaSeries&>(s).addXY(x, y, c);
        case TAppend::Point: return static_cast<kit::PointSeries&>(s).addXY(x, y, c);
        // Bars start at offset 0, high-low bands collapse to high = low = y, candles to a flat
        // OHLC of y, and a fast line drops the colour.
        case TAppend::Bar: return static_cast<kit::BarSeries&>(s).addBar(x, y, 0, c);
        case TAppend::HighLow: return static_cast<kit::HighLowSeries&>(s).addHighLow(x, y, y, c);
        case TAppend::Candle: {
            auto& candle = static_cast<kit::CandleSeries&>(s);
            const int i = candle.addOHLC(x, y, y, y, y);
            if (c != kit::clDefault) candle.setPointColor(i, c);
            return i;
        }
        case TAppend::FastLine: return static_cast<kit::FastLineSeries&>(s).addXY(x, y);
        case TAppend::None: break;
        }
        return -1;
    });
}

TPlotItem::~TPlotItem() = default;

void TPlotItem::SetSetupItem(TSetupChartItem* Value)
{
    // The legend, once made, carries the same function and owner, so it is kept in step here.
    FSetupItem = Value;
    if (FLegend) {
        FLegend->Func = Function();
        FLegend->owner = Value;
    }
}

TChartFunction* TPlotItem::Function() const { return FSetupItem ? FSetupItem->Func : nullptr; }

bool TPlotItem::HasQuoteSeries() const
{
    const TChartFunction* f = Function();
    return f && f->QuoteValue();
}

int TPlotItem::QuoteFloat() const
{
    const TChartFunction* f = Function();
    // 0 when there is no function, no quote value or no group.
    const TQuoteGroup* group = f && f->QuoteValue() ? f->QuoteValue()->Group() : nullptr;
    return group ? group->Float() : 0;
}

kit::Font TPlotItem::LegendFont() const
{
    TKivChart* chart = SettingsChart(FParentSeries);
    return chart ? KitFont(chart->Prop().LegendFont) : kit::Font{};
}

void TPlotItem::CreateLegend(kit::Chart* Chart)
{
    // The click handlers are copied from the list now; later changes reach the legend through
    // TPlotList::SetOnClick and SetOnDblClick. The shape starts hidden, with no frame and no fill,
    // and sizes itself to its text.
    FLegend = std::make_unique<TLegendTool>(Chart);
    FLegend->PlotItem = this;
    FLegend->OnClick = FPlotList->OnClick();
    FLegend->OnDblClick = FPlotList->OnDblClick();
    FLegend->Func = Function();
    FLegend->owner = FSetupItem;
    TTextShape& shape = FLegend->Shape();
    shape.cursor = kit::CursorId::HandPoint;
    shape.autoSize = true;
    shape.clipText = true;
    shape.margins = QMargins(0, 0, 0, 0);
    shape.framePen.visible = false;
    shape.transparent = false;
    shape.brush.clear = true;
    shape.visible = false;
    FLegend->setActive(true);
}

void TPlotItem::SetChartName(std::string_view Value)
{
    // The name also titles the setup plot and the series, so all three stay in step.
    FChartName = Value;
    if (FSetupPlot) FSetupPlot->Name = FChartName;
    if (FChartSeries) FChartSeries->title = QString::fromStdString(FChartName);
}

void TPlotItem::SetSeriesName(std::string_view Value)
{
    // An unchanged name keeps the series and its points; any other name rebuilds the series from
    // scratch.
    if (Value == FSeriesName) return;
    FSeriesName = Value;
    FSeriesClass = SeriesClassOfStyle(FSeriesName);
    ChartCreate();
}

void TPlotItem::SetPeriod(int Value)
{
    // A zero or negative period is ignored, and the previous one stays.
    if (Value > 0) FPeriod = Value;
}

void TPlotItem::ChartCreate()
{
    // Without a parent series no series is made, and any previous one stays as it was.
    if (FParentSeries == nullptr) return;
    kit::Chart* chart = FParentSeries->chart();
    // The legend is made only once and survives rebuilds; it needs the owning list for its
    // handlers.
    if (!FLegend && FPlotList) CreateLegend(chart);
    // A series made during a fill takes its points as they come.
    FFilling = nullptr;
    // FFilling is cleared first so that EndFill cannot call endFill on the series destroyed here.
    // The cached kind and value pointer are likewise cleared until the new series is in place.
    FChartSeries.reset();
    FAppend = TAppend::None;
    FValueSeries = nullptr;
    std::unique_ptr<kit::Series> series = NewSeries(FSeriesClass);
    if (!series) return;
    series->owner = FParentSeries->owner;
    series->clear();
    // The chart's tag serves as the bar width in pixels, or 0 without a chart.
    const int w = chart ? chart->tag() : 0;
    if (auto* candle = dynamic_cast<TCandleExSeries*>(series.get())) {
        // Only a plain candle plot named kDoubleChartName gets kBottomMostTag, which
        // TPlotList::ChaneTopMost moves to the front of the chart's series; a Darvas plot of that
        // name does not.
        if (FChartName == kDoubleChartName && !dynamic_cast<TDarvasExSeries*>(candle)) candle->tag = kBottomMostTag;
        candle->upColor = kRed;
        candle->downColor = kBlue;
        candle->candleWidth = CandleWidthOf(w);
    } else if (auto* shape = dynamic_cast<kit::ShapeSeries*>(series.get())) {
        shape->pen.width = 2;
        shape->style = kit::ShapeSeries::Style::Rectangle;
        shape->transparent = true;
        // A box starts as a zero-size rectangle until SetBox places it.
        shape->setPoints(0, 0, 0, 0);
    }
    series->setChart(chart);
    series->title = QString::fromStdString(FChartName);
    series->setVertAxis(FParentSeries->vertAxis());
    // The parent's own horizontal axis when it has one, else the bottom axis.
    series->setHorizAxis(chart && FParentSeries->horizAxis() != &chart->bottomAxis() ? FParentSeries->horizAxis()
                                                                                      : nullptr);
    series->color = kRed;
    series->setActive(true);
    // The parent's draw handlers are shared, so these series draw through the same hooks.
    series->onBeforeDraw = FParentSeries->onBeforeDraw;
    series->onAfterDraw = FParentSeries->onAfterDraw;
    ApplyStyle(*series, w);
    FAppend = AppendOf(*series);
    // (A fast line takes no colours: its points go through AppendValue.)
    const bool values = FAppend == TAppend::Line || FAppend == TAppend::Volume || FAppend == TAppend::Area ||
                        FAppend == TAppend::Point;
    FChartSeries = std::move(series);
    FValueSeries = values ? FChartSeries.get() : nullptr;
    // Options are applied again so that settings given earlier survive the rebuild.
    ApplyOptions();
}

std::string TPlotItem::ModeText() const
{
    // A mode text set in the options overrides the legend source's own.
    return FOptions.ModeText ? *FOptions.ModeText : TLegendSource::ModeText();
}

void TPlotItem::SetOptions(const TPlotOptions& Options)
{
    FOptions = Options;
    ApplyOptions();
}

void TPlotItem::ApplyOptions()
{
    kit::Series* s = FChartSeries.get();
    if (s == nullptr) return;
    const TPlotOptions& o = FOptions;
    // Each option applies only when present; an absent one leaves the series as it is.
    if (o.Visible) s->setActive(*o.Visible);
    if (o.MarkColors) {
        const auto buy = static_cast<kit::Color>(o.MarkColors->first);
        const auto sell = static_cast<kit::Color>(o.MarkColors->second);
        if (auto* marks = dynamic_cast<TSellBuySeries*>(s)) {
            marks->SetBuyColor(buy);
            marks->SetSellColor(sell);
        } else if (auto* signal = dynamic_cast<TSignalSeries*>(s)) {
            signal->SetBuyColor(buy);
            signal->SetSellColor(sell);
        }
    }
    if (o.Marks) {
        kit::SeriesMarks& marks = s->marks();
        marks.visible = o.Marks->Visible;
        marks.textColor = static_cast<kit::Color>(o.Marks->TextColor);
        // clNone as the back colour makes the marks transparent, and the old back colour is left
        // untouched.
        marks.transparent = o.Marks->BackColor == clNone;
        if (!marks.transparent) marks.backColor = static_cast<kit::Color>(o.Marks->BackColor);
        marks.frameVisible = o.Marks->Frame;
        if (kit::Chart* chart = s->chart()) {
            // The marks take the chart font and the chart repaints at once; without a chart
            // neither happens.
            marks.font = chart->chartFont();
            chart->repaintChart();
        }
    }
    if (auto* candles = dynamic_cast<TCandleExSeries*>(s)) {
        if (o.CandleEffect) candles->SetEffect(*o.CandleEffect);
        if (o.CandleMode) candles->SetMode(*o.CandleMode);
    }
    if (auto* boxes = dynamic_cast<TDarvasExSeries*>(s); boxes && o.BoxLook) {
        boxes->VisibleCandle = o.BoxLook->first;
        boxes->VisibleBox = o.BoxLook->second;
    }
}

void TPlotItem::ApplyStyle(kit::Series& s, int BarWidth)
{
    // Volume and bar series use the full bar width as the pen width, with flat caps so that each
    // stroke ends square.
    if (auto* volume = dynamic_cast<kit::VolumeSeries*>(&s)) {
        volume->pen.width = BarWidth;
        volume->pen.cap = kit::PenCap::Flat;
        // UPDOWN volumes grow up or down from 0; plain VOLUME bars keep the series' default
        // origin.
        if (FSeriesName == "UPDOWN") {
            volume->useOrigin = true;
            volume->origin = 0;
        }
    } else if (auto* bar = dynamic_cast<kit::BarSeries*>(&s)) {
        // Bars from their offset (0 unless given) up to the value.
        bar->barWidth = BarWidth;
        bar->pen.width = BarWidth;
        bar->pen.cap = kit::PenCap::Flat;
        bar->pen.visible = false;
        bar->marks().visible = false;
    } else if (auto* area = dynamic_cast<kit::AreaSeries*>(&s)) {
        area->pen.visible = false;
        if (FSeriesName == "UDAREA") {
            area->useOrigin = true;
            area->origin = 0;
        }
    } else if (auto* band = dynamic_cast<kit::HighLowSeries*>(&s)) {
        band->pen.visible = false;
        band->highBrush = kit::Brush{kRed, false};
        band->lowBrush = kit::Brush{kBlue, false};
        // Bands fill red above and blue below at transparency 70, with no outline.
        band->setTransparency(70);
    } else if (dynamic_cast<TSignalSeries*>(&s) || dynamic_cast<TSellBuySeries*>(&s)) {
        s.marks().visible = true;
    } else if (auto* point = dynamic_cast<kit::PointSeries*>(&s)) {
        // Points are drawn 1x1 with no outline unless LINEWIDTH changes their size.
        point->pointerWidth = 1;
        point->pointerHeight = 1;
        point->pointerPenVisible = false;
    }
}

void TPlotItem::DataClear()
{
    // Only the points go; the series, its style and its legend stay.
    if (FChartSeries) FChartSeries->clear();
}

void TPlotItem::SetProp(std::string_view PropName, const TSetupValue& Value)
{
    // Property names match in any case, so "color" and "Color" both reach COLOR.
    const std::string name = Upper(PropName);
    // PERIOD belongs to the plot itself, so it works even before a series exists.
    if (name == "PERIOD") {
        SetPeriod(Value.AsInteger());
        return;
    }
    kit::Series* s = FChartSeries.get();
    if (s == nullptr) return;
    // A property meant for another kind of series finds these pointers null and does nothing;
    // unknown names are ignored too.
    auto* candle = dynamic_cast<TCandleExSeries*>(s);
    auto* signal = dynamic_cast<TSignalSeries*>(s);
    auto* line = dynamic_cast<TLineExSeries*>(s);
    // Every value is also read as a colour, but only the colour properties use it.
    const auto color = static_cast<kit::Color>(Value.AsInteger());
    if (name == "COLOR") {
        s->color = color;
    } else if (name == "LINEWIDTH") {
        // A point series takes the width as both its pointer width and its pointer height.
        if (auto* point = dynamic_cast<kit::PointSeries*>(s))
            point->pointerWidth = point->pointerHeight = Value.AsInteger();
        else
            s->pen.width = Value.AsInteger();
    } else if (name == "LINESTYLE") {
        s->pen.style = LineStyleToKitPen(Value.AsInteger());
    } else if (name == "TRANSPARENT") {
        if (dynamic_cast<kit::LineSeries*>(s) || dynamic_cast<kit::AreaSeries*>(s) || dynamic_cast<kit::BarSeries*>(s))
            s->setTransparency(Value.AsInteger());
    } else if (name == "COLOR_UP") {
        if (candle) candle->upColor = color;
        if (signal) signal->SetBuyColor(color);
    } else if (name == "COLOR_DOWN") {
        if (candle) candle->downColor = color;
        if (signal) signal->SetSellColor(color);
    } else if (name == "EFFECT_COLOR_UP") {
        if (candle) candle->EffectUpColor = color;
    } else if (name == "EFFECT_COLOR_DOWN") {
        if (candle) candle->EffectDownColor = color;
    } else if (name == "EFFECT_TIME") {
        if (candle) candle->SetEffectTime(Value.AsInteger());
    } else if (name == "EFFECT_KEEP") {
        if (candle) candle->SetEffectKeep(Value.AsInteger());
    } else if (name == "BLINK") {
        if (line) line->SetBlink(Value.AsBoolean());
    } else if (name == "COLOR_TARGET") {
        if (line) line->SetTargetColor(color);
    } else if (name == "COLOR_INVERT") {
        if (line) line->InvertColor = color;
    } else if (name == "LABEL_VISIBLE") {
        if (signal) signal->marks().visible = Value.AsBoolean();
    }
}

void TPlotItem::Reserve(int Points)
{
    if (FChartSeries) FChartSeries->reserve(Points);
}

void TPlotItem::BeginFill()
{
    // A fill left open is closed first, so beginFill and endFill stay paired on one series.
    EndFill();
    FFilling = FChartSeries.get();
    if (FFilling) FFilling->beginFill();
}

void TPlotItem::EndFill()
{
    // A second call does nothing, because FFilling is already null.
    if (FFilling) FFilling->endFill();
    FFilling = nullptr;
}

void TPlotItem::PlotPoints(int XValue, double YValue)
{
    kit::Series* s = FChartSeries.get();
    // Nothing is drawn without a series, or for kinds that take no values.
    if (s == nullptr || FAppend == TAppend::None) return;
    const double offset = Offset();
    // An empty series takes just one point, at XValue; no earlier bars are filled.
    if (s->count() == 0) {
        AppendValue(XValue + offset, YValue, kit::clDefault);
        return;
    }
    const int b = static_cast<int>(LastX());  // towards zero
    // An XValue at or before the newest bar rewrites the newest point, never an earlier one.
    if (b >= XValue) {
        // A plain value drops a colour an earlier write of the bar gave the
        // point.
        const int last = s->count() - 1;
        ChangePoint(last, [&] {
            s->setY(last, YValue);
            if (s->pointColor(last) != kit::clDefault) s->setPointColor(last, kit::clDefault);
        });
        return;
    }
    // Each missing bar gets the same value. With the newest point at bar 5 and XValue 8, points go
    // to bars 6, 7 and 8, each shifted by the offset: 6.5, 7.5 and 8.5 for an offset of 0.5.
    for (int bar = b + 1; bar <= XValue; ++bar) AppendValue(bar + offset, YValue, kit::clDefault);
}

void TPlotItem::PlotPoint(int XValue, double YValue, kit::Color Color)
{
    kit::Series* s = FChartSeries.get();
    if (s == nullptr || FAppend == TAppend::None) return;
    const double target = XValue + Offset();
    // Points are compared by exact x, offset included; any other x, earlier or later, appends a
    // new point.
    if (LastX() != target) {
        AppendValue(target, YValue, Color);
        return;
    }
    const int last = s->count() - 1;
    ChangePoint(last, [&] {
        s->setY(last, YValue);
        // Unlike PlotPoints, the given colour is kept, clDefault included.
        s->setPointColor(last, Color);
    });
}

void TPlotItem::PlotEx(int XValue, double YValue1, double YValue2, kit::Color Color)
{
    kit::Series* s = FChartSeries.get();
    if (s == nullptr || FAppend == TAppend::None) return;
    // Only bands and bars use the second value, as the low and as the offset.
    auto* band = FAppend == TAppend::HighLow ? static_cast<kit::HighLowSeries*>(s) : nullptr;
    auto* bar = FAppend == TAppend::Bar ? static_cast<kit::BarSeries*>(s) : nullptr;
    // The newest x is rounded to a whole bar before comparing, and no offset is added to XValue
    // here.
    if (s->count() == 0 || std::nearbyint(LastX()) < XValue) {
        if (band)
            AddPoint([&] { return band->addHighLow(XValue, YValue1, YValue2, Color); });
        else if (bar)
            AddPoint([&] { return bar->addBar(XValue, YValue1, YValue2, Color); });
        else
            AppendValue(XValue, YValue1, Color);
        return;
    }
    const int last = s->count() - 1;
    ChangePoint(last, [&] {
        s->setY(last, YValue1);
        if (band) band->setLow(last, YValue2);
        if (bar) {
            bar->setOffset(last, YValue2);
            // A bar also moves to XValue, which may differ from the newest x before rounding.
            bar->setX(last, XValue);
        }
        s->setPointColor(last, Color);
    });
}

void TPlotItem::PlotCandleAt(int Bar, int XValue, double Open, double High, double Low, double Close)
{
    kit::Series* s = FChartSeries.get();
    if (s == nullptr) return;
    const double lastX = LastX();
    if (kit::CandleSeries* candle = CandleSeries()) {
        const int n = candle->count();
        // The candles appended, at bars from..to (none when to < from), or
        // the one replaced (-1: none).
        int from = 0, to = -1, replaced = -1;
        // An XValue below 0 gives no position: the candle goes to Bar, and replaces the newest
        // candle when Bar is not past it.
        if (XValue < 0) {
            if (n == 0 || lastX < Bar)
                from = to = Bar;
            else
                replaced = n - 1;
        } else if (XValue < n) {
            replaced = XValue;
        } else if (XValue <= lastX) {
            // The candle at bar XValue of a plot whose first candle stands
            // after bar 0 (candles stand on consecutive bars).
            replaced = n - 1 - static_cast<int>(std::lround(lastX)) + XValue;
        } else {
            // Fills the bars between the newest candle and XValue; an empty
            // series gets the one candle at XValue.
            from = n == 0 ? XValue : static_cast<int>(lastX) + 1;
            // With the newest candle at bar 29 and XValue 32, candles go to bars 30, 31 and 32,
            // all with the same prices.
            to = XValue;
        }
        // At most one of append and replace runs, since each case sets either the range or
        // replaced.
        for (int x = from; x <= to; ++x) AddPoint([&] { return candle->addOHLC(x, Open, High, Low, Close); });
        if (replaced >= 0)
            ChangePoint(replaced, [&] {
                candle->setOpen(replaced, Open);
                candle->setHigh(replaced, High);
                candle->setLow(replaced, Low);
                candle->setClose(replaced, Close);
            });
        return;
    }
    if (dynamic_cast<kit::ShapeSeries*>(s)) {
        // A box series reads the four prices as its corners X0, Y0, X1 and Y1.
        SetBox(Open, High, Low, Close);
        return;
    }
    // Another style (the definition was changed): the closes as a line.
    const double n = XValue >= 0 ? XValue : lastX;
    if (s->count() == 0 || n < Bar)
        PlotEx(Bar, Close, kit::clDefault);
    else
        SetLastValue(Close);
}

void TPlotItem::PlotCandleEx(int Bar, double Open, double High, double Low, double Close, int Cnt, int Effect)
{
    kit::Series* s = FChartSeries.get();
    if (s == nullptr) return;
    // A repeat of the bar that opened a candle replaces it (real-time
    // updates run the same bar many times).
    const bool append = s->count() == 0 || (Cnt <= 1 && LastX() < Bar);
    if (auto* candle = dynamic_cast<TCandleExSeries*>(s)) {
        // Several bars merged into one candle stand at their centre: Bar 10 with Cnt 4 puts the
        // candle at 8.5, midway between bars 7 and 10.
        const double x = Cnt > 1 ? Bar - Cnt / 2.0 + 0.5 : Bar;
        // With Cnt above 1 a candle is appended only to an empty series; otherwise the newest
        // candle is updated in place.
        if (append) {
            AddPoint([&] { return candle->AddOHLCEx(x, Open, High, Low, Close, Cnt, Effect); });
            return;
        }
        const int i = candle->count() - 1;
        ChangePoint(i, [&] {
            candle->setX(i, x);
            candle->setOpen(i, Open);
            candle->setHigh(i, High);
            candle->setLow(i, Low);
            candle->setClose(i, Close);
            // Size and effect values are rewritten along with the prices, so a replaced candle
            // keeps its bar count and effect in step.
            candle->SizeValues().set(i, Cnt);
            candle->EffectValues().set(i, Effect);
        });
        return;
    }
    // Other styles draw the closes, as in PlotCandleAt.
    if (append)
        PlotEx(Bar, Close, kit::clDefault);
    else
        SetLastValue(Close);
}

void TPlotItem::SetLastValue(double Value)
{
    // Needs a series with at least one point; the callers in this file reach it only after finding
    // the series non-empty.
    kit::Series& s = *FChartSeries;
    const int last = s.count() - 1;
    ChangePoint(last, [&] { s.setY(last, Value); });
}

void TPlotItem::SetPointColor(int i, kit::Color Color)
{
    ChangePoint(i, [&] { FChartSeries->setPointColor(i, Color); });
}

void TPlotItem::SetBox(double X0, double Y0, double X1, double Y1)
{
    // The journal hears of the change before the box moves. The series must be a shape series,
    // which PlotCandleAt checks before calling.
    if (TBarJournal* journal = Journal()) journal->BoxChanging(*this);
    static_cast<kit::ShapeSeries*>(FChartSeries.get())->setPoints(X0, Y0, X1, Y1);
}

bool TPlotItem::Mark(int Bar, int Kind, double YValue, int Image, const std::string& Text)
{
    // Only a sell/buy series takes marks; any other series returns false without telling the
    // journal.
    auto* marks = dynamic_cast<TSellBuySeries*>(FChartSeries.get());
    if (marks == nullptr) return false;
    if (TBarJournal* journal = Journal()) journal->OwnMarksChanging(*this, Bar);
    // The mark carries this plot's chart name.
    marks->AddSellBuy(Bar, YValue, Kind, FChartName, Image, Text);
    return true;
}

// ---- TPlotList ------------------------------------------------------------------

TPlotList::TPlotList() : FSignal(std::make_unique<TPlotItem>(this)) {}

TPlotList::~TPlotList()
{
    // The signal plot first, then the plots, as they were made.
    FSignal.reset();
    FList.clear();
}

TPlotItem* TPlotList::Add(std::string_view ChartName, std::string_view SeriesName, int Period)
{
    // An existing plot of that name is returned as it is: its style and period stay, even if these
    // arguments differ.
    TPlotItem* plot = Find(ChartName);
    // Without a parent series nothing is made, so an unknown name yields nullptr.
    if (plot == nullptr && FParentSeries != nullptr) {
        auto item = std::make_unique<TPlotItem>(this);
        // The order matters: the parent must be set before SetSeriesName builds the series, and
        // the chart name before it so that the title and the double-chart tag use that name. The
        // setup item comes last and updates the legend made in between.
        item->SetParentSeries(FParentSeries);
        item->SetChartName(ChartName);
        item->SetPeriod(Period);
        FList.push_back(std::move(item));
        plot = FList.back().get();
        plot->SetSeriesName(SeriesName);
        plot->SetSetupItem(FSetupItem);
    }
    // Runs on every call, whether the plot was found or made, keeping a bottom-most candle plot at
    // index 0.
    if (FParentSeries != nullptr) ChaneTopMost();
    return plot;
}

TPlotItem* TPlotList::Find(std::string_view ChartName) const
{
    // Every reset of the function (every full recalculation resets them
    // all) applies each style variable to its plot found here by name: the
    // names, a few characters long, are compared a word at a time.
    const std::size_t n = ChartName.size();
    // The first exact, case-sensitive match wins. Lengths are compared first, so SameChars always
    // gets names of equal size.
    for (const auto& plot : FList) {
        const std::string& name = plot->ChartName();
        if (name.size() == n && SameChars(name.data(), ChartName.data(), n)) return plot.get();
    }
    return nullptr;
}

TPlotItem* TPlotList::Signal()
{
    // The signal series is built on the first call that finds a parent; without one, the plot
    // comes back with no series.
    if (FSignal->ChartSeries() == nullptr && FParentSeries != nullptr) {
        FSignal->SetParentSeries(FParentSeries);
        FSignal->SetSeriesName("SIGNAL");
    }
    return FSignal.get();
}

void TPlotList::ClearData()
{
    // Points are cleared; the series and their legends stay.
    FSignal->DataClear();
    for (const auto& plot : FList) plot->DataClear();
}

void TPlotList::SetParentSeries(kit::Series* Value)
{
    FParentSeries = Value;
    // Each listed plot takes the new parent; the signal plot takes it in Signal while it has no
    // series yet.
    for (const auto& plot : FList) plot->SetParentSeries(Value);
}

void TPlotList::SetSetupItem(TSetupChartItem* Value)
{
    FSetupItem = Value;
    for (const auto& plot : FList) plot->SetSetupItem(Value);
}

void TPlotList::SetOnClick(TLegendClick Value)
{
    FOnClick = std::move(Value);
    // Existing legends get the handler now; legends made later copy it in CreateLegend.
    for (const auto& plot : FList)
        if (TLegendTool* legend = plot->Legend()) legend->OnClick = FOnClick;
}

void TPlotList::SetOnDblClick(TLegendClick Value)
{
    FOnDblClick = std::move(Value);
    for (const auto& plot : FList)
        if (TLegendTool* legend = plot->Legend()) legend->OnDblClick = FOnDblClick;
}

// Only Top and TopLeft are used; TopLeft ends up to the right of the last legend drawn.
void TPlotList::DrawLegend(int Top, int, int, int, QPoint& TopLeft, QPoint&, QPoint&, QPoint&)
{
    kit::Chart* chart = FParentSeries ? FParentSeries->chart() : nullptr;
    kit::Canvas* canvas = chart ? chart->canvas() : nullptr;
    if (canvas == nullptr) return;
    // The legends take the top row; corner texts of this pane go below it.
    if (TopLeft.y() <= Top) TopLeft.ry() += canvas->textHeight(QStringLiteral("W"));
    TKivChart* settings = SettingsChart(FParentSeries);
    const int gap = settings ? settings->Prop().LegendGap : kDefaultLegendGap;
    // With SingleLegend, only the first plot with a legend type is drawn, and its type becomes
    // ltStrategy.
    const bool single = FSetupItem && FSetupItem->SingleLegend;
    bool drawn = false;
    for (const auto& plot : FList) {
        TLegendTool* legend = plot->Legend();
        if (legend == nullptr) continue;
        TSetupChartPlot* definition = plot->SetupPlot();
        if (definition == nullptr || definition->LegendType.Empty() || (single && drawn)) {
            // Not shown: a legend drawn in an earlier paint must not stay
            // clickable where another legend may now be.
            legend->Shape().text.clear();
            continue;
        }
        drawn = true;
        if (single) definition->LegendType = TLegendType{ltStrategy};
        canvas->font().color = 0;
        legend->Shape().left = TopLeft.x();
        legend->Shape().top = Top;
        legend->DrawLegend(*canvas);
        // Legends line up left to right: one at x=10 that is 60 wide, with a gap of 4, puts the
        // next one at 74.
        TopLeft.rx() += legend->Bounds().width() + gap;
    }
}

void TPlotList::ChaneTopMost()
{
    kit::Chart* chart = FParentSeries ? FParentSeries->chart() : nullptr;
    if (chart == nullptr) return;
    // Each series tagged kBottomMostTag is swapped with index 0, so it is drawn first and the
    // others paint over it.
    for (int i = 0; i < chart->seriesCount(); ++i)
        if (chart->series(i)->tag == kBottomMostTag) chart->exchangeSeries(i, 0);
}

void TPlotList::ChangeVertAxis()
{
    if (FParentSeries == nullptr) return;
    kit::Axis* axis = FParentSeries->vertAxis();
    // The signal series follows the vertical axis too.
    if (kit::Series* s = FSignal->ChartSeries()) s->setVertAxis(axis);
    for (const auto& plot : FList)
        if (kit::Series* s = plot->ChartSeries()) s->setVertAxis(axis);
}

void TPlotList::ChangeHorizAxis()
{
    if (FParentSeries == nullptr) return;
    kit::Chart* chart = FParentSeries->chart();
    // nullptr when the parent uses the bottom axis, as in ChartCreate.
    kit::Axis* axis = chart && FParentSeries->horizAxis() != &chart->bottomAxis() ? FParentSeries->horizAxis() : nullptr;
    for (const auto& plot : FList)
        if (kit::Series* s = plot->ChartSeries()) s->setHorizAxis(axis);
}

void TPlotList::FindYMinMax(int StartPos, int EndPos, int& MinPos, int& MaxPos, double& MinValue,
                            double& MaxValue) const
{
    // MinValue, MaxValue and their positions are only ever widened, so the caller seeds them
    // before the call.
    const int parentCount = FParentSeries ? FParentSeries->count() : 0;
    for (const auto& plot : FList) {
        const kit::Series* s = plot->ChartSeries();
        if (s == nullptr) continue;
        int first = StartPos, last = EndPos;
        kit::Chart* chart = s->chart();
        // A series on an axis of its own is in view as a whole.
        const bool ownAxis = chart && s->horizAxis() != &chart->bottomAxis();
        if (ownAxis) first = 0, last = s->count() - 1;
        // Candle plots search their own range, whether active or not.
        if (auto* candle = dynamic_cast<TCandleExSeries*>(plot->ChartSeries())) {
            candle->FindYMinMax(first, last, MinPos, MaxPos, MinValue, MaxValue);
            continue;
        }
        // Inactive series and sell/buy marks add nothing.
        if (!s->active() || dynamic_cast<const TSellBuySeries*>(s)) continue;
        const int count = s->count();
        if (auto* signal = dynamic_cast<const TSignalSeries*>(s)) {
            for (int p = first; p <= last; ++p) signal->FindYMinMax(p, MinPos, MaxPos, MinValue, MaxValue);
            continue;
        }
        for (int p = first; p <= last; ++p) {
            // Series are aligned to the parent's newest point, one place back: with 100 parent
            // points and 80 here, p=30 reads index 30+80-100-1 = 9, and earlier positions are
            // skipped.
            const int i = ownAxis ? p : p + count - parentCount - 1;
            if (i < 0 || i >= count) continue;
            const double v = s->y(i);
            // Positions are reported as p+1.
            if (v > MaxValue) MaxValue = v, MaxPos = p + 1;
            if (v < MinValue) MinValue = v, MinPos = p + 1;
        }
    }
}
