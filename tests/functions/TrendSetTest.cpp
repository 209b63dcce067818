// The small trend set ("빅", "인터벌선", "TrendFollow", "탑캔들", "동캔들") on
// hand-worked bar fixtures.
#include <gtest/gtest.h>

#include "UKivChartRegistry.h"
#include "UKivFuncEPS.h"
#include "UKivFuncOpenFive.h"
#include "UKivFuncTrendSet.h"
#include "func_harness.h"

using namespace kivtest;

namespace {

std::vector<double> PlotAt(const TFunctionRun& run, const std::string& plot, int bar)
{
    auto p = run.Output->Plots.find(plot);
    if (p == run.Output->Plots.end()) return {};
    auto v = p->second.find(bar);
    return v == p->second.end() ? std::vector<double>{} : v->second;
}

// The plain average of the Period closes ending at bar i.
double Sma(const std::vector<double>& c, int i, int Period)
{
    double s = 0;
    for (int k = 0; k < Period; ++k) s += c[size_t(i - k)];
    return s / Period;
}

}  // namespace

TEST(BigGD, MarksTheDeadCrossOnceAndNoFalseCrossWhereTheLongAverageFirstBecomesDue)
{
    // A steady fall: the 60-bar average stays below the 240-bar one from
    // the first bar where both are due. No cross, so no mark (in particular
    // none at bar 241 from the failed average of bar 240).
    std::vector<double> falling;
    for (int i = 0; i < 260; ++i) falling.push_back(3000 - 2 * i);
    TKivChartQuote store;
    auto flat = StartFunction(&kivclass::TBigGDFunction, store, MakeSeries(store, Closes(falling)));
    EXPECT_TRUE(flat->Output->PlotMarks.empty());

    // A long rise, then a sharp fall: the dead cross is the first bar whose
    // 60-bar average is below the 240-bar one after being above it.
    std::vector<double> c;
    for (int i = 0; i < 250; ++i) c.push_back(1000 + i);
    for (int i = 0; i < 60; ++i) c.push_back(1249 - 10 * i);
    int cross = -1;
    for (int i = 242; i < int(c.size()) && cross < 0; ++i)
        if (Sma(c, i - 1, 60) > Sma(c, i - 1, 240) && Sma(c, i, 60) < Sma(c, i, 240)) cross = i;
    ASSERT_GT(cross, 250);
    auto run = StartFunction(&kivclass::TBigGDFunction, store, MakeSeries(store, Closes(c), 1, 0, "000660"));
    ASSERT_EQ(run->Output->PlotMarks.size(), 1u);
    const auto& [key, mark] = *run->Output->PlotMarks.begin();
    EXPECT_EQ(key, (std::pair<std::string, int>{"빅", cross}));
    EXPECT_EQ(mark.Kind, 1);
    EXPECT_EQ(mark.Image, 2);
    EXPECT_EQ(mark.Mark, "빅데드");
    EXPECT_NEAR(mark.Y, Sma(c, cross, 60), 1e-9);

    std::string refusal;
    EXPECT_FALSE(CheckStrategy(&kivclass::TBigGDFunction, nullptr, 2, 0, &refusal));
    EXPECT_EQ(refusal, "일봉 또는 틱에서만 사용 가능합니다.");
    EXPECT_TRUE(CheckStrategy(&kivclass::TBigGDFunction, nullptr, 6, 1, &refusal));
    EXPECT_EQ(refusal, "");
}

TEST(InterLine, ShiftsTheAverageByTheGapInItsDirection)
{
    struct Case {
        const char* What;
        std::vector<double> Closes;
        double Gap;
        double Value;
        TColor Color;
    };
    // "주기" 3 at bar 6: the average of bars 4-6 against that of bars 3-5.
    const Case cases[] = {
        {"rising", {10, 11, 12, 13, 14, 15, 16}, 0.3, 15.3, clSignalRed},
        {"falling", {16, 15, 14, 13, 12, 11, 10}, 0.3, 10.7, clSignalBlue},
        {"flat", {10, 10, 10, 10, 10, 10, 10}, 0.3, 10, clSignalYellow},
        {"rising, no gap", {10, 11, 12, 13, 14, 15, 16}, 0, 15, clSignalRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TKivChartQuote store;
        auto run = StartFunction(&kivclass::TInterLineFunction, store, MakeSeries(store, Closes(c.Closes)),
                                 [&](TSetupChartItem& item) {
                                     item.SetVar("주기", TSetupValue::Const(3));
                                     item.SetVar("간격", TSetupValue::OfKind(TSetupValue::vtCurrency, c.Gap));
                                 });
        const std::vector<double> v = PlotAt(*run, "인터벌선", 6);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_DOUBLE_EQ(v[0], c.Value);
        EXPECT_EQ(v[1], c.Color);
    }
}

TEST(TrendFollow, ASteadyRiseIsRedPlus100FromBar60)
{
    std::vector<double> c;
    for (int i = 0; i < 100; ++i) c.push_back(1000 + i);
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TTrendFollowFunction, store, MakeSeries(store, Closes(c)));
    EXPECT_TRUE(PlotAt(*run, "TrendFollow", 60).empty()) << "the 60-bar direction is not due at bar 60";
    for (int i = 62; i < 100; ++i) EXPECT_EQ(PlotAt(*run, "TrendFollow", i), (std::vector<double>{100, clSignalRed})) << i;
}

TEST(TopCandle, RedrawsAFallingCandleThatOpensBelowARisingCloseAfterARisingStretch)
{
    for (double open12 : {111.0, 113.0}) {
        std::vector<TBar> bars = RandomWalk(4, 13);
        for (int i = 0; i < 12; ++i) {
            TBar& b = bars[size_t(i)];
            b.O = 100 + i, b.C = 101 + i, b.H = b.C + 1, b.L = b.O - 1;
        }
        TBar& last = bars[12];  // previous close 112
        last.O = open12, last.C = 105, last.H = open12 + 1, last.L = 104;
        TKivChartQuote store;
        auto run = StartFunction(&kivclass::TTopCandleFunction, store, MakeSeries(store, bars));
        if (open12 < 112)
            EXPECT_EQ(PlotAt(*run, "탑캔들", 12), (std::vector<double>{open12, open12 + 1, 104, 105}));
        else
            EXPECT_TRUE(PlotAt(*run, "탑캔들", 12).empty()) << "opened above the previous close";
        EXPECT_EQ(run->Output->Plots["탑캔들"].size(), open12 < 112 ? 1u : 0u);
    }
}

TEST(TopCandle, ALiveBarShowsOnlyTheCandleItsLastPriceGives)
{
    // Bars 0-11 as above (closes 101-112); bar 12 opens at 111, below the
    // previous close, and arrives tick by tick: open, the nearer extreme,
    // the other extreme, close (each tick executed twice).
    struct TCase {
        double High, Low, Close;
        std::vector<double> Candle;  // open, high, low, close; empty: none
    };
    const TCase cases[] = {
        // The tick at 104 falls below the open: candle 111/111/104/104. The
        // bar then rises to 113 and closes at 112, above its open: the bar
        // ends with no candle.
        {113, 104, 112, {}},
        // Up to 113 first, then down to 104 and the close 105: the candle
        // of the final prices.
        {113, 104, 105, {111, 113, 104, 105}},
    };
    for (const TCase& c : cases) {
        std::vector<TBar> bars = RandomWalk(4, 13);
        for (int i = 0; i < 12; ++i) {
            TBar& b = bars[size_t(i)];
            b.O = 100 + i, b.C = 101 + i, b.H = b.C + 1, b.L = b.O - 1;
        }
        bars[12].O = 111, bars[12].H = c.High, bars[12].L = c.Low, bars[12].C = c.Close;
        TKivChartQuote store;
        const TQuoteValuePtr series = MakeSeries(store, {bars.begin(), bars.end() - 1});
        auto live = StartFunction(&kivclass::TTopCandleFunction, store, series, {}, TOutputKind::Script);
        Replay(series, {live.get()}, {bars.back()}, 1);
        const auto* candles =
            dynamic_cast<const kit::CandleSeries*>(live->Script()->PlotList().Find("탑캔들")->ChartSeries());
        ASSERT_NE(candles, nullptr);
        if (c.Candle.empty()) {
            EXPECT_EQ(candles->count(), 0) << c.Close;
        } else {
            ASSERT_EQ(candles->count(), 1) << c.Close;
            EXPECT_EQ(candles->x(0), 12);
            EXPECT_EQ((std::vector<double>{candles->open(0), candles->high(0), candles->low(0), candles->close(0)}),
                      c.Candle);
        }
        auto reload = StartFunction(&kivclass::TTopCandleFunction, store, series, {}, TOutputKind::Script);
        EXPECT_EQ(live->Snapshot(), reload->Snapshot()) << c.Close;
    }
}

TEST(SameCandle, MarksOnlyTheBarWhereBothAveragesNewlyTurnTogether)
{
    // Closes fall by 1 to 71 at bar 29, then rise by 3. The 5-bar average
    // falls while the close is below the close 5 bars before; the 20-bar one
    // likewise against 20 bars before: both first fall together at bar 22
    // (the 20-bar direction is due from bar 22), both first rise together
    // at bar 35 (89 > 85; at bar 34 the 20-bar one is flat: 86 = 86).
    std::vector<double> c;
    for (int i = 0; i < 30; ++i) c.push_back(100 - i);
    for (int i = 30; i < 45; ++i) c.push_back(71 + 3 * (i - 29));
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TSameCandleFunction, store, MakeSeries(store, Closes(c)));
    std::vector<std::tuple<int, int>> marks;
    for (const auto& [key, m] : run->Output->Marks) marks.emplace_back(std::get<1>(key), m.Kind);
    EXPECT_EQ(marks, (std::vector<std::tuple<int, int>>{{22, 1}, {35, 2}}));
    EXPECT_EQ(run->Output->Plots["동캔들"].size(), 2u);
    EXPECT_EQ(PlotAt(*run, "동캔들", 35).size(), 4u);
}

// ---- 시5 ------------------------------------------------------------------------------------

namespace {

constexpr TColor kGreen = 0x008000;

// 30-minute bars of a rising (Step > 0) or falling session whose group's
// opening price is Open.
TQuoteValuePtr ThirtyMinuteSeries(TKivChartQuote& store, int Count, double Step, double Open,
                                  const char* Code = "005930")
{
    std::vector<TBar> bars = RandomWalk(9, Count, 5, 30);
    for (int i = 0; i < Count; ++i) {
        TBar& b = bars[size_t(i)];
        b.O = b.C = 1000 + Step * i;
        b.H = b.C + 1, b.L = b.C - 1;
    }
    TQuoteValuePtr series = MakeSeries(store, bars, 5, 30, Code);
    series->Group()->SetOpenPrice(Open);
    return series;
}

}  // namespace

TEST(OpenFive, NamesTheSideOfTheOpenThatTheAverageMovesTo)
{
    struct Case {
        double Step, Open;
        const char* Word;
        TColor Color;
    };
    // 20 bars: the last close is 1000 + 19 x Step.
    const Case cases[] = {
        {1, 1000, "상승동방향 ", clSignalRed},   // above the open, average rising
        {-1, 1000, "하락동방향 ", clSignalBlue},  // below, falling
        {1, 1100, "엇박자 ", kGreen},            // below the open, average rising
        {1, 1019, "엇박자 ", kGreen},            // on the open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Word);
        TKivChartQuote store;
        auto run = StartFunction(&kivclass::TOpenFiveFunction, store, ThirtyMinuteSeries(store, 20, c.Step, c.Open));
        auto* f = dynamic_cast<TOpenFiveFunction*>(run->Func.get());
        EXPECT_EQ(f->Word(), c.Word);
        EXPECT_EQ(f->Color(), c.Color);
    }
}

TEST(OpenFive, FiveMinuteChartsNeedSixHalfHoursAndTicksWithoutHistoryShowNothing)
{
    TKivChartQuote store;
    // 30 five-minute bars: two and a half hours.
    std::vector<TBar> bars = RandomWalk(9, 30, 5, 5);
    TQuoteValuePtr series = MakeSeries(store, bars, 5, 5);
    series->Group()->SetOpenPrice(bars.front().O);
    auto run = StartFunction(&kivclass::TOpenFiveFunction, store, series);
    EXPECT_EQ(dynamic_cast<TOpenFiveFunction*>(run->Func.get())->Word(), "");

    // A short tick chart: no word (not "엇박자 ") while the averages lack bars.
    TQuoteValuePtr ticks = MakeSeries(store, RandomWalk(9, 150, 6, 1), 6, 1, "000660");
    auto tick = StartFunction(&kivclass::TOpenFiveFunction, store, ticks);
    EXPECT_EQ(dynamic_cast<TOpenFiveFunction*>(tick->Func.get())->Word(), "");
}

TEST(OpenFive, AChangeWithinTheBarBlinksUntilTheNextBar)
{
    TKivChartQuote store;
    TQuoteValuePtr series = ThirtyMinuteSeries(store, 20, 1, 1000);
    auto run = StartFunction(&kivclass::TOpenFiveFunction, store, series);
    auto* f = dynamic_cast<TOpenFiveFunction*>(run->Func.get());
    ASSERT_EQ(f->Color(), clSignalRed);
    EXPECT_FALSE(f->Blinking()) << "the last bar kept the state of the bar before";
    // The last bar drops below the open: the 5-bar average turns down.
    TBar last = RandomWalk(9, 20, 5, 30).back();
    last.C = 900;
    Tick(series, {run.get()}, last, false);
    EXPECT_EQ(f->Color(), clSignalBlue);
    EXPECT_TRUE(f->Blinking());
    EXPECT_FALSE(f->Hidden());
    run->Output->BlinkBeat();
    EXPECT_TRUE(f->Hidden());
    run->Output->BlinkBeat();
    EXPECT_FALSE(f->Hidden());
    // The next bar stops the blinking.
    TBar next = RandomWalk(9, 21, 5, 30).back();
    next.O = next.C = next.H = next.L = 890;
    Tick(series, {run.get()}, next, true);
    EXPECT_FALSE(f->Blinking());
}

// ---- 잠수부 ----------------------------------------------------------------------------------

TEST(Diver, FramesTheLastStretchWithTheDragonTheDiverOrNoPicture)
{
    struct Case {
        const char* What;
        std::vector<double> Closes;
        int UpDown;
    };
    std::vector<double> rising, falling, level;
    for (int i = 0; i < 25; ++i) {
        rising.push_back(100 + i);
        falling.push_back(200 - i);
        level.push_back(i == 4 || i == 24 ? 150 : 150 + (i % 3));
    }
    const Case cases[] = {{"rising", rising, 1}, {"falling", falling, -1}, {"unchanged", level, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TKivChartQuote store;
        auto run = StartFunction(&kivclass::TDiverFunction, store, MakeSeries(store, Closes(c.Closes)));
        ASSERT_EQ(run->Output->Shapes.size(), 1u);
        const auto& box = *run->Output->Shapes[0];
        EXPECT_EQ(box.UpPicture, "DRAGON_UP");
        EXPECT_EQ(box.DownPicture, "DIVER_DOWN");
        EXPECT_TRUE(box.Visible());
        EXPECT_EQ(box.UpDown(), c.UpDown);
        // Bars 4 to 24; highs and lows one beyond the bodies.
        EXPECT_EQ(box.X0(), 3.5);
        EXPECT_EQ(box.X1(), 24.55);
        double hi = 0, lo = 1e9;
        for (int i = 4; i <= 24; ++i) {
            const double open = i == 0 ? c.Closes[0] : c.Closes[size_t(i - 1)];
            hi = std::max(hi, std::max(open, c.Closes[size_t(i)]) + 1);
            lo = std::min(lo, std::min(open, c.Closes[size_t(i)]) - 1);
        }
        EXPECT_EQ(box.Y0(), hi);
        EXPECT_EQ(box.Y1(), lo);
        EXPECT_EQ(box.MarginUp, 85);
        EXPECT_EQ(box.MarginDown, -85);
    }

    TKivChartQuote store;
    auto small = StartFunction(&kivclass::TDiverFunction, store,
                               MakeSeries(store, Closes(std::vector<double>(rising.begin(), rising.begin() + 15))),
                               [](TSetupChartItem& item) { item.SetVar("TOPPOS", TSetupValue::Const(0)); });
    EXPECT_FALSE(small->Output->Shapes[0]->Visible()) << "15 bars hold no stretch of 20";
    EXPECT_EQ(small->Output->Shapes[0]->MarginUp, 0);
}

// ---- 육각형 ----------------------------------------------------------------------------------

#include "UKivFuncHexa.h"

TEST(Hexa, SectorsStartAtTheTopAndTheLongHexagonShowsDayWeekAndMonth)
{
    using P = std::array<QPoint, 3>;
    EXPECT_EQ(THexaFunction::Sector(100, 100, 30, 0), (P{QPoint(100, 100), QPoint(100, 70), QPoint(126, 85)}));
    EXPECT_EQ(THexaFunction::Sector(100, 100, 30, 2), (P{QPoint(100, 100), QPoint(126, 115), QPoint(100, 130)}));
    EXPECT_EQ(THexaFunction::Sector(100, 100, 30, 5), (P{QPoint(100, 100), QPoint(74, 85), QPoint(100, 70)}));
    // Day yellow, week blue, month red: sectors 1, 3 and 4.
    EXPECT_EQ(THexaFunction::LongSectors(clSignalYellow, clSignalBlue, clSignalRed),
              (std::array<bool, 6>{true, false, true, true, false, false}));

    // Weeks: below the month's open and not falling is yellow; a close
    // above the last weekly peak (120) after a week below it is red.
    const std::vector<double> weeks = {100, 100, 100, 100, 120, 110, 105, 125};
    bool error = false;
    double high = 0;
    EXPECT_EQ(THexaFunction::WeekColor(routines::TColumnView(weeks), 7, 130, high, error), clSignalYellow);
    high = 120;
    EXPECT_EQ(THexaFunction::WeekColor(routines::TColumnView(weeks), 7, 130, high, error), clSignalRed);
    EXPECT_FALSE(error);
    EXPECT_EQ(THexaFunction::WeekColor(routines::TColumnView(weeks), 4, 130, high, error), clSignalYellow)
        << "fewer than six weeks";
}

TEST(Hexa, AFallingStockFillsTheGaugeToTheTwentyDaySignalAndALimitDownFillsItAll)
{
    std::vector<double> c;
    for (int i = 0; i < 60; ++i) c.push_back(5000 - 10 * i);
    TKivChartQuote store;
    TQuoteValuePtr series = MakeSeries(store, Closes(c));
    auto run = StartFunction(&kivclass::THexaFunction, store, series);
    auto* f = dynamic_cast<THexaFunction*>(run->Func.get());
    // February starts at bar 22; from then on the day colour is blue, the
    // close under its falling 5- and 20-day averages: signals 2, 3 and 5,
    // the last since bar 22 (the first bar with a 20-day direction).
    EXPECT_EQ(f->SignalCount(), 5);
    EXPECT_EQ((std::vector<bool>{f->SellSignal(0), f->SellSignal(1), f->SellSignal(2), f->SellSignal(3),
                                 f->SellSignal(4), f->SellSignal(5)}),
              (std::vector<bool>{false, true, true, false, true, false}));
    EXPECT_EQ(f->SellDay(4), 22);
    EXPECT_EQ(f->DaysText(), "38일전 ");

    // Down 15 % with no bid on the last bar: the lowest signal too.
    series->Group()->SetValue(kQuoteRate, -15.0);
    run->Func->Reset();
    EXPECT_EQ(f->SignalCount(), 6);
    EXPECT_EQ(f->DaysText(), "당일");

    // 19 bars: nothing.
    auto small = StartFunction(&kivclass::THexaFunction, store,
                               MakeSeries(store, Closes({c.begin(), c.begin() + 19}), 1, 0, "000660"));
    EXPECT_EQ(dynamic_cast<THexaFunction*>(small->Func.get())->SignalCount(), 0);
    EXPECT_EQ(dynamic_cast<THexaFunction*>(small->Func.get())->DaysText(), "");

    auto history = StartFunction(&kivclass::THexaHistoryFunction, store, series);
    EXPECT_EQ(PlotAt(*history, "육각형과거", 59), std::vector<double>{5});
    EXPECT_TRUE(PlotAt(*history, "육각형과거", 19).empty());
}
