// The zoom and scroll bar of a chart: the label pass of the time axis per
// density class (pure), the zoom buttons and clamps, the scroll model with
// its display controls, and the auto-scroll steps, on a chart of the real
// price function.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSlider>

#include <algorithm>
#include <cstring>

#include "KitSeriesKinds.h"
#include "UKivChart.h"
#include "UKivChartSetup.h"
#include "chart_picture.h"
#include "func_harness.h"

using namespace kivtest;

namespace {

using TLabels = std::vector<TChartBar::TLabel>;

// Bars on the given dates (and times), one a bar.
std::deque<std::string> List(std::initializer_list<const char*> v)
{
    return std::deque<std::string>(v.begin(), v.end());
}

std::string Render(const TLabels& labels)
{
    std::string out;
    for (const TChartBar::TLabel& l : labels) {
        if (!out.empty())
            out += ' ';
        out += QString::number(l.Value).toStdString();
        out += ':';
        out += l.Text.toStdString();
    }
    return out;
}

struct LabelCase {
    const char* Name;
    int Type;
    std::deque<std::string> Dates, Times;
    const char* Expected;
};

}  // namespace

TEST(ChartBarLabels, DensityClassFromPeriodStepAndView)
{
    struct Case {
        int Period, Step, View, Expected;
    };
    const Case cases[] = {
        {1, 0, 499, 11}, {1, 0, 500, 12}, {2, 0, 199, 21}, {2, 0, 200, 22}, {3, 0, 199, 31}, {3, 0, 200, 32},
        {4, 0, 5, 41},   {5, 1, 179, 51}, {5, 1, 180, 52}, {5, 20, 399, 52}, {5, 60, 400, 53}, {5, 100, 10, 53},
        {6, 61, 800, 52}, {6, 61, 799, 51}, {6, 10, 900, 51}, {0, 0, 100, 77}, {7, 0, 100, 77},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TChartBar::AxisTypeFor(c.Period, c.Step, c.View, 77), c.Expected)
            << c.Period << "/" << c.Step << "/" << c.View;
}

TEST(ChartBarLabels, EveryClassLabelsItsChanges)
{
    const LabelCase cases[] = {
        {"days over a year change", 11,
         List({"20101129", "20101130", "20101201", "20101231", "20110103", "20110201"}), {},
         "-0.5:2010/11 1.5:12 3.5:2011/1 4.5:2"},
        {"many days: years", 12, List({"20091230", "20100104", "20100105", "20110103"}), {},
         "-0.5:2009 0.5:2010 2.5:2011"},
        {"weeks: January and July", 21,
         List({"20100104", "20100208", "20100705", "20100712", "20110103", "20110704"}), {},
         "-0.5:2010/1 1.5:7 3.5:2011/1 4.5:7"},
        {"months: years", 31, List({"20101001", "20101101", "20110103"}), {}, "-0.5:2010 1.5:2011"},
        {"many months: years ending in 0 or 5", 32,
         List({"20040102", "20050103", "20060102", "20100104", "20100201"}), {}, "0.5:2005 2.5:2010"},
        {"years: every 0 or 5 year", 41, List({"2004", "2005", "2005", "2010"}), {},
         "0.5:2005 1.5:2005 2.5:2010"},
        {"minutes: day first, then an hour after more than five bars", 51,
         List({"20240102", "20240102", "20240102", "20240102", "20240102", "20240102", "20240102", "20240102",
               "20240103"}),
         List({"09000000", "09300000", "10000000", "10100000", "10200000", "10300000", "10400000", "11000000",
               "09000000"}),
         "-0.5:1/2 6.5:11 7.5:1/3"},
        {"an hour label needs more than five bars since the last label", 51,
         List({"20240102", "20240102", "20240102", "20240102", "20240102", "20240102", "20240102", "20240102"}),
         List({"09000000", "09100000", "09200000", "09300000", "09400000", "09500000", "10000000", "11000000"}),
         "-0.5:1/2 5.5:10"},
        {"many minutes: month and day at a month change, else the day", 52,
         List({"20240130", "20240130", "20240131", "20240201", "20240202"}),
         List({"09000000", "10000000", "09000000", "09000000", "09000000"}), "-0.5:1/30 1.5:31 2.5:2/1 3.5:2"},
        {"very many minutes: months", 53, List({"20240130", "20240131", "20240201"}),
         List({"09000000", "09000000", "09000000"}), "-0.5:1 1.5:2"},
        {"no dates", 11, {}, {}, ""},
        {"unknown class: nothing", 99, List({"20240130"}), {}, ""},
    };
    for (const LabelCase& c : cases)
        EXPECT_EQ(Render(TChartBar::MakeLabels(c.Type, c.Dates, c.Times, {})), c.Expected) << c.Name;
}

TEST(ChartBarLabels, AlarmsLabelTheFirstBarAfterTheirTimeOnTodayOnce)
{
    TChartBar::TAlarms alarms;
    alarms.Check = {true, false, true};
    alarms.Time = {"100000", "090000", "103000"};
    alarms.Today = "20240103";
    const auto dates = List({"20240102", "20240102", "20240103", "20240103", "20240103", "20240103"});
    const auto times = List({"10100000", "10400000", "09000000", "10050000", "10310000", "10400000"});
    // Yesterday's bars are never alarmed; alarm 2 is off; each alarm once.
    EXPECT_EQ(Render(TChartBar::MakeLabels(52, dates, times, alarms)),
              "-0.5:1/2 1.5:3 2.5:경보1 3.5:경보3");
    alarms.Today.clear();
    EXPECT_EQ(Render(TChartBar::MakeLabels(52, dates, times, alarms)), "-0.5:1/2 1.5:3");
    // Daily classes place no alarms.
    alarms.Today = "20240103";
    EXPECT_EQ(Render(TChartBar::MakeLabels(11, dates, times, alarms)), "-0.5:2024/1");
}

namespace {

class ChartBarFixture : public ::testing::Test {
protected:
    TKivChartQuote Store;
    TKivChartSetup Setup;
    std::unique_ptr<TKivChart> Chart;
    TQuoteValuePtr Series;
    std::vector<std::pair<int, int>> Views;
    int Builds = 0;

    void Build(int Bars, int Width = 1110) { BuildFrom(RandomWalk(7, Bars), 1, 0, Width); }
    void BuildFrom(const std::vector<TBar>& Bars, int Period, int Step, int Width)
    {
        Series = MakeSeries(Store, Bars, Period, Step, std::to_string(200000 + ++Builds));
        Chart = std::make_unique<TKivChart>();
        Chart->setAttribute(Qt::WA_DontShowOnScreen);
        Chart->resize(Width, 600);
        Chart->SetQuote(&Store);
        Chart->SetSetup(&Setup);
        Chart->SetQuoteValue(Series);
        Chart->OnChangeView = [this](void*, int Total, int View) { Views.emplace_back(Total, View); };
        ASSERT_NE(Chart->Add(ctChart, "가격", -1), nullptr);
        Chart->ChartUpdate(Series->Key(), {});
    }
    TChartBar& Bar() { return Chart->ChartBar(); }
};

}  // namespace

TEST_F(ChartBarFixture, ZoomButtonsAndTheWidestViewToggle)
{
    Build(1000);
    struct Step {
        int Tag, Expected;
    };
    // 200 -> 140 -> 200, the minimum and the maximum hold.
    const Step steps[] = {{TChartBar::BtnZoomIn, 140}, {TChartBar::BtnZoomOut, 200}, {TChartBar::BtnZoomIn, 140},
                          {TChartBar::BtnZoomIn, 98},  {TChartBar::BtnZoomIn, 68},   {TChartBar::BtnZoomIn, 47},
                          {TChartBar::BtnZoomIn, 32},  {TChartBar::BtnZoomIn, 22},   {TChartBar::BtnZoomIn, 20},
                          {TChartBar::BtnZoomIn, 20},  {99, 20}};
    for (const Step& s : steps) {
        Bar().OnButtonClick(s.Tag);
        EXPECT_EQ(Bar().Track().Position, s.Expected) << s.Tag;
    }
    Bar().SetTrackPosition(900);
    Bar().OnButtonClick(TChartBar::BtnZoomOut);
    EXPECT_EQ(Bar().Track().Position, 1000);
    // The stored view count follows the zoom; the view shows the newest bars.
    EXPECT_EQ(Chart->Prop().CurrentProp()->ViewCount(), 1000);
    EXPECT_DOUBLE_EQ(Chart->bottomAxis().maximum(), 1000);

    Bar().SetTrackPosition(150);
    Bar().OnButtonClick(TChartBar::BtnWidest);
    EXPECT_EQ(Bar().Track().Position, 1000);
    Bar().OnButtonClick(TChartBar::BtnWidest);
    EXPECT_EQ(Bar().Track().Position, 150);
    Bar().OnButtonClick(TChartBar::BtnWidest);
    // The data shrank to 100 bars meanwhile.
    Bar().Track().Max = 100;
    Bar().Track().Position = 100;
    Bar().OnButtonClick(TChartBar::BtnWidest);
    EXPECT_EQ(Bar().Track().Position, 100);

    // Tag 4 turns the price pane upside down.
    kit::Axis* price = Chart->ChartGroup().Items(0)->RightAxis();
    const bool inverted = price->inverted();
    Bar().OnButtonClick(TChartBar::BtnInvert);
    EXPECT_NE(price->inverted(), inverted);

    // Without controls nothing happens.
    Bar().SetHasControls(false);
    Bar().OnButtonClick(TChartBar::BtnZoomIn);
    EXPECT_EQ(Bar().Track().Position, 100);
}

TEST_F(ChartBarFixture, TrackClampsAndTheStoredViewCount)
{
    struct Case {
        int Bars, Position, Expected;
    };
    const Case cases[] = {{15, 10, 15}, {30, 10, 20}, {1000, 2500, 2000}};
    for (const Case& c : cases) {
        Build(c.Bars);
        Bar().SetTrackPosition(c.Position);
        EXPECT_EQ(Bar().Track().Position, c.Expected) << c.Bars;
    }
    // Tag 0 stores the count; tag 1 only reports it.
    Build(600);
    Bar().SetTrackPosition(300);
    EXPECT_EQ(Chart->Prop().CurrentProp()->ViewCount(), 300);
    Views.clear();
    Bar().Track().Tag = 1;
    Bar().SetTrackPosition(400);
    EXPECT_EQ(Chart->Prop().CurrentProp()->ViewCount(), 300);
    ASSERT_FALSE(Views.empty());
    EXPECT_EQ(Views.back().second, 400);
}

TEST_F(ChartBarFixture, BarWidthAndScrollPageFollowTheTrack)
{
    Build(1000, 820);
    Chart->setMargins(10, 0, 10, 0);
    auto* candles = dynamic_cast<kit::CandleSeries*>(Chart->ChartGroup().Items(0)->SubChart().Items(0)->MainSeries());
    ASSERT_NE(candles, nullptr);
    const int right = Bar().Scroll().Position + Bar().Scroll().PageSize;
    Bar().SetTrackPosition(100);
    EXPECT_EQ(Chart->tag(), 7);
    EXPECT_EQ(candles->candleWidth, 5);
    // The right edge of the view stays.
    EXPECT_EQ(Bar().Scroll().PageSize, 100);
    EXPECT_EQ(Bar().Scroll().Position + Bar().Scroll().PageSize, right);
    EXPECT_DOUBLE_EQ(Chart->bottomAxis().minimum(), 1000 - 100 - 0.5);
}

TEST_F(ChartBarFixture, ScrollingClampsAtTheEndAndTheControlsShowTheModel)
{
    Build(500);
    QSlider track;
    QScrollBar scroll;
    Bar().SetTrackControl(&track);
    Bar().SetScrollControl(&scroll);
    Chart->ChartUpdate(Series->Key(), {});
    EXPECT_EQ(track.value(), 200);
    EXPECT_EQ(track.maximum(), 500);
    EXPECT_EQ(scroll.value(), 300);
    EXPECT_EQ(scroll.pageStep(), 200);

    // Back to the middle, then past the end: the last bars show with the
    // axis on the last boundary plus half a bar.
    Bar().ScrollTo(100);
    EXPECT_DOUBLE_EQ(Chart->bottomAxis().minimum(), 99.5);
    EXPECT_DOUBLE_EQ(Chart->bottomAxis().maximum(), 299.5);
    Bar().ScrollTo(450);
    EXPECT_EQ(Bar().Scroll().Position, 300);
    EXPECT_DOUBLE_EQ(Chart->bottomAxis().minimum(), 299.5);
    EXPECT_DOUBLE_EQ(Chart->bottomAxis().maximum(), 500);

    // The user drags the controls.
    scroll.setValue(120);
    EXPECT_EQ(Bar().Scroll().Position, 120);
    EXPECT_DOUBLE_EQ(Chart->bottomAxis().minimum(), 119.5);
    track.setValue(100);
    EXPECT_EQ(Bar().Track().Position, 100);
    EXPECT_EQ(Bar().Scroll().PageSize, 100);
    EXPECT_EQ(scroll.pageStep(), 100);

    // Fewer bars than the view: the model keeps position 0, the control
    // shows its minimum.
    Build(15);
    Bar().SetScrollControl(&scroll);
    Chart->ChartUpdate(Series->Key(), {});
    EXPECT_EQ(Bar().Scroll().Position, 0);
    EXPECT_EQ(scroll.value(), 1);
    // A new bar is followed: the view moves on by one.
    Series->AddOHLC("20300101", "00000000", 1, 2, 1, 2, 5, 0, 0);
    Chart->ChartLastUpdate(Series->Key(), {});
    EXPECT_EQ(Bar().Scroll().Max, 16);
    EXPECT_EQ(Bar().Scroll().Position, 1);
    EXPECT_DOUBLE_EQ(Chart->bottomAxis().maximum(), 16);
    EXPECT_EQ(scroll.value(), 1);
}

TEST_F(ChartBarFixture, AutoScrollStepsUntilTheEndOfTheData)
{
    Build(300);
    Bar().ScrollTo(2);
    Bar().MoveSpeed = 700;
    Bar().MoveDirect = -1;
    Bar().Move();
    EXPECT_TRUE(Bar().AutoScroll());
    EXPECT_EQ(Bar().Timer().interval(), 700);
    Bar().Tick();
    EXPECT_EQ(Bar().Scroll().Position, 1);
    EXPECT_DOUBLE_EQ(Chart->bottomAxis().minimum(), 0.5);
    Bar().Tick();  // the next would be bar 0: stop
    EXPECT_FALSE(Bar().AutoScroll());
    EXPECT_EQ(Bar().Scroll().Position, 1);

    Bar().ScrollTo(98);
    Bar().MoveDirect = 1;
    Bar().Move();
    Bar().Tick();
    EXPECT_EQ(Bar().Scroll().Position, 99);
    Bar().Tick();
    EXPECT_EQ(Bar().Scroll().Position, 100);
    Bar().Tick();  // the page would pass the end
    EXPECT_FALSE(Bar().AutoScroll());
    EXPECT_EQ(Bar().Scroll().Position, 100);

    Bar().MoveDirect = 0;
    Bar().Move();
    Bar().Tick();
    EXPECT_FALSE(Bar().AutoScroll());
    // A full update stops the auto-scroll.
    Bar().MoveDirect = 1;
    Bar().Move();
    Chart->ChartUpdate(Series->Key(), {});
    EXPECT_FALSE(Bar().AutoScroll());
}

TEST_F(ChartBarFixture, TheTimeAxisShowsDates)
{
    Build(300);
    // 2023-01-02 on, trading days: the first bar carries the year.
    EXPECT_EQ(Bar().AxisType(), 11);
    const kit::Axis& bottom = Chart->bottomAxis();
    ASSERT_GT(bottom.customLabelCount(), 10);
    Chart->renderFrameIfDirty();
    bool sawYear = false;
    for (const kit::Axis::Label& l : bottom.labels())
        sawYear = sawYear || l.text.contains(QLatin1Char('/'));
    EXPECT_TRUE(sawYear);
}

// The labels are kept between passes while the dates stay: every change of
// the dates (a bar appended, a bar inserted before the first, the series
// emptied and loaded again with as many bars) gives the labels of the new
// dates, on the axis as well.
TEST_F(ChartBarFixture, TheTimeAxisLabelsFollowEveryChangeOfTheDates)
{
    Build(300);
    auto expectFresh = [&](const char* step) {
        const TLabels fresh = TChartBar::MakeLabels(Bar().AxisType(), Series->Date(), Series->Time(), {});
        EXPECT_EQ(Render(Bar().Labels()), Render(fresh)) << step;
        EXPECT_EQ(Chart->bottomAxis().customLabelCount(), static_cast<int>(fresh.size())) << step;
    };
    expectFresh("loaded");
    const std::string first = Render(Bar().Labels());

    // A tick inside the last bar leaves the dates and the labels.
    Series->UpdatePrice(Series->Date().back(), Series->Time().back(), 10010, 10, 100100, 0);
    Chart->ChartLastUpdate(Series->Key(), {});
    Chart->ChartUpdate(Series->Key(), {});
    EXPECT_EQ(Render(Bar().Labels()), first);

    Series->AddOHLC("20301231", "00000000", 100, 110, 90, 105, 1000, 105000, 0);
    Chart->ChartUpdate(Series->Key(), {});
    expectFresh("appended");
    EXPECT_NE(Render(Bar().Labels()).find("2030/12"), std::string::npos);

    Series->AddHeadOHLC("19991230", "00000000", 100, 110, 90, 105, 1000, 105000, 0);
    Chart->ChartUpdate(Series->Key(), {});
    expectFresh("inserted");
    EXPECT_EQ(Render(Bar().Labels()).rfind("-0.5:1999/12", 0), 0u);

    // As many bars as before, each a trading day later.
    const int count = Series->Count();
    const std::vector<TBar> later = RandomWalk(7, count + 1);
    const std::string before = Render(Bar().Labels());
    Series->Clear();
    Series->AddChart(&FixtureChart);
    for (std::size_t i = 1; i < later.size(); ++i) {
        const TBar& b = later[i];
        Series->AddOHLC(b.Date, b.Time, b.O, b.H, b.L, b.C, b.V, b.V * b.C, 0);
    }
    ASSERT_EQ(Series->Count(), count);
    Chart->ChartUpdate(Series->Key(), {});
    expectFresh("loaded again");
    EXPECT_NE(Render(Bar().Labels()), before);
}

namespace {

// Count bars of Source from the first at or after First (a prefix of the
// date and time "YYYYMMDDHHMMSSss").
std::vector<TBar> From(const std::vector<TBar>& Source, const std::string& First, std::size_t Count)
{
    auto it = std::find_if(Source.begin(), Source.end(), [&](const TBar& b) { return b.Date + b.Time >= First; });
    std::vector<TBar> out(it, Source.end());
    EXPECT_GE(out.size(), Count) << First;
    out.resize(std::min(out.size(), Count));
    return out;
}

// The labels of the time axis' last layout, "text" when its text shows and
// "(text)" when it has no room.
std::string Layout(const kit::Axis& Axis)
{
    std::string out;
    for (const kit::Axis::Label& l : Axis.labels()) {
        if (!out.empty())
            out += ' ';
        out += l.skipped ? "(" + l.text.toStdString() + ")" : l.text.toStdString();
    }
    return out;
}

}  // namespace

// 800 daily bars from October 2023 in a narrow cell: 2024 starts some sixty
// bars in, close enough to crowd the first bar's "2023". The year change
// keeps its label and its dotted line; the first bar's label gives way.
TEST(ChartBarYearAxis, AYearChangeWinsOverTheFirstBarsLabel)
{
    TChartPicture p(From(StockBars(5, 1000), "20231001", 800), 420, 300);
    p.Update();
    p.Chart.ChartBar().SetTrackPosition(800);
    ASSERT_EQ(p.Chart.ChartBar().AxisType(), 12);
    const QImage image = p.Render("engine_year_axis_800_days.png");
    const kit::Axis& bottom = p.Chart.bottomAxis();
    EXPECT_EQ(Layout(bottom), "(2023) 2024 2025 2026");

    // The dotted line of every year change, 2024 included, and none at the
    // first bar.
    const QRect plot = p.Chart.chartRect();
    const QColor line = kit::toQColor(static_cast<kit::Color>(p.Chart.Prop().HorzLineColor));
    auto lineInk = [&](int x) {
        return TChartPicture::Count(image, x, x + 1, plot.top(), plot.bottom(), [&](QColor c) { return c == line; });
    };
    for (const kit::Axis::Label& l : bottom.labels()) {
        if (l.value < 0)
            EXPECT_EQ(lineInk(l.pixel), 0) << l.text.toStdString();
        else
            EXPECT_GT(lineInk(l.pixel), plot.height() / 8) << l.text.toStdString();
    }
}

// The same crowding in every class: where the first change comes close to
// the first bar, the change keeps its label and the first bar's gives way.
TEST_F(ChartBarFixture, EveryClassKeepsTheFirstChangesLabelOverTheFirstBars)
{
    std::vector<TBar> years = RandomWalk(7, 100);
    for (std::size_t i = 0; i < years.size(); ++i)
        years[i].Date = std::to_string(1925 + i) + "1230";
    struct Case {
        const char* Name;
        int Period, Step;
        std::vector<TBar> Bars;
        int Width, Class;
        const char* Expected;  // the layout's first labels
    };
    const Case cases[] = {
        {"days: months", 1, 0, From(RandomWalk(7, 800), "20231025", 499), 600, 11, "(2023/10) 11 (12) 2024/1"},
        {"weeks: January and July", 2, 0, From(RandomWalk(7, 300, 2), "20230703", 199), 420, 21,
         "(2023/7) 2024/1"},
        {"weeks: years", 2, 0, From(RandomWalk(7, 300, 2), "20231218", 200), 420, 22, "(2023) 2024"},
        {"months: years", 3, 0, From(RandomWalk(7, 300, 3), "20231101", 199), 420, 31, "(2023) 2024"},
        {"many months: years ending in 0 or 5", 3, 0, From(RandomWalk(7, 800, 3), "20251201", 600), 420, 32,
         "(2025) 2030"},
        {"years ending in 0 or 5", 4, 0, years, 420, 41, "(1925) 1930"},
        {"minutes: the day, then the hour", 5, 1, From(RandomWalk(7, 800, 5, 1), "2023010215210000", 179), 420,
         51, "(1/2) 1/3"},
        {"many minutes: days", 5, 1, From(RandomWalk(7, 800, 5, 1), "2023010215210000", 300), 420, 52,
         "(1/2) 3"},
        {"long minutes: months", 5, 100, From(RandomWalk(7, 800, 5, 100), "20230131", 400), 420, 53, "(1) 2"},
        {"ticks: the day, then the hour", 6, 0, From(RandomWalk(7, 800, 6), "2023010209590000", 200), 420, 51,
         "(1/2) 10"},
        {"many ticks: days", 6, 61, From(RandomWalk(7, 4300, 6), "2023010215290000", 800), 420, 52, "(1/2) 3"},
    };
    for (const Case& c : cases) {
        BuildFrom(c.Bars, c.Period, c.Step, c.Width);
        Bar().SetTrackPosition(static_cast<int>(c.Bars.size()));
        Chart->renderFrameIfDirty();
        EXPECT_EQ(Bar().AxisType(), c.Class) << c.Name;
        const std::string layout = Layout(Chart->bottomAxis());
        EXPECT_EQ(layout.substr(0, std::strlen(c.Expected)), c.Expected) << c.Name << ": " << layout;
    }
}

// In a narrow cell a change of the larger unit (a year among months, a day
// among hours, a month among days) crowds the smaller label just before it:
// the larger change's text shows and the smaller one's gives way.
TEST_F(ChartBarFixture, ALargerUnitsChangeShowsOverTheSmallerLabelItCrowds)
{
    struct Case {
        const char* Name;
        int Period, Step;
        std::vector<TBar> Bars;
        int Width, Class;
    };
    const Case cases[] = {
        {"days: a year among months", 1, 0, From(RandomWalk(7, 800), "20230301", 499), 300, 11},
        {"minutes: a day among hours", 5, 5, From(RandomWalk(7, 800, 5, 5), "2023010209050000", 179), 420, 51},
        {"many minutes: a month among days", 5, 10, From(RandomWalk(7, 2000, 5, 60), "20230104", 399), 420, 52},
    };
    for (const Case& c : cases) {
        BuildFrom(c.Bars, c.Period, c.Step, c.Width);
        Bar().SetTrackPosition(static_cast<int>(c.Bars.size()));
        Chart->renderFrameIfDirty();
        ASSERT_EQ(Bar().AxisType(), c.Class) << c.Name;
        const std::string layout = Layout(Chart->bottomAxis());
        int larger = 0, smallerSkipped = 0;
        for (const kit::Axis::Label& l : Chart->bottomAxis().labels()) {
            if (l.value < 0)
                continue;  // the first bar's label
            if (l.text.contains(QLatin1Char('/'))) {
                ++larger;
                EXPECT_FALSE(l.skipped) << c.Name << ": " << l.text.toStdString() << " in " << layout;
            } else if (l.skipped) {
                ++smallerSkipped;
            }
        }
        EXPECT_GT(larger, 0) << c.Name << ": " << layout;
        EXPECT_GT(smallerSkipped, 0) << c.Name << ": the fixture crowds nothing: " << layout;
    }
}
