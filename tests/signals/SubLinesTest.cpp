// The price sub-lines on small hand-worked fixtures: the level and colour of
// each line, how it moves when a new month (year, day) starts, and the
// blinking and sounds of the lines that react to a price near them.
#include <gtest/gtest.h>

#include "UKivChartRegistry.h"
#include "UKivSetupItem.h"
#include "signal_driver.h"

using namespace sigtest;
using kivtest::TFunctionRun;
using kivtest::TRecordingOutput;

namespace {

constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000, kBlack = 0;

// A sub-line on its own store and series, with the price board's open and
// previous close set before it first runs.
struct TLineRun {
    std::unique_ptr<TKivChartQuote> Store = std::make_unique<TKivChartQuote>();
    TQuoteValuePtr Series;
    std::unique_ptr<TFunctionRun> Run;

    TLineRun(TFunctionClass aClass, const std::vector<TBar>& Bars, int Period, int Step, int Mode = 0,
             double OpenPrice = 0, double PrePrice = 0)
    {
        Series = kivtest::MakeSeries(*Store, Bars, Period, Step);
        Series->Group()->SetOpenPrice(OpenPrice);
        Series->Group()->SetValue(kQuotePrePrice, PrePrice);
        Run = kivtest::StartFunction(aClass, *Store, Series, [Mode](TSetupChartItem& Item) { Item.SetMode(Mode); });
    }
    // The line of that name; fails the test when it was never set.
    TRecordingOutput::TBase Line(const std::string& Name) const
    {
        auto it = Run->Output->Bases.find(Name);
        EXPECT_NE(it, Run->Output->Bases.end()) << Name << " not set";
        return it == Run->Output->Bases.end() ? TRecordingOutput::TBase{} : it->second;
    }
    // The line's value and colour.
    std::pair<double, TColor> Level(const std::string& Name) const
    {
        const TRecordingOutput::TBase b = Line(Name);
        return {b.Value, b.Color};
    }
    bool Has(const std::string& Name) const { return Run->Output->Bases.count(Name) != 0; }
    const TRecordingOutput::TBaseLook& Look(const std::string& Name) { return Run->Output->BaseLooks[Name]; }
    // A tick that updates the last bar to Close.
    void Tick(double Close)
    {
        TBar t;
        t.Date = Series->Date()[Series->Count() - 1];
        t.Time = Series->Time()[Series->Count() - 1];
        t.C = Close;
        t.V = 100;
        kivtest::Tick(Series, {Run.get()}, t, false);
    }
    // A new bar on Date (Time) at Close.
    void NewBar(const std::string& Date, const std::string& Time, double Close)
    {
        TBar t;
        t.Date = Date;
        t.Time = Time;
        t.C = Close;
        t.V = 100;
        kivtest::Tick(Series, {Run.get()}, t, true);
    }
    size_t Sounds() const { return Run->Parent.Sounds.size(); }
};

std::pair<double, TColor> Level(double Value, TColor Color) { return {Value, Color}; }

// Count sounds of one kind (1 sell, 2 buy).
std::vector<std::pair<int, int>> Repeated(int Count, int Kind) { return {static_cast<size_t>(Count), {Kind, 0}}; }

// Day bars with explicit opens and closes, one per weekday from Monday
// 2 January 2023 (bar 22 is 1 February).
std::vector<TBar> DayBars(const std::vector<std::pair<double, double>>& OC) { return OpenCloseBars(OC, 1); }

std::vector<std::pair<double, double>> Repeat(int Count, double Open, double Close)
{
    return std::vector<std::pair<double, double>>(Count, {Open, Close});
}
std::vector<std::pair<double, double>> operator+(std::vector<std::pair<double, double>> A,
                                                 const std::vector<std::pair<double, double>>& B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// One bar a day on a minute chart (period 5, step 30), stamped Time, with
// the given daily closes: the day aggregate holds exactly these closes.
std::vector<TBar> OneBarADay(const std::vector<double>& Closes, const std::string& Time)
{
    std::vector<TBar> bars = kivtest::Closes(Closes, 1);
    for (TBar& b : bars) b.Time = Time;
    return bars;
}

std::vector<double> Ramp(int Count, double First, double Step)
{
    std::vector<double> v;
    for (int i = 0; i < Count; ++i) v.push_back(First + Step * i);
    return v;
}

}  // namespace

// "시가" on a day chart: the open of the month's first bar; blue while the
// close is at or below it, red above it; the caption points the way; a new
// month moves the line to that month's first open.
TEST(OpenSubLine, MonthOpenColourCaptionAndANewMonth)
{
    // January: opens 990 from bar 0 (bar 0 begins no month the routine
    // accepts, so the line stands in February), February from bar 22 opens
    // at 1000.
    const auto oc = Repeat(22, 990, 990) + Repeat(1, 1000, 1010) + Repeat(2, 1005, 1000);
    TLineRun r(&kivclass::TOpenSubLine, DayBars(oc), 1, 0);
    EXPECT_EQ(r.Level("시가"), Level(1000, kBlue));  // close 1000 on the level
    EXPECT_EQ(r.Look("시가").Caption, "바람의방향▼");
    EXPECT_EQ(r.Look("시가").Corner, TLineCorner::RightTop);
    EXPECT_EQ(r.Look("시가").FontSize, 14);
    EXPECT_EQ(r.Run->Item->Bases.Find("시가")->InvertColor, 0xFFFF00);
    r.Tick(1000.5);
    EXPECT_EQ(r.Line("시가").Color, kRed);
    EXPECT_EQ(r.Look("시가").Caption, "바람의방향▲");
    EXPECT_EQ(r.Look("시가").Corner, TLineCorner::RightBottom);
    EXPECT_EQ(r.Run->Item->Bases.Find("시가")->InvertColor, 0xFFB9FF);
    // 1 March 2023 opens the next month.
    r.NewBar("20230301", "00000000", 1020);
    EXPECT_EQ(r.Line("시가").Value, 1020);
    EXPECT_EQ(r.Line("시가").Color, kBlue);
    // A month chart takes the year's open; a year chart has no level.
    TLineRun year(&kivclass::TOpenSubLine, OpenCloseBars({{50, 51}, {60, 61}, {70, 71}, {80, 81}}, 3), 3, 0);
    EXPECT_EQ(year.Line("시가").Value, 0);  // the data's first year began at bar 0: no level
    TLineRun none(&kivclass::TOpenSubLine, OpenCloseBars({{50, 51}, {60, 61}}, 1), 4, 0);
    EXPECT_FALSE(none.Has("시가"));
}

// Mode "깜박" on a minute chart (the level is the price board's open 10000):
// the line blinks while the close is within 0.06 % of it and sounds the sell
// sound above it and the buy sound at or below it, ten times in a row at
// most and only for the last bar; moving away stops both and starts the
// count again. Mode "기본" neither blinks nor sounds.
TEST(OpenSubLine, BlinkAndSoundNearTheLevel)
{
    // History: every bar near the level, but only the last one sounds.
    const auto bars = CloseBars(Flat(20, 10003), 5, 30);
    TLineRun blink(&kivclass::TOpenSubLine, bars, 5, 30, 1, 10000);
    EXPECT_TRUE(blink.Run->Item->Bases.Find("시가")->Blink);
    EXPECT_EQ(blink.Sounds(), 1u);
    EXPECT_TRUE(blink.Look("시가").Blink);
    for (int k = 0; k < 12; ++k) blink.Tick(10005.9);
    EXPECT_EQ(blink.Run->Parent.Sounds, Repeated(10, 1));
    blink.Tick(10006);  // exactly 0.06 % away: not near
    EXPECT_FALSE(blink.Look("시가").Blink);
    blink.Tick(9995);  // near again, below: the buy sound, counted anew
    EXPECT_TRUE(blink.Look("시가").Blink);
    EXPECT_EQ(blink.Sounds(), 11u);
    EXPECT_EQ(blink.Run->Parent.Sounds.back().first, 2);

    TLineRun plain(&kivclass::TOpenSubLine, bars, 5, 30, 0, 10000);
    plain.Tick(10000);
    EXPECT_FALSE(plain.Run->Item->Bases.Find("시가")->Blink);
    EXPECT_FALSE(plain.Look("시가").Blink);
    EXPECT_EQ(plain.Sounds(), 0u);
    EXPECT_EQ(plain.Line("시가").Value, 10000);
}

// "현재가": the close, red after a rise, blue after a fall, black when
// unchanged and on the first bar.
TEST(CloseSubLine, ColourFollowsTheLastMove)
{
    TLineRun one(&kivclass::TCloseSubLine, CloseBars({1000}, 1), 1, 0);
    EXPECT_EQ(one.Level("현재가"), Level(1000, kBlack));
    TLineRun r(&kivclass::TCloseSubLine, CloseBars({1000, 1010}, 1), 1, 0);
    EXPECT_EQ(r.Line("현재가").Color, kRed);
    r.Tick(990);
    EXPECT_EQ(r.Line("현재가").Value, 990);
    EXPECT_EQ(r.Line("현재가").Color, kBlue);
    EXPECT_EQ(r.Run->Item->Bases.Find("현재가")->InvertColor, 0xFFFF00);
    r.Tick(1000);
    EXPECT_EQ(r.Line("현재가").Color, kBlack);
}

// "월시가": set by the last bar only, at its month's first open; a new month
// moves it.
TEST(MonOpenSubLine, LastBarsMonthOpenAndANewMonth)
{
    // The first bars of February open at 1000 and 1030, the last closes at
    // 1020: red.
    const auto oc = Repeat(22, 990, 995) + Repeat(1, 1000, 1010) + Repeat(1, 1030, 1020);
    TLineRun r(&kivclass::TMonOpenSubLine, DayBars(oc), 1, 0);
    EXPECT_EQ(r.Level("월시가"), Level(1000, kRed));
    r.Tick(1000);
    EXPECT_EQ(r.Line("월시가").Color, kBlue);
    r.NewBar("20230301", "00000000", 1040);
    EXPECT_EQ(r.Line("월시가").Value, 1040);
}

// "전일종가": the price board's previous close, black, whatever the bars.
TEST(PrePriceSubLine, PreviousCloseOfThePriceBoard)
{
    TLineRun r(&kivclass::TPrePriceSubLine, CloseBars({1000, 1010, 1020}, 1), 1, 0, 0, 0, 995);
    EXPECT_EQ(r.Level("전일종가"), Level(995, kBlack));
}

// "기준선": the level is the user's; the legend shows it; only the last bar
// blinks within 0.03 % of it, with the buy sound at or below the level and
// the sell sound above, ten in a row at most; a level of 0 never blinks.
TEST(BaseSubLine, UsersLevelBlinksAndSoundsOnTheLastBarOnly)
{
    const auto bars = CloseBars(Flat(5, 50000), 1);
    TLineRun r(&kivclass::TBaseSubLine, bars, 1, 0);
    EXPECT_FALSE(r.Has("기준선"));  // the sub-line never sets the level itself
    // The user gives the level 50010.5; the chart applies the settings.
    r.Run->Item->Bases.Find("기준선")->SetValue(50010.5);
    r.Run->Output->SetBaseLine("기준선", 50010.5, kBlack, 2, 0, true);
    r.Run->Func->Reset();
    // The legend shows the level; the settings keep their own legend text
    // and blink flag (a run writes neither).
    ASSERT_TRUE(r.Run->Output->Options["기준선"].ModeText);
    EXPECT_EQ(*r.Run->Output->Options["기준선"].ModeText, "50010.5");
    EXPECT_EQ(r.Run->Item->Legend, "");
    // 50000 is 0.021 % below the level.
    EXPECT_TRUE(r.Look("기준선").Blink);
    EXPECT_EQ(r.Look("기준선").InvertColor, 0xFFB9FF);
    EXPECT_FALSE(r.Run->Item->Bases.Find("기준선")->Blink);
    for (int k = 0; k < 11; ++k) r.Tick(50000);
    EXPECT_EQ(r.Run->Parent.Sounds, Repeated(10, 2));
    r.Tick(50030);  // 0.039 % above: away
    EXPECT_FALSE(r.Look("기준선").Blink);
    r.Tick(50020);  // near, above the level: the sell sound
    EXPECT_EQ(r.Look("기준선").InvertColor, 0xFFFF00);
    EXPECT_EQ(r.Run->Parent.Sounds.back(), std::make_pair(1, 0));
    EXPECT_EQ(r.Sounds(), 11u);
    // A new bar far away: blinking stops, the level stays the user's.
    r.NewBar("20230201", "00000000", 52000);
    EXPECT_FALSE(r.Look("기준선").Blink);
    EXPECT_EQ(r.Line("기준선").Value, 50010.5);

    TLineRun zero(&kivclass::TBaseSubLine, bars, 1, 0);
    zero.Run->Output->SetBaseLine("기준선", 0, kBlack, 2, 0, true);
    zero.Tick(0.0001);
    EXPECT_FALSE(zero.Look("기준선").Blink);
    EXPECT_EQ(zero.Sounds(), 0u);
    EXPECT_FALSE(zero.Run->Item->Single);  // several may stand on one chart
}

// "연초선": the open of the year's first bar, from the first bar of the data
// for its first year; a new year moves it; only day charts.
TEST(YOpenSubLine, YearsFirstOpenAndANewYear)
{
    std::vector<TBar> bars = OpenCloseBars({{700, 710}, {720, 730}, {740, 750}}, 1);
    bars[0].Date = "20230705", bars[1].Date = "20230706", bars[2].Date = "20230707";
    TLineRun r(&kivclass::TYOpenSubLine, bars, 1, 0);
    EXPECT_EQ(r.Level("연초선"), Level(700, kBlue));
    r.NewBar("20240102", "00000000", 800);  // the tick opens the bar at 800
    EXPECT_EQ(r.Line("연초선").Value, 800);
    r.Run->Func->Reset();
    EXPECT_EQ(r.Line("연초선").Value, 800);
    TLineRun week(&kivclass::TYOpenSubLine, OpenCloseBars({{700, 710}, {720, 730}}, 2), 2, 0);
    EXPECT_FALSE(week.Has("연초선"));
}

// The band classes on a day chart: main line blue, 105 %, 90 % and 80 % in
// red, each rounded to a whole number with halves to even.
TEST(MGSubLines, BandAroundARisingLongAverage)
{
    // 130 daily closes 1000, 1001, ...: the 120-day average rises. Day
    // bars carry no time: the 119-day average ends yesterday (bar 128):
    // 1000 + (10 + 128) / 2 = 1069.
    const std::vector<double> rising = Ramp(130, 1000, 1);
    TLineRun r(&kivclass::TMG120SubLine, CloseBars(rising, 1), 1, 0);
    EXPECT_EQ(r.Level("마틴게일120일"), Level(1069, kBlue));
    EXPECT_EQ(r.Level("마틴게일5%"), Level(1122, kRed));  // 1122.45
    EXPECT_EQ(r.Line("마틴게일-10%").Value, 962);                                        // 962.1
    EXPECT_EQ(r.Line("마틴게일-20%").Value, 855);                                        // 855.2
    // A time within the session: the average ends today, 1070; 1123.5 -> 1124.
    std::vector<TBar> timed = CloseBars(rising, 1);
    timed.back().Time = "15300000";
    TLineRun t(&kivclass::TMG120SubLine, timed, 1, 0);
    EXPECT_EQ(t.Line("마틴게일120일").Value, 1070);
    EXPECT_EQ(t.Line("마틴게일5%").Value, 1124);
    EXPECT_EQ(t.Line("마틴게일-10%").Value, 963);
    // A falling average: all four at 0.
    TLineRun f(&kivclass::TMG120SubLine, CloseBars(Ramp(130, 2000, -1), 1), 1, 0);
    for (const char* name : {"마틴게일120일", "마틴게일5%", "마틴게일-10%", "마틴게일-20%"})
        EXPECT_EQ(f.Line(name).Value, 0) << name;
    // Not on a minute chart.
    TLineRun m(&kivclass::TMG120SubLine, CloseBars(rising, 5, 30), 5, 30);
    EXPECT_FALSE(m.Has("마틴게일120일"));
}

// "마틴게일6개월": the 5-month average of the monthly closes ending last
// month, while the 6-month average rises; a new month moves the band.
TEST(MGSubLines, SixMonthBandMovesWithANewMonth)
{
    // Daily closes of 1000 + 100 x the month's number from January (0) to
    // October 2023 (9): monthly closes 1000 .. 1900.
    std::vector<TBar> bars = kivtest::RandomWalk(3, 215, 1);
    std::vector<double> closes;
    for (const TBar& b : bars) {
        const int month = std::stoi(b.Date.substr(4, 2)) - 1;
        if (b.Date < "20231101") closes.push_back(1000 + 100 * month);
    }
    TLineRun r(&kivclass::TMGSubLine, CloseBars(closes, 1), 1, 0);
    // Months 4..8 (May to September): 1600.
    EXPECT_EQ(r.Line("마틴게일6개월").Value, 1600);
    EXPECT_EQ(r.Line("마틴게일5%").Value, 1680);
    EXPECT_EQ(r.Line("마틴게일-10%").Value, 1440);
    EXPECT_EQ(r.Line("마틴게일-20%").Value, 1280);
    r.NewBar("20231101", "00000000", 2000);
    EXPECT_EQ(r.Line("마틴게일6개월").Value, 1700);
    EXPECT_EQ(r.Line("마틴게일-20%").Value, 1360);
}

// The turn lines and "추세선" on a minute chart, one bar a day: the day
// counts as finished at 15:00:00.00 and from 16:00:00.00 on (and without a
// time); any other time of the session leaves the current day out.
TEST(TurnSubLines, TurnOrCrossOfTheFiveDayAverage)
{
    // Daily closes 100 .. 111 (rising, trend 1): the lower of turn and cross.
    // Day finished: turn = D7 = 107, cross = MA4 of D8..D11 = 109.5.
    // Day forming: turn = D6 = 106, cross = MA4 of D7..D10 = 108.5.
    struct Case { const char* time; double rising, falling, trend; };
    const Case cases[] = {
        {"15000000", 107, 193, 109.5},
        {"16000000", 107, 193, 109.5},
        {"00000000", 107, 193, 109.5},
        {"15300000", 106, 194, 108.5},
        {"09300000", 106, 194, 108.5},
    };
    for (const Case& c : cases) {
        TLineRun up(&kivclass::TTCSubLine, OneBarADay(Ramp(12, 100, 1), c.time), 5, 30);
        EXPECT_EQ(up.Level("Turn&Cross"), Level(c.rising, kBlue)) << c.time;
        // Falling 200 .. 189 (trend 2): the higher; finished: turn 193,
        // cross 190.5.
        TLineRun down(&kivclass::TTCSubLine, OneBarADay(Ramp(12, 200, -1), c.time), 5, 30);
        EXPECT_EQ(down.Line("Turn&Cross").Value, c.falling) << c.time;
        TLineRun trend(&kivclass::TTrendSubLine, OneBarADay(Ramp(12, 100, 1), c.time), 5, 30);
        EXPECT_EQ(trend.Level("추세선"), Level(c.trend, kBlue)) << c.time;
    }
    // A new finished day 112: turn D8 = 108, cross MA4 of D9..D12 = 110.5.
    TLineRun up(&kivclass::TTCSubLine, OneBarADay(Ramp(12, 100, 1), "15000000"), 5, 30);
    up.NewBar("20230118", "15000000", 112);
    EXPECT_EQ(up.Line("Turn&Cross").Value, 108);
    // Ten days are too few; a day chart draws nothing; neither is an error.
    TLineRun few(&kivclass::TTCSubLine, OneBarADay(Ramp(10, 100, 1), "15000000"), 5, 30);
    EXPECT_FALSE(few.Has("Turn&Cross"));
    EXPECT_FALSE(few.Run->Func->Error());
    TLineRun day(&kivclass::TTCSubLine, CloseBars(Ramp(40, 100, 1), 1), 1, 0);
    EXPECT_FALSE(day.Has("Turn&Cross"));
    EXPECT_FALSE(day.Run->Func->Error());
    TLineRun trendFew(&kivclass::TTrendSubLine, OneBarADay(Ramp(10, 100, 1), "15000000"), 5, 30);
    EXPECT_FALSE(trendFew.Has("추세선"));
}

TEST(TurnSubLines, TurnOrCrossOfTheTwentyDayAverage)
{
    // Daily closes 100 .. 130: turn D11 = 111, cross MA19 of D12..D30 = 121.
    TLineRun r(&kivclass::TTC20SubLine, OneBarADay(Ramp(31, 100, 1), "15000000"), 5, 30);
    EXPECT_EQ(r.Level("Turn&Cross20"), Level(111, kRed));
    // Thirty days are too few.
    TLineRun few(&kivclass::TTC20SubLine, OneBarADay(Ramp(30, 100, 1), "15000000"), 5, 30);
    EXPECT_FALSE(few.Has("Turn&Cross20"));
}
