#pragma once
// Headless harness for chart functions: builds bar series from fixtures
// (CSV files in tests/data or seeded random walks), runs a function class
// through a full execution and a tick-by-tick real-time replay, records what
// it outputs (plot values, marks, own-plot marks, base lines) and checks the
// three invariants every function keeps (the output goes to a recording
// output, or to the function's own output object on a chart of the kit):
//   I1  after Reset, the output equals that of a fresh object on the same data;
//   I2  executing the last bar k times equals executing it once;
//   I3  updating the last bar with D1 and then D2 equals D2 alone.
// Each check answers an empty text when it holds, else what differed.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <QString>

#include "KitChart.h"
#include "KitSeriesKinds.h"
#include "UKivChartGroup.h"
#include "UKivChartQuote.h"
#include "UKivChartRegistry.h"
#include "UKivFuncInter.h"
#include "UKivFuncOutput.h"
#include "UKivScriptObject.h"
#include "UKivSellBuySeries.h"
#include "UKivSignalSeries.h"
#include "UKivSetupItem.h"

namespace kivtest {

// ---- recording output ----------------------------------------------------------

class TRecordingOutput : public TFunctionOutput {
public:
    struct TMark {
        int Kind = 0;  // 1 sell, 2 buy
        int Image = 0;
        std::string Mark;
        double Y = 0;
        bool operator==(const TMark&) const = default;
    };
    struct TBase {
        double Value = 0;
        TColor Color = 0;
        int Width = 0;
        int Style = 0;
        bool ValueVisible = false;
        bool operator==(const TBase&) const = default;
    };

    int Index = -1;
    // Plot name -> bar -> the values written (plus colour, count, effect).
    std::map<std::string, std::map<double, std::vector<double>>> Plots;
    // Price-pane marks: (signal name, bar, kind).
    std::map<std::tuple<std::string, int, int>, TMark> Marks;
    // Marks on the function's own SELLBUY plots: (plot name, bar).
    std::map<std::pair<std::string, int>, TMark> PlotMarks;
    std::map<std::string, TBase> Bases;
    int NonFinite = 0;
    int Resets = 0;
    int Clears = 0;
    // Every output call in order, for tests of the call sequence.
    std::vector<std::string> Log;

    void SetQuoteValue(TQuoteValue*) override {}
    void Initialize(TChartFunction* Func) override { Item = Func ? Func->SetupItem() : nullptr; }
    bool Reset() override
    {
        ++Resets;
        Marks.clear();
        return true;
    }
    void SetIndex(int i) override { Index = i; }
    void Clear() override
    {
        ++Clears;
        for (auto& [name, points] : Plots) points.clear();
        PlotMarks.clear();
        Index = -1;
    }
    void ChangeVertAxis(TSetupChartItem*) override {}
    void FindYMinMax(int aStartPos, int aEndPos, int& aMinPos, int& aMaxPos, double& aMinValue,
                     double& aMaxValue) override
    {
        for (const auto& [name, points] : Plots)
            for (const auto& [x, values] : points) {
                if (x < aStartPos || x > aEndPos || values.empty()) continue;
                if (values[0] < aMinValue) aMinValue = values[0], aMinPos = static_cast<int>(x);
                if (values[0] > aMaxValue) aMaxValue = values[0], aMaxPos = static_cast<int>(x);
            }
    }
    void Draw(int, int, int, int, QPoint&, QPoint&, QPoint&, QPoint&) override {}

    bool Buy(const std::string& SignalName, int Image, const std::string& Mark) override
    {
        Log.push_back("Buy " + SignalName);
        Marks[{SignalName, Index, 2}] = {2, Image, Mark, 0};
        return true;
    }
    bool Sell(const std::string& SignalName, int Image, const std::string& Mark) override
    {
        Log.push_back("Sell " + SignalName);
        Marks[{SignalName, Index, 1}] = {1, Image, Mark, 0};
        return true;
    }
    bool NotSellBuy(const std::string& SignalName, int Pos) override
    {
        const int bar = Pos < 0 ? Index : Pos;
        Marks.erase({SignalName, bar, 1});
        Marks.erase({SignalName, bar, 2});
        return true;
    }
    // The plots of the function's catalogue item, by their place in it.
    TPlotHandle FindPlot(std::string_view Name) override
    {
        for (int i = 0; Item != nullptr && i < Item->Plots.Count(); ++i)
            if (Item->Plots.Items(i)->Name == Name) return TPlotHandle(i);
        return {};
    }
    bool PlotBuy(TPlotHandle Plot, double YValue, int Image, const std::string& Mark, int XValue) override
    {
        return OwnMark(Plot, 2, YValue, Image, Mark, XValue);
    }
    bool PlotSell(TPlotHandle Plot, double YValue, int Image, const std::string& Mark, int XValue) override
    {
        return OwnMark(Plot, 1, YValue, Image, Mark, XValue);
    }
    bool PlotNotSellBuy(TPlotHandle Plot, int XValue) override
    {
        const std::string* name = NameOf(Plot);
        if (name == nullptr) return false;
        Plots[*name];
        PlotMarks.erase({*name, XValue < 0 ? Index : XValue});
        return true;
    }
    bool Plot(double Value, TPlotHandle Plot, int XValue) override
    {
        return Write(Plot, XValue < 0 ? Index : XValue, {Value});
    }
    bool PlotEx(double Value, TPlotHandle Plot, TColor Color) override
    {
        return Write(Plot, Index, {Value, static_cast<double>(Color)});
    }
    bool PlotEx(double Value1, double Value2, TPlotHandle Plot, TColor Color) override
    {
        return Write(Plot, Index, {Value1, Value2, static_cast<double>(Color)});
    }
    bool Plot(double dOpen, double dHigh, double dLow, double dClose, TPlotHandle Plot, int XValue) override
    {
        return Write(Plot, XValue < 0 ? Index : XValue, {dOpen, dHigh, dLow, dClose});
    }
    bool Plot(double dOpen, double dHigh, double dLow, double dClose, int Cnt, int Effect, TPlotHandle Plot) override
    {
        return Write(Plot, Index, {dOpen, dHigh, dLow, dClose, double(Cnt), double(Effect)});
    }
    // The options asked for each plot, by name.
    std::map<std::string, TPlotOptions> Options;
    void SetPlotOptions(TPlotHandle Plot, const TPlotOptions& Value) override
    {
        if (const std::string* name = NameOf(Plot)) Options[*name] = Value;
    }
    void SetBaseLine(const std::string& Name, double Value, TColor Color, int Width, int Style,
                     bool ValueVisible) override
    {
        auto it = Bases.find(Name);
        if (it == Bases.end()) {
            Bases[Name] = {Value, Color, Width == -1 ? 1 : Width, Style == -1 ? 0 : Style, ValueVisible};
            return;
        }
        TBase& b = it->second;
        if (Color != clNone) b.Color = Color;
        if (Width >= 0) b.Width = Width;
        if (Style >= 0) b.Style = Style;
        b.Value = Value;
    }

    // A shape or label that keeps its values.
    struct TShape : TFunctionShape {
        TColor Color = 0;
        int Width = 2, Style = 0;
        double Points[4] = {0, 0, 0, 0};
        bool Shown = false;
        TShapeDragTarget* Target = nullptr;
        void SetPen(TColor C, int W, int S) override { Color = C, Width = W, Style = S; }
        TColor PenColor() const override { return Color; }
        int PenWidth() const override { return Width; }
        int PenStyle() const override { return Style; }
        void SetPoints(double X0, double Y0, double X1, double Y1) override
        {
            Points[0] = X0, Points[1] = Y0, Points[2] = X1, Points[3] = Y1;
        }
        double X0() const override { return Points[0]; }
        double Y0() const override { return Points[1]; }
        double X1() const override { return Points[2]; }
        double Y1() const override { return Points[3]; }
        void SetVisible(bool Value) override { Shown = Value; }
        bool Visible() const override { return Shown; }
        bool FirstCornerPixel(int&, int&) const override { return false; }
        bool HorizLine = false;
        void SetHorizLine() override { HorizLine = true; }
        // A picture shape's state, margins and pictures.
        int State = 0, MarginUp = 0, MarginDown = 0;
        std::string UpPicture, DownPicture;
        void SetUpDown(int Value) override { State = Value; }
        int UpDown() const override { return State; }
        void SetPictureMargins(int Up, int Down) override { MarginUp = Up, MarginDown = Down; }
    };
    struct TLabel : TFunctionLabel {
        std::string Shown;
        bool On = false;
        void SetText(const std::string& Text) override { Shown = Text; }
        std::string Text() const override { return Shown; }
        void SetVisible(bool Value) override { On = Value; }
        bool Visible() const override { return On; }
    };
    // Base lines shown or hidden with their texts: name -> (visible, text, text visible).
    struct TBaseText {
        bool Visible = false;
        std::string Text;
        bool TextVisible = false;
    };
    // A horizontal axis of the function's own: its range and labels.
    struct TAxis : TFunctionAxis {
        double Min = 0, Max = 100;
        std::vector<std::pair<double, std::string>> Texts;
        void SetRange(double A, double B) override { Min = A, Max = B; }
        double Minimum() const override { return Min; }
        double Maximum() const override { return Max; }
        void ClearLabels() override { Texts.clear(); }
        void AddLabel(double Value, const std::string& Text) override { Texts.emplace_back(Value, Text); }
        std::vector<std::pair<double, std::string>> Labels() const override { return Texts; }
    };
    std::unique_ptr<TAxis> Axis;
    TFunctionAxis* AddHorizAxis() override
    {
        if (!Axis) Axis = std::make_unique<TAxis>();
        return Axis.get();
    }
    std::vector<std::unique_ptr<TShape>> Shapes;
    std::vector<std::unique_ptr<TLabel>> Labels;
    std::map<std::string, TBaseText> BaseTexts;

    TFunctionShape* AddShape(TShapeDragTarget* DragTarget) override
    {
        Shapes.push_back(std::make_unique<TShape>());
        Shapes.back()->Target = DragTarget;
        return Shapes.back().get();
    }
    TFunctionShape* AddPictureShape(std::string_view UpPicture, std::string_view DownPicture) override
    {
        Shapes.push_back(std::make_unique<TShape>());
        Shapes.back()->UpPicture = UpPicture;
        Shapes.back()->DownPicture = DownPicture;
        return Shapes.back().get();
    }
    TFunctionLabel* AddLabel() override
    {
        Labels.push_back(std::make_unique<TLabel>());
        return Labels.back().get();
    }
    void SetBaseLineText(const std::string& Name, bool Visible, const std::string& Text, bool TextVisible) override
    {
        if (Bases.count(Name)) BaseTexts[Name] = {Visible, Text, TextVisible};
    }
    // Blinking and captions of base lines (lines that exist in Bases).
    struct TBaseLook {
        bool Blink = false;
        TColor InvertColor = clNone;
        std::string Caption;
        TLineCorner Corner = TLineCorner::LeftTop;
        int FontSize = 0;
        bool CaptionVisible = false;
    };
    std::map<std::string, TBaseLook> BaseLooks;
    bool BaseLineValue(const std::string& Name, double& Value) const override
    {
        auto it = Bases.find(Name);
        if (it == Bases.end()) return false;
        Value = it->second.Value;
        return true;
    }
    void SetBaseLineBlink(const std::string& Name, bool Blink, TColor InvertColor) override
    {
        if (!Bases.count(Name)) return;
        TBaseLook& look = BaseLooks[Name];
        look.Blink = Blink;
        if (InvertColor != clNone) look.InvertColor = InvertColor;
    }
    void SetBaseLineCaption(const std::string& Name, const std::string& Text, TLineCorner Corner, int FontSize,
                            bool Visible) override
    {
        if (!Bases.count(Name)) return;
        TBaseLook& look = BaseLooks[Name];
        look.Caption = Text;
        look.Corner = Corner;
        look.FontSize = FontSize;
        look.CaptionVisible = Visible;
    }
    // The canvas the function's draw hooks get (a test's recording canvas);
    // none by default.
    TFunctionCanvas* PaintCanvas = nullptr;
    TFunctionCanvas* Canvas() override { return PaintCanvas; }
    // A blink: running and in its hidden phase; BlinkBeat is a beat of its
    // clock.
    bool Blinks = false, InHidden = false;
    void StartBlink(int, int) override
    {
        if (Blinks) return;
        Blinks = true;
        InHidden = false;
    }
    void StopBlink() override { Blinks = InHidden = false; }
    bool Blinking() const override { return Blinks; }
    bool BlinkHidden() const override { return Blinks && InHidden; }
    void BlinkBeat()
    {
        if (Blinks) InHidden = !InHidden;
    }

    // A canonical text of everything recorded (not the call log); marks left
    // out when WithMarks is false.
    std::string Snapshot(bool WithMarks = true) const
    {
        std::ostringstream s;
        s.precision(17);
        for (const auto& [name, points] : Plots) {
            s << "plot " << name << ":";
            for (const auto& [x, values] : points) {
                s << " " << x << "=";
                for (double v : values) s << v << ",";
            }
            s << "\n";
        }
        for (const auto& [key, m] : WithMarks ? Marks : decltype(Marks){})
            s << "mark " << std::get<0>(key) << "@" << std::get<1>(key) << " kind " << m.Kind << " image " << m.Image
              << " '" << m.Mark << "'\n";
        for (const auto& [key, m] : WithMarks ? PlotMarks : decltype(PlotMarks){})
            s << "plotmark " << key.first << "@" << key.second << " kind " << m.Kind << " y " << m.Y << " image "
              << m.Image << " '" << m.Mark << "'\n";
        for (const auto& [name, b] : Bases)
            s << "base " << name << " " << b.Value << " " << b.Color << " " << b.Width << " " << b.Style << " "
              << b.ValueVisible << "\n";
        for (const auto& [name, o] : Options)
            if (o.Marks)
                s << "marklook " << name << " " << o.Marks->Visible << " " << o.Marks->TextColor << " "
                  << o.Marks->BackColor << " " << o.Marks->Frame << "\n";
        if (Axis) {
            s << "axis " << Axis->Min << ".." << Axis->Max << ":";
            for (const auto& [value, text] : Axis->Texts) s << " " << value << "=" << text;
            s << "\n";
        }
        return s.str();
    }

    // The function's catalogue item (the plots it registered).
    TSetupChartItem* Item = nullptr;

private:
    // The current name of a handle's plot; nullptr for an empty handle.
    const std::string* NameOf(TPlotHandle Plot) const
    {
        const TSetupChartPlot* plot = Item && Plot.Valid() ? Item->Plots.Items(Plot.Index()) : nullptr;
        return plot ? &plot->Name : nullptr;
    }
    bool Write(TPlotHandle Plot, double X, std::vector<double> Values)
    {
        const std::string* name = NameOf(Plot);
        if (name == nullptr) return false;
        for (double v : Values)
            if (!std::isfinite(v)) ++NonFinite;
        Log.push_back("Plot " + *name);
        Plots[*name][X] = std::move(Values);
        return true;
    }
    bool OwnMark(TPlotHandle Plot, int Kind, double Y, int Image, const std::string& Mark, int XValue)
    {
        const std::string* name = NameOf(Plot);
        if (name == nullptr) return false;
        Plots[*name];
        PlotMarks[{*name, XValue < 0 ? Index : XValue}] = {Kind, Image, Mark, Y};
        return true;
    }
};

// ---- parent series and pane ---------------------------------------------------

class TRecordingParent : public TFunctionParent {
public:
    std::vector<double> Points;
    TSetupChartItem* Item = nullptr;
    TKivChartQuote* Store = nullptr;
    std::vector<std::pair<int, int>> Sounds;  // (kind, image)
    std::vector<std::string>* Log = nullptr;  // shared with the output, when set
    double RangeMin = 0, RangeMax = 0;
    bool HasAxes = false;
    double BottomMaximum = 0, PaneMinimum = 0, PaneMaximum = 0;
    bool Lock = false;  // the chart's VisibleLock setting

    void ClearPoints() override { Points.clear(); }
    void AddPoint(double X, double) override { Points.push_back(X); }
    int PointCount() const override { return static_cast<int>(Points.size()); }
    TSetupChartItem* SetupItem() const override { return Item; }
    TKivChartQuote* Quote() const override { return Store; }
    void SetVertRange(double aMinValue, double aMaxValue) override
    {
        RangeMin = aMinValue;
        RangeMax = aMaxValue;
    }
    bool AxisRanges(double& B, double& PMin, double& PMax) const override
    {
        B = BottomMaximum;
        PMin = PaneMinimum;
        PMax = PaneMaximum;
        return HasAxes;
    }
    bool VisibleLock() const override { return Lock; }
    void SignalSound(int Kind, int Image) override
    {
        Sounds.emplace_back(Kind, Image);
        if (Log) Log->push_back("Sound " + std::to_string(Kind));
    }
};

// ---- the output object on a chart ----------------------------------------------

// A parent on a chart of the kit: the function's plots and base lines join
// its chart; it stands in for the pane entry (catalogue item, store, the
// other functions of the pane).
class TChartParent : public TFunctionParent {
    // The chart of its own, unused when it is given one.
    kit::Chart FOwnChart;

public:
    // On a chart of its own, or on Host (a chart of the engine, whose
    // settings the function reads: the legends' font and gap).
    explicit TChartParent(kit::Chart* Host = nullptr) : Widget(Host ? *Host : FOwnChart)
    {
        Widget.resize(800, 400);
        Widget.setTag(10);
        Axis = Widget.addCustomAxis(kit::Axis::Orientation::Vertical);
        Parent.setVertAxis(Axis);
    }

    kit::Chart& Widget;
    kit::Axis* Axis = nullptr;
    kit::FastLineSeries Parent{&Widget};
    TSetupChartItem* Item = nullptr;
    TKivChartQuote* Store = nullptr;
    std::map<std::string, TChartFunction*, std::less<>> Pane;

    void ClearPoints() override { Parent.clear(); }
    void AddPoint(double X, double Y) override { Parent.addXY(X, Y); }
    int PointCount() const override { return Parent.count(); }
    TSetupChartItem* SetupItem() const override { return Item; }
    TKivChartQuote* Quote() const override { return Store; }
    void SetVertRange(double, double) override {}
    bool AxisRanges(double&, double&, double&) const override { return false; }
    void SignalSound(int, int) override {}
    kit::Series* ParentSeries() const override { return const_cast<kit::FastLineSeries*>(&Parent); }
    TChartFunction* PaneFunction(std::string_view Strategy) const override
    {
        auto it = Pane.find(Strategy);
        return it == Pane.end() ? nullptr : it->second;
    }
};

// A mark's label as the snapshots compare it: with TrimLabels, without the
// blanks that only a label given while its bar was the last one carries.
inline std::string MarkLabel(std::string Label, bool TrimLabels)
{
    if (TrimLabels) Label.erase(Label.find_last_not_of(' ') + 1);
    return Label;
}

// The output object of a function as text: every plot's points (x, value,
// colour; candles with their four prices and extra lists; the marks of a
// SELLBUY plot with their prices and labels) and base lines; the mark plots
// (SELLBUY, SIGNAL) left out when WithMarks is false, the plots whose values
// come from live ticks only (see TSetupChartPlot::LiveOnly) when WithLiveOnly
// is false.
inline std::string ScriptSnapshot(const TKivScriptObject& Script, bool WithMarks = true, bool TrimLabels = false,
                                  bool WithLiveOnly = true)
{
    std::ostringstream s;
    s.precision(17);
    const TPlotList& plots = Script.PlotList();
    for (int p = 0; p < plots.Count(); ++p) {
        const TPlotItem* plot = plots[p];
        if (!WithMarks && (plot->SeriesClass() == TPlotSeriesClass::SellBuy ||
                           plot->SeriesClass() == TPlotSeriesClass::Signal))
            continue;
        if (!WithLiveOnly && plot->SetupPlot() && plot->SetupPlot()->LiveOnly) continue;
        s << "plot " << plot->ChartName() << " " << plot->SeriesName() << ":";
        const kit::Series* series = plot->ChartSeries();
        const auto* own = dynamic_cast<const TSellBuySeries*>(series);
        for (int i = 0; series && i < series->count(); ++i) {
            s << " " << series->x(i) << "=" << series->y(i) << "/" << series->pointColor(i);
            if (auto* c = dynamic_cast<const kit::CandleSeries*>(series))
                s << "[" << c->open(i) << "," << c->high(i) << "," << c->low(i) << "]";
            for (const char* list : {"Size", "Effect"})
                if (const kit::ValueList* v = series->valueList(list)) s << list << (*v)[i];
            const TSellBuyList* marks = own ? own->List(static_cast<int>(series->x(i))) : nullptr;
            for (int k = 0; marks && k < marks->Count(); ++k) {
                const TSellBuyInfo& m = *marks->Items(k);
                s << "{" << m.FName << " kind " << m.FSellBuy << " image " << m.FImage << " y " << m.FYValue << " '"
                  << MarkLabel(m.FMark, TrimLabels) << "'}";
            }
        }
        s << "\n";
    }
    const TBaseList& bases = Script.BaseList();
    for (int b = 0; b < bases.Count(); ++b) {
        const TBaseItem* base = bases.Items(b);
        s << "base " << base->BaseName() << " " << base->Value() << " " << base->Color() << " " << base->Width()
          << " " << base->Style() << " " << base->ValueVisible() << " " << base->Blink() << "\n";
    }
    if (const TScriptAxis* axis = Script.HorizAxis()) {
        s << "axis " << axis->Minimum() << ".." << axis->Maximum() << ":";
        for (const auto& [value, text] : axis->Labels()) s << " " << value << "=" << text;
        s << "\n";
    }
    return s.str();
}

// ---- bars ------------------------------------------------------------------------

struct TBar {
    std::string Date, Time;
    double O = 0, H = 0, L = 0, C = 0, V = 0;
};

// Bars from a CSV file "date,time,open,high,low,close,volume" (a first line
// that does not start with a digit is a header).
inline std::vector<TBar> LoadBars(const std::string& Path)
{
    std::vector<TBar> bars;
    std::ifstream in(Path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] < '0' || line[0] > '9') continue;
        std::istringstream s(line);
        TBar b;
        std::string field;
        std::getline(s, b.Date, ',');
        std::getline(s, b.Time, ',');
        double* values[] = {&b.O, &b.H, &b.L, &b.C, &b.V};
        for (double* v : values)
            if (std::getline(s, field, ',')) *v = std::stod(field);
        bars.push_back(b);
    }
    return bars;
}

// A seeded random walk of Count bars. Period 1: one bar per weekday from
// 2023-01-02 (period 2: one a week, period 3: one a month); period 5: Step-minute bars of a 09:00-15:30 session on weekdays;
// period 6: bars a few seconds apart within the session.
inline std::vector<TBar> RandomWalk(unsigned Seed, int Count, int Period = 1, int Step = 1, double Start = 10000)
{
    std::mt19937 rng(Seed);
    std::uniform_int_distribution<int> move(-30, 30), wick(0, 15), volume(100, 5000);
    std::vector<TBar> bars;
    int y = 2023, m = 1, d = 2, minutes = 9 * 60, seconds = 0;
    auto daysIn = [](int yy, int mm) {
        static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        return mm == 2 && yy % 4 == 0 ? 29 : days[mm - 1];
    };
    int weekday = 1;  // 2023-01-02 is a Monday
    auto nextDay = [&] {
        do {
            if (++d > daysIn(y, m)) d = 1, m = m == 12 ? (++y, 1) : m + 1;
            weekday = (weekday + 1) % 7;
        } while (weekday == 0 || weekday == 6);
    };
    double close = Start;
    for (int i = 0; i < Count; ++i) {
        if (Period == 5) {
            minutes += Step < 1 ? 1 : Step;
            if (minutes > 15 * 60 + 30) minutes = 9 * 60 + (Step < 1 ? 1 : Step), nextDay();
        } else if (Period == 6) {
            seconds += 7;
            if (seconds >= 6 * 3600 + 1800) seconds = 0, nextDay();
        } else if (Period == 2 && i > 0) {
            for (int k = 0; k < 5; ++k) nextDay();  // one bar a week
        } else if (Period == 3 && i > 0) {
            const int month = m;
            while (m == month) nextDay();  // the first weekday of the next month
        } else if (i > 0) {
            nextDay();
        }
        TBar b;
        char date[32], time[32];
        std::snprintf(date, sizeof date, "%04d%02d%02d", y, m, d);
        const int hh = Period == 6 ? 9 + seconds / 3600 : minutes / 60;
        const int mm = Period == 6 ? (seconds / 60) % 60 : minutes % 60;
        const int ss = Period == 6 ? seconds % 60 : 0;
        std::snprintf(time, sizeof time, "%02d%02d%02d00", Period == 1 ? 0 : hh, Period == 1 ? 0 : mm, ss);
        b.Date = date;
        b.Time = time;
        b.O = close;
        b.C = std::max(10.0, close + move(rng));
        b.H = std::max(b.O, b.C) + wick(rng);
        b.L = std::max(1.0, std::min(b.O, b.C) - wick(rng));
        b.V = volume(rng);
        close = b.C;
        bars.push_back(b);
    }
    return bars;
}

// Daily bars of a stock: a geometric random walk with about 1.8 % daily
// moves and a slow drift, gaps at the open, wicks, prices on a 50-won tick
// and volumes that grow with the size of the move.
inline std::vector<TBar> StockBars(unsigned Seed, int Count)
{
    std::mt19937 rng(Seed);
    std::normal_distribution<double> move(0.0004, 0.018), gap(0, 0.004), wick(0, 0.007), noise(0, 0.35);
    std::vector<TBar> bars = RandomWalk(Seed, Count);  // the trading days
    auto tick = [](double p) { return std::max(50.0, std::round(p / 50) * 50); };
    double close = 52000;
    for (TBar& b : bars) {
        const double open = close * (1 + gap(rng));
        const double next = open * (1 + move(rng));
        b.O = tick(open);
        b.C = tick(next);
        b.H = tick(std::max(b.O, b.C) * (1 + std::fabs(wick(rng))));
        b.L = tick(std::min(b.O, b.C) * (1 - std::fabs(wick(rng))));
        const double size = std::fabs(next / close - 1);
        b.V = std::round(180000 * std::exp(noise(rng)) * (1 + 25 * size));
        close = next;
    }
    return bars;
}

// Bars with the given closes on the dates and times of RandomWalk(Period,
// Step): open = previous close, high and low one above and below the body,
// volume 100.
inline std::vector<TBar> Closes(const std::vector<double>& closes, int Period = 1, int Step = 1)
{
    std::vector<TBar> bars = RandomWalk(3, static_cast<int>(closes.size()), Period, Step);
    double previous = closes.front();
    for (size_t i = 0; i < closes.size(); ++i) {
        TBar& b = bars[i];
        b.O = previous;
        b.C = closes[i];
        b.H = std::max(b.O, b.C) + 1;
        b.L = std::min(b.O, b.C) - 1;
        b.V = 100;
        previous = b.C;
    }
    return bars;
}

// The chart a fixture series is bound to, so that it stays in its store
// while functions come and go.
class TFixtureChart : public TQuoteChartLink {
public:
    void QuoteSettingsChanged() override {}
};
inline TFixtureChart FixtureChart;

// Count bars of one unchanging price and no volume, on the dates and times of
// RandomWalk: the fixture where averages are flat and ranges are empty.
inline std::vector<TBar> FlatBars(int Count, int Period = 1, int Step = 1, double Price = 1000)
{
    std::vector<TBar> bars = RandomWalk(1, Count, Period, Step);
    for (TBar& b : bars) b.O = b.H = b.L = b.C = Price, b.V = 0;
    return bars;
}

// A series of the store filled with Bars (no host events), bound to a chart.
inline TQuoteValuePtr MakeSeries(TKivChartQuote& Store, const std::vector<TBar>& Bars, int Period = 1, int Step = 0,
                                 const std::string& Code = "005930", const std::string& Market = "1")
{
    TQuoteValuePtr series = Store.AddNoEvent(Market, Code, Period, Step, 0);
    series->AddChart(&FixtureChart);
    for (const TBar& b : Bars) series->AddOHLC(b.Date, b.Time, b.O, b.H, b.L, b.C, b.V, b.V * b.C, 0);
    return series;
}

// ---- running a function ----------------------------------------------------------

// Where a harness run sends the function's output: a recording output beside
// a recording parent, or the function's own output object (plots, base lines
// and marks as series and tools of a chart of the kit).
enum class TOutputKind { Recording, Script };

// One function object bound to a series as the chart factory binds it, with
// a recording output and parent, or with its own output object on a chart.
struct TFunctionRun {
    std::unique_ptr<TSetupChartItems> List;
    TSetupChartItem* Item = nullptr;
    TRecordingParent Parent;
    TRecordingOutput* Output = nullptr;  // owned by Func; nullptr with the output object
    std::unique_ptr<TChartParent> Pane;  // the output object's chart
    // The price function of the pane, where the output object's run made it.
    std::unique_ptr<TFunctionRun> PriceRun;
    std::unique_ptr<TInterFunction> Func;

    ~TFunctionRun() { Func.reset(); }  // its plots and marks leave the chart first

    TKivScriptObject* Script() const { return dynamic_cast<TKivScriptObject*>(Func->Script()); }
    // Everything the function shows: with the output object, its marks on
    // the price pane too (see ScriptSnapshot for the rest).
    std::string Snapshot(bool WithMarks = true, bool TrimLabels = false, bool WithLiveOnly = true) const
    {
        if (Output) return Output->Snapshot(WithMarks);
        std::string s = ScriptSnapshot(*Script(), WithMarks, TrimLabels, WithLiveOnly);
        return WithMarks ? s + PaneMarks(TrimLabels) : s;
    }
    // The function's marks on the signal plot of its pane's price function:
    // "bar name kind image 'label'" lines in bar order.
    std::string PaneMarks(bool TrimLabels = false) const
    {
        TChartFunction* price = Pane ? Pane->PaneFunction(kPriceFunctionName) : nullptr;
        auto* output = price ? dynamic_cast<TKivScriptObject*>(price->Script()) : nullptr;
        const TPlotItem* signal = output ? output->PlotList().SignalPlot() : nullptr;
        const auto* marks = signal ? dynamic_cast<const TSignalSeries*>(signal->ChartSeries()) : nullptr;
        std::ostringstream s;
        for (int i = 0; marks && i < marks->count(); ++i) {
            const int bar = static_cast<int>(marks->x(i));
            const TSignalList* list = marks->List(bar);
            for (int k = 0; list && k < list->Count(); ++k) {
                const TSignalInfo& m = *list->Items(k);
                if (m.FFunc != Func.get()) continue;
                s << "mark " << bar << " " << m.FSignalName << " kind " << m.FSellBuy << " image " << m.FImage << " '"
                  << MarkLabel(m.FMark, TrimLabels) << "'\n";
            }
        }
        return s.str();
    }
};

// Creates a function of class aClass for the series (catalogue group of the
// series' period and step), lets Prepare adjust its catalogue entry, and
// initialises it (which runs every bar). nullptr when the class creates no
// function object.
inline std::unique_ptr<TFunctionRun> StartFunction(TFunctionClass aClass, TKivChartQuote& Store,
                                                   const TQuoteValuePtr& Series,
                                                   const std::function<void(TSetupChartItem&)>& Prepare = {},
                                                   TOutputKind Kind = TOutputKind::Recording,
                                                   TChartFunction* Price = nullptr)
{
    auto run = std::make_unique<TFunctionRun>();
    run->List = std::make_unique<TSetupChartItems>(nullptr, ctChart, Series->Period());
    run->Item = run->List->Add(aClass);
    run->Item->Step = Series->Step();
    if (Prepare) Prepare(*run->Item);
    TChartFunction* created = CreateFunction(aClass);
    auto* func = dynamic_cast<TInterFunction*>(created);
    if (func == nullptr) {
        delete created;
        return nullptr;
    }
    run->Func.reset(func);
    run->Item->Func = func;
    func->SetQuote(&Store);
    if (Kind == TOutputKind::Script) {
        run->Pane = std::make_unique<TChartParent>();
        run->Pane->Item = run->Item;
        run->Pane->Store = &Store;
        // The price function of the pane takes the function's marks: the one
        // given, or one of the run's own (the price function itself takes
        // its marks on its own signal plot).
        if (Price == nullptr && aClass != &kivclass::TCandleFunction) {
            run->PriceRun = StartFunction(&kivclass::TCandleFunction, Store, Series, {}, TOutputKind::Script);
            Price = run->PriceRun->Func.get();
        }
        run->Pane->Pane.emplace(std::string(kPriceFunctionName), Price ? Price : func);
        func->SetScript(std::make_unique<TKivScriptObject>(func));
        func->SetQuoteValue(Series);
        func->SetParent(run->Pane.get());
    } else {
        auto output = std::make_unique<TRecordingOutput>();
        run->Output = output.get();
        run->Parent.Item = run->Item;
        run->Parent.Store = &Store;
        run->Parent.Log = &run->Output->Log;
        func->SetScript(std::move(output));
        func->SetQuoteValue(Series);
        func->SetParent(&run->Parent);
    }
    func->Initialize();
    return run;
}

// Ticks that build a bar from its open: open, the nearer extreme, the other
// extreme, close; volume grows to the bar's volume.
inline std::vector<TBar> TicksOf(const TBar& b)
{
    const bool up = b.C >= b.O;
    const double prices[] = {b.O, up ? b.L : b.H, up ? b.H : b.L, b.C};
    std::vector<TBar> ticks;
    for (int k = 0; k < 4; ++k) {
        TBar t = b;
        t.C = prices[k];
        t.V = b.V * (k + 1) / 4;
        ticks.push_back(t);
    }
    return ticks;
}

// The chart's real-time path for one tick on the series: a tick that opens a
// bar appends it and runs LastAdd; any other updates the last bar and runs
// it again. Repeats: how many times more the functions run the bar after
// the tick with unchanged prices.
inline void Tick(const TQuoteValuePtr& Series, const std::vector<TFunctionRun*>& Runs, const TBar& t, bool NewBar,
                 int Repeats = 0)
{
    const int last = Series->Count() - (NewBar ? 0 : 1);
    if (NewBar) {
        Series->AddOHLC(t.Date, t.Time, t.C, t.C, t.C, t.C, t.V, t.V * t.C, 0);
        for (TFunctionRun* r : Runs) r->Func->LastAdd(last, {});
    } else {
        Series->Update(t.Date, t.Time, t.C, t.V, t.V * t.C, 0);
        for (TFunctionRun* r : Runs) ExecuteBar(*r->Func, last);
    }
    for (int k = 0; k < Repeats; ++k)
        for (TFunctionRun* r : Runs) ExecuteBar(*r->Func, last);
}

// Replays Bars as ticks onto the series (see Tick for Repeats).
inline void Replay(const TQuoteValuePtr& Series, const std::vector<TFunctionRun*>& Runs, const std::vector<TBar>& Bars,
                   int Repeats = 0)
{
    for (const TBar& b : Bars) {
        const std::vector<TBar> ticks = TicksOf(b);
        for (size_t k = 0; k < ticks.size(); ++k) Tick(Series, Runs, ticks[k], k == 0, Repeats);
    }
}

inline std::string Differ(const std::string& What, const std::string& A, const std::string& B)
{
    if (A == B) return {};
    return What + ":\n--- expected\n" + B + "--- got\n" + A;
}

// I1 and the real-time path: a function that followed the last Tail bars
// tick by tick and is then Reset shows what a new function on the final data
// shows. (Before the Reset, the replayed one may differ where a class
// deliberately keeps a mark from an earlier tick.)
inline std::string CheckReset(TFunctionClass aClass, const std::vector<TBar>& Bars, int Tail, int Period = 1,
                              int Step = 0, TOutputKind Kind = TOutputKind::Recording)
{
    TKivChartQuote store;
    const std::vector<TBar> head(Bars.begin(), Bars.end() - Tail), tail(Bars.end() - Tail, Bars.end());
    const TQuoteValuePtr series = MakeSeries(store, head, Period, Step);
    auto replayed = StartFunction(aClass, store, series, {}, Kind);
    if (!replayed) return {};
    Replay(series, {replayed.get()}, tail);
    replayed->Func->Reset();
    const std::string afterFirst = replayed->Snapshot();
    replayed->Func->Reset();
    auto fresh = StartFunction(aClass, store, series, {}, Kind);
    std::string r = Differ("Reset after a replay", afterFirst, fresh->Snapshot());
    if (r.empty()) r = Differ("a second Reset", replayed->Snapshot(), fresh->Snapshot());
    return r;
}

// I2: executing the last bar again (Repeats times) changes nothing, and the
// next bar then gives what it gives after a single execution.
inline std::string CheckRepeat(TFunctionClass aClass, const std::vector<TBar>& Bars, int Repeats = 3, int Period = 1,
                               int Step = 0, TOutputKind Kind = TOutputKind::Recording)
{
    TKivChartQuote store;
    const std::vector<TBar> head(Bars.begin(), Bars.end() - 1);
    const TQuoteValuePtr series = MakeSeries(store, head, Period, Step);
    auto repeated = StartFunction(aClass, store, series, {}, Kind);
    if (!repeated) return {};
    auto once = StartFunction(aClass, store, series, {}, Kind);
    for (int k = 0; k < Repeats; ++k) ExecuteBar(*repeated->Func, series->Count() - 1);
    std::string r = Differ("the last bar executed again", repeated->Snapshot(), once->Snapshot());
    if (!r.empty()) return r;
    const TBar& next = Bars.back();
    series->AddOHLC(next.Date, next.Time, next.O, next.H, next.L, next.C, next.V, next.V * next.C, 0);
    for (TFunctionRun* run : {repeated.get(), once.get()}) run->Func->LastAdd(series->Count() - 1, {});
    return Differ("the bar after repeats", repeated->Snapshot(), once->Snapshot());
}

// I3: the last bar as D1 (its first ticks) updated to D2 (the whole bar)
// equals D2 alone, and so does the bar after it. A class that deliberately
// leaves a mark an earlier tick of the bar placed is compared without marks.
inline std::string CheckUpdate(TFunctionClass aClass, const std::vector<TBar>& Bars, int Period = 1, int Step = 0,
                               bool WithMarks = true, TOutputKind Kind = TOutputKind::Recording)
{
    TKivChartQuote store;
    const std::vector<TBar> head(Bars.begin(), Bars.end() - 2);
    const TQuoteValuePtr series = MakeSeries(store, head, Period, Step);
    const TBar& last = Bars[Bars.size() - 2];
    const std::vector<TBar> ticks = TicksOf(last);
    Tick(series, {}, ticks[0], true);
    Tick(series, {}, ticks[1], false);
    auto updated = StartFunction(aClass, store, series, {}, Kind);
    if (!updated) return {};
    Tick(series, {updated.get()}, ticks[2], false);
    Tick(series, {updated.get()}, ticks[3], false);
    auto direct = StartFunction(aClass, store, series, {}, Kind);
    std::string r =
        Differ("the last bar updated D1 -> D2", updated->Snapshot(WithMarks), direct->Snapshot(WithMarks));
    if (!r.empty()) return r;
    const TBar& next = Bars.back();
    series->AddOHLC(next.Date, next.Time, next.O, next.H, next.L, next.C, next.V, next.V * next.C, 0);
    for (TFunctionRun* run : {updated.get(), direct.get()}) run->Func->LastAdd(series->Count() - 1, {});
    return Differ("the bar after the update", updated->Snapshot(WithMarks), direct->Snapshot(WithMarks));
}

// A function followed live shows what a function loaded afterwards over the
// same bars shows: the bars but the last Tail loaded and the last Tail bars
// then replayed as ticks, every tick executed twice (a chart may be told of
// one tick twice), against a function run once over all the bars. Both
// write through their output objects, on panes whose price function takes
// their marks. Labels are compared without the blanks that a label given
// while its bar was the last one carries: that bar keeps them once the next
// bar opens; a plot that its class registers as live only (values from the
// ticks themselves) is left out.
inline std::string CheckLive(TFunctionClass aClass, const std::vector<TBar>& Bars, int Tail, int Period = 1,
                             int Step = 0)
{
    TKivChartQuote store;
    const TQuoteValuePtr series = MakeSeries(store, {Bars.begin(), Bars.end() - Tail}, Period, Step);
    auto live = StartFunction(aClass, store, series, {}, TOutputKind::Script);
    if (!live) return {};
    Replay(series, {live.get()}, {Bars.end() - Tail, Bars.end()}, 1);
    auto reload = StartFunction(aClass, store, series, {}, TOutputKind::Script);
    return Differ("followed live against a reload", live->Snapshot(true, true, false),
                  reload->Snapshot(true, true, false));
}

// No plot receives an infinite or undefined value, in a full run or over a
// replay of the last Tail bars.
inline std::string CheckFinite(TFunctionClass aClass, const std::vector<TBar>& Bars, int Tail, int Period = 1,
                               int Step = 0)
{
    TKivChartQuote store;
    const TQuoteValuePtr series = MakeSeries(store, {Bars.begin(), Bars.end() - Tail}, Period, Step);
    auto run = StartFunction(aClass, store, series);
    if (!run) return {};
    Replay(series, {run.get()}, {Bars.end() - Tail, Bars.end()});
    if (run->Output->NonFinite == 0) return {};
    return std::to_string(run->Output->NonFinite) + " values not finite:\n" + run->Snapshot();
}

// All three; empty when they hold.
inline std::string CheckInvariants(TFunctionClass aClass, const std::vector<TBar>& Bars, int Period = 1, int Step = 0,
                                   bool UpdateWithMarks = true, TOutputKind Kind = TOutputKind::Recording)
{
    std::string r = CheckReset(aClass, Bars, 5, Period, Step, Kind);
    if (r.empty()) r = CheckRepeat(aClass, Bars, 3, Period, Step, Kind);
    if (r.empty()) r = CheckUpdate(aClass, Bars, Period, Step, UpdateWithMarks, Kind);
    return r;
}

}  // namespace kivtest
