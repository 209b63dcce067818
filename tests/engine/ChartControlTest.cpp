// The chart control with its panes, factory and axis drawing, headless: a
// chart bound to a fixture series with the price function's catalogue entry
// and probe indicators from the catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>
#include <unistd.h>

#include "UKivChart.h"
#include "UKivChartSetup.h"
#include "UKivChartRegistry.h"
#include "UKivChartUtil.h"
#include "UKivFuncInter.h"
#include "UKivFuncObject.h"
#include "UKivScriptObject.h"
#include "UKivSignalSeries.h"
#include "func_harness.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "test_env.h"

using namespace kivtest;

namespace {

// A probe indicator: one value per bar from the bound series (close minus
// Offset, or the volume), counting its runs.
class TProbeBase : public TObjectFunction {
public:
    // Counters that let a test tell a full recompute (Resets, together with the Executes it
    // triggers) from a last-bar pass (Executes only) and from a bar appended at the edge
    // (LastAdds); Values holds one result per executed bar, indexed by bar.
    int Resets = 0, Executes = 0, LastAdds = 0;
    std::vector<double> Values;

    // Each probe picks which value bar i yields; Execute stores it at index i, so the probes
    // differ only here and in their catalogue registration.
    virtual double ValueAt(int i) const = 0;
    // Counts first, then lets the base reset and re-executes, so after Reset the Values vector is
    // rebuilt from the series as it stands now.
    void Reset() override
    {
        ++Resets;
        TObjectFunction::Reset();
        ReExecute();
    }
    // Values is dropped with the base's data so no result of an earlier series survives a clear.
    void Clear() override
    {
        TObjectFunction::Clear();
        Values.clear();
    }
    // Counted before the base runs: a tick inside the last bar must leave this at 0, and each bar
    // opened at the right edge adds one.
    void LastAdd(int aIndex, const std::vector<std::string>& Keys) override
    {
        ++LastAdds;
        TObjectFunction::LastAdd(aIndex, Keys);
    }
    // Resizing to aIndex + 1 makes room for a new bar and, when an earlier bar is executed, drops
    // every value after it; running the last bar again (a tick) keeps the size, e.g. 300 bars stay
    // 300 and only Values[299] is rewritten.
    void Execute(int aIndex) override
    {
        ++Executes;
        TObjectFunction::Execute(aIndex);
        Values.resize(static_cast<std::size_t>(aIndex) + 1);
        Values[static_cast<std::size_t>(aIndex)] = ValueAt(aIndex);
    }
    // Only widens the bounds passed in, over the part of the range that has values: the start is
    // clamped to 0 and the end to the last stored value, so a range past the data leaves min, max
    // and both positions untouched.
    void FindYMinMax(int aStartPos, int aEndPos, int& aMinPos, int& aMaxPos, double& aMinValue,
                     double& aMaxValue) override
    {
        // For example a range of -5..1000 over 300 values visits bars 0..299 only.
        for (int i = std::max(0, aStartPos); i <= aEndPos && i < static_cast<int>(Values.size()); ++i) {
            const double v = Values[static_cast<std::size_t>(i)];
            // Strict comparisons keep the first bar of a tie as the position.
            if (v < aMinValue) aMinValue = v, aMinPos = i;
            if (v > aMaxValue) aMaxValue = v, aMaxPos = i;
        }
    }
};

// A csChart entry, so it gets a pane of its own below the price pane, as "PROBE_LINE" in the pane
// strings.
class TProbeLine : public TProbeBase {
public:
    // The strategy name is what Chart->Add, Find and AutoStrategy look up; the band type decides
    // which pane the indicator lands in.
    static void RegClass(TSetupChartItem& Item)
    {
        Item.Section = "시험";
        Item.Strategy = "PROBE_LINE";
        Item.BandType = csChart;
    }
    // The variable's default of 10000 is the same constant ValueAt subtracts.
    static void RegSetup(TSetupChartItem& Item) { Item.AddVar("OFFSET", TSetupValue(10000)); }
    // The tick test sets the last price to 20000, so this reads 20000 - 10000 = 10000 there.
    double ValueAt(int i) const override { return (*FC)[i] - 10000; }
};

// A csVolume entry: it opens the volume pane, and later volume indicators such as VMA join that
// pane.
class TProbeVolume : public TProbeBase {
public:
    static void RegClass(TSetupChartItem& Item)
    {
        Item.Section = "시험";
        Item.Strategy = "PROBE_VOL";
        Item.BandType = csVolume;
        // Three modes, so AutoStrategy on this entry steps through modes 0, 1, 2 and then wraps or
        // removes.
        Item.AddMode("하나", "");
        Item.AddMode("둘", "");
        Item.AddMode("셋", "");
    }
    static void RegSetup(TSetupChartItem&) {}
    double ValueAt(int i) const override { return (*FV)[i]; }
};

// A csCandle entry: it joins the pane of the price entry, giving "가격,PROBE_PRICE" as the first
// pane.
class TProbePrice : public TProbeBase {
public:
    static void RegClass(TSetupChartItem& Item)
    {
        Item.Section = "시험";
        Item.Strategy = "PROBE_PRICE";
        Item.BandType = csCandle;
    }
    static void RegSetup(TSetupChartItem&) {}
    double ValueAt(int i) const override { return (*FC)[i]; }
};

// Refuses every chart.
class TProbeRefused : public TProbeLine {
public:
    // Reuses the line probe's registration and only renames it, so it is a separate catalogue
    // entry with the same band type.
    static void RegClass(TSetupChartItem& Item)
    {
        TProbeLine::RegClass(Item);
        Item.Strategy = "PROBE_REFUSED";
    }
    // Refuses whatever series and period it is given; the chart then adds nothing and hands this
    // text to OnRefuseStrategy.
    static bool CheckStrategy(TQuoteValue*, int, int, std::string& Refusal)
    {
        Refusal = "시험 차트에서만 사용 가능합니다.";
        return false;
    }
};

// Namespace-scope objects, so the pointers the catalogue keeps at MakeCatalogue stay valid for the
// whole run.
const TFunctionClassInfo ProbeLineClass = MakeFunctionClass<TProbeLine>("TProbeLine");
const TFunctionClassInfo ProbeVolumeClass = MakeFunctionClass<TProbeVolume>("TProbeVolume");
const TFunctionClassInfo ProbePriceClass = MakeFunctionClass<TProbePrice>("TProbePrice");
const TFunctionClassInfo ProbeRefusedClass = MakeFunctionClass<TProbeRefused>("TProbeRefused");

// The day group of a catalogue with the probes added.
std::unique_ptr<TKivChartSetup> MakeCatalogue()
{
    // A fresh catalogue per fixture, so the modes and settings one test changes do not reach the
    // next.
    auto setup = std::make_unique<TKivChartSetup>();
    // Group 1 is the day group the charts of these tests use (period 1).
    TSetupChartGroup* day = setup->GetSetupGroup(1);
    for (TFunctionClass c : {&ProbeLineClass, &ProbeVolumeClass, &ProbePriceClass, &ProbeRefusedClass})
        day->ChartSetup().Add(c);
    return setup;
}

// Null for a null item and for a function of another class, so an ASSERT_NE on the result also
// catches a lookup of the wrong entry.
template <class T> T* ProbeOf(TSubChartItem* sub)
{
    return sub ? dynamic_cast<T*>(sub->Func()) : nullptr;
}

// The output object of an indicator's function.
TKivScriptObject* OutputOf(TSubChartItem* sub)
{
    // Either cast failing, or a null item, gives null.
    auto* func = sub ? dynamic_cast<TInterFunction*>(sub->Func()) : nullptr;
    return func ? dynamic_cast<TKivScriptObject*>(func->Script()) : nullptr;
}

// The chart series of an indicator's plot Name.
kit::Series* PlotSeriesOf(TSubChartItem* sub, const char* Name)
{
    // Each step is null-checked, so an indicator without an output object or without the named
    // plot gives null.
    TKivScriptObject* output = OutputOf(sub);
    TPlotItem* plot = output ? output->PlotList().Find(Name) : nullptr;
    return plot ? plot->ChartSeries() : nullptr;
}

// The marks of Func on a price signal series: (signal name, bar, kind).
std::set<std::tuple<std::string, int, int>> MarksOf(const TSignalSeries& Signal, const TChartFunction* Func, int Bars)
{
    // A set, so the comparison ignores the order of marks and collapses a mark listed twice on one
    // bar.
    std::set<std::tuple<std::string, int, int>> out;
    // Bars without a signal list are skipped; only marks whose FFunc is the given function pointer
    // count, so marks of other indicators on the same series stay out.
    for (int bar = 0; bar < Bars; ++bar)
        if (const TSignalList* list = Signal.List(bar))
            for (int i = 0; i < list->Count(); ++i)
                if (const TSignalInfo* info = list->Items(i); info->FFunc == Func)
                    out.emplace(info->FSignalName, bar, info->FSellBuy);
    return out;
}

// What the chart reported to its host through the three callbacks, in call order.
struct Events {
    std::vector<std::string> Added, Deleted, Refused;
};

// Each test builds a store, a chart and a series; the chart reads its catalogue from Setup.
class ChartFixture : public ::testing::Test {
protected:
    TKivChartQuote Store;
    // Built per fixture instance, so each test starts from the catalogue as MakeCatalogue leaves
    // it.
    std::unique_ptr<TKivChartSetup> Setup = MakeCatalogue();
    std::unique_ptr<TKivChart> Chart;
    TQuoteValuePtr Series;
    Events Log;
    int Builds = 0;

    // The code 100000 + ++Builds (100001 for the first build, 100002 for the next) gives every
    // build a new series in the same store instead of an earlier one.
    void Build(int Bars, bool FirstAdd = false)
    {
        // Every build gets a series of its own code.
        Series = MakeSeries(Store, RandomWalk(7, Bars), 1, 0, std::to_string(100000 + ++Builds));
        // Replacing the pointer destroys the chart of the previous build.
        Chart = MakeChart();
        // FirstAdd is set before any indicator is added, since it decides where each new pane
        // goes.
        Chart->Prop().FirstAdd = FirstAdd;
        Chart->SetQuoteValue(Series);
    }
    // Shared by Build and the reload test, so a chart made either way reports into the same Log.
    std::unique_ptr<TKivChart> MakeChart()
    {
        auto chart = std::make_unique<TKivChart>();
        chart->resize(1110, 600);
        chart->SetQuote(&Store);
        chart->SetSetup(Setup.get());
        // Recorded as strategy/mode, e.g. "VMA/0".
        chart->OnAddStrategy = [this](void*, TChartType, const std::string& s, int m) {
            Log.Added.push_back(s + "/" + std::to_string(m));
        };
        chart->OnDelStrategy = [this](void*, TChartType, const std::string& s, int) { Log.Deleted.push_back(s); };
        chart->OnRefuseStrategy = [this](void*, const std::string& Text) { Log.Refused.push_back(Text); };
        return chart;
    }
    // The price placeholder, a price probe, a line probe and a volume probe.
    void AddStandard()
    {
        ASSERT_NE(Chart->Add(ctChart, "가격", -1), nullptr);
        ASSERT_NE(Chart->Add(ctChart, "PROBE_PRICE", -1), nullptr);
        ASSERT_NE(Chart->Add(ctChart, "PROBE_LINE", -1), nullptr);
        ASSERT_NE(Chart->Add(ctChart, "PROBE_VOL", -1), nullptr);
    }
    // Strategies of every pane, top to bottom: "가격,PROBE_PRICE|PROBE_LINE|...".
    std::string Panes() const
    {
        // Panes are joined with "|" and the indicators of a pane with ",", top pane first.
        std::string out;
        TChartGroup& group = Chart->ChartGroup();
        for (int i = 0; i < group.Count(); ++i) {
            if (i) out += "|";
            for (int j = 0; j < group.Items(i)->SubChart().Count(); ++j)
                out += (j ? "," : "") + group.Items(i)->SubChart().Items(j)->Strategy;
        }
        return out;
    }
    // Each pane's vertical start and end as the chart keeps them, on the 0..100 scale the tests
    // compare against.
    std::vector<std::pair<double, double>> Extents() const
    {
        std::vector<std::pair<double, double>> out;
        TChartGroup& group = Chart->ChartGroup();
        for (int i = 0; i < group.Count(); ++i)
            out.emplace_back(group.Items(i)->VertStart(), group.Items(i)->VertEnd());
        return out;
    }
    // A full update for the bound series, with no extra keys.
    void Update() { Chart->ChartUpdate(Series->Key(), {}); }
};

TEST_F(ChartFixture, PanesFollowTheBandTypesAndTheSettings)
{
    Build(300);
    AddStandard();
    Update();
    EXPECT_EQ(Panes(), "가격,PROBE_PRICE|PROBE_LINE|PROBE_VOL");
    TChartSetupBands* bands = Chart->Prop().CurrentBands();
    EXPECT_EQ(bands->CandlePos, 0);
    EXPECT_EQ(bands->VolumePos, 2);
    // The price pane takes three shares of five.
    using E = std::vector<std::pair<double, double>>;
    // Three shares of five give the price pane 0..60 and each of the other two panes 20, i.e.
    // 60..80 and 80..100.
    EXPECT_EQ(Extents(), (E{{0, 60}, {60, 80}, {80, 100}}));
    // A second volume indicator joins the volume pane; a Single entry is refused.
    EXPECT_NE(Chart->Add(ctChart, "VMA", -1), nullptr);
    EXPECT_EQ(Chart->ChartGroup().Items(2)->SubChart().Count(), 2);
    // The price entry may appear once, so a second add gives null; an unknown name gives null too,
    // and neither reaches OnRefuseStrategy.
    EXPECT_EQ(Chart->Add(ctChart, "가격", -1), nullptr);
    EXPECT_EQ(Chart->Add(ctChart, "없는지표", -1), nullptr);
    EXPECT_TRUE(Log.Refused.empty());
    // A class that refuses the chart adds nothing; its text goes to the host.
    EXPECT_EQ(Chart->Add(ctChart, "PROBE_REFUSED", -1), nullptr);
    EXPECT_EQ(Log.Refused, (std::vector<std::string>{"시험 차트에서만 사용 가능합니다."}));
    EXPECT_EQ(Log.Added, (std::vector<std::string>{"가격/0", "PROBE_PRICE/0", "PROBE_LINE/0", "PROBE_VOL/0", "VMA/0"}));
}

TEST_F(ChartFixture, FirstAddInsertsAtTheTopAndKeepsPositions)
{
    // With FirstAdd each new pane goes to the top, so the add order is reversed in the pane
    // string.
    Build(50, true);
    AddStandard();
    EXPECT_EQ(Panes(), "PROBE_VOL|PROBE_LINE|가격,PROBE_PRICE");
    TChartSetupBands* bands = Chart->Prop().CurrentBands();
    EXPECT_EQ(bands->CandlePos, 2);
    EXPECT_EQ(bands->VolumePos, 0);
    // Closing the top pane moves both positions up; closing the price pane clears it.
    Chart->ChartGroup().DeleteItem(Chart->ChartGroup().Items(0));
    EXPECT_EQ(bands->VolumePos, -1);
    EXPECT_EQ(bands->CandlePos, 1);
    // Items(1) is now the price pane, so CandlePos is cleared as well.
    Chart->ChartGroup().DeleteItem(Chart->ChartGroup().Items(1));
    EXPECT_EQ(bands->CandlePos, -1);
    EXPECT_EQ(Panes(), "PROBE_LINE");
    EXPECT_EQ(bands->Count(), 1);
    // The pane group reports every indicator of a closed pane.
    EXPECT_EQ(Log.Deleted, (std::vector<std::string>{"PROBE_VOL", "가격", "PROBE_PRICE"}));
}

TEST_F(ChartFixture, VerticalRangesComeFromTheFunctionsInView)
{
    Build(500);
    AddStandard();
    Update();
    TChartGroup& group = Chart->ChartGroup();
    auto* line = ProbeOf<TProbeLine>(group.Find(ctChart, "PROBE_LINE"));
    ASSERT_NE(line, nullptr);
    // View 200 of 500: bars 301..499 (first = round(300 - 0.5) + 1).
    EXPECT_DOUBLE_EQ(Chart->bottomAxis().minimum(), 299.5);
    EXPECT_DOUBLE_EQ(Chart->bottomAxis().maximum(), 500);
    // Values from index 300 on are the bars in view; the pane's axis must span exactly their
    // minimum and maximum, the offsets being kept apart in pixels.
    const auto first = line->Values.begin() + 300, last = line->Values.end();
    const kit::Axis* axis = group.Items(1)->RightAxis();
    EXPECT_DOUBLE_EQ(axis->minimum(), *std::min_element(first, last));
    EXPECT_DOUBLE_EQ(axis->maximum(), *std::max_element(first, last));
    // Offsets: price pane 36/18, inverted 18/36, others 18/5.
    EXPECT_EQ(group.Items(0)->RightAxis()->maximumOffset(), 36);
    EXPECT_EQ(group.Items(0)->RightAxis()->minimumOffset(), 18);
    EXPECT_EQ(axis->maximumOffset(), 18);
    EXPECT_EQ(axis->minimumOffset(), 5);
    // Inverting swaps which end gets the larger offset; FindYMinMax is called so the offsets are
    // laid out again.
    group.Invert();
    group.FindYMinMax();
    EXPECT_EQ(group.Items(0)->RightAxis()->maximumOffset(), 18);
    EXPECT_EQ(group.Items(0)->RightAxis()->minimumOffset(), 36);
    // A pane whose functions have no data keeps its axis.
    TChartItem* price = group.Items(0);
    // The bottom axis is moved past the data, so FindYMinMax finds no value and the 1..2 set just
    // before must stay.
    price->RightAxis()->setMinMax(1, 2);
    Chart->bottomAxis().setMinMax(10000, 10010);
    price->FindYMinMax();
    EXPECT_DOUBLE_EQ(price->RightAxis()->minimum(), 1);
}

// The track, scroll and stored view count a full update is expected to leave for a given number of
// bars.
struct UpdateCase {
    int Bars;
    int TrackMin, TrackMax, TrackPos;
    int ScrollPage, ScrollPos;
    int StoredView;
};

TEST_F(ChartFixture, ChartUpdateSetsTrackAndScroll)
{
    // With 500 bars the view of 200 sits at the right end: scroll position 500 - 200 = 300.
    const UpdateCase cases[] = {
        {15, 1, 15, 15, 15, 0, 200},   // fewer bars than the view: the view count is not stored
        {500, 20, 500, 200, 200, 300, 200},
    };
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.Bars);
        Build(c.Bars);
        AddStandard();
        Update();
        const TChartBar& bar = Chart->ChartBar();
        EXPECT_EQ(bar.Track().Min, c.TrackMin);
        EXPECT_EQ(bar.Track().Max, c.TrackMax);
        EXPECT_EQ(bar.Track().Position, c.TrackPos);
        EXPECT_EQ(bar.Track().Tag, 0);
        EXPECT_EQ(bar.Scroll().Min, 1);
        EXPECT_EQ(bar.Scroll().Max, c.Bars);
        EXPECT_EQ(bar.Scroll().PageSize, c.ScrollPage);
        EXPECT_EQ(bar.Scroll().Position, c.ScrollPos);
        EXPECT_EQ(Chart->Prop().CurrentProp()->ViewCount(), c.StoredView);
        // A full update with controls leaves Changed false and takes Today from the last bar's
        // date.
        EXPECT_FALSE(Chart->Prop().Changed);
        EXPECT_EQ(Chart->Prop().Today, Series->Date().back());
    }
}

// Without controls a full update only stops auto-scroll: the functions are not reset and Changed
// stays true.
TEST_F(ChartFixture, ChartUpdateWithoutControlsOnlyStops)
{
    Build(100);
    AddStandard();
    Chart->ChartBar().SetHasControls(false);
    Chart->ChartBar().SetAutoScroll(true);
    auto* line = ProbeOf<TProbeLine>(Chart->ChartGroup().Find(ctChart, "PROBE_LINE"));
    const int resets = line->Resets;
    Update();
    EXPECT_FALSE(Chart->ChartBar().AutoScroll());
    EXPECT_EQ(line->Resets, resets);
    EXPECT_TRUE(Chart->Prop().Changed);
}

TEST_F(ChartFixture, TicksExecuteTheLastBarOnlyAndTheViewFollowsTheRightEdge)
{
    Build(300);
    AddStandard();
    Update();
    TChartGroup& group = Chart->ChartGroup();
    auto* line = ProbeOf<TProbeLine>(group.Find(ctChart, "PROBE_LINE"));
    auto* vol = ProbeOf<TProbeVolume>(group.Find(ctChart, "PROBE_VOL"));
    const int resets = line->Resets, executes = line->Executes;
    const std::string lastDate = Series->Date().back();
    const std::string lastTime = Series->Time().back();

    // A tick inside the last bar: every pass over the panes executes the
    // last bar of each function once and adds no bar (the pane group's pass
    // answers that no bar was added; the chart's makes one such pass).
    Series->UpdatePrice(lastDate, lastTime, 20000, 1e9, 0, 0);
    // The pane group's pass alone executes the last bar once and answers false, no bar added; the
    // chart's pass below runs one more.
    EXPECT_FALSE(group.LastUpdate(Series->Key(), {}));
    EXPECT_EQ(line->Executes, executes + 1);
    Chart->ChartLastUpdate(Series->Key(), {});
    EXPECT_EQ(line->Executes, executes + 2);
    EXPECT_EQ(line->Resets, resets);
    EXPECT_EQ(line->LastAdds, 0);
    EXPECT_DOUBLE_EQ(line->Values.back(), 10000);
    EXPECT_DOUBLE_EQ(group.Items(1)->RightAxis()->maximum(), 10000);
    // The volume probe's index stays on bar 299, the last of 300, since no bar was added.
    EXPECT_EQ(vol->Index(), 299);

    // A bar that opens at the right edge: LastAdd, and the view moves one bar on.
    Series->AddOHLC("20300101", "00000000", 1, 2, 1, 2, 5, 0, 0);
    Chart->ChartLastUpdate(Series->Key(), {});
    EXPECT_EQ(line->LastAdds, 1);
    EXPECT_EQ(line->Resets, resets);
    EXPECT_EQ(Chart->ChartBar().Scroll().Max, 301);
    EXPECT_EQ(Chart->ChartBar().Scroll().Position, 101);
    EXPECT_DOUBLE_EQ(Chart->bottomAxis().minimum(), 100.5);
    EXPECT_DOUBLE_EQ(Chart->bottomAxis().maximum(), 301);
    EXPECT_EQ(Chart->Prop().Today, "20300101");

    // Scrolled back, a new bar only extends the scroll range.
    Chart->ChartBar().ScrollTo(50);
    Series->AddOHLC("20300102", "00000000", 1, 2, 1, 2, 5, 0, 0);
    Chart->ChartLastUpdate(Series->Key(), {});
    EXPECT_EQ(Chart->ChartBar().Scroll().Max, 302);
    EXPECT_EQ(Chart->ChartBar().Scroll().Position, 50);
    EXPECT_DOUBLE_EQ(Chart->bottomAxis().minimum(), 49.5);
    EXPECT_EQ(line->LastAdds, 2);
    // The functions still run on the new bar out of view: 302 values and 302 points.
    EXPECT_EQ(static_cast<int>(line->Values.size()), 302);
    EXPECT_EQ(Chart->ChartGroup().Items(1)->SubChart().Items(0)->PointCount(), 302);
}

TEST_F(ChartFixture, AutoStrategyCyclesModesOrRemoves)
{
    Build(40);
    // The catalogue is searched by the exact name, the chart without regard to case.
    EXPECT_EQ(Chart->AutoStrategy(ctChart, "probe_vol", false), -1);
    EXPECT_EQ(Chart->AutoStrategy(ctChart, "PROBE_VOL", false), 0);  // added
    TSubChartItem* sub = Chart->ChartGroup().Find(ctChart, "PROBE_VOL");
    ASSERT_NE(sub, nullptr);
    auto* probe = ProbeOf<TProbeVolume>(sub);
    int resets = probe->Resets;
    std::vector<int> results;
    // Now the chart finds the indicator case-insensitively; each call steps the mode 1, 2, 0, 1
    // and resets the function once.
    for (int i = 0; i < 4; ++i) results.push_back(Chart->AutoStrategy(ctChart, "probe_vol", false));
    EXPECT_EQ(results, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(probe->Resets, resets + 4);
    // With the flag set, stepping past the last mode removes the indicator instead of wrapping:
    // from 1 to 2, then gone (-1).
    EXPECT_EQ(Chart->AutoStrategy(ctChart, "PROBE_VOL", true), 2);
    EXPECT_EQ(Chart->AutoStrategy(ctChart, "PROBE_VOL", true), -1);  // removed from the last mode
    EXPECT_EQ(Chart->ChartGroup().Count(), 0);
    // An entry without modes is removed on the second click; a refused one gives -1.
    EXPECT_EQ(Chart->AutoStrategy(ctChart, "PROBE_LINE", false), 0);
    EXPECT_EQ(Chart->AutoStrategy(ctChart, "PROBE_LINE", false), -1);
    EXPECT_EQ(Chart->AutoStrategy(ctChart, "PROBE_REFUSED", false), -1);
    // Removals by AutoStrategy do not call OnDelStrategy.
    EXPECT_TRUE(Log.Deleted.empty());
    // The catalogue entry keeps its mode whatever the chart does.
    EXPECT_EQ(Setup->GetSetupGroup(1)->ChartSetup().Find("PROBE_VOL")->Mode(), 0);
    // Add with a mode sets it on the chart's copy only.
    TSubChartItem* moded = Chart->Add(ctChart, "PROBE_VOL", 2);
    ASSERT_NE(moded, nullptr);
    EXPECT_EQ(moded->SetupItem()->Mode(), 2);
    EXPECT_EQ(Setup->GetSetupGroup(1)->ChartSetup().Find("PROBE_VOL")->Mode(), 0);
}

// The settings' moving-average list and the chart's "MA" indicators: the
// list is filled from the chart, and written back to the indicators it was
// filled from, to new ones and by removing them; the chart keeps which entry
// goes with which indicator, also for one added by the list.
TEST_F(ChartFixture, TheMovingAverageListGoesBackToTheIndicatorsItCameFrom)
{
    Build(120);
    AddStandard();
    std::vector<TSubChartItem*> shown;
    for (int i = 0; i < 3; ++i)
        shown.push_back(Chart->Add(ctChart, "MA", -1));
    ASSERT_EQ(std::count(shown.begin(), shown.end(), nullptr), 0);
    // The second MA gets PERIOD 21 so the list can be checked for carrying each indicator's own
    // settings.
    shown[1]->SetupItem()->SetVar("PERIOD", TSetupValue(21));
    TChartGroup& group = Chart->ChartGroup();
    TSetupChartItems& list = Chart->Prop().CurrentProp()->CandleMA();
    const auto averages = [&group] {
        std::vector<TSubChartItem*> out;
        for (TSubChartItem* sub : group.SubItems())
            if (sub->Strategy == "MA")
                out.push_back(sub);
        return out;
    };

    // The list always has 20 entries; the first three are active and follow the chart's three MAs
    // in order.
    group.ChangeCandleMA();
    ASSERT_EQ(list.Count(), 20);
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.Items(i)->Active, i < 3) << i;
    EXPECT_EQ(list.Items(1)->GetVar("PERIOD").AsInteger(), 21);

    // Entry 0 changes its indicator, entry 1 removes its, entry 5 adds one.
    list.Items(0)->SetVar("PERIOD", TSetupValue(33));
    list.Items(1)->Active = false;
    list.Items(5)->Active = true;
    list.Items(5)->SetVar("PERIOD", TSetupValue(77));
    Log.Added.clear();
    // Entry 0 writes into shown[0], entry 1 removes shown[1], and entry 5 adds a new MA, which
    // comes last; only that add reaches OnAddStrategy.
    group.UpdateCandleMA();
    std::vector<TSubChartItem*> now = averages();
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0], shown[0]);
    EXPECT_EQ(shown[0]->SetupItem()->GetVar("PERIOD").AsInteger(), 33);
    EXPECT_EQ(now[1], shown[2]);
    EXPECT_EQ(now[2]->SetupItem()->GetVar("PERIOD").AsInteger(), 77);
    EXPECT_EQ(Log.Added, (std::vector<std::string>{"MA/0"}));

    // Written back again, the entry that added an indicator changes that one.
    list.Items(5)->SetVar("PERIOD", TSetupValue(78));
    // The entry that added the indicator is now tied to it, so a second write changes it and adds
    // nothing.
    group.UpdateCandleMA();
    EXPECT_EQ(averages(), now);
    EXPECT_EQ(now[2]->SetupItem()->GetVar("PERIOD").AsInteger(), 78);
    EXPECT_EQ(Log.Added.size(), 1u);

    // An indicator removed meanwhile is not written to: its entry adds a new one.
    Chart->Delete(now[2]);
    group.UpdateCandleMA();
    const std::vector<TSubChartItem*> last = averages();
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[2]->SetupItem()->GetVar("PERIOD").AsInteger(), 78);
    EXPECT_EQ(Log.Added.size(), 2u);
}

TEST_F(ChartFixture, DeleteFiresAlsoForAnAbsentStrategy)
{
    Build(40);
    AddStandard();
    // OnDelStrategy fires with the name even when the chart has no such indicator.
    Chart->Delete(ctChart, "없는지표");
    Chart->Delete(ctChart, "PROBE_LINE");
    EXPECT_EQ(Log.Deleted, (std::vector<std::string>{"없는지표", "PROBE_LINE"}));
    EXPECT_EQ(Panes(), "가격,PROBE_PRICE|PROBE_VOL");
    TSubChartItem* price = Chart->ChartGroup().Find(ctChart, "PROBE_PRICE");
    TSetupChartItem* entry = price->SetupItem();
    // SubItemOf maps a setup entry back to the indicator that was made from it.
    EXPECT_EQ(Chart->ChartGroup().SubItemOf(entry), price);
    // Deleting by entry removes it from the pane and from the stored band, which keeps one entry.
    Chart->Delete(*entry);
    EXPECT_EQ(Panes(), "가격|PROBE_VOL");
    EXPECT_EQ(Chart->Prop().CurrentBands()->Items(0)->ChartSetup().Count(), 1);
}

TEST_F(ChartFixture, SavedLayoutReloadsToTheSamePanes)
{
    Build(120);
    // CandleFront puts the price series last among the chart's series, so it draws over the rest
    // of its pane.
    Chart->Prop().CandleFront = true;
    AddStandard();
    ASSERT_NE(Chart->Add(ctSignal, Setup->GetSetupGroup(1)->SignalSetup().Items(0)->Strategy, -1), nullptr);
    Update();
    const std::string panes = Panes();
    const auto extents = Extents();
    // The price series is drawn last (over everything of the price pane).
    TSubChartItem* price = Chart->ChartGroup().Find(ctChart, "가격");
    EXPECT_NE(dynamic_cast<kit::CandleSeries*>(price->MainSeries()), nullptr);
    EXPECT_EQ(Chart->seriesIndex(price->MainSeries()), Chart->seriesCount() - 1);

    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("CHART");
    Chart->Save(node);

    std::unique_ptr<TKivChart> again = MakeChart();
    // Load returns 0 on success here; the series is bound, the chart reset and updated before the
    // panes are compared.
    EXPECT_EQ(again->Load(node), 0);
    again->SetQuoteValue(Series);
    again->Reset();
    again->ChartUpdate(Series->Key(), {});
    // Swapped so Panes and Extents read the reloaded chart; the first chart is destroyed with the
    // fixture.
    std::swap(Chart, again);
    EXPECT_EQ(Panes(), panes);
    EXPECT_EQ(Extents(), extents);
    EXPECT_EQ(Chart->Prop().CurrentBands()->CandlePos, 0);
    EXPECT_EQ(Chart->Prop().CurrentBands()->VolumePos, 2);
    price = Chart->ChartGroup().Find(ctChart, "가격");
    EXPECT_EQ(Chart->seriesIndex(price->MainSeries()), Chart->seriesCount() - 1);
    auto* line = ProbeOf<TProbeLine>(Chart->ChartGroup().Find(ctChart, "PROBE_LINE"));
    ASSERT_NE(line, nullptr);
    // The reloaded line probe ran over all 120 bars of the shared series.
    EXPECT_EQ(static_cast<int>(line->Values.size()), 120);
}

TEST_F(ChartFixture, ResetSkipsBandsWithOnlySignals)
{
    Build(60);
    // A stored band that holds only a signal system comes first.
    TChartSetupBands* bands = Chart->Prop().CurrentBands();
    // A stored band holding only a signal system, placed before the bands AddStandard adds, giving
    // four bands.
    ASSERT_NE(bands->Add(false)->Add(*Setup->GetSetupGroup(1)->SignalSetup().Items(0)), nullptr);
    AddStandard();
    ASSERT_EQ(bands->Count(), 4);
    Chart->Reset();
    EXPECT_EQ(Panes(), "가격,PROBE_PRICE|PROBE_LINE|PROBE_VOL");
    // Positions are band indexes: a volume indicator still finds the volume pane.
    EXPECT_EQ(bands->CandlePos, 1);
    EXPECT_EQ(bands->VolumePos, 3);
    ASSERT_NE(Chart->Add(ctChart, "VMA", -1), nullptr);
    EXPECT_EQ(Panes(), "가격,PROBE_PRICE|PROBE_LINE|PROBE_VOL,VMA");
}

TEST_F(ChartFixture, RealFunctionsPlotIntoTheirPanes)
{
    Build(300);
    // The script lines are set on the catalogue entry before Add, so the chart's copy carries them
    // to the function's output object.
    Setup->GetSetupGroup(1)->ChartSetup().Find("MA")->Source = {"line 1", "line 2"};
    TSubChartItem* price = Chart->Add(ctChart, "가격", -1);
    TSubChartItem* ma = Chart->Add(ctChart, "MA", -1);
    TSubChartItem* volume = Chart->Add(ctChart, "거래량", -1);
    ASSERT_TRUE(price && ma && volume);
    Update();
    EXPECT_EQ(Panes(), "가격,MA|거래량");
    // The function's output object holds the entry's script lines.
    EXPECT_EQ(OutputOf(ma)->Script(), ma->SetupItem()->Source);
    EXPECT_TRUE(OutputOf(ma)->Debug());
    TChartGroup& group = Chart->ChartGroup();
    kit::Axis* priceAxis = group.Items(0)->RightAxis();
    kit::Axis* volumeAxis = group.Items(1)->RightAxis();

    auto* candles = dynamic_cast<kit::CandleSeries*>(PlotSeriesOf(price, "가격"));
    kit::Series* average = PlotSeriesOf(ma, "MA_5");
    kit::Series* bars = PlotSeriesOf(volume, "거래량");
    ASSERT_TRUE(candles && average && bars);
    // The plots are series of the chart, on their pane's axis.
    for (kit::Series* s : {static_cast<kit::Series*>(candles), average, bars}) {
        EXPECT_GE(Chart->seriesIndex(s), 0);
        EXPECT_EQ(s->chart(), Chart.get());
    }
    EXPECT_EQ(candles->vertAxis(), priceAxis);
    EXPECT_EQ(average->vertAxis(), priceAxis);
    EXPECT_EQ(bars->vertAxis(), volumeAxis);
    ASSERT_EQ(candles->count(), 300);
    EXPECT_DOUBLE_EQ(candles->high(123), (*Series->High())[123]);
    EXPECT_DOUBLE_EQ(candles->close(299), (*Series->Close())[299]);
    EXPECT_DOUBLE_EQ(bars->y(bars->count() - 1), (*Series->Totvol())[299]);
    // The last MA_5 value is the mean of the closes of bars 295..299.
    double five = 0;
    for (int i = 295; i < 300; ++i) five += (*Series->Close())[i];
    EXPECT_NEAR(average->y(average->count() - 1), five / 5, 1e-9);

    // The price pane's range holds the candles in view (bars 101..299).
    double low = 1e300, high = -1e300;
    for (int i = 101; i < 300; ++i) {
        low = std::min(low, (*Series->Low())[i]);
        high = std::max(high, (*Series->High())[i]);
    }
    EXPECT_LE(priceAxis->minimum(), low);
    EXPECT_GE(priceAxis->maximum(), high);
    EXPECT_GT(priceAxis->minimum(), low - 300);

    // A tick moves the last candle; a new bar adds one to every plot.
    Series->UpdatePrice(Series->Date().back(), Series->Time().back(), high + 500, 10, 0, 0);
    Chart->ChartLastUpdate(Series->Key(), {});
    EXPECT_EQ(candles->count(), 300);
    EXPECT_DOUBLE_EQ(candles->close(299), high + 500);
    EXPECT_DOUBLE_EQ(priceAxis->maximum(), high + 500);
    Series->AddOHLC("20300101", "00000000", 1000, 1100, 900, 1050, 7, 0, 0);
    Chart->ChartLastUpdate(Series->Key(), {});
    EXPECT_EQ(candles->count(), 301);
    EXPECT_EQ(bars->count(), 301);
    EXPECT_DOUBLE_EQ(bars->y(300), 7);

    // Removing an indicator takes its plots off the chart.
    const int before = Chart->seriesCount();
    Chart->Delete(ma);
    // The MA's plots are all removed, more than one series, while the candles stay.
    EXPECT_LT(Chart->seriesCount(), before - 1);
    EXPECT_GE(Chart->seriesIndex(candles), 0);
}

TEST_F(ChartFixture, MarksReachThePriceFunctionsSignalPlot)
{
    Build(250);
    // What the moving average marks, run on its own with a recording output.
    auto recorded = StartFunction(&kivclass::TMovAvgFunction, Store, Series, [](TSetupChartItem& item) {
        item.SetVar("TP_CHECK", TSetupValue::Const(1));
        item.SetVar("BC_CHECK", TSetupValue::Const(1));
    });
    ASSERT_NE(recorded, nullptr);
    std::set<std::tuple<std::string, int, int>> expected;
    for (const auto& [key, mark] : recorded->Output->Marks) expected.insert(key);
    ASSERT_GT(expected.size(), 4u);

    // Without the price function in its pane the marks go nowhere.
    TSubChartItem* alone = Chart->Add(ctChart, "MA", -1);
    ASSERT_NE(alone, nullptr);
    alone->SetupItem()->SetVar("TP_CHECK", TSetupValue::Const(1));
    // Without the price function in its pane there is no signal plot to write to, so the output
    // reports no use of signals.
    alone->Reset();
    EXPECT_FALSE(OutputOf(alone)->UsedSignal());

    TSubChartItem* price = Chart->Add(ctChart, "가격", -1);
    ASSERT_NE(price, nullptr);
    TSubChartItem* ma = Chart->Add(ctChart, "MA", -1);
    ASSERT_NE(ma, nullptr);
    ma->SetupItem()->SetVar("TP_CHECK", TSetupValue::Const(1));
    ma->SetupItem()->SetVar("BC_CHECK", TSetupValue::Const(1));
    Update();
    // Both MAs and the price entry share the price pane, the MA added first leading.
    EXPECT_EQ(Panes(), "MA,가격,MA");
    TPlotItem* signalPlot = OutputOf(price)->PlotList().SignalPlot();
    ASSERT_NE(signalPlot, nullptr);
    auto* signal = dynamic_cast<TSignalSeries*>(signalPlot->ChartSeries());
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(signal->vertAxis(), Chart->ChartGroup().Items(0)->RightAxis());
    // The marks the price function's signal series holds for this MA are exactly those recorded on
    // its own.
    EXPECT_EQ(MarksOf(*signal, ma->Func(), 250), expected);
    // The price function runs first, so the marks of the one before it stay.
    EXPECT_FALSE(MarksOf(*signal, alone->Func(), 250).empty());

    // Removing an indicator removes its marks; the other's stay.
    const TChartFunction* gone = ma->Func();
    Chart->Delete(ma);
    // Deleting the MA removes only its marks, found by its function pointer, so the pointer is
    // kept before the delete.
    EXPECT_TRUE(MarksOf(*signal, gone, 250).empty());
    EXPECT_FALSE(MarksOf(*signal, alone->Func(), 250).empty());
}

TEST_F(ChartFixture, CorporateEventMarksFollowTheChartSetting)
{
    Build(80);
    // Sets value 10 on bar 40 of the series' lock data.
    Series->Lock()->SetItem(40, 10);  // 권리락 on bar 40
    TSubChartItem* price = Chart->Add(ctChart, "가격", -1);
    ASSERT_NE(price, nullptr);
    auto* signal = dynamic_cast<TSignalSeries*>(OutputOf(price)->PlotList().SignalPlot()->ChartSeries());
    ASSERT_NE(signal, nullptr);
    // With VisibleLock off no mark is shown; after turning it on, the price function must be reset
    // to place the mark on bar 40 with kind 1.
    EXPECT_TRUE(MarksOf(*signal, price->Func(), 80).empty());
    Chart->Prop().VisibleLock = true;
    price->Reset();
    using M = std::set<std::tuple<std::string, int, int>>;
    EXPECT_EQ(MarksOf(*signal, price->Func(), 80), (M{{"권리락", 40, 1}}));
}

// Move events carry no button; Down and Move have the left button held in the shift state and Up
// releases it.
kit::MouseEvent Mouse(kit::MouseAction Action, int X, int Y)
{
    kit::MouseEvent e;
    e.action = Action;
    e.button = Action == kit::MouseAction::Move ? kit::MouseButton::None : kit::MouseButton::Left;
    e.shift.left = Action != kit::MouseAction::Up;
    e.x = X;
    e.y = Y;
    return e;
}

TEST_F(ChartFixture, SeparatorLinesResizeTheirPanes)
{
    Build(100);
    // Colour and width are set before the panes are built, since each separator line takes them
    // then.
    Chart->Prop().SeparateColor = 0x123456;
    Chart->Prop().SeparateWidth = 3;
    AddStandard();
    Update();
    TChartGroup& group = Chart->ChartGroup();
    using E = std::vector<std::pair<double, double>>;
    ASSERT_EQ(Extents(), (E{{0, 60}, {60, 80}, {80, 100}}));
    // Every pane has a separator line at its top; the top pane's is inactive.
    for (int i = 0; i < 3; ++i) {
        TColorLineToolEx* line = group.Items(i)->ColorLine();
        ASSERT_NE(line, nullptr);
        // The top pane's line is inactive: there is no pane above it to resize.
        EXPECT_EQ(line->active(), i > 0) << i;
        EXPECT_EQ(line->axis(), group.Items(i)->RightAxis());
        EXPECT_EQ(line->Style(), clStart);
        EXPECT_EQ(line->Pen.color, 0x123456u);
        EXPECT_EQ(line->Pen.width, 3);
    }

    // Dragging the second pane's line to half the height (Y / (height - 20)).
    int drags = 0;
    // Counts completed drags, so a drag is reported once, at its end.
    Chart->ChartFactory().OnEndDragLine = [&drags](TColorLineToolEx*) { ++drags; };
    TColorLineToolEx* line = group.Items(1)->ColorLine();
    const int y = line->LinePosition();
    // Half of 600 - 20 is 290; 290 / 580 = 0.5 moves the boundary between the first two panes to
    // 50, also in the stored bands.
    const int half = (600 - 20) / 2;
    Chart->dispatch(Mouse(kit::MouseAction::Down, 500, y));
    EXPECT_TRUE(line->Dragging());
    Chart->dispatch(Mouse(kit::MouseAction::Move, 500, half));
    Chart->dispatch(Mouse(kit::MouseAction::Up, 500, half));
    EXPECT_EQ(Extents(), (E{{0, 50}, {50, 80}, {80, 100}}));
    EXPECT_DOUBLE_EQ(Chart->Prop().CurrentBands()->Items(1)->VertStart(), 50);
    EXPECT_DOUBLE_EQ(Chart->Prop().CurrentBands()->Items(0)->VertEnd(), 50);
    EXPECT_EQ(drags, 1);
    EXPECT_FALSE(line->Dragging());
    EXPECT_TRUE(line->AllowDrag);
    EXPECT_EQ(line->Style(), clStart);

    // Within 3 per cent of the lower pane's bottom nothing moves.
    const int nearBottom = static_cast<int>(0.785 * 580);
    Chart->dispatch(Mouse(kit::MouseAction::Down, 500, line->LinePosition()));
    Chart->dispatch(Mouse(kit::MouseAction::Up, 500, nearBottom));
    EXPECT_EQ(Extents(), (E{{0, 50}, {50, 80}, {80, 100}}));

    // A pane closed while its line is dragged stops the drag.
    TColorLineToolEx* last = group.Items(2)->ColorLine();
    Chart->dispatch(Mouse(kit::MouseAction::Down, 500, last->LinePosition()));
    ASSERT_TRUE(last->Dragging());
    // Deleting the pane whose line is held ends the drag; the Up that follows moves nothing, and
    // the remaining line can still be dragged.
    group.DeleteItem(group.Items(2));
    Chart->dispatch(Mouse(kit::MouseAction::Up, 500, half));
    EXPECT_EQ(Panes(), "가격,PROBE_PRICE|PROBE_LINE");
    EXPECT_EQ(group.Items(1)->ColorLine()->AllowDrag, true);
}

// A null Expected means the text must equal what PriceToText gives for the same group format.
struct LabelCase {
    const char* Text;
    bool Price;
    int Base, BaseLen, Float;
    const char* Expected;
};

TEST(ChartDrawLabels, PaneAxisTexts)
{
    TKivChartQuote store;
    TQuoteGroup* group = store.AddNoEvent("4", "101", 1, 0, 0)->Group();
    // Large volume texts become rounded thousands or millions (1,234,567 gives 1235K), smaller or
    // non-numeric ones are right-aligned to ten characters; both end in two spaces.
    const LabelCase cases[] = {
        {"1,234,567", false, 10, 0, 0, "1235K  "},
        {"-1,234,567", false, 10, 0, 0, "-1235K  "},
        {"150,000,000", false, 10, 0, 0, "150M  "},
        {"-150,000,000", true, 10, 0, 0, "-150M  "},
        {"850,000", false, 10, 0, 0, "    850000  "},
        {"-12.5", false, 10, 0, 0, "     -12.5  "},
        {"abc", false, 10, 0, 0, "       abc  "},
        {"12,345", true, 10, 0, 2, nullptr},
        {"-12,345", true, 10, 0, 2, nullptr},
        {"105.5", true, 32, 2, 0, nullptr},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.Text);
        group->SetValue(kQuoteBase, c.Base);
        group->SetValue(kQuoteBaseLen, c.BaseLen);
        group->SetValue(kQuoteFloat, c.Float);
        const QString got = TChartDraw::VertLabelText(QString::fromUtf8(c.Text), c.Price, group);
        std::string expected;
        if (c.Expected) {
            expected = c.Expected;
        } else {
            QString plain = QString::fromUtf8(c.Text);
            plain.remove(',');
            // Commas are removed before the value goes through PriceToText; two spaces follow only
            // when BaseLen is above 0.
            expected = PriceToText(c.Float, c.Base, c.BaseLen, plain.toDouble()) + (c.BaseLen > 0 ? "  " : "");
        }
        EXPECT_EQ(got.toStdString(), expected);
    }
    // The price text keeps the sign of a negative price (a spread).
    EXPECT_EQ(TChartDraw::VertLabelText("-12,345", true, group).left(1).toStdString(), "-");
}

// The pane axes' hook keeps the texts it made; a change of the group's price
// format must still reach the labels.
TEST_F(ChartFixture, PaneAxisLabelsFollowThePriceFormat)
{
    Build(300);
    AddStandard();
    Update();
    TChartItem* pane = Chart->ChartGroup().Items(0);
    ASSERT_TRUE(pane->IsPricePane());
    kit::Axis* axis = pane->RightAxis();
    ASSERT_TRUE(axis != nullptr && axis->onDrawLabel);
    TQuoteGroup* group = Series->Group();
    const auto label = [axis](const char* Text) {
        int x = 0, y = 0;
        bool draw = false;
        QString text = QString::fromUtf8(Text);
        // The hook gets a fresh copy of the text on every call, so a text it kept from an earlier
        // call would show in the result.
        axis->onDrawLabel(*axis, x, y, text, draw);
        return text.toStdString();
    };
    struct Format {
        int Base, BaseLen, Float;
    };
    std::vector<std::string> seen;
    // The last format equals the first, to check the label goes back once the format does.
    for (const Format& f : {Format{10, 0, 0}, Format{10, 0, 2}, Format{32, 2, 0}, Format{10, 0, 0}}) {
        group->SetValue(kQuoteBase, f.Base);
        group->SetValue(kQuoteBaseLen, f.BaseLen);
        group->SetValue(kQuoteFloat, f.Float);
        for (const char* text : {"12,345", "105.5"}) {
            SCOPED_TRACE(std::string(text) + " base " + std::to_string(f.Base) + "/" + std::to_string(f.BaseLen)
                         + " float " + std::to_string(f.Float));
            const std::string got = label(text);
            EXPECT_EQ(got, TChartDraw::VertLabelText(QString::fromUtf8(text), true, group).toStdString());
            // Asked again with the same format, the hook must give the same text.
            EXPECT_EQ(label(text), got) << "asked again";
            seen.push_back(got);
        }
    }
    // seen holds two texts per format, so indices 0, 2 and 6 are "12,345" under the first, second
    // and fourth formats.
    EXPECT_NE(seen[0], seen[2]) << "two decimals show";
    EXPECT_EQ(seen[0], seen[6]) << "and go again";
}

TEST(ChartDrawLabels, AlarmTextsAndBarWidths)
{
    // Without a name the time, four or six digits, shows as hours and minutes; a name is shown as
    // given.
    EXPECT_EQ(TChartDraw::AlarmLabelText("", "0930").toStdString(), "09:30");
    EXPECT_EQ(TChartDraw::AlarmLabelText("", "093000").toStdString(), "09:30");
    EXPECT_EQ(TChartDraw::AlarmLabelText("장마감", "1500").toStdString(), "장마감");
    // Widths 0 to 3 give 1, 9 gives 7, 20 gives 18 and 21 gives 17.
    const std::pair<int, int> widths[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {9, 7}, {20, 18}, {21, 17}};
    for (auto [w, expected] : widths) EXPECT_EQ(TChartDraw::BarWidth(w), expected) << w;
}

TEST_F(ChartFixture, BarWidthFollowsTheZoom)
{
    Build(500);
    Chart->resize(1110, 600);
    auto candle = std::make_unique<kit::CandleSeries>();
    candle->setChart(Chart.get());
    // Fewer bars across the same width give wider candles: 400 bars give 1 pixel, 30 bars give 28.
    const std::pair<double, int> cases[] = {{100, 7}, {400, 1}, {30, 28}};
    for (auto [n, expected] : cases) {
        Chart->bottomAxis().setMinMax(0, n);
        Chart->ChartDraw().ChangeSize();
        EXPECT_EQ(candle->candleWidth, expected) << n;
    }
    // The tag after the last case, 30 bars: (1110 - 110 - 30) / 30 = 970 / 30 = 32 in integer
    // division.
    EXPECT_EQ(Chart->tag(), (1110 - 110 - 30) / 30);
}

TEST_F(ChartFixture, SignalSoundsPlayFilesBesideTheProgram)
{
    Build(10);
    auto player = std::make_shared<platform::ui::RecordingSoundPlayer>();
    platform::ui::setSoundPlayer(player);
    const std::string tag = std::to_string(getpid());
    const std::filesystem::path dir = platform::fs::exeDir();
    // The process id in the names keeps runs side by side from touching each other's files.
    const std::filesystem::path buy = dir / ("kivtest-buy-" + tag + ".wav");
    const std::filesystem::path sell = dir / ("kivtest-sell-" + tag + ".wav");
    std::ofstream(buy) << "RIFF";
    std::ofstream(sell) << "RIFF";
    const auto cwd = std::filesystem::current_path();
    // The working directory moves to the temp directory, so a name resolved against it would not
    // be found; the sounds must come from the program's directory.
    std::filesystem::current_path(std::filesystem::temp_directory_path());

    TChartSetupProp& prop = Chart->Prop();
    prop.SignalBuySound = buy.filename().string();
    prop.SignalSellSound = sell.filename().string();
    prop.SignalSound = false;
    // With SignalSound off nothing plays and the call answers false.
    EXPECT_FALSE(Chart->ChartSignal().SignalSound(2, 0));
    prop.SignalSound = true;
    EXPECT_TRUE(Chart->ChartSignal().SignalSound(1, 0));
    EXPECT_TRUE(Chart->ChartSignal().SignalSound(2, 0));
    prop.SignalBuySound = "kivtest-missing-" + tag + ".wav";
    // A missing buy file still answers true but plays nothing, so only the two earlier sounds are
    // recorded, sell then buy.
    EXPECT_TRUE(Chart->ChartSignal().SignalSound(2, 0));
    EXPECT_EQ(player->played(), (std::vector<std::string>{sell.string(), buy.string()}));

    // Restores the directory, removes the files and the player; only EXPECT checks come before, so
    // this always runs.
    std::filesystem::current_path(cwd);
    std::filesystem::remove(buy);
    std::filesystem::remove(sell);
    platform::ui::setSoundPlayer(nullptr);
}

TEST_F(ChartFixture, UnbindingTheOnlyChartDeletesTheSeries)
{
    Build(20);
    AddStandard();
    // Unbinds the fixture's holder so the chart is the only one bound to the series.
    Series->DelChart(&FixtureChart);
    const std::string key = Series->Key();
    EXPECT_EQ(Chart->Prop().Key(), key);
    EXPECT_TRUE(Chart->Prop().Changed);
    // The fixture drops its own reference before the chart unbinds, so unbinding the last chart
    // leaves the store without the series.
    Series.reset();
    Chart->SetQuoteValue(nullptr);
    EXPECT_EQ(Store.FindValue(key), nullptr);
    EXPECT_EQ(Chart->Prop().Key(), "");
    auto* line = ProbeOf<TProbeLine>(Chart->ChartGroup().Find(ctChart, "PROBE_LINE"));
    // Every function loses its series along with the chart.
    EXPECT_EQ(line->QuoteValue(), nullptr);
}

TEST_F(ChartFixture, LegendsAreDrawnInTheirPanesAndTheirClicksReachTheFactory)
{
    Build(300);
    AddStandard();
    Update();
    std::vector<std::string> calls;
    // Builds a handler that records the kind of click and the strategy of the legend's owning
    // entry, "?" when the owner is not a setup entry.
    const auto handler = [&calls](const char* what) {
        return [&calls, what](TLegendTool* Sender, kit::MouseButton, const kit::ShiftState&, int, int) {
            const TSetupChartItem* item = Sender->ownerAs<TSetupChartItem>();
            calls.push_back(std::string(what) + " " + (item ? item->Strategy : "?"));
        };
    };
    Chart->ChartFactory().OnLegendClick = handler("click");
    Chart->ChartFactory().OnLegendDblClick = handler("double");
    // Shown and snapshotted so the legends get laid out before their shapes are read.
    Chart->show();
    Chart->snapshot();

    TSubChartItem* price = Chart->ChartGroup().Find(ctChart, "가격");
    ASSERT_NE(price, nullptr);
    auto* output = dynamic_cast<TKivScriptObject*>(dynamic_cast<TInterFunction*>(price->Func())->Script());
    ASSERT_NE(output, nullptr);
    ASSERT_GT(output->PlotList().Count(), 0);
    const TLegendTool* legend = output->PlotList()[0]->Legend();
    ASSERT_NE(legend, nullptr);
    EXPECT_FALSE(legend->Text().isEmpty());
    // In the top-left corner of the price pane.
    const int paneTop = Chart->ChartGroup().Items(0)->RightAxis()->iStartPos();
    // The pane axis may run either way, so the top is the smaller of its start and end, plus 3.
    EXPECT_EQ(legend->Shape().top, std::min(paneTop, Chart->ChartGroup().Items(0)->RightAxis()->iEndPos()) + 3);
    EXPECT_EQ(legend->Shape().left, Chart->margins().left() + 3);

    kit::MouseEvent e;
    e.action = kit::MouseAction::Down;
    e.button = kit::MouseButton::Left;
    // One double-click press reaches both handlers, the click first.
    e.shift.doubleClick = true;
    e.x = legend->Bounds().center().x();
    e.y = legend->Bounds().center().y();
    Chart->dispatch(e);
    EXPECT_EQ(calls, (std::vector<std::string>{"click 가격", "double 가격"}));
}

TEST_F(ChartFixture, RendersOffscreen)
{
    Build(300);
    Chart->Prop().FirstAdd = false;
    ASSERT_NE(Chart->Add(ctChart, "가격", -1), nullptr);
    for (int period : {5, 20}) {
        TSubChartItem* ma = Chart->Add(ctChart, "MA", -1);
        ASSERT_NE(ma, nullptr);
        ma->SetupItem()->SetVar("PERIOD", TSetupValue::Const(period));
    }
    ASSERT_NE(Chart->Add(ctChart, "거래량", -1), nullptr);
    TSubChartItem* vma = Chart->Add(ctChart, "VMA", -1);
    ASSERT_NE(vma, nullptr);
    vma->SetupItem()->SetVar("PERIOD", TSetupValue::Const(20));
    Update();
    Chart->show();
    const QImage image = Chart->snapshot();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 1110);
    const std::filesystem::path out = kivtest::outputDir() / "chart_control.png";
    EXPECT_TRUE(image.save(QString::fromStdString(out.string())));
    // The frame was drawn with the white chart colour and the pane axes got labels.
    EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);
    // Every pane axis drew label text in its label area.
    for (int p = 0; p < Chart->ChartGroup().Count(); ++p) {
        const QRect area = Chart->ChartGroup().Items(p)->RightAxis()->labelArea() & image.rect();
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ink += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        EXPECT_GT(ink, 20) << p;
    }
    // Up (red) and down (blue) candles in the price pane, bars in the volume
    // pane, and each pane's close button at its top right.
    for (int p = 0; p < 2; ++p) {
        const kit::Axis* axis = Chart->ChartGroup().Items(p)->RightAxis();
        int red = 0, blue = 0;
        for (int y = axis->iStartPos(); y <= axis->iEndPos(); ++y)
            for (int x = 56; x < Chart->bottomAxis().iEndPos(); ++x) {
                const QRgb c = image.pixel(x, y) & 0xFFFFFF;
                red += c == 0xFF0000;
                blue += c == 0x0000FF;
            }
        EXPECT_GT(red, 300) << p;
        EXPECT_GT(blue, 300) << p;
        // A black pixel at x 1103 and 6 below the pane's top.
        EXPECT_EQ(image.pixel(1110 - 11 - 1 + 5, axis->iStartPos() + 1 + 5) & 0xFFFFFF, 0u) << p;
    }
}

} // namespace
