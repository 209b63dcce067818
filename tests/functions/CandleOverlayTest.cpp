// The candles of a longer period over the chart's bars ("더블차트",
// "롱숏차트") on hand-made daily and minute bars, and a picture of the
// traffic light, a weekly candle overlay and a state-candle pane on a daily
// chart.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "KitSeries.h"
#include "UKivCandleExSeries.h"
#include "UKivChartRegistry.h"
#include "UKivDarvasExSeries.h"
#include "UKivFuncCandleEx.h"
#include "UKivScriptObject.h"
#include "chart_picture.h"

using namespace kivtest;

namespace {

// Daily bars: January rises 100 .. 121 (22 weekdays), February falls 130 ..
// 111 (20 weekdays), then March; opens at the previous close, high and low
// one beyond the body.
std::vector<TBar> TwoMonths()
{
    std::vector<double> closes;
    for (int i = 0; i < 22; ++i) closes.push_back(100 + i);
    for (int i = 0; i < 20; ++i) closes.push_back(130 - i);
    closes.push_back(120);
    std::vector<TBar> bars = Closes(closes, 1);
    return bars;
}

std::vector<double> At(const TFunctionRun& Run, int X)
{
    const auto& points = Run.Output->Plots["더블차트"];
    auto it = points.find(X);
    return it == points.end() ? std::vector<double>{} : it->second;
}

const TCandleExSeries* CandleSeries(const TFunctionRun& Run, const std::string& Name)
{
    const TPlotItem* plot = Run.Script()->PlotList().Find(Name);
    return plot ? dynamic_cast<const TCandleExSeries*>(plot->ChartSeries()) : nullptr;
}

auto Mode(int M)
{
    return [M](TSetupChartItem& Item) { Item.SetMode(M); };
}

}  // namespace

TEST(CandleOverlay, DailyBarsReceiveTheirMonthOrWeekSoFar)
{
    const std::vector<TBar> bars = TwoMonths();
    ASSERT_EQ(bars[21].Date, "20230131");
    ASSERT_EQ(bars[22].Date, "20230201");
    TKivChartQuote store;
    TQuoteValuePtr series = MakeSeries(store, bars, 1);
    using V = std::vector<double>;
    // Month: open, high, low, close so far, the bars covered, effect 0.
    auto month = StartFunction(&kivclass::TCandleExFunction, store, series, Mode(1));
    EXPECT_EQ(At(*month, 21), (V{100, 122, 99, 121, 22, 0}));
    EXPECT_EQ(At(*month, 22), (V{121, 131, 120, 130, 1, 0}));
    EXPECT_EQ(At(*month, 41), (V{121, 131, 110, 111, 20, 0}));
    EXPECT_EQ(At(*month, 42), (V{111, 121, 110, 120, 1, 0}));
    // Week ("주봉"): Monday 2 .. Friday 6 January, then Monday 9.
    auto week = StartFunction(&kivclass::TCandleExFunction, store, series, Mode(2));
    EXPECT_EQ(At(*week, 4), (V{100, 105, 99, 104, 5, 0}));
    EXPECT_EQ(At(*week, 5), (V{104, 106, 103, 105, 1, 0}));
    // The box version has no week mode: its third mode does not exist, the
    // second shows months.
    auto boxes = StartFunction(&kivclass::TCandlePlusFunction, store, series, Mode(1));
    EXPECT_EQ(boxes->Output->Plots["롱숏차트"].at(41), (V{121, 131, 110, 111, 20, 0}));
}

TEST(CandleOverlay, WeeklyAndMonthlyChartsShowMonthsAndYears)
{
    // Weekly bars from 2 January: the first week of February is bar 5.
    TKivChartQuote store;
    const std::vector<TBar> weeks = Closes({10, 11, 12, 13, 14, 20, 21}, 2);
    ASSERT_EQ(weeks[5].Date.substr(0, 6), "202302");
    auto onWeeks = StartFunction(&kivclass::TCandleExFunction, store, MakeSeries(store, weeks, 2));
    EXPECT_EQ(At(*onWeeks, 4), (std::vector<double>{10, 15, 9, 14, 5, 0}));
    EXPECT_EQ(At(*onWeeks, 6), (std::vector<double>{14, 22, 13, 21, 2, 0}));
    // Monthly bars: January 2023 .. February 2024: the 2024 candle at bar 13.
    TKivChartQuote store2;
    std::vector<double> closes;
    for (int i = 0; i < 14; ++i) closes.push_back(50 + i);
    auto onMonths = StartFunction(&kivclass::TCandleExFunction, store2, MakeSeries(store2, Closes(closes, 3), 3));
    EXPECT_EQ(At(*onMonths, 11), (std::vector<double>{50, 62, 49, 61, 12, 0}));
    EXPECT_EQ(At(*onMonths, 13), (std::vector<double>{61, 64, 60, 63, 2, 0}));
}

TEST(CandleOverlay, OneMinuteBarsFormFiveMinuteCandles)
{
    // 09:01 .. 09:05 (09:05:00.00 closes the 09:00 candle), 09:06 opens the
    // next; the next day's 09:02 opens a new candle in the same slot.
    std::vector<TBar> bars = Closes({100, 101, 102, 103, 104, 105, 106, 90}, 5);
    ASSERT_EQ(bars[0].Time, "09010000");
    ASSERT_EQ(bars[5].Time, "09060000");
    bars[7].Date = "20230103";
    bars[7].Time = "09020000";
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TCandleExFunction, store, MakeSeries(store, bars, 5, 1));
    using V = std::vector<double>;
    EXPECT_EQ(At(*run, 4), (V{100, 105, 99, 104, 5, 0}));
    EXPECT_EQ(At(*run, 5), (V{104, 106, 103, 105, 1, 0}));
    EXPECT_EQ(At(*run, 6), (V{104, 107, 103, 106, 2, 0}));
    EXPECT_EQ(At(*run, 7), (V{106, 107, 89, 90, 1, 0}));
    auto* func = dynamic_cast<TCandleOverlayFunction*>(run->Func.get());
    // Repeating the last bar neither moves the open nor counts the bar again.
    run->Func->Execute(7);
    run->Func->Execute(7);
    EXPECT_EQ(func->FiveMinute().Count, 1);
    EXPECT_EQ(At(*run, 7), (V{106, 107, 89, 90, 1, 0}));
}

TEST(CandleOverlay, StepsChooseThirtyMinuteOrDayCandlesAndYearChartsShowNothing)
{
    // Step 5: six bars 09:05 .. 09:30 form the 09:00 half hour.
    TKivChartQuote store;
    const std::vector<TBar> fives = RandomWalk(2, 8, 5, 5);
    auto onFives = StartFunction(&kivclass::TCandleExFunction, store, MakeSeries(store, fives, 5, 5));
    EXPECT_EQ(At(*onFives, 5)[4], 6);
    EXPECT_EQ(At(*onFives, 6)[4], 1);
    // Step 30: the day's candle (13 bars 09:30 .. 15:30).
    TKivChartQuote store2;
    const std::vector<TBar> halves = RandomWalk(2, 15, 5, 30);
    auto onHalves = StartFunction(&kivclass::TCandleExFunction, store2, MakeSeries(store2, halves, 5, 30));
    EXPECT_EQ(At(*onHalves, 12)[4], 13);
    EXPECT_EQ(At(*onHalves, 13)[4], 1);
    // Year charts and tick charts: nothing.
    TKivChartQuote store3;
    auto onYears = StartFunction(&kivclass::TCandleExFunction, store3, MakeSeries(store3, RandomWalk(2, 6, 4), 4));
    EXPECT_TRUE(onYears->Output->Plots["더블차트"].empty());
    TKivChartQuote store4;
    auto onTicks = StartFunction(&kivclass::TCandleExFunction, store4, MakeSeries(store4, RandomWalk(2, 30, 6), 6, 1));
    EXPECT_TRUE(onTicks->Output->Plots["더블차트"].empty());
}

TEST(CandleOverlay, OnAChartTheMonthCandleIsReplacedNotAppendedOnRepeats)
{
    const std::vector<TBar> bars = TwoMonths();
    TKivChartQuote store;
    TQuoteValuePtr series = MakeSeries(store, {bars.begin(), bars.begin() + 23}, 1);
    auto run = StartFunction(&kivclass::TCandleExFunction, store, series, Mode(1), TOutputKind::Script);
    const TCandleExSeries* candles = CandleSeries(*run, "더블차트");
    ASSERT_NE(candles, nullptr);
    // January and February so far; February's first bar executed again
    // three times keeps one February candle.
    EXPECT_EQ(candles->count(), 2);
    for (int k = 0; k < 3; ++k) run->Func->Execute(22);
    EXPECT_EQ(candles->count(), 2);
    EXPECT_EQ(candles->Mode(), 2);  // "월봉": every candle at its span
    EXPECT_EQ(candles->tag, 999);   // painted behind the price bars

    auto recent = StartFunction(&kivclass::TCandleExFunction, store, series, Mode(0), TOutputKind::Script);
    EXPECT_EQ(CandleSeries(*recent, "더블차트")->Mode(), 1);  // "최근월봉": the newest only
}

TEST(CandleOverlay, BoxesAreOutlinedInTheFirstModeAndFilledInTheSecond)
{
    const std::vector<TBar> bars = TwoMonths();
    TKivChartQuote store;
    TQuoteValuePtr series = MakeSeries(store, bars, 1);
    for (int mode : {0, 1}) {
        auto run = StartFunction(&kivclass::TCandlePlusFunction, store, series, Mode(mode), TOutputKind::Script);
        auto* boxes = dynamic_cast<const TDarvasExSeries*>(CandleSeries(*run, "롱숏차트"));
        ASSERT_NE(boxes, nullptr);
        EXPECT_EQ(boxes->VisibleCandle, mode == 1);
        EXPECT_EQ(boxes->VisibleBox, mode == 1);
        EXPECT_EQ(boxes->Mode(), mode == 0 ? 1 : 2);
    }
}

// A daily chart a trader reads at a glance: candles with the traffic light
// under the highs, the week candles behind the bars, and the "레인차트" pane.
TEST(StatePicture, TrafficLightWeeklyCandlesAndRainChartOnADailyChart)
{
    std::vector<TBar> bars = RandomWalk(20240611, 160, 1);
    // Wider daily moves than the walk's, so that weeks and the light turn.
    std::mt19937 rng(7);
    std::normal_distribution<double> move(0.0005, 0.017), wick(0, 0.006);
    double close = 52000;
    for (TBar& b : bars) {
        b.O = std::round(close / 50) * 50;
        close *= 1 + move(rng);
        b.C = std::round(close / 50) * 50;
        b.H = std::round(std::max(b.O, b.C) * (1 + std::fabs(wick(rng))) / 50) * 50;
        b.L = std::round(std::min(b.O, b.C) * (1 - std::fabs(wick(rng))) / 50) * 50;
        b.V = 100000;
    }
    TChartPicture picture(bars, 1200, 720);
    TSubChartItem* light = picture.Add("신호등");
    ASSERT_NE(light, nullptr);
    light->SetupItem()->SetMode(1);
    light->Reset();
    TSubChartItem* weeks = picture.Add("더블차트");
    ASSERT_NE(weeks, nullptr);
    weeks->SetupItem()->SetMode(2);
    weeks->Reset();
    ASSERT_NE(picture.Add("레인차트"), nullptr);
    picture.Render("state_indicators_daily.png");

    // The week candles stand behind the price bars.
    EXPECT_EQ(picture.Chart.series(0)->tag, 999);
    // The light's area carries red and blue points.
    auto* func = dynamic_cast<TInterFunction*>(light->Func());
    const TPlotItem* area = dynamic_cast<TKivScriptObject*>(func->Script())->PlotList().Find("신호등");
    ASSERT_NE(area, nullptr);
    int red = 0, blue = 0;
    for (int i = 0; i < area->ChartSeries()->count(); ++i) {
        red += area->ChartSeries()->pointColor(i) == clSignalRed;
        blue += area->ChartSeries()->pointColor(i) == clSignalBlue;
    }
    EXPECT_GT(red, 10);
    EXPECT_GT(blue, 10);
}
