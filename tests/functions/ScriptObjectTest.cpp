// The output object of a function: plots made from the catalogue entry and
// written through handles, the refusal of a name the entry did not register,
// candles at a bar and spanning bars, base lines, the trade list, resets and
// clears, and the three run invariants of a function that uses every plot
// style.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "UKivChartUtil.h"

#include "UKivChart.h"
#include "UKivColorLineTool.h"
#include "UKivScriptObject.h"
#include "UKivSellBuySeries.h"
#include "UKivSignalSeries.h"
#include "func_harness.h"
#include "script_fixture.h"

using namespace kivtest;

namespace {

// A function whose bar rule is given by the test; its output operations are
// opened up for the tests.
class TProbe : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item) { Item.Strategy = "probe"; }
    static void RegSetup(TSetupChartItem&) {}

    std::function<void(TProbe&, int)> Body;
    bool UseWeek = false;

    void Reset() override
    {
        FUseWek = UseWeek;
        TInterFunction::Reset();
    }
    void Execute(int i) override
    {
        TInterFunction::Execute(i);
        if (Body) Body(*this, i);
    }

    using TInterFunction::Buy;
    using TInterFunction::FindPlot;
    using TInterFunction::Ma;
    using TInterFunction::NotSellBuy;
    using TInterFunction::Plot;
    using TInterFunction::PlotBuy;
    using TInterFunction::PlotCandle;
    using TInterFunction::PlotCandleEx;
    using TInterFunction::PlotEx;
    using TInterFunction::PlotNotSellBuy;
    using TInterFunction::PlotRange;
    using TInterFunction::PlotSell;
    using TInterFunction::PointCount;
    using TInterFunction::SetBaseLine;
    using TInterFunction::SetPointColor;
    double Close(int i) const { return FC->GetValue(i); }
    double High(int i) const { return FH->GetValue(i); }
    double Low(int i) const { return FL->GetValue(i); }
    double Open(int i) const { return FO->GetValue(i); }
    int WeekBars() const { return FCntWek; }
    const TValueListPtr& Closes() const { return FC; }
};

const TFunctionClassInfo ProbeClass = MakeFunctionClass<TProbe>("TProbe");

struct TScriptRun {
    explicit TScriptRun(kit::Chart* Host = nullptr) : Pane(Host) {}
    TChartParent Pane;
    std::unique_ptr<TSetupChartItems> List;
    TSetupChartItem* Item = nullptr;
    std::unique_ptr<TProbe> Func;

    TKivScriptObject& Script() const { return *dynamic_cast<TKivScriptObject*>(Func->Script()); }
    std::string Snapshot() const { return ScriptSnapshot(Script()); }
};

// The probe on a pane of its own chart, or of Settings (a chart of the
// engine, whose settings it reads), beside the price function PriceFunction.
std::unique_ptr<TScriptRun> StartProbe(TKivChartQuote& Store, const TQuoteValuePtr& Series,
                                       std::function<void(TProbe&, int)> Body,
                                       const std::function<void(TSetupChartItem&)>& Prepare = {},
                                       bool UseWeek = false, TKivChart* Settings = nullptr,
                                       TChartFunction* PriceFunction = nullptr)
{
    auto run = std::make_unique<TScriptRun>(Settings);
    // The price function of the probe's pane, whose signal plot takes its marks.
    if (PriceFunction) run->Pane.Pane.emplace("가격", PriceFunction);
    run->List = std::make_unique<TSetupChartItems>(nullptr, ctChart, Series->Period());
    run->Item = run->List->Add(&ProbeClass);
    if (Prepare) Prepare(*run->Item);
    run->Func = std::make_unique<TProbe>();
    run->Func->Body = std::move(Body);
    run->Func->UseWeek = UseWeek;
    run->Pane.Item = run->Item;
    run->Pane.Store = &Store;
    run->Item->Func = run->Func.get();
    run->Func->SetScript(std::make_unique<TKivScriptObject>(run->Func.get()));
    run->Func->SetQuote(&Store);
    run->Func->SetQuoteValue(Series);
    run->Func->SetParent(&run->Pane);
    run->Func->Initialize();
    return run;
}

class ScriptObjectTest : public ::testing::Test {
protected:
    TKivChartQuote Store;
    TQuoteValuePtr Series = MakeSeries(Store, RandomWalk(7, 30));
};

// Trace lines, kept.
class TTraces : public ILogViewerSender {
public:
    TTraces() : FPrevious(SetLogViewerSender(this)) {}
    ~TTraces() override { SetLogViewerSender(FPrevious); }
    void Send(std::string_view Cp949Text) override { Lines.emplace_back(Cp949Text); }
    std::vector<std::string> Lines;

private:
    ILogViewerSender* FPrevious;
};

// A class that registered "A" and writes to "A" and "B".
class TUnregisteredWriter : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item) { Item.Strategy = "writer"; }
    static void RegSetup(TSetupChartItem& Item) { Item.AddPlot("A", "LINE", 1); }
    void Reset() override
    {
        FA = FindPlot("A");
        FB = FindPlot("B");
        TInterFunction::Reset();
    }
    void Execute(int i) override
    {
        TInterFunction::Execute(i);
        Plot(1, FA, -1);
        Plot(2, FB, -1);
    }

private:
    TPlotHandle FA, FB;
};
const TFunctionClassInfo UnregisteredWriterClass = MakeFunctionClass<TUnregisteredWriter>("TUnregisteredWriter");

TEST_F(ScriptObjectTest, AClassWritingToANameItDidNotRegisterIsRefusedAndNothingIsAddedToItsSettings)
{
    TTraces traces;
    auto run = StartFunction(&UnregisteredWriterClass, Store, Series, {}, TOutputKind::Script);
    ASSERT_NE(run->Script(), nullptr);
    EXPECT_EQ(run->Func->ContractBreaks(), std::vector<std::string>{"B"});
    // Nothing is made for the name: not in the settings, not on the chart,
    // not in the saved layout.
    EXPECT_EQ(run->Item->Plots.Count(), 1);
    EXPECT_EQ(run->Item->Plots.Find("B"), nullptr);
    EXPECT_EQ(run->Script()->PlotList().Count(), 1);
    EXPECT_EQ(run->Script()->PlotList().Find("B"), nullptr);
    pugi::xml_document doc;
    run->Item->Save(doc.append_child("ENTRY"));
    EXPECT_FALSE(doc.child("ENTRY").child("PLOT1"));
    ASSERT_EQ(traces.Lines.size(), 1u);
    EXPECT_NE(traces.Lines[0].find("writer/B"), std::string::npos);
    const kit::Series* a = run->Script()->PlotList().Find("A")->ChartSeries();
#ifdef NDEBUG
    // A release build runs the class, traced; what it registered is drawn.
    EXPECT_EQ(a->count(), 30);
#else
    // A debug build refuses the class's run: it shows nothing.
    EXPECT_EQ(a->count(), 0);
#endif
}

TEST_F(ScriptObjectTest, HandlesWriteNothingWhereThereIsNoPlotOrNoBar)
{
    auto run = StartProbe(Store, Series, {}, [](TSetupChartItem& item) { item.AddPlot("X", "LINE", 1); });
    TKivScriptObject& script = run->Script();
    const TPlotHandle x = script.FindPlot("X");
    EXPECT_TRUE(x.Valid());
    EXPECT_FALSE(script.FindPlot("Y").Valid());
    EXPECT_FALSE(script.Plot(1, TPlotHandle(), -1));
    EXPECT_FALSE(script.Plot(1, TPlotHandle(5), -1));
    // Cleared (index -1), nothing is written; without a catalogue entry
    // nothing is found.
    script.Clear();
    EXPECT_FALSE(script.Plot(1, x, -1));
    EXPECT_FALSE(script.Plot(1, x, 3));
    TKivScriptObject bare;
    bare.SetIndex(3);
    EXPECT_FALSE(bare.FindPlot("X").Valid());
    EXPECT_FALSE(bare.Plot(1, x, -1));
}

TEST_F(ScriptObjectTest, BarsWithoutHistoryGetNoPointAndTheLineStartsLate)
{
    auto run = StartProbe(
        Store, Series, [](TProbe& f, int) { f.Plot(f.Ma(f.Closes(), 5), f.FindPlot("MA5"), -1); },
        [](TSetupChartItem& item) { item.AddPlot("MA5", "LINE", 1); });
    const kit::Series* ma = run->Script().PlotList().Find("MA5")->ChartSeries();
    ASSERT_EQ(ma->count(), 30 - 6);
    EXPECT_EQ(ma->x(0), 6);
    double sum = 0;
    for (int i = 2; i <= 6; ++i) sum += run->Func->Close(i);
    EXPECT_DOUBLE_EQ(ma->y(0), sum / 5);
}

TEST_F(ScriptObjectTest, CandlesAtABarAppendReplaceAndFillGaps)
{
    auto run = StartProbe(Store, Series, {}, [](TSetupChartItem& item) {
        item.AddPlot("K", "CANDLE", 1);
        item.AddPlot("L", "CANDLE", 1);
    });
    TKivScriptObject& script = run->Script();
    script.SetIndex(3);
    script.Plot(1, 4, 0.5, 2, script.FindPlot("K"), -1);
    script.Plot(1, 5, 0.5, 3, script.FindPlot("K"), -1);  // the same bar again: replaced
    script.SetIndex(4);
    script.Plot(2, 6, 1, 4, script.FindPlot("K"), 7);  // bars 4..7 filled
    script.Plot(9, 9, 9, 9, script.FindPlot("K"), 1);  // point 1 replaced
    const auto* k = dynamic_cast<const kit::CandleSeries*>(script.PlotList().Find("K")->ChartSeries());
    ASSERT_NE(k, nullptr);
    ASSERT_EQ(k->count(), 5);
    EXPECT_EQ(k->x(0), 3);
    EXPECT_EQ(k->high(0), 5);
    EXPECT_EQ(k->close(0), 3);
    EXPECT_EQ(k->x(4), 7);
    EXPECT_EQ(k->close(4), 4);
    EXPECT_EQ(k->close(1), 9);
    EXPECT_EQ(k->x(1), 4);
    // A plot whose first candle stands at bar 10 updates its candles by bar.
    script.Plot(1, 1, 1, 1, script.FindPlot("L"), 10);
    script.Plot(1, 2, 1, 2, script.FindPlot("L"), 11);
    script.Plot(1, 3, 0, 2, script.FindPlot("L"), 10);
    const auto* l = dynamic_cast<const kit::CandleSeries*>(script.PlotList().Find("L")->ChartSeries());
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->count(), 2);
    EXPECT_EQ(l->high(0), 3);
    EXPECT_EQ(l->low(0), 0);
    EXPECT_EQ(l->close(1), 2);
}

TEST_F(ScriptObjectTest, SpanningCandlesSitInTheMiddleOfTheirBarsAndARepeatAddsNone)
{
    auto run = StartProbe(Store, Series, {}, [](TSetupChartItem& item) { item.AddPlot("W", "CANDLE", 1); });
    TKivScriptObject& script = run->Script();
    const auto candle = [&](int Index, int Cnt, double Close) {
        script.SetIndex(Index);
        script.Plot(1, 10, 0, Close, Cnt, 2, script.FindPlot("W"));
    };
    // A bucket's first bar executed three times (real-time repeats): one candle.
    for (int k = 0; k < 3; ++k) candle(10, 1, 5);
    const kit::Series* w = script.PlotList().Find("W")->ChartSeries();
    ASSERT_EQ(w->count(), 1);
    candle(11, 2, 6);
    EXPECT_EQ(w->x(0), 10.5);
    candle(12, 3, 7);
    EXPECT_EQ(w->x(0), 11);
    EXPECT_EQ(w->y(0), 7);
    candle(13, 1, 8);  // the next bucket opens
    candle(13, 0, 9);  // and is updated in place
    ASSERT_EQ(w->count(), 2);
    EXPECT_EQ(w->x(1), 13);
    EXPECT_EQ(w->y(1), 9);
    candle(14, 0, 4);  // count 0 on a new bar appends
    EXPECT_EQ(w->count(), 3);
}

TEST_F(ScriptObjectTest, AStyleChangedInTheCatalogueTakesEffectAtTheNextReset)
{
    auto run = StartProbe(
        Store, Series,
        [](TProbe& f, int i) { f.PlotCandle(f.Open(i), f.High(i), f.Low(i), f.Close(i), f.FindPlot("K"), -1); },
        [](TSetupChartItem& item) { item.AddPlot("K", "CANDLE", 1); });
    TPlotItem* k = run->Script().PlotList().Find("K");
    ASSERT_EQ(k->ChartSeries()->kind(), kit::SeriesKind::Candle);
    run->Item->Plots.Find("K")->SetSeriesName("LINE");
    run->Func->Reset();
    ASSERT_EQ(k->SeriesName(), "LINE");
    const kit::Series* line = k->ChartSeries();
    ASSERT_EQ(line->kind(), kit::SeriesKind::Line);
    ASSERT_EQ(line->count(), 30);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(line->y(i), run->Func->Close(i)) << i;
    // And back: the re-created candle series takes candles again (a write
    // finds the series' kind anew with the series, never a stale one).
    run->Item->Plots.Find("K")->SetSeriesName("CANDLE");
    run->Func->Reset();
    const auto* candles = dynamic_cast<const kit::CandleSeries*>(k->ChartSeries());
    ASSERT_NE(candles, nullptr);
    ASSERT_EQ(candles->count(), 30);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(candles->high(i), run->Func->High(i)) << i;
        EXPECT_EQ(candles->close(i), run->Func->Close(i)) << i;
    }
}

TEST_F(ScriptObjectTest, InitializeBuildsTheCatalogueOutputsAndResetReappliesTheirSettings)
{
    auto run = StartProbe(Store, Series, {}, [](TSetupChartItem& item) {
        item.AddPlot("B", "VOLUME", 1);
        item.AddPlot("A", "LINE", 1);
        item.Plots.SetPlotVar("A", "COLOR", TSetupValue(0x00FF00));
        TSetupChartBaseLine* zero = item.AddBase("기준", 0, 0x000000, 1, 2, true);
        zero->Blink = true;
        zero->InvertColor = 0x00FFFF;
    });
    TKivScriptObject& script = run->Script();
    ASSERT_EQ(script.PlotList().Count(), 2);
    EXPECT_EQ(script.PlotList()[0]->ChartName(), "B");
    EXPECT_EQ(script.PlotList()[1]->ChartSeries()->color, 0x00FF00u);
    const TBaseItem* zero = script.BaseList().Find("기준");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->PenStyle(), kit::PenStyle::Dash);
    EXPECT_TRUE(zero->ValueVisible());
    EXPECT_TRUE(zero->Blink());
    EXPECT_EQ(zero->InvertColor(), 0x00FFFFu);
    EXPECT_EQ(zero->ParentSeries(), &run->Pane.Parent);

    // The trade list is bound to the signal plot, the series and the trade settings.
    EXPECT_EQ(script.TradeList().Signal, script.PlotList().SignalPlot());
    EXPECT_EQ(script.TradeList().Values, Series.get());
    EXPECT_EQ(script.TradeList().TradeSetup, &run->Item->TradeSetup);

    // A change in the setup dialog reaches the chart at the next Reset.
    run->Item->Plots.SetPlotVar("A", "COLOR", TSetupValue(0x0000FF));
    TSetupChartBaseLine* definition = run->Item->Bases.Find("기준");
    definition->SetValue(20);
    definition->Style = 9;
    definition->Blink = false;
    run->Func->Reset();
    EXPECT_EQ(script.PlotList()[1]->ChartSeries()->color, 0x0000FFu);
    EXPECT_EQ(zero->Value(), 20);
    EXPECT_EQ(zero->PenStyle(), kit::PenStyle::Solid);
    EXPECT_FALSE(zero->Blink());

    script.TradeList().EntryPos = 5;
    script.Plot(1, script.FindPlot("A"), 3);
    script.Clear();
    EXPECT_EQ(script.Index(), -1);
    EXPECT_EQ(script.PlotList()[1]->ChartSeries()->count(), 0);
    EXPECT_EQ(script.TradeList().EntryPos, 0);
}

TEST_F(ScriptObjectTest, BaseLinesAreAddedUnderAnyNameAndSetBaseLineKeepsWhatItIsNotGiven)
{
    TBaseList list;
    TBaseItem* first = list.Add("기준", 0, 0, 1, 0, false);
    list.Add("기준", 5, 0, 1, 0, false);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Find("기준"), first);
    EXPECT_EQ(list.Find("기준선"), nullptr);

    auto run = StartProbe(Store, Series, [](TProbe& f, int i) {
        // Not held back by the error flag of a short average.
        f.Ma(f.Closes(), 50);
        f.SetBaseLine("MID", i, i == 0 ? 0x0000FF : clNone, -1, -1, true);
    });
    const TBaseItem* mid = run->Script().BaseList().Find("MID");
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->Value(), 29);
    EXPECT_EQ(mid->Color(), 0x0000FFu);
    EXPECT_EQ(mid->Width(), 1);
    EXPECT_EQ(mid->Style(), 0);
    const TSetupChartBaseLine* definition = run->Item->Bases.Find("MID");
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->Width, 1);
    EXPECT_EQ(definition->Style, 0);

    TKivScriptObject& script = run->Script();
    script.SetBaseLine("MID", 3, 0x00FF00, 4, 2, false);
    script.SetBaseLine("MID", 6, clNone, -1, -1, true);
    EXPECT_EQ(mid->Value(), 6);
    EXPECT_EQ(mid->Color(), 0x00FF00u);
    EXPECT_EQ(mid->Width(), 4);
    EXPECT_EQ(mid->Style(), 2);
    EXPECT_EQ(script.BaseList().Count(), 1);
    EXPECT_EQ(script.SetBase("NONE", 1, 0, 1, 0, false), nullptr);
    EXPECT_EQ(script.BaseList().Count(), 1);
}

TEST_F(ScriptObjectTest, OwnMarksArePlacedAndRemovedOnTheFunctionsSellBuyPlot)
{
    const auto sellBuy = [](TSetupChartItem& item) { item.AddPlot("S", "SELLBUY", 1); };
    auto run = StartProbe(Store, Series, [](TProbe& f, int i) {
        if (i == 5 || i == 6) f.PlotBuy(f.FindPlot("S"), f.Low(i), 1, "B", -1);
        if (i == 6) f.PlotNotSellBuy(f.FindPlot("S"), -1);  // the rule no longer holds: the mark goes
        if (i == 8) f.PlotSell(f.FindPlot("S"), f.High(i), 1, "S", 3);
    }, sellBuy);
    auto* marks = dynamic_cast<TSellBuySeries*>(run->Script().PlotList().Find("S")->ChartSeries());
    ASSERT_NE(marks, nullptr);
    ASSERT_NE(marks->List(5), nullptr);
    EXPECT_EQ(marks->List(5)->Count(), 1);
    EXPECT_EQ(marks->List(6), nullptr);
    ASSERT_NE(marks->List(3), nullptr);
    EXPECT_EQ(marks->List(3)->Count(), 1);
}

TEST_F(ScriptObjectTest, PriceMarksGoToThePricePanesSignalPlotAndResetOrDestructionTakesThemBack)
{
    const auto rule = [](TProbe& f, int i) {
        if (i == 10 || i == 20) f.Buy("X", 0, "매수");
    };
    auto lonely = StartProbe(Store, Series, rule);
    EXPECT_FALSE(lonely->Script().Buy("X", 0, "매수"));

    auto price = StartProbe(Store, Series, {});
    auto* signal = dynamic_cast<TSignalSeries*>(price->Script().PlotList().SignalPlot()->ChartSeries());
    ASSERT_NE(signal, nullptr);
    auto run = StartProbe(Store, Series, rule, {}, false, nullptr, price->Func.get());
    for (int bar : {10, 20}) {
        ASSERT_NE(signal->List(bar), nullptr) << bar;
        EXPECT_NE(signal->List(bar)->Find(run->Func.get(), "X", 2, 0), nullptr);
    }
    // Without a rule that marks, a Reset leaves no mark of the function.
    run->Func->Body = {};
    run->Func->Reset();
    for (int bar : {10, 20})
        EXPECT_TRUE(signal->List(bar) == nullptr || signal->List(bar)->Find(run->Func.get(), "X", 2, 0) == nullptr);
    // A function that goes takes its marks with it.
    run->Func->Body = rule;
    run->Func->Reset();
    for (int bar : {10, 20}) {
        ASSERT_NE(signal->List(bar), nullptr) << bar;
        EXPECT_EQ(signal->List(bar)->Count(), 1) << bar;
    }
    run.reset();  // before the price function goes
    for (int bar : {10, 20}) EXPECT_TRUE(signal->List(bar) == nullptr || signal->List(bar)->Count() == 0) << bar;
}

TEST_F(ScriptObjectTest, ARunFindsThePriceSignalPlotWhenItBeginsAndForgetsItWhenItEnds)
{
    // The price pane's signal plot is looked up once per run. A price
    // function that leaves between runs must not be written to by the next
    // run (the sanitizer sees a write to its freed series), and one that
    // comes back is found by the next run and by a tick.
    const int last = Series->Count() - 1;
    const auto rule = [last](TProbe& f, int i) {
        if (i == 10 || i == last) f.Buy("X", 0, "매수");
    };
    auto price = StartProbe(Store, Series, {});
    auto run = StartProbe(Store, Series, rule, {}, false, nullptr, price->Func.get());
    auto* signal = dynamic_cast<TSignalSeries*>(price->Script().PlotList().SignalPlot()->ChartSeries());
    ASSERT_NE(signal, nullptr);
    ASSERT_NE(signal->List(10), nullptr);

    run->Pane.Pane.clear();
    price.reset();
    run->Func->Reset();
    EXPECT_FALSE(run->Script().Buy("X", 0, "매수"));

    auto again = StartProbe(Store, Series, {});
    run->Pane.Pane.emplace("가격", again->Func.get());
    auto* fresh = dynamic_cast<TSignalSeries*>(again->Script().PlotList().SignalPlot()->ChartSeries());
    ASSERT_NE(fresh, nullptr);
    run->Func->Execute(last);  // a tick: no run around it
    ASSERT_NE(fresh->List(last), nullptr);
    EXPECT_NE(fresh->List(last)->Find(run->Func.get(), "X", 2, 0), nullptr);
    run->Func->Reset();
    ASSERT_NE(fresh->List(10), nullptr);
    EXPECT_NE(fresh->List(10)->Find(run->Func.get(), "X", 2, 0), nullptr);
    run.reset();  // before the price function goes
}

TEST_F(ScriptObjectTest, EveryTickOfTheLastBarStartsFromWhatTheBarHeldBeforeItsFirstExecution)
{
    // From bar 20 on the probe writes every kind of output on a bar that
    // closes above the bar before, and nothing on one that does not: a line
    // (which fills the bars it skipped up to the bar), a coloured point, a
    // candle, a point recoloured two bars back, a buy on the price pane, a
    // sell on its own mark plot, and a base line's value and colour.
    const auto rule = [](TProbe& f, int i) {
        if (i < 20 || f.Close(i) <= f.Close(i - 1)) return;
        f.Plot(f.Close(i), f.FindPlot("L"), -1);
        const TPlotHandle coloured = f.FindPlot("C");
        f.PlotEx(f.Close(i), coloured, 0x00FF00);
        f.PlotCandle(f.Open(i), f.High(i), f.Low(i), f.Close(i), f.FindPlot("K"), -1);
        f.SetPointColor(coloured, f.PointCount(coloured) - 3, 0x0000FF);
        f.Buy("B", 0, "매수");
        f.PlotSell(f.FindPlot("S"), f.High(i), 0, "매도", -1);
        f.SetBaseLine("기준", f.Close(i), 0xFF0000, -1, -1, false);
    };
    const auto plots = [](TSetupChartItem& item) {
        for (auto [name, style] : {std::pair{"L", "LINE"}, {"C", "LINE"}, {"K", "CANDLE"}, {"S", "SELLBUY"}})
            item.AddPlot(name, style, 1);
    };
    auto price = StartProbe(Store, Series, {});
    auto* pane = dynamic_cast<TSignalSeries*>(price->Script().PlotList().SignalPlot()->ChartSeries());
    ASSERT_NE(pane, nullptr);
    // Everything the probe shows: its plots, own marks and base lines, and
    // its marks on the price pane.
    const auto shown = [&](const TScriptRun& run) {
        std::string text = run.Snapshot();
        for (int bar = 0; bar < Series->Count(); ++bar)
            for (const TSignalInfo& m : pane->FuncMarks(run.Func.get(), bar))
                text += "mark " + std::to_string(bar) + " " + m.FSignalName + " " + m.FMark + "\n";
        return text;
    };
    auto live = StartProbe(Store, Series, rule, plots, false, nullptr, price->Func.get());
    const int last = Series->Count() - 1;
    const double before = Series->Close()->GetValue(last - 1);
    // The last bar rises, falls back, rises again (each tick executed twice).
    for (double close : {before + 30, before - 30, before + 10, before - 5}) {
        Series->Update(Series->Date().back(), Series->Time().back(), close, 0, 0, 0);
        for (int k = 0; k < 2; ++k) ExecuteBar(*live->Func, last);
        auto reload = StartProbe(Store, Series, rule, plots, false, nullptr, price->Func.get());
        EXPECT_EQ(shown(*live), shown(*reload)) << close;
        reload.reset();
    }
    const kit::Series* line = live->Script().PlotList().Find("L")->ChartSeries();
    EXPECT_TRUE(line->count() == 0 || line->x(line->count() - 1) < last)
        << "a last bar that ends below the bar before has no point of the line";
    live.reset();  // before the price function goes
}

TEST_F(ScriptObjectTest, EveryOutputOperationOnTheLastBarIsTakenBackByARepeatOfTheBar)
{
    // A row per way a function changes its output while a bar runs. The
    // last bar's first execution makes the row's operation with one value;
    // the repeat that follows makes it with another value, or not at all.
    // The output must then hold what the bar's second execution alone
    // leaves, as the same function started afresh shows it: whatever the
    // first one wrote and the journal did not see stays behind and fails the
    // row.
    struct TCase {
        const char* Name;
        // What every bar before the last writes (nothing when empty).
        std::function<void(TFunctionOutput&, int Bar, double Close)> Before;
        // What the last bar writes, with Value and Tick (1 or 2) that differ
        // from one execution to the next.
        std::function<void(TFunctionOutput&, int Bar, double Value, int Tick)> Last;
    };
    const auto line = [](TFunctionOutput& o, int, double c) { o.Plot(c, o.FindPlot("L"), -1); };
    const auto everyFifth = [](TFunctionOutput& o, int i, double c) {
        if (i % 5 == 0) o.Plot(c, o.FindPlot("L"), -1);
    };
    const auto candle = [](TFunctionOutput& o, int, double c) { o.Plot(c - 5, c + 9, c - 9, c, o.FindPlot("K"), -1); };
    const auto buy = [](TFunctionOutput& o, int, double) { o.Buy("B", 0, "매수"); };
    const auto ownBuy = [](TFunctionOutput& o, int, double c) { o.PlotBuy(o.FindPlot("S"), c, 0, "매수", -1); };
    const TCase cases[] = {
        {"a value", line, [](TFunctionOutput& o, int, double v, int) { o.Plot(v, o.FindPlot("L"), -1); }},
        {"a value after bars without one (the bars between filled)", everyFifth,
         [](TFunctionOutput& o, int, double v, int) { o.Plot(v, o.FindPlot("L"), -1); }},
        {"a value for an earlier bar", line,
         [](TFunctionOutput& o, int i, double v, int) { o.Plot(v, o.FindPlot("L"), i - 2); }},
        {"a value, written again", line,
         [](TFunctionOutput& o, int, double v, int) {
             o.Plot(v, o.FindPlot("L"), -1);
             o.Plot(v + 1, o.FindPlot("L"), -1);
         }},
        {"a coloured value", {},
         [](TFunctionOutput& o, int, double v, int) { o.PlotEx(v, o.FindPlot("L"), 0x00FF00); }},
        {"a value, then its colour", line,
         [](TFunctionOutput& o, int, double v, int t) {
             o.Plot(v, o.FindPlot("L"), -1);
             o.PlotEx(v, o.FindPlot("L"), 0x00FF00 * t);
         }},
        {"a high-low range, written twice", {},
         [](TFunctionOutput& o, int, double v, int) {
             o.PlotEx(v + 5, v - 5, o.FindPlot("HL"), 0x0000FF);
             o.PlotEx(v + 6, v - 6, o.FindPlot("HL"), 0x00FF00);
         }},
        {"an up-down bar, written twice", {},
         [](TFunctionOutput& o, int, double v, int) {
             o.PlotEx(v, v - 10, o.FindPlot("UD"), 0x0000FF);
             o.PlotEx(v + 1, v - 11, o.FindPlot("UD"), 0x00FF00);
         }},
        {"a candle, written twice", candle,
         [](TFunctionOutput& o, int, double v, int) {
             o.Plot(v - 5, v + 9, v - 9, v, o.FindPlot("K"), -1);
             o.Plot(v - 4, v + 8, v - 8, v + 1, o.FindPlot("K"), -1);
         }},
        {"a candle for an earlier bar", candle,
         [](TFunctionOutput& o, int i, double v, int t) { o.Plot(v, v + 9, v - 9, v, o.FindPlot("K"), i - t); }},
        {"a candle after bars without one (the bars between filled)",
         [](TFunctionOutput& o, int i, double c) {
             if (i % 5 == 0) o.Plot(c, c + 9, c - 9, c, o.FindPlot("K"), i);
         },
         [](TFunctionOutput& o, int i, double v, int) { o.Plot(v, v + 9, v - 9, v, o.FindPlot("K"), i); }},
        {"a candle of one bar with an effect, written twice", candle,
         [](TFunctionOutput& o, int, double v, int t) {
             o.Plot(v - 5, v + 9, v - 9, v, 1, t, o.FindPlot("K"));
             o.Plot(v - 4, v + 8, v - 8, v, 1, t + 1, o.FindPlot("K"));
         }},
        {"a candle spanning bars", candle,
         [](TFunctionOutput& o, int, double v, int t) { o.Plot(v - 5, v + 9, v - 9, v, 2 + t, t, o.FindPlot("K")); }},
        {"a box", {},
         [](TFunctionOutput& o, int i, double v, int) { o.Plot(i - 3, v, i, v - 10, o.FindPlot("BX"), -1); }},
        {"a candle on a line plot, written twice", line,
         [](TFunctionOutput& o, int, double v, int) {
             o.Plot(v - 5, v + 9, v - 9, v, o.FindPlot("L"), -1);
             o.Plot(v - 5, v + 9, v - 9, v + 1, o.FindPlot("L"), -1);
             o.Plot(v - 5, v + 9, v - 9, v + 2, 1, 0, o.FindPlot("L"));
         }},
        {"a point recoloured", line,
         [](TFunctionOutput& o, int, double, int t) {
             const TPlotHandle h = o.FindPlot("L");
             o.SetPointColor(h, o.PointCount(h) - 1 - t, 0x0000FF);
         }},
        {"a buy on the price pane", buy,
         [](TFunctionOutput& o, int, double, int t) { o.Buy("B", t, "매수" + std::to_string(t)); }},
        {"a sell on the price pane", {},
         [](TFunctionOutput& o, int, double, int t) { o.Sell("B" + std::to_string(t), 0, "매도"); }},
        {"a mark on the price pane removed", buy,
         [](TFunctionOutput& o, int i, double, int t) { o.NotSellBuy("B", i - t); }},
        {"a buy on its own mark plot", ownBuy,
         [](TFunctionOutput& o, int i, double v, int t) { o.PlotBuy(o.FindPlot("S"), v, t, "매수", i - t); }},
        {"a sell on its own mark plot", {},
         [](TFunctionOutput& o, int, double v, int) { o.PlotSell(o.FindPlot("S"), v, 0, "매도", -1); }},
        {"a mark on its own mark plot removed", ownBuy,
         [](TFunctionOutput& o, int i, double, int t) { o.PlotNotSellBuy(o.FindPlot("S"), i - t); }},
        {"a base line's value and look", {},
         [](TFunctionOutput& o, int, double v, int t) { o.SetBaseLine("기준", v, 0x00FF00 * t, t, t, true); }},
        {"a base line's text", {},
         [](TFunctionOutput& o, int, double v, int t) {
             o.SetBaseLineText("기준", t == 1, std::to_string(v), t == 2);
         }},
        {"a base line's blink", {},
         [](TFunctionOutput& o, int, double, int t) { o.SetBaseLineBlink("기준", t == 1, 0x00FF00 * t); }},
        {"a base line's caption", {},
         [](TFunctionOutput& o, int, double v, int t) {
             o.SetBaseLineCaption("기준", std::to_string(v), t == 1 ? TLineCorner::RightTop : TLineCorner::LeftBottom,
                                  8 + t, t == 1);
         }},
    };
    const auto plots = [](TSetupChartItem& item) {
        for (auto [name, style] : {std::pair{"L", "LINE"}, {"HL", "HIGHLOW"}, {"UD", "UDVOL"}, {"K", "CANDLE"},
                                   {"BX", "BOX"}, {"S", "SELLBUY"}})
            item.AddPlot(name, style, 1);
        item.AddBase("기준", 100, 0xFF0000, 1, 0, false);
    };
    auto price = StartProbe(Store, Series, {});
    auto* pane = dynamic_cast<TSignalSeries*>(price->Script().PlotList().SignalPlot()->ChartSeries());
    ASSERT_NE(pane, nullptr);
    // Everything the probe shows: its plots with their own marks, its base
    // lines as drawn, and its marks on the price pane.
    const auto shown = [&](const TScriptRun& run) {
        std::ostringstream text;
        text << run.Snapshot();
        const TBaseList& bases = run.Script().BaseList();
        for (int b = 0; b < bases.Count(); ++b) {
            const TBaseItem::TLook look = bases.Items(b)->Look();
            text << "look " << look.Value << " " << look.Color << " " << look.InvertColor << " " << look.Width << " "
                 << look.Style << " " << look.ValueVisible << look.Blink << look.Shown << " '" << look.Text << "' "
                 << look.TextVisible << " " << look.TextPos << " " << look.FontSize << "\n";
        }
        for (int bar = 0; bar < Series->Count(); ++bar)
            for (const TSignalInfo& m : pane->FuncMarks(run.Func.get(), bar))
                text << "mark " << bar << " " << m.FSignalName << " " << m.FMark << " " << m.FImage << "\n";
        return text.str();
    };
    const int last = Series->Count() - 1;
    for (const TCase& c : cases) {
        int tick = 1;
        const auto rule = [&](TProbe& f, int i) {
            TFunctionOutput& out = *f.Script();
            if (i < last) {
                if (c.Before) c.Before(out, i, f.Close(i));
            } else if (tick > 0) {
                c.Last(out, i, f.Close(i) + (tick == 1 ? 7 : -3), tick);
            }
        };
        // The repeat writes with other values (2), or writes nothing (0).
        for (int repeat : {2, 0}) {
            tick = 1;
            auto live = StartProbe(Store, Series, rule, plots, false, nullptr, price->Func.get());
            const std::string first = shown(*live);
            tick = repeat;
            ExecuteBar(*live->Func, last);
            auto reload = StartProbe(Store, Series, rule, plots, false, nullptr, price->Func.get());
            const std::string expected = shown(*reload);
            EXPECT_NE(first, expected) << c.Name << ": the row changes nothing between executions";
            EXPECT_EQ(shown(*live), expected) << c.Name << (repeat ? ", written again" : ", not written again");
            reload.reset();
            live.reset();  // before the price function goes
        }
    }
}

TEST_F(ScriptObjectTest, BaseLinesDrawThroughAValueLineToolOnThePanesAxis)
{
    TChartParent pane;
    TBaseList list;
    TBaseItem* undrawn = list.Add("A", 1, 0, 1, 0, false);
    EXPECT_EQ(undrawn->Base(), nullptr);
    undrawn->SetValue(5);  // nothing to move, no fault
    list.SetParentSeries(&pane.Parent);
    EXPECT_EQ(undrawn->Base(), nullptr);  // tools are made when a line is added

    TBaseItem item;
    item.SetBlink(true);
    item.SetParentSeries(&pane.Parent);
    item.CreateBase();
    ASSERT_NE(item.Base(), nullptr);
    EXPECT_TRUE(item.Base()->Blink());
    EXPECT_EQ(item.Base()->axis(), pane.Axis);
    item.SetBlink(false);

    TBaseItem* line = list.Add("기준", 20, 0x0000FF, 2, 2, true);
    ASSERT_NE(line->Base(), nullptr);
    EXPECT_EQ(line->Base()->Value(), 20);
    EXPECT_EQ(line->Base()->Pen.color, 0x0000FFu);
    EXPECT_EQ(line->Base()->Pen.width, 2);
    EXPECT_EQ(line->Base()->Pen.style, kit::PenStyle::Dash);
    EXPECT_TRUE(line->Base()->ValueVisible);
    EXPECT_FALSE(line->Base()->AllowDrag);
    line->SetStyle(9);
    EXPECT_EQ(line->Base()->Pen.style, kit::PenStyle::Solid);
}

// ---- legends --------------------------------------------------------------------

constexpr int kLegendTop = 20, kLegendLeft = 58;

// Lets the function draw its legends Calls times during one paint of its
// chart, with running corner points as the chart passes them; answers the
// top-left point after the paint.
QPoint DrawLegends(TScriptRun& Run, int Calls = 1)
{
    QPoint topLeft(kLegendLeft, kLegendTop), bottomLeft = topLeft, rightTop(700, kLegendTop), rightBottom(700, 300);
    kit::Chart& chart = Run.Pane.Widget;
    chart.onAfterDraw = [&](kit::Canvas&) {
        for (int k = 0; k < Calls; ++k)
            Run.Func->Draw(kLegendTop, 300, kLegendLeft, 700, topLeft, bottomLeft, rightTop, rightBottom);
    };
    chart.repaintChart();
    chart.snapshot();
    chart.onAfterDraw = nullptr;
    return topLeft;
}

// Four catalogue plots (one with an empty legend type, one with the title
// only); the last values are fixed.
void LegendCatalogue(TSetupChartItem& Item)
{
    Item.AddPlot("MA5", "LINE", 1)->LegendType = TLegendType{ltStrategy, ltTitle, ltValue};
    Item.AddPlot("VOL", "VOLUME", 1)->LegendType = TLegendType{};
    Item.AddPlot("AR", "AREA", 1)->LegendType = TLegendType{ltTitle, ltColorValue};
    Item.AddPlot("X", "LINE", 1);
    Item.AddPlot("Y", "LINE", 1)->LegendType = TLegendType{};
}

void LegendValues(TProbe& f, int)
{
    f.Plot(1234.4, f.FindPlot("MA5"), -1);
    f.Plot(500, f.FindPlot("VOL"), -1);
    f.Plot(-0.5, f.FindPlot("AR"), -1);
    f.Plot(7, f.FindPlot("X"), -1);
}

TEST_F(ScriptObjectTest, LegendsLineUpWithTheQuoteDecimalsAndTheChartsFontAndGap)
{
    TKivChart settings;
    settings.Prop().LegendGap = 10;
    QFont font = settings.Prop().LegendFont;
    font.setPointSize(14);
    settings.Prop().LegendFont = font;
    const kit::Font legendFont{font.family(), 14, false, 0};

    for (int digits : {0, 2}) {
        Series->Group()->SetValue(kQuoteFloat, digits);
        auto run = StartProbe(Store, Series, LegendValues, LegendCatalogue, false, &settings);
        const QPoint topLeft = DrawLegends(*run);
        const TPlotList& plots = run->Script().PlotList();
        struct TCase {
            const char* Name;
            const char* Text;
        };
        const TCase cases[] = {
            {"MA5", digits == 0 ? "probeMA5(1,234) " : "probeMA5(1,234.40) "},
            {"VOL", ""},  // nothing to show: not drawn, no room taken
            {"AR", "AR(-0.50) "},
            {"X", "X"},  // the title only
        };
        int x = kLegendLeft;
        for (const TCase& c : cases) {
            const TLegendTool* legend = plots.Find(c.Name)->Legend();
            ASSERT_NE(legend, nullptr) << c.Name;
            EXPECT_EQ(legend->Text().toStdString(), c.Text) << c.Name << " digits " << digits;
            if (*c.Text == 0) continue;
            EXPECT_EQ(legend->Shape().left, x) << c.Name;
            EXPECT_EQ(legend->Shape().top, kLegendTop) << c.Name;
            const QString trimmed = legend->Text().trimmed();
            const int width = kit::TextMetrics(legendFont).width(trimmed);
            ASSERT_NE(width, kit::TextMetrics(kit::Font{}).width(trimmed));  // the font shows in the width
            EXPECT_EQ(legend->Bounds().width(), width) << c.Name;
            x += width + 10;
        }
        EXPECT_EQ(topLeft.x(), x);
        EXPECT_GT(topLeft.y(), kLegendTop);
    }
}

TEST_F(ScriptObjectTest, LegendsOfLaterFunctionsContinueTheRowAndTheRowTakesOneLine)
{
    auto run = StartProbe(Store, Series, LegendValues, LegendCatalogue);
    const QPoint once = DrawLegends(*run);
    const QPoint twice = DrawLegends(*run, 2);
    EXPECT_EQ(twice.y(), once.y());
    EXPECT_EQ(twice.x() - once.x(), once.x() - kLegendLeft);
    // The second drawing starts where the first stopped.
    EXPECT_EQ(run->Script().PlotList().Find("MA5")->Legend()->Shape().left, once.x());

    // Outside a paint nothing is drawn and the points stay.
    QPoint topLeft(kLegendLeft, kLegendTop), other = topLeft;
    run->Func->Draw(kLegendTop, 300, kLegendLeft, 700, topLeft, other, other, other);
    EXPECT_EQ(topLeft, QPoint(kLegendLeft, kLegendTop));
}

TEST_F(ScriptObjectTest, ASingleLegendEntryShowsItsStrategyOnceAndTheOtherLegendsAreNotHit)
{
    auto run = StartProbe(Store, Series, LegendValues, LegendCatalogue);
    DrawLegends(*run);
    const TPlotList& plots = run->Script().PlotList();
    const QRect ar = plots.Find("AR")->Legend()->Bounds();
    ASSERT_FALSE(ar.isEmpty());
    run->Item->SingleLegend = true;
    DrawLegends(*run);
    EXPECT_EQ(plots.Find("MA5")->Legend()->Text().toStdString(), "probe");
    EXPECT_EQ(run->Item->Plots.Find("MA5")->LegendType, (TLegendType{ltStrategy}));
    for (const char* name : {"VOL", "AR", "X"}) {
        EXPECT_EQ(plots.Find(name)->Legend()->Text().toStdString(), "") << name;
        EXPECT_FALSE(run->Item->Plots.Find(name)->LegendType == (TLegendType{ltStrategy})) << name;
    }
    // A legend no longer shown is no longer hit where it was.
    EXPECT_FALSE(plots.Find("AR")->Legend()->Clicked(ar.center().x(), ar.center().y()));
}

TEST_F(ScriptObjectTest, LegendClicksReachTheHandlersOfThePlotList)
{
    auto run = StartProbe(Store, Series, LegendValues, LegendCatalogue);
    std::vector<std::string> calls;
    const auto handler = [&calls](const char* what) {
        return [&calls, what](TLegendTool* Sender, kit::MouseButton Button, const kit::ShiftState&, int, int) {
            const auto* plot = dynamic_cast<const TPlotItem*>(Sender->PlotItem);
            calls.push_back(std::string(what) + " " + (plot ? plot->ChartName() : "?") +
                            (Button == kit::MouseButton::Right ? " right" : "") +
                            (Sender->ownerAs<TSetupChartItem>() ? "" : " no entry"));
        };
    };
    TPlotList& plots = run->Script().PlotList();
    plots.SetOnClick(handler("click"));
    plots.SetOnDblClick(handler("double"));
    // A plot that shows its legend only later has the handlers too.
    run->Func->Body = [](TProbe& f, int i) {
        LegendValues(f, i);
        f.Plot(1, f.FindPlot("Y"), -1);
    };
    run->Item->Plots.Find("Y")->LegendType = TLegendType{ltTitle};
    run->Func->Reset();
    DrawLegends(*run);

    kit::Chart& chart = run->Pane.Widget;
    auto press = [&](const char* name, kit::MouseButton button, bool dbl) {
        const QRect r = plots.Find(name)->Legend()->Bounds();
        kit::MouseEvent e;
        e.action = kit::MouseAction::Down;
        e.button = button;
        e.shift.doubleClick = dbl;
        e.x = r.center().x();
        e.y = r.center().y();
        chart.dispatch(e);
    };
    press("AR", kit::MouseButton::Left, false);
    press("Y", kit::MouseButton::Right, false);
    press("MA5", kit::MouseButton::Left, true);
    const std::vector<std::string> expected = {"click AR", "click Y right", "click MA5", "double MA5"};
    EXPECT_EQ(calls, expected);

    // Beside the row, nothing is hit.
    calls.clear();
    kit::MouseEvent e;
    e.action = kit::MouseAction::Down;
    e.button = kit::MouseButton::Left;
    e.x = 650;
    e.y = kLegendTop + 2;
    chart.dispatch(e);
    EXPECT_TRUE(calls.empty());
}

// Every style, candles at a bar and spanning a week, coloured points, marks
// and a base line, over a full run and the real-time path.
void EveryStyle(TProbe& f, int i)
{
    const double c = f.Close(i);
    for (const char* name : {"C", "V", "A", "U", "UA", "P", "F", "LX", "B"}) f.Plot(c, f.FindPlot(name), -1);
    f.PlotCandle(f.Open(i), f.High(i), f.Low(i), c, f.FindPlot("D"), -1);
    f.PlotCandle(i - 1, f.High(i), i, f.Low(i), f.FindPlot("BX"), -1);
    f.Plot(f.Ma(f.Closes(), 5), f.FindPlot("MA"), -1);
    f.PlotEx(c, f.FindPlot("COL"), c > f.Open(i) ? 0x0000FF : 0xFF0000);
    f.PlotRange(f.High(i), f.Low(i), f.FindPlot("HL"), 0x00FF00);
    f.PlotCandle(f.Open(i), f.High(i), f.Low(i), c, f.FindPlot("K"), -1);
    f.PlotCandleEx(f.Open(i), f.High(i), f.Low(i), c, f.WeekBars(), 1, f.FindPlot("W"));
    if (c > f.Open(i))
        f.PlotBuy(f.FindPlot("S"), f.Low(i), 1, "B", -1);
    else
        f.PlotNotSellBuy(f.FindPlot("S"), -1);
    f.SetBaseLine("MID", c, clNone, -1, -1, false);
}

void EveryStyleCatalogue(TSetupChartItem& item)
{
    const std::pair<const char*, const char*> plots[] = {
        {"C", "LINE"},     {"V", "VOLUME"}, {"A", "AREA"},   {"U", "UPDOWN"}, {"UA", "UDAREA"}, {"P", "POINT"},
        {"F", "FASTLINE"}, {"LX", "LINEEX"}, {"D", "DARVAS"}, {"B", "UDVOL"},  {"BX", "BOX"},
        {"MA", "LINE"},    {"COL", "LINE"},  {"HL", "HIGHLOW"}, {"K", "CANDLE"}, {"W", "CANDLE"},  {"S", "SELLBUY"},
    };
    for (auto [name, style] : plots) item.AddPlot(name, style, 1);
}

std::unique_ptr<TScriptRun> StartEveryStyle(TKivChartQuote& Store, const TQuoteValuePtr& Series)
{
    return StartProbe(Store, Series, EveryStyle, EveryStyleCatalogue, true);
}

// The every-style function as a class of its own, for the harness.
class TEveryStyle : public TProbe {
public:
    static void RegClass(TSetupChartItem& Item) { Item.Strategy = "every style"; }
    static void RegSetup(TSetupChartItem& Item) { EveryStyleCatalogue(Item); }
    TEveryStyle()
    {
        Body = EveryStyle;
        UseWeek = true;
    }
};

const TFunctionClassInfo EveryStyleClass = MakeFunctionClass<TEveryStyle>("TEveryStyle");

// A faulty function: every execution, repeated bars too, moves its count on.
class TCounting : public TProbe {
public:
    static void RegSetup(TSetupChartItem& Item) { Item.AddPlot("N", "LINE", 1); }
    TCounting()
    {
        Body = [n = 0](TProbe& f, int) mutable { f.Plot(++n, f.FindPlot("N"), -1); };
    }
};

const TFunctionClassInfo CountingClass = MakeFunctionClass<TCounting>("TCounting");

TEST(ScriptObjectRun, TheHarnessChecksTheInvariantsThroughTheOutputObject)
{
    const std::vector<TBar> bars = RandomWalk(11, 60);
    EXPECT_EQ(CheckInvariants(&EveryStyleClass, bars, 1, 0, true, TOutputKind::Script), "");
    EXPECT_NE(CheckRepeat(&CountingClass, bars, 3, 1, 0, TOutputKind::Script), "");

    // The harness sees what the output object holds: every style's series.
    TKivChartQuote store;
    const TQuoteValuePtr series = MakeSeries(store, bars);
    auto run = StartFunction(&EveryStyleClass, store, series, {}, TOutputKind::Script);
    ASSERT_NE(run->Script(), nullptr);
    EXPECT_EQ(run->Output, nullptr);
    const std::string snapshot = run->Snapshot();
    for (const char* plot : {"plot C LINE", "plot V VOLUME", "plot A AREA", "plot U UPDOWN", "plot UA UDAREA",
                             "plot P POINT", "plot F FASTLINE", "plot LX LINEEX", "plot D DARVAS", "plot B UDVOL",
                             "plot BX BOX", "plot MA LINE", "plot COL LINE", "plot HL HIGHLOW", "plot K CANDLE",
                             "plot W CANDLE", "plot S SELLBUY", "base MID"})
        EXPECT_NE(snapshot.find(plot), std::string::npos) << plot;
    EXPECT_EQ(run->Snapshot(false).find("plot S SELLBUY"), std::string::npos);
    const kit::Series* close = run->Script()->PlotList().Find("C")->ChartSeries();
    ASSERT_EQ(close->count(), 60);
    EXPECT_EQ(close->y(59), bars.back().C);
}

TEST(ScriptObjectRun, AFunctionUsingEveryStyleKeepsTheRunInvariants)
{
    const std::vector<TBar> bars = RandomWalk(5, 60);

    // Reset after a tick-by-tick replay, and a second Reset, equal a new object.
    {
        TKivChartQuote store;
        const TQuoteValuePtr series = MakeSeries(store, {bars.begin(), bars.end() - 5});
        auto live = StartEveryStyle(store, series);
        std::vector<TBar> tail(bars.end() - 5, bars.end());
        for (const TBar& b : tail) {
            const std::vector<TBar> ticks = TicksOf(b);
            for (size_t k = 0; k < ticks.size(); ++k) {
                if (k == 0) {
                    series->AddOHLC(b.Date, b.Time, ticks[0].C, ticks[0].C, ticks[0].C, ticks[0].C, ticks[0].V, 0, 0);
                    live->Func->LastAdd(series->Count() - 1, {});
                } else {
                    series->Update(b.Date, b.Time, ticks[k].C, ticks[k].V, 0, 0);
                    live->Func->Execute(series->Count() - 1);
                }
            }
        }
        auto fresh = StartEveryStyle(store, series);
        const std::string expected = fresh->Snapshot();
        EXPECT_NE(expected.find("plot W CANDLE"), std::string::npos);
        live->Func->Reset();
        EXPECT_EQ(live->Snapshot(), expected);
        live->Func->Reset();
        EXPECT_EQ(live->Snapshot(), expected);
    }
    // The last bar executed three times equals once.
    {
        TKivChartQuote store;
        const TQuoteValuePtr series = MakeSeries(store, bars);
        auto repeated = StartEveryStyle(store, series);
        auto once = StartEveryStyle(store, series);
        for (int k = 0; k < 3; ++k) repeated->Func->Execute(series->Count() - 1);
        EXPECT_EQ(repeated->Snapshot(), once->Snapshot());
    }
    // The last bar updated from D1 to D2 equals D2 alone.
    {
        TKivChartQuote store;
        const TQuoteValuePtr series = MakeSeries(store, {bars.begin(), bars.end() - 1});
        const TBar& last = bars.back();
        const std::vector<TBar> ticks = TicksOf(last);
        series->AddOHLC(last.Date, last.Time, ticks[0].C, ticks[0].C, ticks[0].C, ticks[0].C, ticks[0].V, 0, 0);
        series->Update(last.Date, last.Time, ticks[1].C, ticks[1].V, 0, 0);
        auto updated = StartEveryStyle(store, series);
        series->Update(last.Date, last.Time, ticks[2].C, ticks[2].V, 0, 0);
        updated->Func->Execute(series->Count() - 1);
        series->Update(last.Date, last.Time, ticks[3].C, ticks[3].V, 0, 0);
        updated->Func->Execute(series->Count() - 1);
        auto direct = StartEveryStyle(store, series);
        EXPECT_EQ(updated->Snapshot(), direct->Snapshot());
    }
}

}  // namespace
