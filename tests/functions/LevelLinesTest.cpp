// The level-line indicators ("FORECASTING", "HIGHLOW"): the expected band
// and the tick grid on hand-worked tables, the turning-point search on small
// closes, and the lines and labels each class places.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "UKivChartRegistry.h"
#include "UKivFuncForcast.h"
#include "UKivFuncHighLow.h"
#include "UKivFuncLevelLines.h"
#include "func_harness.h"

using namespace kivtest;
using namespace levellines;

namespace {

// Day bars: the first Count - 1 ranging 100 from high to low around 1000,
// the last one with the given open, high and low.
std::vector<TBar> RangingDays(int Count, double Open, double High, double Low)
{
    std::vector<TBar> bars = RandomWalk(2, Count);
    for (TBar& b : bars) b.O = 1000, b.H = 1050, b.L = 950, b.C = 1000;
    TBar& last = bars.back();
    last.O = Open, last.H = High, last.L = Low, last.C = Open;
    return bars;
}

}  // namespace

TEST(ForecastBand, FollowsTheDaysRangeAndItsOpen)
{
    struct Case {
        double O, H, L, F;
        bool Strict;
        double Lo, Hi;
    };
    const Case cases[] = {
        {1000, 1050, 980, 100, false, 950, 1080},
        {1000, 1150, 940, 100, false, 900, 1100},   // range at least 2F: around the open
        {1000, 1000, 850, 100, false, 900, 1100},   // hi 950 below the open
        {1000, 1150, 1000, 100, false, 900, 1100},  // lo 1050 above the open
        {1020, 1100, 900, 100, false, 920, 1120},   // range exactly 2F
        {1020, 1100, 900, 100, true, 1000, 1120},   // month rule: not yet; hi 1000 below the open
        {1000, 1040, 990, 100, false, 940, 1090},   // nothing to adjust
    };
    for (const Case& c : cases) {
        double lo = 0, hi = 0;
        TForcastFunction::Band(c.O, c.H, c.L, c.F, c.Strict, lo, hi);
        EXPECT_EQ(lo, c.Lo) << c.O << " " << c.H << " " << c.L << (c.Strict ? " strict" : "");
        EXPECT_EQ(hi, c.Hi) << c.O << " " << c.H << " " << c.L << (c.Strict ? " strict" : "");
    }
}

TEST(TickGrid, MovesPricesDownOrUpOntoTheMarketsGrid)
{
    struct Case {
        const char* Market;
        double Value, Close, Low, High;
    };
    const Case cases[] = {
        {"1", 23437, 23400, 23400, 23450},
        {"1", 23400, 23400, 23400, 23400},
        {"1", 23450, 23400, 23450, 23500},  // just below the grid value 23500
        {"1", 999.4, 999, 999, 999},        // below 1000: whole won, no tick
        {"1", 4996, 4999, 4995, 5000},
        {"1", 5003, 5000, 5000, 5010},
        {"1", 10070, 10000, 10050, 10100},
        {"1", 512300, 512300, 512000, 513000},
        {"4", 256.27, 256, 256.25, 256.30},
        {"4", 256.30, 256, 256.30, 256.30},
        {"4", 256.25, 256, 256.25, 256.30},
        {"2", 1234.567, 1234, 1234.567, 1234.567},
    };
    for (const Case& c : cases) {
        const int grid = MarketGrid(c.Market);
        EXPECT_EQ(LowCut(c.Value, c.Close, grid), c.Low) << c.Market << " " << c.Value;
        EXPECT_EQ(HighCut(c.Value, c.Close, grid), c.High) << c.Market << " " << c.Value;
    }
}

TEST(ForcastFunction, PlacesBothLinesOverTheLastTwentyBarsWithTheirLabels)
{
    TKivChartQuote store;
    // Every earlier day ranges 100; today opens at 1000 and reaches 1050
    // and 980: the band 950..1080 (snapped to the 10-won grid of a stock at
    // 1000: 950 and 1080 are on it).
    const TQuoteValuePtr series = MakeSeries(store, RangingDays(30, 1000, 1050, 980));
    auto run = StartFunction(&kivclass::TForcastFunction, store, series);
    auto* f = dynamic_cast<TForcastFunction*>(run->Func.get());
    ASSERT_TRUE(f->LowLine()->Visible());
    EXPECT_EQ(f->LowLine()->Y0(), 950);
    EXPECT_EQ(f->HighLine()->Y0(), 1080);
    EXPECT_EQ(f->HighLine()->X0(), 9.5);
    EXPECT_EQ(f->HighLine()->X1(), 29.5);
    EXPECT_EQ(f->LimitRange(), 130);
    EXPECT_EQ(f->HighLabel(), (std::vector<std::string>{"예상 고점1 1,080", "진폭(130)"}));
    EXPECT_EQ(f->LowLabel(), (std::vector<std::string>{"예상 저점 950"}));
    auto* shape = dynamic_cast<TRecordingOutput::TShape*>(f->HighLine());
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->HorizLine);
    EXPECT_EQ(shape->PenStyle(), 1);
    EXPECT_EQ(shape->PenColor(), 0x0000FF);
}

TEST(ForcastFunction, DrawsNoLinesNorLabelsWithoutSevenDaysOrOnAWeeklyChart)
{
    TKivChartQuote store;
    const TQuoteValuePtr shortSeries = MakeSeries(store, RangingDays(6, 1000, 1050, 980));
    auto run = StartFunction(&kivclass::TForcastFunction, store, shortSeries);
    auto* f = dynamic_cast<TForcastFunction*>(run->Func.get());
    EXPECT_FALSE(f->HighLine()->Visible());
    EXPECT_TRUE(f->HighLabel().empty());
    EXPECT_TRUE(f->LowLabel().empty());

    const TQuoteValuePtr weekly = MakeSeries(store, RandomWalk(4, 40, 2), 2, 0, "000660");
    auto week = StartFunction(&kivclass::TForcastFunction, store, weekly);
    EXPECT_FALSE(dynamic_cast<TForcastFunction*>(week->Func.get())->LowLine()->Visible());
}

TEST(ForcastFunction, TheMonthModeLabelsItsLinesAsMonthlyAndSnapsFutures)
{
    TKivChartQuote store;
    // Futures: every day and month ranges 1.00 around 250; today 250.00 /
    // 250.40 / 249.93. Month ranges: the months are whole weeks of days
    // each ranging 1.00, so each month ranges 1.00 too: F = 1.
    std::vector<TBar> bars = RandomWalk(2, 200);
    for (TBar& b : bars) b.O = 250, b.H = 250.5, b.L = 249.5, b.C = 250;
    bars.back().H = 250.40, bars.back().L = 249.93;
    const TQuoteValuePtr series = MakeSeries(store, bars, 1, 0, "101", "4");
    auto run = StartFunction(&kivclass::TForcastFunction, store, series,
                             [](TSetupChartItem& item) { item.SetMode(1); });
    auto* f = dynamic_cast<TForcastFunction*>(run->Func.get());
    // lo = 250.40 - 1 = 249.40, hi = 249.93 + 1 = 250.93 -> 250.95.
    EXPECT_DOUBLE_EQ(f->LowLine()->Y0(), 249.40);
    EXPECT_DOUBLE_EQ(f->HighLine()->Y0(), 250.95);
    EXPECT_EQ(f->LowLabel(), (std::vector<std::string>{"월 예상 저점 249"}));
    ASSERT_EQ(f->HighLabel().size(), 1u);
    EXPECT_EQ(f->HighLabel()[0].rfind("월 예상 고점 ", 0), 0u);
}

TEST(HighLowSearch, FindsTheTroughsOfTheClosesUntilAnOlderOneIsHigher)
{
    const std::vector<double> v = {10, 9, 8, 9, 10, 11, 10, 9, 10, 11, 12};
    int first = 0, last = 0;
    ASSERT_TRUE(THighLowFunction::FindTurns(v, 10, true, first, last));
    EXPECT_EQ(first, 7);
    EXPECT_EQ(last, 2);
    // Peaks of the same closes: bar 5 (11) only; the walk runs to bar 1.
    ASSERT_TRUE(THighLowFunction::FindTurns(v, 10, false, first, last));
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 5);

    // Troughs at 7 (value 9) and 4 (value 10): the older one is higher, so
    // the walk stops there and the trough at 1 is never reached.
    const std::vector<double> w = {12, 8, 12, 11, 10, 11, 10, 9, 10, 11, 12};
    ASSERT_TRUE(THighLowFunction::FindTurns(w, 10, true, first, last));
    EXPECT_EQ(first, 7);
    EXPECT_EQ(last, 4);

    // The first different value must come within 200 bars of the dip's
    // predecessor: a dip whose value stays for 199 more bars is no trough,
    // for 198 it is.
    for (int flat : {199, 198}) {
        std::vector<double> p = {10, 10, 5};
        p.insert(p.end(), static_cast<size_t>(flat), 5);
        p.push_back(8);
        const int t = static_cast<int>(p.size()) - 1;
        EXPECT_EQ(THighLowFunction::FindTurns(p, t, true, first, last), flat == 198) << flat;
    }
    // A steady rise has no trough and no peak.
    std::vector<double> rise;
    for (int i = 0; i < 30; ++i) rise.push_back(i);
    EXPECT_FALSE(THighLowFunction::FindTurns(rise, 29, true, first, last));
    EXPECT_FALSE(THighLowFunction::FindTurns(rise, 29, false, first, last));
}

TEST(HighLowFunction, PlacesTheCloseLevelsOnTheLowsAndHighsBetweenTheTurns)
{
    TKivChartQuote store;
    // 15 quiet bars at 10, then the closes of the search table (shifted by
    // 15 bars) and a last one at 13: t = 26.
    std::vector<double> closes(15, 10);
    for (double c : {10.0, 9.0, 8.0, 9.0, 10.0, 11.0, 10.0, 9.0, 10.0, 11.0, 12.0, 13.0}) closes.push_back(c);
    const TQuoteValuePtr series = MakeSeries(store, Closes(closes));
    auto run = StartFunction(&kivclass::THighLowFunction, store, series);
    auto* f = dynamic_cast<THighLowFunction*>(run->Func.get());
    // Close troughs at bars 22 and 17; lows are one under the body: the
    // lowest low of bars 17-22 is bar 17's (open 9, close 8): 7.
    TFunctionShape* closeLow = f->Line(1);
    ASSERT_TRUE(closeLow->Visible());
    EXPECT_EQ(closeLow->X0(), 17.5);
    EXPECT_EQ(closeLow->X1(), 26.5);
    EXPECT_EQ(closeLow->Y0(), 7);
    EXPECT_EQ(f->Label(1), "종가선 Low 7");
    // The close peak at bar 20 (11): the highest high of bar 20 alone, 12.
    EXPECT_EQ(f->Line(0)->Y0(), 12);
    EXPECT_EQ(f->Label(0), "종가선  High 12");
}

TEST(HighLowFunction, DrawsNothingWithoutTurnsOn21BarsOrOnAWeeklyChart)
{
    TKivChartQuote store;
    std::vector<double> rise;
    for (int i = 0; i < 40; ++i) rise.push_back(100 + i);
    const TQuoteValuePtr series = MakeSeries(store, Closes(rise));
    auto run = StartFunction(&kivclass::THighLowFunction, store, series);
    auto* f = dynamic_cast<THighLowFunction*>(run->Func.get());
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(f->Line(i)->Visible()) << i;
        EXPECT_EQ(f->Label(i), "") << i;
    }
    const std::vector<double> v = {10, 9, 8, 9, 10, 11, 10, 9, 10, 11, 12};
    std::vector<double> closes21(10, 10);
    closes21.insert(closes21.end(), v.begin(), v.end());
    auto small = StartFunction(&kivclass::THighLowFunction, store, MakeSeries(store, Closes(closes21), 1, 0, "000020"));
    EXPECT_FALSE(dynamic_cast<THighLowFunction*>(small->Func.get())->Line(1)->Visible());
    auto week = StartFunction(&kivclass::THighLowFunction, store, MakeSeries(store, RandomWalk(4, 40, 2), 2, 0, "000030"));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(dynamic_cast<THighLowFunction*>(week->Func.get())->Line(i)->Visible());
}

// The lines after a run equal the turning-point search over the whole
// history copied out (closes and their 5-day average): on a random walk and
// on a long rise with ever higher dips, where the walk goes back far.
TEST(HighLowFunction, LinesEqualTheSearchOverTheWholeHistory)
{
    std::vector<double> rise;
    for (int i = 0; i < 600; ++i) rise.push_back(1000 + i - (i % 3 == 2 ? 2 : 0));
    const std::vector<std::vector<TBar>> histories = {RandomWalk(11, 1500), RandomWalk(12, 900), Closes(rise)};
    for (size_t h = 0; h < histories.size(); ++h) {
        SCOPED_TRACE(h);
        const std::vector<TBar>& bars = histories[h];
        TKivChartQuote store;
        auto run = StartFunction(&kivclass::THighLowFunction, store, MakeSeries(store, bars));
        auto* f = dynamic_cast<THighLowFunction*>(run->Func.get());
        const int t = static_cast<int>(bars.size()) - 1;
        std::vector<double> closes, averages;
        for (const TBar& b : bars) closes.push_back(b.C);
        const routines::TColumnView c(closes);
        for (int s = 0; s <= t; ++s) {
            bool shortHistory = false;
            averages.push_back(routines::Ma(&c, s, 5, shortHistory));
        }
        // Line order: close high, close low, 5-day high, 5-day low.
        const struct {
            const std::vector<double>* V;
            bool Low;
        } lines[] = {{&closes, false}, {&closes, true}, {&averages, false}, {&averages, true}};
        for (int i = 0; i < 4; ++i) {
            int first = 0, last = 0;
            const bool found = THighLowFunction::FindTurns(*lines[i].V, t, lines[i].Low, first, last);
            ASSERT_EQ(f->Line(i)->Visible(), found) << i;
            if (!found) continue;
            double level = lines[i].Low ? bars[size_t(last)].L : bars[size_t(last)].H;
            for (int k = last; k <= first; ++k)
                level = lines[i].Low ? std::min(level, bars[size_t(k)].L) : std::max(level, bars[size_t(k)].H);
            EXPECT_EQ(f->Line(i)->X0(), last + 0.5) << i;
            EXPECT_EQ(f->Line(i)->Y0(), level) << i;
        }
    }
}

// What the drawings show (the lines, the label texts, the stamp picture)
// after a tick-by-tick replay of the last bars equals what a new object on
// the final data shows, and so does a Reset.
TEST(DrawnIndicators, ShowAfterRealTimeTicksWhatANewObjectShows)
{
    struct Case {
        TFunctionClass Class;
        std::function<std::string(TInterFunction*)> Shown;
    };
    auto lines = [](std::initializer_list<TFunctionShape*> shapes) {
        std::string s;
        for (TFunctionShape* l : shapes)
            s += std::to_string(l->Visible()) + " " + std::to_string(l->X0()) + " " + std::to_string(l->Y0()) + " " +
                 std::to_string(l->X1()) + ";";
        return s;
    };
    const Case cases[] = {
        {&kivclass::TForcastFunction,
         [&](TInterFunction* f) {
             auto* g = dynamic_cast<TForcastFunction*>(f);
             std::string s = lines({g->HighLine(), g->LowLine()});
             for (const std::string& t : g->HighLabel()) s += t;
             return s;
         }},
        {&kivclass::THighLowFunction,
         [&](TInterFunction* f) {
             auto* g = dynamic_cast<THighLowFunction*>(f);
             return lines({g->Line(0), g->Line(1), g->Line(2), g->Line(3)}) + g->Label(0) + g->Label(3);
         }},
    };
    const std::vector<TBar> bars = RandomWalk(77, 260);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Class->ClassName);
        TKivChartQuote store;
        const TQuoteValuePtr series = MakeSeries(store, {bars.begin(), bars.end() - 5});
        auto replayed = StartFunction(c.Class, store, series);
        Replay(series, {replayed.get()}, {bars.end() - 5, bars.end()});
        auto fresh = StartFunction(c.Class, store, series);
        EXPECT_EQ(c.Shown(replayed->Func.get()), c.Shown(fresh->Func.get()));
        replayed->Func->Reset();
        EXPECT_EQ(c.Shown(replayed->Func.get()), c.Shown(fresh->Func.get()));
        EXPECT_NE(c.Shown(fresh->Func.get()).find("1 "), std::string::npos) << "some line placed";
    }
}
