// The traffic light, the candle-body event and the state indicators built on
// them ("신호등", "동방향", "물결", the state candle panes and the state marks
// of the price pane), on small fixtures whose numbers are worked by hand in
// the comments.
#include <gtest/gtest.h>

#include <set>

#include "UKivChartRegistry.h"
#include "UKivFuncAllKill.h"
#include "UKivFuncArrayDisp.h"
#include "UKivFuncDualChart.h"
#include "UKivFuncETFOver.h"
#include "UKivFuncSameWay.h"
#include "UKivFuncTopDown.h"
#include "UKivFuncTripleCrown.h"
#include "func_harness.h"
#include "recording_canvas.h"

using namespace kivtest;

namespace {

constexpr TColor kRed = clSignalRed, kBlue = clSignalBlue, kYellow = clSignalYellow;

// The routines under test, reachable from a test.
struct TLight : TInterFunction {
    using TInterFunction::CandleBodyEvent;
    using TInterFunction::DayLight;
};

std::vector<double> Repeat(double Value, int Count) { return std::vector<double>(Count, Value); }

std::vector<double> Join(std::vector<double> A, const std::vector<double>& B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// The colour written at bar X of plot Name (the last value of a point).
TColor ColourAt(const TFunctionRun& Run, const std::string& Name, int X)
{
    const auto& points = Run.Output->Plots[Name];
    auto it = points.find(X);
    return it == points.end() ? -1 : static_cast<TColor>(it->second.back());
}

std::vector<double> At(const TFunctionRun& Run, const std::string& Name, int X)
{
    const auto& points = Run.Output->Plots[Name];
    auto it = points.find(X);
    return it == points.end() ? std::vector<double>{} : it->second;
}

std::set<int> Bars(const TFunctionRun& Run, const std::string& Name)
{
    std::set<int> bars;
    for (const auto& [x, values] : Run.Output->Plots[Name]) bars.insert(static_cast<int>(x));
    return bars;
}

}  // namespace

// ---- the shared rules ---------------------------------------------------------------

TEST(LightRules, DayRuleJudgesTheCloseAgainstTheMonthOpenWithTheShortAverages)
{
    struct Case {
        double C, MO, Ma5;
        bool Rise4;
        TColor Expected;
    } cases[] = {
        {100, 100, 90, true, kYellow},    // on the month open: yellow whatever the averages say
        {100, 100, 110, false, kYellow},
        {101, 100, 101, false, kYellow},  // above, MA4 not rising, close equal to MA5: yellow
        {101, 100, 100.99, false, kRed},  // one tick above MA5: red
        {101, 100, 105, true, kRed},      // above with MA4 rising: red
        {99, 100, 99, true, kYellow},     // below, MA4 rising, close equal to MA5: yellow
        {99, 100, 99.01, true, kBlue},    // one tick below MA5: blue
        {99, 100, 90, false, kBlue},      // below with MA4 falling: blue
    };
    for (const Case& c : cases)
        EXPECT_EQ(TLight::DayLight(c.C, c.MO, c.Ma5, c.Rise4), c.Expected)
            << c.C << " " << c.MO << " " << c.Ma5 << " " << c.Rise4;
}

TEST(LightRules, CandleBodyEventNeedsTwoThirdsOfTheBodyBeyondTheAverageAndANewState)
{
    struct Case {
        double O, C, Avg;
        int Standing, Expected;
    } cases[] = {
        {100, 130, 109, 0, 2},  // 100 + 10 = 110 > 109
        {100, 130, 110, 0, 0},  // the third point on the average is not above it
        {100, 130, 109, 2, 0},  // the standing state already says bullish
        {100, 130, 109, 1, 2},
        {130, 100, 121, 0, 1},  // 130 - 10 = 120 < 121
        {130, 100, 120, 0, 0},  // on the average: not below
        {130, 100, 121, 1, 0},
        {100, 100, 50, 0, 0},   // a doji has no body
    };
    for (const Case& c : cases)
        EXPECT_EQ(TLight::CandleBodyEvent(c.O, c.C, c.Avg, c.Standing), c.Expected)
            << c.O << " " << c.C << " " << c.Avg << " " << c.Standing;
}

// ---- 신호등 ------------------------------------------------------------------------------

TEST(SignalLight, WeekRuleTurnsRedWhenTheCloseBreaksAboveTheLastClosePeak)
{
    // Weekly closes 20 x10, 10, 12, 11, 11.5, X; the April month opens at 20
    // (bar 13). Bar 11 (12) is a close peak. At bar 14: MA5 = 57/5 = 11.4 for
    // X = 12.5, MA4 rises 11.125 -> 11.75, the close is under the month open
    // but above MA5: the day rule says yellow; 12.5 breaks the peak 12 from
    // 11.5 below it: red. X = 11.9 does not break it: yellow.
    for (auto [last, expected] : {std::pair{12.5, kRed}, std::pair{11.9, kYellow}}) {
        std::vector<TBar> bars = Closes(Join(Repeat(20, 10), {10, 12, 11, 11.5, last}), 2, 0);
        ASSERT_EQ(bars[13].Date.substr(0, 6), "202304");
        ASSERT_EQ(bars[12].Date.substr(0, 6), "202303");
        bars[13].O = 20;
        bars[13].H = 21;
        TKivChartQuote store;
        auto run = StartFunction(&kivclass::TSignalFunction, store, MakeSeries(store, bars, 2));
        EXPECT_EQ(ColourAt(*run, "신호등", 14), expected) << last;
    }
}

TEST(SignalLight, MonthRuleNeedsSevenBarsBeforeTheBar)
{
    TKivChartQuote store;
    auto few = StartFunction(&kivclass::TSignalFunction, store, MakeSeries(store, RandomWalk(4, 7, 3), 3));
    EXPECT_TRUE(Bars(*few, "신호등").empty());
    // The 6-bar average's direction needs bar 8.
    TKivChartQuote store2;
    auto more = StartFunction(&kivclass::TSignalFunction, store2, MakeSeries(store2, RandomWalk(4, 12, 3), 3));
    EXPECT_EQ(Bars(*more, "신호등"), (std::set<int>{8, 9, 10, 11}));
}

TEST(SignalLight, MinuteRuleReadsThe30MinuteCandlesInTheSecondModeOnShortSteps)
{
    // 48 five-minute bars 09:05..13:00, closes 200 - i up to bar 44, then
    // 157, 158, 159. Own closes at bar 47: MA5 = 787/5 = 157.4 < 159 and MA4
    // rises 157 -> 157.5: red. The eight 30-minute candles close 195, 189,
    // 183, 177, 171, 165, 159, 159: MA5 = 166.2 > 159, falling from 171:
    // blue.
    std::vector<double> closes;
    for (int i = 0; i <= 44; ++i) closes.push_back(200 - i);
    closes.insert(closes.end(), {157, 158, 159});
    const std::vector<TBar> bars = Closes(closes, 5, 5);
    ASSERT_EQ(bars[47].Time, "13000000");
    for (auto [mode, expected] : {std::pair{0, kRed}, std::pair{1, kBlue}}) {
        TKivChartQuote store;
        auto run = StartFunction(&kivclass::TSignalFunction, store, MakeSeries(store, bars, 5, 5),
                                 [mode = mode](TSetupChartItem& Item) { Item.SetMode(mode); });
        EXPECT_EQ(ColourAt(*run, "신호등", 47), expected) << "mode " << mode;
    }
}

TEST(SignalLight, CurrentMonthModeShowsTheLastMonthAndTheBarBeforeIt)
{
    const std::vector<TBar> bars = RandomWalk(5, 60, 1);
    const std::string lastMonth = bars.back().Date.substr(0, 6);
    std::set<int> expected;
    for (int i = 0; i < 60; ++i)
        if (bars[i].Date.substr(0, 6) == lastMonth) expected.insert(i);
    expected.insert(*expected.begin() - 1);
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TSignalFunction, store, MakeSeries(store, bars, 1));
    EXPECT_EQ(Bars(*run, "신호등"), expected);
    // "전체월" shows every bar whose month open is known: from February on
    // (January began at bar 0).
    std::set<int> fromFebruary;
    for (int i = 0; i < 60; ++i)
        if (bars[i].Date.substr(0, 6) != "202301") fromFebruary.insert(i);
    TKivChartQuote store2;
    auto all = StartFunction(&kivclass::TSignalFunction, store2, MakeSeries(store2, bars, 1),
                             [](TSetupChartItem& Item) { Item.SetMode(1); });
    EXPECT_EQ(Bars(*all, "신호등"), fromFebruary);
}

// ---- 물결, 동방향 --------------------------------------------------------------------------

TEST(Wave, AnEqualBarBetweenTwoUpBarsGivesOneBuyMark)
{
    // 시작 2, 기간 1: MA2 against MA3. Closes 10, 10, 10, 10, 9, 8, 14, 2, 30:
    // bar 4 MA2 9.5 < MA3 9.67 (sell), bar 5 8.5 < 9, bar 6 11 > 10.33 (buy),
    // bar 7 8 = 8 (yellow, no mark), bar 8 16 > 15.33 (no new mark).
    const std::vector<TBar> bars = Closes({10, 10, 10, 10, 9, 8, 14, 2, 30}, 1, 0);
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TWaveFunction, store, MakeSeries(store, bars, 1), [](TSetupChartItem& Item) {
        Item.SetVar("시작", TSetupValue::Const(2));
        Item.SetVar("기간", TSetupValue::Const(1));
    });
    const auto& marks = run->Output->PlotMarks;
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks.at({"물결신호", 4}).Kind, 1);
    EXPECT_EQ(marks.at({"물결신호", 6}).Kind, 2);
    EXPECT_DOUBLE_EQ(marks.at({"물결신호", 6}).Y, 11);
    EXPECT_EQ(At(*run, "신물결", 7), (std::vector<double>{8, 8, double(kYellow)}));
    EXPECT_EQ(ColourAt(*run, "신물결", 6), kRed);
    EXPECT_EQ(ColourAt(*run, "신물결", 5), kBlue);

    TKivChartQuote store2;
    auto off = StartFunction(&kivclass::TWaveFunction, store2, MakeSeries(store2, bars, 1),
                             [](TSetupChartItem& Item) { Item.SetVar("시작", TSetupValue::Const(0)); });
    EXPECT_TRUE(off->Output->Plots.empty() || Bars(*off, "신물결").empty());
}

TEST(SameWay, ColourTableAndRefusal)
{
    struct Case {
        int SC, R, SM;
        TColor Expected;
    } cases[] = {
        {-1, -1, -1, TSameWayFunction::DownColor}, {-1, 0, -1, TSameWayFunction::PreDownColor},
        {-1, 1, -1, TSameWayFunction::PreDownColor}, {1, 1, 1, TSameWayFunction::UpColor},
        {1, 0, 1, TSameWayFunction::PreUpColor},   {1, -1, 1, TSameWayFunction::PreUpColor},
        {1, 1, -1, TSameWayFunction::White},       {0, 1, 1, TSameWayFunction::White},
    };
    for (const Case& c : cases) EXPECT_EQ(TSameWayFunction::WayColor(c.SC, c.R, c.SM), c.Expected);

    std::string shown;
    EXPECT_TRUE(CheckStrategy(&kivclass::TSameWayFunction, nullptr, 5, 30, &shown));
    EXPECT_EQ(shown, "");
    EXPECT_FALSE(CheckStrategy(&kivclass::TSameWayFunction, nullptr, 5, 5, &shown));
    EXPECT_EQ(shown, "30분 봉에서만 사용 가능합니다.");
    EXPECT_FALSE(CheckStrategy(&kivclass::TSameWayFunction, nullptr, 1, 0, &shown));
    EXPECT_EQ(shown, "30분 봉에서만 사용 가능합니다.");
}

TEST(SameWay, PaintsTheLowsOnceSixDaysExistFromTheFirstRun)
{
    // Rising 30-minute closes over eight days: above the close five days
    // before, above MA5 with MA5 rising, and above the month open.
    std::vector<double> closes;
    for (int i = 0; i < 13 * 8; ++i) closes.push_back(1000 + i);
    std::vector<TBar> rising = Closes(closes, 5, 30);
    // The first two days in December, so that January's open is known.
    for (int i = 0; i < 26; ++i) rising[i].Date = i < 13 ? "20221229" : "20221230";
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TSameWayFunction, store, MakeSeries(store, rising, 5, 30));
    const std::set<int> painted = Bars(*run, "동방향");
    ASSERT_FALSE(painted.empty());
    // The sixth day starts at bar 5 x 13 = 65.
    EXPECT_EQ(*painted.begin(), 65);
    EXPECT_EQ(ColourAt(*run, "동방향", 100), TSameWayFunction::PowerUpColor);
    EXPECT_DOUBLE_EQ(At(*run, "동방향", 100)[0], rising[100].L);
}

// ---- state candle panes ------------------------------------------------------------------

TEST(AllKill, BlocksFollowTheBodyEventsAndTheirStandingStates)
{
    // Closes 100 x21, then 110, 110, 60, 200 (opens at the previous close).
    // Bar 21: 103.33 > MA5 102 and > MA20 100.5: both bullish.
    // Bar 22: a doji, no event; both standing states bullish: still red.
    // Bar 23: 93.33 < MA5 96 and < MA20 99: both bearish.
    // Bar 24: 106.67 < MA5 116 (no event, V = 1) but > MA20 104 (W = 2): mixed.
    const std::vector<TBar> bars = Closes(Join(Repeat(100, 21), {110, 110, 60, 200}), 1, 0);
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TAllKillFunction, store, MakeSeries(store, bars, 1));
    using V = std::vector<double>;
    const V flat{0, 0, 0, 0};
    struct Case {
        int Bar;
        V A1, A3, A2, A4;
        TColor State;
    } cases[] = {
        {20, flat, flat, flat, flat, -1},
        {21, {11, 20, 11, 20}, {0, 10, 0, 10}, flat, flat, kRed},
        {22, {11, 20, 11, 20}, {0, 10, 0, 10}, flat, flat, kRed},
        {23, flat, flat, {-11, -11, -20, -20}, {0, 0, -10, -10}, kBlue},
        {24, {0, 10, 0, 10}, flat, {0, 0, -10, -10}, flat, TAllKillFunction::clGreen},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(At(*run, "올킬1", c.Bar), c.A1) << c.Bar;
        EXPECT_EQ(At(*run, "올킬3", c.Bar), c.A3) << c.Bar;
        EXPECT_EQ(At(*run, "올킬2", c.Bar), c.A2) << c.Bar;
        EXPECT_EQ(At(*run, "올킬4", c.Bar), c.A4) << c.Bar;
    }
    auto* func = dynamic_cast<TAllKillFunction*>(run->Func.get());
    EXPECT_EQ(func->CornerWord(), (TCornerText{"혼조", TAllKillFunction::clGreen}));
    // The last bar made bearish on both averages: "매도올킬".
    TKivChartQuote store2;
    auto down = StartFunction(&kivclass::TAllKillFunction, store2,
                              MakeSeries(store2, Closes(Join(Repeat(100, 21), {110, 110, 60}), 1, 0), 1));
    EXPECT_EQ(dynamic_cast<TAllKillFunction*>(down->Func.get())->CornerWord(), (TCornerText{"매도올킬", kBlue}));
    double lo = 0, hi = 0;
    int a = 0, b = 0;
    run->Func->FindYMinMax(0, 24, a, b, lo, hi);
    EXPECT_EQ(lo, -20);
    EXPECT_EQ(hi, 21);
}

TEST(DualChart, FiveThirtyMinuteCandlesGiveFlatStripsNotGaps)
{
    // 70 tick bars in five half hours (14 per half hour) of one day.
    std::vector<TBar> bars = RandomWalk(11, 70, 6);
    for (int k = 0; k < 70; ++k) {
        const int minutes = 9 * 60 + 30 * (k / 14), seconds = k % 14 + 1;
        char time[48];
        std::snprintf(time, sizeof time, "%02d%02d%02d00", minutes / 60, minutes % 60, seconds);
        bars[k].Date = "20240105";
        bars[k].Time = time;
    }
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TDualChartFunction, store, MakeSeries(store, bars, 6, 1, "101V3000", "4"));
    EXPECT_EQ(At(*run, "분봉", 65), (std::vector<double>{11, 11, 11, 11}));
    EXPECT_EQ(At(*run, "듀얼차트", 65), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(At(*run, "듀얼차트", 69), (std::vector<double>{0, 0, 0, 0}));

    std::string shown;
    EXPECT_TRUE(CheckStrategy(&kivclass::TDualChartFunction, run->Func->QuoteValue().get(), 6, 1, &shown));
    EXPECT_EQ(shown, "");
    EXPECT_FALSE(CheckStrategy(&kivclass::TDualChartFunction, run->Func->QuoteValue().get(), 5, 1, &shown));
    EXPECT_EQ(shown, "선물 번개차트에서만 사용 가능합니다.");
}

TEST(DualChart, BothLightsTurningRedInTheMorningGiveTheMorningBuyPicture)
{
    // Seven half hours of one afternoon (12:00-15:30, 12 ticks each) falling
    // from 2000 by 1 a tick: both lights blue (the 30-minute one still lacks
    // candles for its outputs, but its state stands). The next morning opens
    // at 2100 and rises: the eighth 30-minute candle closes above the fourth
    // (1953) and the tick closes above those 60 ticks before: both red at
    // 09:00:01, one "듀얼" buy with picture 2 at 0.
    std::vector<double> closes;
    for (int k = 0; k < 84; ++k) closes.push_back(2000 - k);
    for (int k = 84; k < 96; ++k) closes.push_back(2100 + (k - 84));
    std::vector<TBar> bars = Closes(closes, 6, 1);
    for (int k = 0; k < 96; ++k) {
        const int bucket = k / 12;
        const bool morning = bucket == 7;
        const int minutes = morning ? 9 * 60 : 12 * 60 + 30 * bucket, seconds = k % 12 + 1;
        char time[48];
        std::snprintf(time, sizeof time, "%02d%02d%02d00", minutes / 60, minutes % 60, seconds);
        bars[k].Date = morning ? "20240108" : "20240105";
        bars[k].Time = time;
    }
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TDualChartFunction, store, MakeSeries(store, bars, 6, 1, "101V3000", "4"));
    const auto& marks = run->Output->PlotMarks;
    ASSERT_EQ(marks.size(), 1u);
    const auto& [key, mark] = *marks.begin();
    EXPECT_EQ(key.second, 84);
    EXPECT_EQ(mark.Kind, 2);
    EXPECT_EQ(mark.Image, 2);
    EXPECT_EQ(mark.Mark, "듀얼");
    EXPECT_EQ(mark.Y, 0);
    EXPECT_EQ(At(*run, "분봉", 80), (std::vector<double>{}));  // the 30-minute light lacks candles there
    EXPECT_EQ(At(*run, "분봉", 90), (std::vector<double>{11, 20, 11, 20}));
    EXPECT_EQ(At(*run, "듀얼차트", 90), (std::vector<double>{0, 9, 0, 9}));
    EXPECT_EQ(dynamic_cast<TDualChartFunction*>(run->Func.get())->CornerWord(),
              (TCornerText{"상승동방향", kRed}));
}

TEST(DualSupply, ShortTermFollowsTheNetBuyingAndLongTermTheMonthCandle)
{
    // January: open 100 (bar 0), closes rise, then the last bar closes back
    // at 100 (the month's candle has close = open).
    std::vector<double> closes = {100, 101, 102, 103, 100};
    const std::vector<TBar> bars = Closes(closes, 1, 0);
    TKivChartQuote store;
    TQuoteValuePtr series = MakeSeries(store, bars, 1);
    const std::vector<std::string> fields{"DFV", "DIV"};
    const double values[][2] = {{500, -200}, {-500, 200}, {300, -300}};
    for (int i = 0; i < 3; ++i) series->AddValue(bars[i].Date, "0", fields, values[i]);
    auto run = StartFunction(&kivclass::TDualSupplyFunction, store, series);
    using V = std::vector<double>;
    EXPECT_EQ(At(*run, "단기", 0), (V{10, 19, 10, 19}));
    EXPECT_EQ(At(*run, "단기", 1), (V{10, 10, 1, 1}));
    EXPECT_EQ(At(*run, "단기", 2), (V{10, 10, 10, 10}));  // DFV + DIV = 0
    EXPECT_EQ(At(*run, "단기", 3), (V{10, 10, 10, 10}));  // no row for the day
    EXPECT_EQ(At(*run, "장기", 1), (V{-10, -1, -10, -1}));
    EXPECT_EQ(At(*run, "장기", 4), (V{-10, -10, -10, -10}));

    TKivChartQuote store2;
    auto missing = StartFunction(&kivclass::TDualSupplyFunction, store2, MakeSeries(store2, bars, 1));
    EXPECT_EQ(At(*missing, "단기", 0), (V{10, 10, 10, 10}));
}

TEST(ETFOver, BlocksStayFlatUntilTheSixtyBarAverageExists)
{
    std::vector<double> closes;
    for (int i = 0; i < 80; ++i) closes.push_back(1000 + 5 * i);
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TETFOverFunction, store, MakeSeries(store, Closes(closes, 1, 0), 1));
    for (int bar : {0, 30, 60}) EXPECT_EQ(At(*run, "레인차트", bar), (std::vector<double>{0, 0, 0, 0})) << bar;
    // A steady rise: above MA20 under a red light: up blocks and "레버리지".
    EXPECT_EQ(At(*run, "레인차트", 79), (std::vector<double>{0, 10, 0, 10}));
    bool atBottom = true;
    EXPECT_EQ(dynamic_cast<TETFOverFunction*>(run->Func.get())->CornerWord(atBottom),
              (TCornerText{"레버리지", kRed}));
    EXPECT_FALSE(atBottom);
}

// The week rule's breakout looks for close peaks from bar 60 on, as its rule
// runs: weekly closes 100, rising by 1 to 130 at the peak bar, falling to 95
// at bar 64, then 131 at bar 65, which opens April 2024 at 131 (on the month
// open the day rule says yellow). A peak at bar 58, made known at bar 59,
// counts for nothing: no up block at bar 65. A peak at bar 59 is made known
// at bar 60: 131 breaks it from 95 below, the light is red and the close is
// above MA20: an up block.
TEST(ETFOver, WeekRuleTracksTheClosePeakFromBarSixtyOn)
{
    struct Case {
        int Peak;
        std::vector<double> Expected;
    } cases[] = {
        {58, {0, 0, 0, 0}},
        {59, {0, 10, 0, 10}},
    };
    for (const Case& c : cases) {
        std::vector<double> closes;
        for (int i = 0; i <= c.Peak; ++i) closes.push_back(std::max(100.0, 130.0 - (c.Peak - i)));
        for (int i = c.Peak + 1; i <= 64; ++i) closes.push_back(130 - 35.0 * (i - c.Peak) / (64 - c.Peak));
        closes.push_back(131);
        std::vector<TBar> bars = Closes(closes, 2, 0);
        ASSERT_EQ(bars[65].Date.substr(0, 6), "202404");
        ASSERT_EQ(bars[64].Date.substr(0, 6), "202403");
        ASSERT_EQ(bars[64].C, 95);
        bars[65].O = 131;
        TKivChartQuote store;
        auto run = StartFunction(&kivclass::TETFOverFunction, store, MakeSeries(store, bars, 2));
        EXPECT_EQ(At(*run, "레인차트", 65), c.Expected) << "peak at bar " << c.Peak;
    }
}

// ---- state marks ----------------------------------------------------------------------------

TEST(TopDown, DayRuleAndPictureSquare)
{
    struct Case {
        std::vector<double> Closes;
        TColor Expected;
        std::vector<std::string> Pictures;
    } cases[] = {
        // 30 .. 19 falling, then a doji at 19: MA5 20.2 falling from 21: blue.
        {{30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 19}, kBlue, {"SELL_NARA"}},
        // 10 .. 21 rising, then 23: above MA5 20.2, rising from 19: red.
        {{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23}, kRed, {"BUY_NARA"}},
        // A doji above a rising average: yellow, no picture.
        {{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 21}, kYellow, {}},
    };
    for (const Case& c : cases) {
        TKivChartQuote store;
        auto run = StartFunction(&kivclass::TTopDownFunction, store, MakeSeries(store, Closes(c.Closes, 1, 0), 1),
                                 [](TSetupChartItem& Item) { Item.SetVar("SIZE", TSetupValue::Const(0)); });
        auto* func = dynamic_cast<TTopDownFunction*>(run->Func.get());
        EXPECT_EQ(func->Judgement(), c.Expected);
        // SIZE 0 means 60 pixels, 2 pixels left of the corner.
        EXPECT_EQ(func->PictureRect(QPoint(500, 0), 10), QRect(QPoint(438, 10), QPoint(498, 70)));
        // The picture stands in that square left of the corner, which moves
        // past the square whether or not a picture is drawn.
        TRecordingCanvas canvas;
        EXPECT_EQ(DrawCorner(*run, canvas).x(), 638);
        std::vector<std::string> drawn;
        for (const auto& [rect, name] : canvas.Pictures) {
            EXPECT_EQ(rect, QRect(QPoint(638, 10), QPoint(698, 70)));
            drawn.push_back(name);
        }
        EXPECT_EQ(drawn, c.Pictures);
    }
}

TEST(TripleCrown, PhrasesOfTheFiveBarAverageAndTheBodyEvent)
{
    struct Case {
        std::vector<double> Closes;
        std::string Expected;
    } cases[] = {
        {{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23}, "상승트리플크라운"},
        // 19 -> 21 above a falling MA5 20.6 (from 21), the third point 19.67
        // under it: no event.
        {{30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 21}, "트리플엇박자 "},
        {{30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 17}, "하락트리플크라운"},
    };
    for (const Case& c : cases) {
        TKivChartQuote store;
        auto run = StartFunction(&kivclass::TTripleCrownFunction, store,
                                 MakeSeries(store, Closes(c.Closes, 1, 0), 1, 0, "101V3000", "4"));
        EXPECT_EQ(dynamic_cast<TTripleCrownFunction*>(run->Func.get())->Phrase().Text, c.Expected);
    }
    TKivChartQuote store;
    TQuoteValuePtr stock = MakeSeries(store, RandomWalk(1, 5), 1, 0, "005930", "1");
    std::string shown;
    EXPECT_FALSE(CheckStrategy(&kivclass::TTripleCrownFunction, stock.get(), 1, 0, &shown));
    EXPECT_EQ(shown, "선물 일봉에서만 사용 가능합니다.");
}

TEST(ArrayDisp, EqualLongAveragesReadForward)
{
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TArrayDispFunction, store, MakeSeries(store, FlatBars(300, 6), 6, 1));
    EXPECT_EQ(dynamic_cast<TArrayDispFunction*>(run->Func.get())->Character(), (TCornerText{"정", kRed}));
    EXPECT_EQ(TArrayDispFunction::CircleRect(0, 0, 40, 50), QRect(QPoint(10, 20), QPoint(60, 80)));
}

TEST(GreenCandle, MonthlyMarkAfterMostlyRisingMonths)
{
    // Months 1..12: 9 rising (all but 4, 7, 10), then month 13 falls: Q =
    // 9/12 = 75 > 74: marked. Alternating months (6 of 12, P 5/12): not.
    const std::vector<double> mostly = {100, 101, 102, 103, 102, 103, 104, 103, 104, 105, 104, 105, 106, 100};
    std::vector<double> alternating;
    for (int k = 0; k <= 12; ++k) alternating.push_back(100 + k % 2);
    alternating.push_back(99);
    for (auto [closes, marked] : {std::pair{mostly, true}, std::pair{alternating, false}}) {
        TKivChartQuote store;
        auto run = StartFunction(&kivclass::TGreenCandleFunction, store, MakeSeries(store, Closes(closes, 3, 0), 3));
        EXPECT_EQ(Bars(*run, "녹색캔들").count(13), marked ? 1u : 0u);
    }
}

TEST(GreenCandle, DailyMarksKeepTwoBarsApart)
{
    // Closes 1000 - 5i, 7 higher on odd bars: every even bar makes a lower
    // top under its 5-bar average (relative to the bar: 20, 22, 10, 12, 0;
    // MA5 12.8). Marks at 10, 14, 18; 12 and 16 follow a mark too closely.
    std::vector<double> closes;
    for (int i = 0; i < 21; ++i) closes.push_back(1000 - 5 * i + 7 * (i % 2));
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TGreenCandleFunction, store, MakeSeries(store, Closes(closes, 1, 0), 1));
    EXPECT_EQ(Bars(*run, "녹색캔들"), (std::set<int>{10, 14, 18}));
    EXPECT_EQ(At(*run, "녹색캔들", 14), (std::vector<double>{1000 - 65 + 7, 1000 - 65 + 8, 1000 - 70 - 1, 1000 - 70}));
}
