// The monthly stamp and the analysis indicators built on it ("합격불합격",
// "종목분석", "EPS", "장기", "중기", "단기"): their shared rules on
// hand-worked tables, and each class on small bar fixtures.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "UKivChartRegistry.h"
#include "UKivFuncAnalysis.h"
#include "UKivFuncEPS.h"
#include "UKivFuncEPSTrend.h"
#include "UKivFuncStamp.h"
#include "UKivFuncStampRules.h"
#include "func_harness.h"
#include "recording_canvas.h"

using namespace kivtest;
using namespace stamprules;

namespace {

const std::vector<double>& Values(const TFunctionRun& run, const std::string& plot, int bar)
{
    static const std::vector<double> none;
    auto p = run.Output->Plots.find(plot);
    if (p == run.Output->Plots.end()) return none;
    auto v = p->second.find(bar);
    return v == p->second.end() ? none : v->second;
}

// The stamp of each month S = 6 .. n-1 of the month candles (Open, Close),
// run month by month as a daily chart runs it (the peak close carried).
std::vector<TColor> StampsByMonth(const std::vector<double>& Open, const std::vector<double>& Close,
                                  std::vector<bool>* Errors = nullptr)
{
    std::vector<TColor> out;
    double high = 0;
    for (size_t n = 1; n <= Close.size(); ++n) {
        bool error = false;
        const TColor c = DayStamp(TColumnView(Open.data(), int(n)), TColumnView(Close.data(), int(n)), high, error);
        out.push_back(c);
        if (Errors) Errors->push_back(error);
    }
    return out;
}

// Daily bars of a steady climb (every bar one up) of Count bars.
std::vector<TBar> Climb(int Count, double From = 1000)
{
    std::vector<double> closes;
    for (int i = 0; i < Count; ++i) closes.push_back(From + i);
    return Closes(closes);
}

}  // namespace

// ---- the shared rules --------------------------------------------------------------------

TEST(MonthlyStamp, DecidesByTheSixMonthAverageAndItsDirection)
{
    struct Case {
        const char* What;
        std::vector<double> Close;
        TColor Expected;
    };
    const Case cases[] = {
        // Ma6 105.5 rising, close 108 above it.
        {"rising months", {100, 101, 102, 103, 104, 105, 106, 107, 108}, clSignalRed},
        {"falling months", {108, 107, 106, 105, 104, 103, 102, 101, 100}, clSignalBlue},
        // Ma6 of 110, 90, 110, 90, 110, 102 is 102 and rises (102 > 90
        // six months back), but the close equals it.
        {"close on the average", {100, 100, 90, 110, 90, 110, 90, 110, 102}, clSignalYellow},
        // Rising average, close below it.
        {"rising average, close below", {100, 100, 90, 110, 90, 110, 90, 130, 95}, clSignalYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<double> open;
        for (double v : c.Close) open.push_back(v - 1);  // rising candles: no breakout
        std::vector<bool> errors;
        const std::vector<TColor> stamps = StampsByMonth(open, c.Close, &errors);
        EXPECT_EQ(stamps.back(), c.Expected);
        EXPECT_FALSE(errors.back());
    }
}

TEST(MonthlyStamp, SixMonthsAreTooFewAndABreakoutAboveThePeakIsRedAgainstTheAverage)
{
    const std::vector<double> six = {100, 101, 102, 103, 104, 105};
    std::vector<bool> errors;
    EXPECT_EQ(StampsByMonth(six, six, &errors).back(), clSignalYellow);
    EXPECT_TRUE(errors.back());

    // Month 5 closes at a peak of 120; month 7 falls (open 112, close 105)
    // below it and month 8 rises (open 104) to 125, above the peak and
    // above Ma6 = 110, while the average falls (125 < 130 six months back).
    const std::vector<double> close = {100, 100, 130, 100, 100, 120, 110, 105, 125};
    const std::vector<double> open = {99, 99, 129, 99, 99, 119, 111, 112, 104};
    const std::vector<TColor> stamps = StampsByMonth(open, close);
    EXPECT_EQ(stamps[8], clSignalRed);
    // Without the falling month before it, the same month is undecided.
    std::vector<double> open2 = open;
    open2[7] = 100;
    EXPECT_EQ(StampsByMonth(open2, close)[8], clSignalYellow);
}

TEST(MonthlyStamp, MonthAndMinuteChartVariantsKeepTheColourOnShortHistory)
{
    const std::vector<double> up = {100, 101, 102, 103, 104, 105, 106, 107, 108};
    const std::vector<double> open(up.size(), 50);
    double high = 0;
    bool error = false;
    const TColumnView o(open), c(up);
    EXPECT_EQ(MonthChartStamp(o, c, 6, clSignalBlue, high, error), clSignalBlue);
    EXPECT_TRUE(error);
    error = false;
    EXPECT_EQ(MonthChartStamp(o, c, 8, clSignalBlue, high, error), clSignalRed);
    EXPECT_FALSE(error);

    error = false;
    EXPECT_EQ(MinuteStamp(c, 4, clSignalRed, error), clSignalRed);
    EXPECT_TRUE(error);
    error = false;
    EXPECT_EQ(MinuteStamp(c, 8, clSignalYellow, error), clSignalRed);
    const std::vector<double> down = {108, 107, 106, 105, 104, 103, 102, 101, 100};
    EXPECT_EQ(MinuteStamp(TColumnView(down), 8, clSignalYellow, error), clSignalBlue);
    EXPECT_FALSE(error);
}

TEST(BodyCross, CrossesOnceAndHoldsItsSide)
{
    struct Case {
        double O, C, M;
        int Last, State, Value;
    };
    const Case cases[] = {
        {100, 130, 105, 0, 2, 10},   // lower third at 110, above the average
        {100, 130, 105, 2, 0, 10},   // a second up cross cannot happen
        {100, 130, 105, 1, 2, 10},   // after a down cross it can
        {130, 100, 125, 0, 1, -10},  // upper third at 120, below the average
        {130, 100, 125, 1, 0, -10},
        {100, 130, 110, 0, 0, 0},    // the third exactly on the average
        {100, 130, 120, 0, 0, 0},    // a rising candle whose third is below
        {100, 100, 90, 0, 0, 0},     // no body
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.O) + "->" + std::to_string(c.C) + " M " + std::to_string(c.M));
        const int state = BodyCross(c.O, c.C, c.M, c.Last);
        EXPECT_EQ(state, c.State);
        EXPECT_EQ(BodyCrossValue(state, c.Last), c.Value);
    }
    EXPECT_EQ(PatternValue(clSignalRed, clSignalBlue), 10);
    EXPECT_EQ(PatternValue(clSignalYellow, clSignalRed), 10);
    EXPECT_EQ(PatternValue(clSignalBlue, clSignalRed), -10);
    EXPECT_EQ(PatternValue(clSignalYellow, clSignalBlue), -10);
    EXPECT_EQ(PatternValue(clSignalYellow, clSignalYellow), 0);
}

TEST(AnalysisPattern, TheFirstRowThatHoldsNamesTheBar)
{
    struct Case {
        const char* What;
        TAnalysisInputs In;
        int Row;
        const char* Name;
        TColor Color;
    };
    auto in = [](TColor S, TColor Old, double C, double C1, double M5, double M20, double M120, double M240,
                 int U5, int U20, int UL) {
        TAnalysisInputs r;
        r.S = S, r.Old = Old, r.C = C, r.C1 = C1, r.M5 = M5, r.M20 = M20, r.M120 = M120, r.M240 = M240;
        r.U5 = U5, r.U20 = U20, r.UL = UL;
        return r;
    };
    const TColor R = clSignalRed, B = clSignalBlue, Y = clSignalYellow;
    const Case cases[] = {
        {"up trend under the long average", in(R, Y, 110, 100, 105, 100, 90, 95, 1, 1, 0), 1, "상방확인형", R},
        {"up trend over the long average", in(R, Y, 110, 100, 105, 100, 95, 90, 1, 1, 0), 5, "상승지속형", R},
        {"down trend", in(B, Y, 90, 100, 95, 100, 110, 105, -1, -1, 0), 2, "하방확인형", B},
        {"turn attempt down", in(R, Y, 95, 100, 90, 100, 110, 105, 0, 0, -1), 4, "하락기조전화시도형", B},
        // Blue, between the 5 and the 20: row 7 wins over row 14.
        {"small rebound", in(B, Y, 100, 99, 98, 105, 90, 95, 0, 0, 0), 7, "미세반등형", R},
        {"short fall", in(R, Y, 95, 96, 97, 100, 90, 80, 0, 0, 0), 11, "단기하락형", B},
        {"yellow energy", in(Y, R, 110, 100, 100, 100, 90, 90, 0, 0, 0), 17, "에너지강세형", R},
        {"yellow on the 20 after red", in(Y, R, 100, 99, 98, 100, 90, 90, 0, 0, 0), 19, "상승이후 혼조형", R},
        {"yellow on the 20 after blue", in(Y, B, 100, 99, 98, 100, 90, 90, 0, 0, 0), 20, "하락이후 혼조형", B},
        {"yellow on the 20, nothing decided", in(Y, Y, 100, 99, 98, 100, 90, 90, 0, 0, 0), 0, "", clNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const int row = AnalysisPattern(c.In);
        EXPECT_EQ(row, c.Row);
        EXPECT_EQ(std::string(AnalysisPatternName(row)), c.Name);
        EXPECT_EQ(AnalysisPatternColor(row), c.Color);
    }
}

TEST(LongTermValue, GradesTheStampByTheLongAverages)
{
    struct Case {
        TColor S;
        double C, M120, M240;
        int Value;
    };
    const Case cases[] = {
        {clSignalRed, 110, 100, 90, 30},    {clSignalRed, 110, 90, 100, 20},  {clSignalRed, 95, 100, 90, 10},
        {clSignalBlue, 80, 90, 100, -30},   {clSignalBlue, 80, 100, 90, -20}, {clSignalBlue, 95, 90, 100, -10},
        {clSignalYellow, 110, 100, 90, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TEPSTrendFunction::LongTermValue(c.S, c.C, c.M120, c.M240), c.Value);
}

// ---- the classes ---------------------------------------------------------------------------

TEST(StampClasses, RefuseChartsOfOtherPeriodsWithTheirMessage)
{
    struct Case {
        TFunctionClass Class;
        int Period, Step;
        bool Accepted;
    };
    const Case cases[] = {
        {&kivclass::TStampFunction, 1, 0, true},     {&kivclass::TStampFunction, 3, 0, true},
        {&kivclass::TStampFunction, 5, 30, true},    {&kivclass::TStampFunction, 5, 10, false},
        {&kivclass::TStampFunction, 2, 0, false},    {&kivclass::TStampFunction, 6, 1, false},
        {&kivclass::TAnalysisFunction, 1, 0, true},  {&kivclass::TAnalysisFunction, 3, 0, false},
        {&kivclass::TEPSTrendFunction, 2, 0, true},  {&kivclass::TEPSFunction, 6, 1, true},
    };
    for (const Case& c : cases) {
        std::string refusal;
        EXPECT_EQ(CheckStrategy(c.Class, nullptr, c.Period, c.Step, &refusal), c.Accepted)
            << c.Class->ClassName << " " << c.Period << "/" << c.Step;
        const std::string text = c.Accepted ? ""
                                 : c.Class == &kivclass::TStampFunction ? "일봉, 월봉, 30분 봉에서만 사용 가능합니다."
                                                                        : "일봉에서만 사용 가능합니다.";
        EXPECT_EQ(refusal, text) << c.Class->ClassName;
    }
}

TEST(StampFunction, ShowsThePassStampOfARisingStockInTheCornerAndMovesTheCorner)
{
    TKivChartQuote store;
    // Ten months of a steady climb: the months rise, so the stamp passes.
    const TQuoteValuePtr series = MakeSeries(store, Climb(215));
    auto run = StartFunction(&kivclass::TStampFunction, store, series);
    auto* stamp = dynamic_cast<TStampFunction*>(run->Func.get());
    EXPECT_EQ(stamp->Color(), clSignalRed);
    EXPECT_EQ(stamp->PictureName(), "STAMP_SUCC");
    TRecordingCanvas canvas;
    EXPECT_EQ(DrawCorner(*run, canvas), QPoint(638, 10));
    ASSERT_EQ(canvas.Pictures.size(), 1u);
    EXPECT_EQ(canvas.Pictures[0].first, QRect(638, 10, 60, 60));
    EXPECT_EQ(canvas.Pictures[0].second, "STAMP_SUCC");

    // SIZE 0 means 60; a bigger size is used as given.
    for (auto [size, left] : {std::pair{0, 638}, std::pair{-5, 638}, std::pair{80, 618}}) {
        run->Item->SetVar("SIZE", TSetupValue::Const(size));
        run->Func->Reset();
        TRecordingCanvas c2;
        EXPECT_EQ(DrawCorner(*run, c2).x(), left) << size;
    }
}

TEST(StampFunction, SixMonthsGiveNoPictureButTheCornerStillMoves)
{
    TKivChartQuote store;
    const TQuoteValuePtr series = MakeSeries(store, Climb(120));  // about six months
    auto run = StartFunction(&kivclass::TStampFunction, store, series);
    auto* stamp = dynamic_cast<TStampFunction*>(run->Func.get());
    EXPECT_EQ(stamp->Color(), clSignalYellow);
    TRecordingCanvas canvas;
    EXPECT_EQ(DrawCorner(*run, canvas).x(), 638);
    EXPECT_TRUE(canvas.Pictures.empty());
}

TEST(StampFunction, MinuteChartsShowTheBuyPictureAndWeeklyChartsNothing)
{
    TKivChartQuote store;
    std::vector<TBar> bars = RandomWalk(5, 40, 5, 30);
    for (size_t i = 0; i < bars.size(); ++i) bars[i].O = bars[i].C = 1000 + double(i), bars[i].H = 1001 + double(i),
                                             bars[i].L = 999 + double(i);
    const TQuoteValuePtr series = MakeSeries(store, bars, 5, 30);
    auto run = StartFunction(&kivclass::TStampFunction, store, series);
    EXPECT_EQ(dynamic_cast<TStampFunction*>(run->Func.get())->PictureName(), "BUY_NARA");

    const TQuoteValuePtr weekly = MakeSeries(store, RandomWalk(3, 60, 2), 2, 0, "000660");
    auto week = StartFunction(&kivclass::TStampFunction, store, weekly);
    EXPECT_EQ(dynamic_cast<TStampFunction*>(week->Func.get())->PictureName(), "");
    EXPECT_TRUE(week->Func->Error());
    TRecordingCanvas canvas;
    EXPECT_EQ(DrawCorner(*week, canvas).x(), 700) << "no corner taken on a weekly chart";
}

TEST(AnalysisFunction, ShortChartsNameTheMonthCandleOnly)
{
    // 200 bars: the last month's open is the open of its first bar.
    const std::vector<TBar> climb = Climb(200);
    size_t first = climb.size() - 1;
    while (climb[first - 1].Date.substr(0, 6) == climb.back().Date.substr(0, 6)) --first;
    const double monthOpen = climb[first].O;
    struct Case {
        double LastClose;
        const char* Name;
        TColor Color;
    };
    const Case cases[] = {{monthOpen + 100, "상승추세형", clSignalRed},
                          {monthOpen - 100, "하락추세", clSignalBlue},
                          {monthOpen, "혼조형", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TKivChartQuote store;
        std::vector<TBar> bars = climb;
        bars.back().C = c.LastClose;
        bars.back().H = std::max(bars.back().H, c.LastClose);
        bars.back().L = std::min(bars.back().L, c.LastClose);
        const TQuoteValuePtr series = MakeSeries(store, bars);
        auto run = StartFunction(&kivclass::TAnalysisFunction, store, series);
        auto* analysis = dynamic_cast<TAnalysisFunction*>(run->Func.get());
        EXPECT_EQ(analysis->Signal(), c.Name);
        EXPECT_EQ(analysis->FontColor(), c.Color);
        TRecordingCanvas canvas;
        const QPoint corner = DrawCorner(*run, canvas);
        ASSERT_EQ(canvas.Texts.size(), 1u);
        const int width = 7 * int(QString::fromUtf8(c.Name).size());
        EXPECT_EQ(corner.x(), 700 - width - 5);
        EXPECT_EQ(canvas.Texts[0].X, corner.x());
        EXPECT_EQ(canvas.Texts[0].Y, 10);
    }
}

TEST(AnalysisFunction, ALongClimbIsAnUpTrend)
{
    TKivChartQuote store;
    std::vector<double> closes;
    // Falling for 130 bars, then climbing: the 120-day average is above the
    // 240-day one at the end only when the climb is long enough; at 300
    // bars, M120 > M240, the stamp is red and every short average rises.
    for (int i = 0; i < 130; ++i) closes.push_back(2000 - i);
    for (int i = 0; i < 170; ++i) closes.push_back(1870 + 3 * i);
    const TQuoteValuePtr series = MakeSeries(store, Closes(closes));
    auto run = StartFunction(&kivclass::TAnalysisFunction, store, series);
    auto* analysis = dynamic_cast<TAnalysisFunction*>(run->Func.get());
    EXPECT_EQ(analysis->StampColor(), clSignalRed);
    EXPECT_EQ(analysis->Signal(), "상승지속형");
    EXPECT_EQ(analysis->FontColor(), clSignalRed);
}

TEST(EPSFunction, TheDailyBandStartsAfterBar240AndTakesTheStampColoursInMode1)
{
    TKivChartQuote store;
    // Months that fall all along (blue stamp): closes 3000 - 4i, with a
    // spike of +5000 on bars 284-300, inside February 2024, which leaves
    // every month's close on the trend. At bar 309 the spike lifts the
    // 120-day average by 708.3 and the 240-day one by 354.2: 2710.3 over
    // 2596.2, so the short average is on top while the stamp is blue.
    std::vector<double> closes;
    for (int i = 0; i < 310; ++i) closes.push_back(3000 - 4 * i + (i >= 284 && i <= 300 ? 5000 : 0));
    const TQuoteValuePtr series = MakeSeries(store, Closes(closes));
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        auto run = StartFunction(&kivclass::TEPSFunction, store, series,
                                 [&](TSetupChartItem& item) { item.SetMode(mode); });
        const auto& band = run->Output->Plots["EPS"];
        ASSERT_FALSE(band.empty());
        EXPECT_EQ(band.begin()->first, 241);
        // At bar 241 the falling trend puts the short average below.
        EXPECT_EQ(band.at(241)[2], clSignalBlue);
        EXPECT_EQ(dynamic_cast<TEPSFunction*>(run->Func.get())->StampColor(), clSignalBlue);
        const std::vector<double>& last = band.at(309);
        EXPECT_NEAR(last[0], 2710.333, 0.001);
        EXPECT_NEAR(last[1], 2596.167, 0.001);
        EXPECT_EQ(last[2], mode == 0 ? clSignalRed : clSignalAqua);
    }
    auto none = StartFunction(&kivclass::TEPSFunction, store, series,
                              [](TSetupChartItem& item) { item.SetVar("시작", TSetupValue::Const(0)); });
    EXPECT_TRUE(none->Output->Plots["EPS"].empty());
}

TEST(SupplyFunction, StartsAtBar21AndHoldsTheSideOfItsLastCross)
{
    TKivChartQuote store;
    std::vector<double> closes(30, 1000);
    // Bar 25 rises strongly through the flat average (up cross), bar 26
    // rises again (no second cross, still +10), bar 28 falls through it.
    closes[25] = 1100;
    closes[26] = 1200;
    closes[27] = 1200;
    closes[28] = 600;
    const TQuoteValuePtr series = MakeSeries(store, Closes(closes));
    auto run = StartFunction(&kivclass::TSupplyFunction, store, series);
    EXPECT_TRUE(Values(*run, "중기", 20).empty());
    EXPECT_EQ(Values(*run, "중기", 21), (std::vector<double>{0, 0}));
    EXPECT_EQ(Values(*run, "중기", 24), (std::vector<double>{0, 0}));
    EXPECT_EQ(Values(*run, "중기", 25), (std::vector<double>{10, clSignalRed}));
    EXPECT_EQ(Values(*run, "중기", 26), (std::vector<double>{10, clSignalRed}));
    EXPECT_EQ(Values(*run, "중기", 27), (std::vector<double>{10, clSignalRed}));
    EXPECT_EQ(Values(*run, "중기", 28), (std::vector<double>{-10, clSignalBlue}));
    EXPECT_EQ(Values(*run, "중기", 29), (std::vector<double>{-10, clSignalBlue}));
}

TEST(PatternFunction, BelowTheMonthOpenATurnUpOfTheFiveDayAverageIsAquaMinus10)
{
    TKivChartQuote store;
    // Bars 0-21 are January, February opens at bar 22 at 100; the closes
    // fall to 90 and bar 28 turns the 5-day average up (94 -> 94.3) while
    // still below the month's open.
    std::vector<double> closes(22, 100);
    for (double c : {100.0, 98.0, 96.0, 94.0, 92.0, 90.0, 99.5}) closes.push_back(c);
    const TQuoteValuePtr series = MakeSeries(store, Closes(closes));
    auto run = StartFunction(&kivclass::TPatternFunction, store, series);
    EXPECT_EQ(dynamic_cast<TPatternFunction*>(run->Func.get())->Color(), clSignalAqua);
    EXPECT_EQ(Values(*run, "단기", 28), (std::vector<double>{-10, clSignalAqua}));
    // A falling bar below the month's open and below its average is blue.
    EXPECT_EQ(Values(*run, "단기", 27), (std::vector<double>{-10, clSignalBlue}));
}

TEST(EPSTrendFunction, ASteadyClimbIsPlus30AndItsTripleFellBeforeTheAveragesWereDue)
{
    TKivChartQuote store;
    const TQuoteValuePtr series = MakeSeries(store, Climb(280));
    auto run = StartFunction(&kivclass::TEPSTrendFunction, store, series);
    auto* trend = dynamic_cast<TEPSTrendFunction*>(run->Func.get());
    EXPECT_EQ(trend->Value(), 30);
    EXPECT_EQ(trend->Supply(), 10);
    EXPECT_EQ(trend->Pattern(), 10);
    EXPECT_EQ(trend->Triple(), 1);
    EXPECT_EQ(Values(*run, "장기", 279), (std::vector<double>{30, clSignalRed}));
    EXPECT_TRUE(Values(*run, "장기", 240).empty()) << "the 240-day average is not due yet";
    // The three states agreed long before bar 241, where the outputs were
    // still suppressed; no mark repeats while they stay positive.
    EXPECT_TRUE(run->Output->PlotMarks.empty());
}

// The stamp and the analysis label after a tick-by-tick replay of the last
// bars equal those of a new object on the final data (the peak close moves
// once per bar), and so do they after a Reset.
TEST(StampClasses, ShowAfterRealTimeTicksWhatANewObjectShows)
{
    for (unsigned seed : {11u, 12u, 13u}) {
        const std::vector<TBar> bars = RandomWalk(seed, 280);
        TKivChartQuote store;
        const TQuoteValuePtr series = MakeSeries(store, {bars.begin(), bars.end() - 6});
        auto stamp = StartFunction(&kivclass::TStampFunction, store, series);
        auto analysis = StartFunction(&kivclass::TAnalysisFunction, store, series);
        Replay(series, {stamp.get(), analysis.get()}, {bars.end() - 6, bars.end()});
        auto shown = [](TFunctionRun& s, TFunctionRun& a) {
            auto* st = dynamic_cast<TStampFunction*>(s.Func.get());
            auto* an = dynamic_cast<TAnalysisFunction*>(a.Func.get());
            return std::to_string(st->Color()) + " " + std::to_string(st->SignalMonHigh()) + " " + an->Signal() +
                   " " + std::to_string(an->FontColor()) + " " + std::to_string(an->StampColor());
        };
        auto freshStamp = StartFunction(&kivclass::TStampFunction, store, series);
        auto freshAnalysis = StartFunction(&kivclass::TAnalysisFunction, store, series);
        EXPECT_EQ(shown(*stamp, *analysis), shown(*freshStamp, *freshAnalysis)) << seed;
        stamp->Func->Reset();
        analysis->Func->Reset();
        EXPECT_EQ(shown(*stamp, *analysis), shown(*freshStamp, *freshAnalysis)) << seed;
    }
}

// ---- 종합분석 ---------------------------------------------------------------------------------

#include "UKivFuncDayAnalysis.h"

TEST(DayAnalysisTexts, EveryKeyHasOneParagraphOfItsLength)
{
    std::set<std::string> seen;
    auto check = [&](const std::string& text, int lo, int hi, const std::string& what) {
        const int length = static_cast<int>(QString::fromStdString(text).size());
        EXPECT_GE(length, lo) << what;
        EXPECT_LE(length, hi) << what;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << what;
        EXPECT_TRUE(seen.insert(text).second) << what << " repeats another paragraph";
    };
    for (int k = -1; k <= 130; ++k) {
        const std::string text = TDayAnalysisFunction::GetAnalysis(k);
        const bool key = (k >= 1 && k <= 78) || (k >= 101 && k <= 124);
        EXPECT_EQ(!text.empty(), key) << "daily " << k;
        if (key) check(text, 140, 216, "daily " + std::to_string(k));
    }
    for (int k = -1; k <= 20; ++k) {
        const std::string text = TDayAnalysisFunction::GetMinAnalysis(k);
        const bool key = k >= 1 && k <= 16;
        EXPECT_EQ(!text.empty(), key) << "intraday " << k;
        if (key) check(text, 81, 146, "intraday " + std::to_string(k));
    }
    EXPECT_EQ(seen.size(), 118u);
}

TEST(DayAnalysisTexts, TheCommentaryNumberFollowsTheAlignmentThenTheStates)
{
    struct Case {
        const char* What;
        int T, Supply, Pattern;
        double C, C1, M5, M20, M60;
        int No;
    };
    const Case cases[] = {
        {"-20, C < M5 < M20 > M60, no gain", -20, 10, 10, 95, 96, 100, 110, 105, 77},
        {"-20, C > M5 < M20 > M60, no gain", -20, 10, 10, 101, 101, 100, 110, 105, 71},
        {"30, rising alignment, gain", 30, 10, 10, 120, 110, 115, 110, 105, 3},
        {"10, falling alignment, gain", 10, -10, -10, 90, 80, 95, 100, 105, 32},
        {"0, falling alignment, no gain", 0, -10, -10, 90, 95, 95, 100, 105, 35},
        {"0, C > M5 < M20 > M60: the states, supply up, pattern down, gain", 0, 10, -10, 101, 100, 100, 110, 105,
         111},
        {"-10, no alignment (M5 = M20): supply down, pattern down, no gain", -10, -10, -10, 90, 95, 100, 100, 105,
         124},
        {"no alignment and supply 0", 20, 0, 10, 90, 95, 100, 100, 105, 0},
        {"an odd long-term value and no alignment", 5, 10, 10, 90, 95, 100, 100, 105, 102},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDayAnalysisFunction::DailyCommentary(c.T, c.Supply, c.Pattern, c.C, c.C1, c.M5, c.M20, c.M60),
                  c.No)
            << c.What;

    struct MinCase {
        bool Above, White;
        int State, E, U, No;
    };
    const MinCase minute[] = {
        {true, true, 0, 4, 1, 2},   // white above the open, the average just turned down
        {true, true, 2, 1, 1, 4},   // an up cross
        {true, false, 1, 8, 1, 6},  // the down cross wins over the turn up
        {false, false, 0, 8, -1, 16},
        {true, true, 0, 1, 1, 1},
        {true, false, 0, 5, -1, 7},
        {false, true, 0, 5, -1, 11},
        {false, false, 0, 0, 0, 0},
    };
    for (const MinCase& c : minute)
        EXPECT_EQ(TDayAnalysisFunction::MinuteCommentary(c.Above, c.White, c.State, c.E, c.U), c.No)
            << c.Above << c.White << " " << c.State << " " << c.E << " " << c.U;
}

TEST(DayAnalysisFunction, ASteadyClimbGetsCommentaryThreeWithItsPicturesAndParagraph)
{
    TKivChartQuote store;
    const TQuoteValuePtr series = MakeSeries(store, Climb(280));
    series->Group()->SetCodeName("삼성전자");
    auto run = StartFunction(&kivclass::TDayAnalysisFunction, store, series);
    auto* f = dynamic_cast<TDayAnalysisFunction*>(run->Func.get());
    EXPECT_EQ(f->Trend(), 30);
    EXPECT_EQ(f->Supply(), 10);
    EXPECT_EQ(f->Pattern(), 10);
    EXPECT_EQ(f->Analysis(), 3);
    EXPECT_EQ(f->Signal(), "상승지속형");
    EXPECT_EQ(f->Commentary(), TDayAnalysisFunction::GetAnalysis(3));
    EXPECT_EQ(Values(*run, "종합분석", 279), (std::vector<double>{1279, 0xFFFFFF}));

    TRecordingCanvas canvas;
    DrawCorner(*run, canvas);
    std::vector<std::string> pictures;
    for (const auto& [rect, name] : canvas.Pictures) pictures.push_back(name);
    EXPECT_EQ(pictures, (std::vector<std::string>{"ANAL_EPS_BUY3", "ANAL_SU_BUY", "ANAL_PA_BUY", "ANAL_DAYANALYSIS"}));
    ASSERT_GE(canvas.Texts.size(), 3u);
    EXPECT_EQ(canvas.Texts[0].Text, "삼성전자");
    EXPECT_EQ(canvas.Texts[1].Text, "상승지속형");
    EXPECT_EQ(canvas.Texts[1].Color, clSignalRed);
    // The paragraph: lines of at most (Right - xt + 5) / 7 characters from
    // xt on, together the whole text.
    const int xt = canvas.Pictures.back().first.right() + 1 + 5;
    const int perLine = (700 - xt + 5) / 7;
    QString paragraph;
    for (size_t i = 2; i < canvas.Texts.size(); ++i) {
        EXPECT_EQ(canvas.Texts[i].X, xt);
        EXPECT_EQ(canvas.Texts[i].Y, 10 + 5 + int(i - 2) * 15);
        const QString line = QString::fromStdString(canvas.Texts[i].Text);
        EXPECT_LE(line.size(), perLine);
        paragraph += line;
    }
    EXPECT_EQ(paragraph.toStdString(), TDayAnalysisFunction::GetAnalysis(3));

    // A canvas that measures no width for a character gets no paragraph.
    struct TNoWidth : TRecordingCanvas {
        int TextWidth(const std::string&, const TTextStyle&) override { return 0; }
    } narrow;
    DrawCorner(*run, narrow);
    EXPECT_EQ(narrow.Texts.size(), 2u) << "the name and the label only";
}
