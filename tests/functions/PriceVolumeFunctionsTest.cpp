// The price and volume anchors and the price and volume moving averages,
// run headless through the recording harness.
#include <gtest/gtest.h>

#include "UKivChartRegistry.h"
#include "UKivFuncCandle.h"
#include "UKivFuncMovAvg.h"
#include "UKivFuncVolMovAvg.h"
#include "UKivFuncVolume.h"
#include "KitSeriesKinds.h"
#include "func_harness.h"

using namespace kivtest;

namespace {

// Looks up one plot's recorded values for a bar; the static empty vector is what a missing plot or
// bar gets, so tests can call `.at()` or compare sizes without checking first.
const std::vector<double>& Values(const TFunctionRun& run, const std::string& plot, int bar)
{
    static const std::vector<double> none;
    auto p = run.Output->Plots.find(plot);
    if (p == run.Output->Plots.end()) return none;
    auto v = p->second.find(bar);
    return v == p->second.end() ? none : v->second;
}

// Expects the setting to exist; `Find` returning null for an unknown name is not guarded here.
void SetVar(TSetupChartItem& item, const char* name, int value) { item.Vars.Find(name)->SetAsInteger(value); }

}  // namespace

// ---- 가격 -----------------------------------------------------------------------

TEST(CandleFunction, CorporateEventsMarkStockBarsOnlyWithTheLockOn)
{
    // One corporate-event code K on bar 2 and the mark text it should produce.
    struct Case {
        int K;
        const char* Text;  // "" for no mark
    };
    // Several codes share a text, and codes 15 and 0 produce no mark at all.
    const Case cases[] = {{10, "권리락"},   {20, "배당락"},  {91, "배당락"}, {30, "권배락"},
                          {40, "액면분할"}, {50, "액면병합"}, {60, "중간배당"}, {61, "감자"},
                          {71, "감자"},     {70, "권중배락"}, {80, "분배락"}, {81, "기업분할"},
                          {15, ""},         {0, ""}};
    // Each code runs in markets "1" and "2", with the lock on and off: 14 codes times 4 runs.
    for (const Case& c : cases)
        for (const char* market : {"1", "2"})
            for (bool lock : {true, false}) {
                SCOPED_TRACE(std::to_string(c.K) + " market " + market + (lock ? " lock" : ""));
                TKivChartQuote store;
                std::vector<TBar> bars = RandomWalk(7, 4);
                // The series is added to the store by hand rather than through `MakeSeries`, so
                // the market can be chosen per case.
                TQuoteValuePtr series = store.AddNoEvent(market, "005930", 1, 0, 0);
                series->AddChart(&FixtureChart);
                for (size_t i = 0; i < bars.size(); ++i) {
                    const TBar& b = bars[i];
                    // Only bar 2 carries the event code; every other bar passes 0.
                    series->AddOHLC(b.Date, b.Time, b.O, b.H, b.L, b.C, b.V, 0, i == 2 ? c.K : 0);
                }
                auto run = std::make_unique<TFunctionRun>();
                // The run the test uses comes from `StartFunction`.
                run = StartFunction(&kivclass::TCandleFunction, store, series);
                // The lock is set after the first run, so `Reset` must repeat the run for the lock
                // to take effect.
                run->Parent.Lock = lock;
                run->Func->Reset();
                // A mark is expected only when the code has text, the lock is on and the market is
                // "1".
                const bool expected = *c.Text != 0 && lock && std::string(market) == "1";
                ASSERT_EQ(run->Output->Marks.size(), expected ? 1u : 0u);
                if (expected) {
                    const auto& [key, mark] = *run->Output->Marks.begin();
                    // Marks are keyed by (text, bar, 1); with the event on bar 2 the key is (text,
                    // 2, 1).
                    EXPECT_EQ(key, std::make_tuple(std::string(c.Text), 2, 1));
                    EXPECT_EQ(mark.Mark, c.Text);
                    EXPECT_EQ(mark.Image, 0);
                }
                // There are four bars and the mark sits on bar 2, not the last bar, so no sound
                // may be queued.
                EXPECT_TRUE(run->Parent.Sounds.empty()) << "only a last-bar mark rings";
            }
}

// The function starts on the first seven bars so that bar 7 can later arrive as a live tick.
TEST(CandleFunction, AlarmModeFlagsAlternatingBreakoutsAndCommitsThemOnTheNextBar)
{
    TKivChartQuote store;
    const std::vector<TBar> bars = Closes({10, 10, 11, 12, 11, 10, 13, 12});
    // The series holds closes 10,10,11,12,11,10,13; the eighth bar (12) is held back for the tick.
    TQuoteValuePtr series = MakeSeries(store, {bars.begin(), bars.end() - 1});
    auto run = StartFunction(&kivclass::TCandleFunction, store, series, [](TSetupChartItem& i) { i.SetMode(1); });
    auto& f = static_cast<TCandleFunction&>(*run->Func);
    // Column 5 of the price plot is the breakout flag: 0 on bars 0 to 5, then 2 on bar 6, where 13
    // rises above the earlier top of 12.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Values(*run, "가격", i).at(5), 0) << i;
    EXPECT_EQ(Values(*run, "가격", 6).at(5), 2);
    // The level text gives the awaited level and, in brackets, its difference from the last close:
    // 12 - 13 = -1.
    EXPECT_EQ(f.LevelText().Text, "H 12(-1)");
    EXPECT_EQ(f.LevelText().Color, 0x0000FF);

    // A real-time drop of the last close below the top takes the breakout back.
    series->Update(bars[6].Date, bars[6].Time, 11, 100, 0, 0);
    // `Execute` on the last bar repeats just that bar after the live update, so the flag follows
    // the changed close.
    f.Execute(6);
    EXPECT_EQ(Values(*run, "가격", 6).at(5), 0);
    series->Update(bars[6].Date, bars[6].Time, 13, 100, 0, 0);
    f.Execute(6);
    EXPECT_EQ(Values(*run, "가격", 6).at(5), 2);

    // The next bar commits the upward breakout: only a downward one may follow.
    Tick(series, {run.get()}, bars[7], true);
    // After the tick, bar 6's upward breakout is committed in `HighLow`, and the level text
    // switches to the low side with the other colour.
    EXPECT_EQ(f.HighLow(), 2);
    EXPECT_EQ(f.LevelText().Text.substr(0, 2), "L ");
    EXPECT_EQ(f.LevelText().Color, 0xFF0000);
}

// The first block is a day chart measured against the group's previous price; the second is a week
// chart, which ignores that price.
TEST(CandleFunction, PriceBoxComparesWithThePreviousPriceOrOnLongPeriodsWithThePreviousBar)
{
    {
        TKivChartQuote store;
        TQuoteValuePtr series = MakeSeries(store, Closes({100, 110, 120}));
        auto run = StartFunction(&kivclass::TCandleFunction, store, series);
        // `PriceBox` is read straight from the function, with nothing drawn.
        const auto box = static_cast<TCandleFunction&>(*run->Func).PriceBox();
        ASSERT_TRUE(box.Valid);
        EXPECT_EQ(box.Change, 120) << "a previous price of 0 makes the change the close";
        EXPECT_EQ(box.Delta, "▲120  ");
        EXPECT_EQ(box.Rate, "") << "no rate row when the close equals the change";
        // With a previous price of 125: 120 - 125 = -5, and -5 / 125 = -4.00%.
        series->Group()->SetValue(kQuotePrePrice, 125);
        const auto down = static_cast<TCandleFunction&>(*run->Func).PriceBox();
        EXPECT_EQ(down.Delta, "▼5  ");
        EXPECT_EQ(down.Rate, "(-4.00%)");
        EXPECT_EQ(down.Color, 0xFF0000);
    }
    {
        TKivChartQuote store;
        // The second argument of `Closes` and `MakeSeries` is the period, 2 here for weeks. The
        // previous price of 50 is set but not used: the change is 100 - 110 = -10, and -10 / 110 =
        // -9.09%.
        TQuoteValuePtr series = MakeSeries(store, Closes({100, 110, 100}, 2), 2);
        series->Group()->SetValue(kQuotePrePrice, 50);
        auto run = StartFunction(&kivclass::TCandleFunction, store, series);
        const auto box = static_cast<TCandleFunction&>(*run->Func).PriceBox();
        EXPECT_EQ(box.Change, -10) << "a week chart compares with the previous close";
        EXPECT_EQ(box.Rate, "(-9.09%)");
    }
}

// ---- 거래량 ---------------------------------------------------------------------

TEST(VolumeFunction, ModesColourEachBar)
{
    // bars: 0 first; 1 equal volume and close, close above the open; 2 all lower.
    std::vector<TBar> bars = RandomWalk(5, 3);
    // Fields are date, time, open, high, low, close, volume; bars 0 and 1 are identical, and bar 2
    // has both a lower volume and a lower close.
    bars[0] = {bars[0].Date, bars[0].Time, 100, 110, 90, 105, 500};
    bars[1] = {bars[1].Date, bars[1].Time, 100, 110, 90, 105, 500};
    bars[2] = {bars[2].Date, bars[2].Time, 104, 110, 90, 95, 400};
    // U and D are the up and down colours; the volume plot has no centre colour, so a centre case
    // records 0.
    constexpr int U = 0x0000FF, D = 0xFF0000, C = 0;  // VOLUME has no centre colour: 0
    // Rows are modes 0 to 3 and columns bars 0 to 2; only modes 2 and 3 give the first bar the up
    // colour instead of the centre.
    const int expected[4][3] = {{C, U, D}, {C, U, D}, {U, U, D}, {U, U, D}};
    for (int mode = 0; mode < 4; ++mode) {
        TKivChartQuote store;
        TQuoteValuePtr series = MakeSeries(store, bars);
        auto run = StartFunction(&kivclass::TVolumeFunction, store, series,
                                 [mode](TSetupChartItem& i) { i.SetMode(mode); });
        // Each bar records two values: the volume, then the chosen colour.
        for (int bar = 0; bar < 3; ++bar)
            EXPECT_EQ(Values(*run, "거래량", bar), (std::vector<double>{bars[bar].V, double(expected[mode][bar])}))
                << "mode " << mode << " bar " << bar;
    }
}

TEST(VolumeFunction, ColoursChangedInTheSettingsTakeEffectAtTheNextRun)
{
    // The colours are read once per run: a changed setting shows from the
    // next run on, on every bar.
    std::vector<TBar> bars = RandomWalk(5, 3);
    // Bar 1 has more volume than bar 0 and bar 2 less than bar 1, so bar 1 is up and bar 2 is
    // down.
    bars[1].V = bars[0].V + 10;
    bars[2].V = bars[1].V - 20;
    TKivChartQuote store;
    TQuoteValuePtr series = MakeSeries(store, bars);
    auto run = StartFunction(&kivclass::TVolumeFunction, store, series);
    EXPECT_EQ(Values(*run, "거래량", 1).at(1), 0x0000FF);
    // `SetPlotVar` returns false for an unknown plot or setting, so the `ASSERT` guards the plot
    // and variable names.
    ASSERT_TRUE(run->Item->Plots.SetPlotVar("거래량", "COLOR_UP", TSetupValue(0x00FF00)));
    ASSERT_TRUE(run->Item->Plots.SetPlotVar("거래량", "COLOR_DOWN", TSetupValue(0x00FFFF)));
    // Without this `Reset` the old colours would stay, since the colours are read once per run.
    run->Func->Reset();
    EXPECT_EQ(Values(*run, "거래량", 1).at(1), 0x00FF00);
    EXPECT_EQ(Values(*run, "거래량", 2).at(1), 0x00FFFF);
}

TEST(VolumeFunction, InvestorTrendOnDayChartsOnly)
{
    const std::vector<TBar> bars = RandomWalk(5, 4);
    {
        TKivChartQuote store;
        TQuoteValuePtr series = MakeSeries(store, bars);
        const std::vector<std::string> fields{"DFV", "DIV"};
        // The two investor values add up to 7, -7 and 0 on bars 0 to 2, giving up, down and
        // centre; bar 3 has no values at all.
        const double values[][2] = {{10, -3}, {-10, 3}, {5, -5}};
        for (int i = 0; i < 3; ++i) series->AddValue(bars[i].Date, bars[i].Time, fields, values[i]);
        auto run = StartFunction(&kivclass::TVolumeFunction, store, series, [](TSetupChartItem& i) { i.SetMode(4); });
        EXPECT_EQ(Values(*run, "거래량", 0).at(1), 0x0000FF);
        EXPECT_EQ(Values(*run, "거래량", 1).at(1), 0xFF0000);
        EXPECT_EQ(Values(*run, "거래량", 2).at(1), 0) << "a sum of 0 is the centre colour";
        EXPECT_EQ(Values(*run, "거래량", 3).at(1), 0) << "a bar without investor values";
        EXPECT_EQ(run->Item->Mode(), 4);
    }
    {
        TKivChartQuote store;
        // A week chart in mode 4 drops back to mode 0 in the item itself, and asks for no investor
        // column.
        TQuoteValuePtr series = MakeSeries(store, RandomWalk(5, 4, 2), 2);
        auto run = StartFunction(&kivclass::TVolumeFunction, store, series, [](TSetupChartItem& i) { i.SetMode(4); });
        EXPECT_EQ(run->Item->Mode(), 0) << "a week chart falls back to the volume rule for good";
        EXPECT_EQ(Values(*run, "거래량", 0).at(1), 0);
        EXPECT_TRUE(run->Func->QuoteList().empty()) << "no investor column asked for";
    }
}

// ---- MA / VMA -------------------------------------------------------------------

namespace {

// A moving average with both mark kinds and colouring on, for the invariants.
class TMarkingMovAvg : public TMovAvgFunction {
public:
    // Keeps the base setup, then switches on both mark checks, the up/down colouring, the TC and
    // GD texts, and mode 3 (the box line).
    static void RegSetup(TSetupChartItem& Item)
    {
        TMovAvgFunction::RegSetup(Item);
        SetVar(Item, "TP_CHECK", 1);
        SetVar(Item, "BC_CHECK", 1);
        Item.Vars.Find("UD")->SetAsBoolean(true);
        Item.Vars.Find("TC")->SetAsBoolean(true);
        Item.Vars.Find("GD")->SetAsBoolean(true);
        Item.SetMode(3);
    }
};
// Registered under the base class name, so the harness treats it as the ordinary moving average.
const TFunctionClassInfo kMarkingMovAvg = MakeFunctionClass<TMarkingMovAvg>("TMovAvgFunction");

// Gathers (bar, kind) for every recorded mark whose key starts with the given name, in the map's
// key order.
std::vector<std::pair<int, int>> MarksOf(const TFunctionRun& run, const std::string& name)
{
    std::vector<std::pair<int, int>> r;  // (bar, kind)
    for (const auto& [key, m] : run.Output->Marks)
        if (std::get<0>(key) == name) r.emplace_back(std::get<1>(key), m.Kind);
    return r;
}

}  // namespace

TEST(MovAvgFunction, KeepsTheInvariantsWithMarksColoursAndTheBoxLine)
{
    for (int period : {1, 2, 3, 5}) {
        SCOPED_TRACE(period);
        // `CheckInvariants` returns an empty string when every check passes, or otherwise a
        // description; `RandomWalk`'s third argument matches the chart period.
        EXPECT_EQ(CheckInvariants(&kMarkingMovAvg, RandomWalk(11, 120, period), period), "");
    }
}

TEST(MovAvgFunction, CloseCrossingMarksAlternate)
{
    // Falling then rising closes around a 5-bar average.
    const std::vector<double> closes{100, 100, 100, 100, 100, 100, 96, 92, 88, 84, 80, 90, 100, 110, 120, 130,
                                     120, 110, 100, 90};
    // `TP_CHECK` 1 keeps both kinds of crossing, 2 keeps only kind 2, and 3 keeps only kind 1.
    for (int check : {1, 2, 3}) {
        SCOPED_TRACE(check);
        TKivChartQuote store;
        TQuoteValuePtr series = MakeSeries(store, Closes(closes));
        auto run = StartFunction(&kivclass::TMovAvgFunction, store, series,
                                 [check](TSetupChartItem& i) { SetVar(i, "TP_CHECK", check); });
        const auto marks = MarksOf(*run, "TP");
        std::vector<std::pair<int, int>> all{{7, 1}, {12, 2}, {18, 1}};
        std::vector<std::pair<int, int>> expected;
        for (const auto& m : all)
            if (check == 1 || (check == 2 && m.second == 2) || (check == 3 && m.second == 1)) expected.push_back(m);
        EXPECT_EQ(marks, expected);
        // Each mark's text is the period, "5".
        for (const auto& [key, m] : run->Output->Marks) EXPECT_EQ(m.Mark, "5");
    }
}

TEST(MovAvgFunction, UpdateThatEndsTheCrossRemovesTheMarkAndDojisNeverGetBodyMarks)
{
    TKivChartQuote store;
    std::vector<TBar> bars = Closes({100, 100, 100, 100, 100, 100, 96, 92});
    TQuoteValuePtr series = MakeSeries(store, bars);
    auto run = StartFunction(&kivclass::TMovAvgFunction, store, series, [](TSetupChartItem& i) {
        SetVar(i, "TP_CHECK", 1);
        SetVar(i, "BC_CHECK", 1);
    });
    EXPECT_EQ(MarksOf(*run, "TP"), (std::vector<std::pair<int, int>>{{7, 1}}));
    // With a close of 99 the 5-bar average is (100+100+100+96+99)/5 = 99, equal to the close.
    series->Update(bars[7].Date, bars[7].Time, 99, 100, 0, 0);  // average 99, falling: no cross
    run->Func->Execute(7);
    EXPECT_TRUE(MarksOf(*run, "TP").empty());

    TKivChartQuote flatStore;
    std::vector<TBar> dojis = Closes({100, 100, 100, 100, 100, 100, 96, 92, 120, 80});
    // Setting the open equal to the close gives every bar a body of zero.
    for (TBar& b : dojis) b.O = b.C;
    auto flat = StartFunction(&kivclass::TMovAvgFunction, flatStore, MakeSeries(flatStore, dojis),
                              [](TSetupChartItem& i) { SetVar(i, "BC_CHECK", 1); });
    EXPECT_TRUE(MarksOf(*flat, "BC").empty());
}

TEST(MovAvgFunction, BoxLineTextAndDraggingTheBox)
{
    TKivChartQuote store;
    const std::vector<double> closes{1000, 1010, 1020, 1030, 1040, 1050, 1234.5, 1100, 1150, 1200, 1300, 1250};
    TQuoteValuePtr series = MakeSeries(store, Closes(closes));
    auto run = StartFunction(&kivclass::TMovAvgFunction, store, series, [](TSetupChartItem& i) { i.SetMode(3); });
    auto& f = static_cast<TMovAvgFunction&>(*run->Func);
    // Five bars back from the last is bar 6.
    EXPECT_EQ(f.BaseText(), "[5] 1,234.50(15.50)");
    EXPECT_EQ(run->Output->Bases.at("MA").Value, 1234.5);
    EXPECT_FALSE(f.Box()->Visible()) << "the box-line mode shows the line, not the box";
    // The first recorded shape sends its drags to the function, which is how `MoveBox` gets
    // called.
    EXPECT_EQ(run->Output->Shapes.at(0)->Target, static_cast<TShapeDragTarget*>(&f));

    // Here the box's right end sits at bar 7 (close 1100) and its base at bar 2 (close 1020), so
    // the gap is 80.
    f.MoveBox(3);  // the box now spans bars 2..7
    EXPECT_EQ(f.BoxPos(), 7);
    EXPECT_DOUBLE_EQ(f.BoxGap(), 1100 - 1020);
    EXPECT_EQ(f.Box()->X0(), 7.55);
    EXPECT_EQ(f.Box()->X1(), 1.5);
    EXPECT_EQ(run->Output->Bases.at("MA").Value, 1020);
    // A move that would put the box's end on the last bar sets `BoxPos` back to 0, meaning it
    // follows the newest bar.
    f.MoveBox(7);  // would end at the last bar: follows the last bar again
    EXPECT_EQ(f.BoxPos(), 0);
    EXPECT_DOUBLE_EQ(f.BoxGap(), 1250 - 1234.5);
}

TEST(MovAvgFunction, BlinkSettingsTurnTheColouringOn)
{
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TMovAvgFunction, store, MakeSeries(store, RandomWalk(2, 30)),
                             [](TSetupChartItem& i) { SetVar(i, "UD_BLINK", 1); });
    const TSetupChartPlots& plots = run->Item->Plots;
    EXPECT_EQ(plots.Items(0)->Name, "MA_5");
    EXPECT_EQ(plots.Items(1)->Name, "MA_4");
    EXPECT_EQ(plots.Items(2)->Name, "5");
    EXPECT_TRUE(run->Item->Vars.Find("UD")->AsBoolean());
    EXPECT_EQ(plots.GetPlotVarInt("MA_5", "COLOR_TARGET"), plots.GetPlotVarInt("MA_5", "COLOR_UP"));
    EXPECT_EQ(plots.GetPlotVarInt("MA_5", "COLOR_INVERT"), 0xFFB9FF);
    // The newest bar carries a colour next to its value, so it records two numbers.
    EXPECT_EQ(Values(*run, "MA_5", 29).size(), 2u) << "a coloured point";
}

TEST(VolMovAvgFunction, DirectionColoursWithAFlatAverageYellow)
{
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TVolMovAvgFunction, store, MakeSeries(store, FlatBars(10)),
                             [](TSetupChartItem& i) {
                                 SetVar(i, "PERIOD", 3);
                                 i.Vars.Find("UD")->SetAsBoolean(true);
                             });
    EXPECT_EQ(run->Item->Plots.Items(0)->Name, "VMA_3");
    // On flat bars the volume average stays at 0, and a flat average takes the yellow signal
    // colour.
    EXPECT_EQ(Values(*run, "VMA_3", 9), (std::vector<double>{0, double(clSignalYellow)}));
}
