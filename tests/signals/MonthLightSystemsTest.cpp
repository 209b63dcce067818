// The systems that read the month's traffic light ("녹색꿀벌", "월일동") and
// the 5-minute day sell "데이매도".
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>

#include "UKivChart.h"
#include "UKivChartRegistry.h"
#include "UKivChartSetup.h"
#include "UKivSellBuySeries.h"
#include "UKivSignalFrame.h"
#include "UKivSignalSeries.h"
#include "signal_driver.h"
#include "test_env.h"

using namespace sigtest;

namespace {

using TOC = std::pair<double, double>;

// The date of month i of a history with one day chart bar per month (the
// 15th, from January 2021 on).
std::string MonthDate(int i)
{
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d15", 2021 + i / 12, 1 + i % 12);
    return date;
}

// Day bars with the given opens and closes (wicks one point out): one bar per
// month for the first OC.size() - Days.size() bars, then one on each of the
// dates Days.
std::vector<TBar> DayBars(const std::vector<TOC>& OC, const std::vector<std::string>& Days)
{
    std::vector<TBar> bars = OpenCloseBars(OC, 1);
    const size_t monthly = OC.size() - Days.size();
    for (size_t i = 0; i < bars.size(); ++i)
        bars[i].Date = i < monthly ? MonthDate(static_cast<int>(i)) : Days[i - monthly];
    return bars;
}

std::vector<TOC> FlatOC(int Count, double Price = 1000) { return std::vector<TOC>(static_cast<size_t>(Count), {Price, Price}); }
std::vector<TOC> operator+(std::vector<TOC> A, const std::vector<TOC>& B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// A mark of "녹색꿀벌" on its own plot: bar, kind (2 buy, 1 sell) and the
// price it stands at.
struct TBeeMark {
    int Bar = 0;
    int Kind = 0;
    double Y = 0;
    bool operator==(const TBeeMark&) const = default;
};
std::ostream& operator<<(std::ostream& s, const TBeeMark& m)
{
    return s << "{@" << m.Bar << (m.Kind == 2 ? " buy " : " sell ") << m.Y << "}";
}

// Every own-plot mark of the run, each checked to carry the system's name,
// picture 2 and the label "녹색꿀벌".
std::vector<TBeeMark> BeeMarks(const TDriven& Run)
{
    std::vector<TBeeMark> rows;
    for (const auto& [key, m] : Run.Run->Output->PlotMarks) {
        EXPECT_EQ(key.first, "녹색꿀벌");
        EXPECT_EQ(m.Image, 2);
        EXPECT_EQ(m.Mark, "녹색꿀벌");
        rows.push_back({key.second, m.Kind, m.Y});
    }
    EXPECT_TRUE(Run.Marks().empty()) << "no marks on the price pane's own series";
    return rows;
}

std::vector<TMarkRow> Named(const std::vector<TMarkRow>& Marks, const std::string& Name)
{
    std::vector<TMarkRow> rows;
    for (const TMarkRow& m : Marks)
        if (m.Name == Name) rows.push_back(m);
    return rows;
}

// Plots as "L" the month light of a day chart from its month aggregate,
// keeping the monthly peak close the way the systems do.
class TMonthLightProbe : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item)
    {
        Item.Section = "VEZ 시스템";
        Item.Strategy = "month light probe";
        Item.ChartType = ctSignal;
    }
    static void RegSetup(TSetupChartItem& Item) { Item.AddPlot("L", "LINE", 1); }
    void Reset() override
    {
        FUseMon = true;
        FHigh = FPeak = 0;
        FLight = FindPlot("L");
        TInterFunction::Reset();
    }
    void Execute(int Index) override
    {
        TSignalFunction::Execute(Index);
        if (FIsAdd && FPeak > 0) FHigh = FPeak;
        const TColor light = LightMonthOfDays(FHigh, FPeak);
        if (!FError) Plot(light, FLight, -1);
    }

private:
    double FHigh = 0, FPeak = 0;
    TPlotHandle FLight;
};
const TFunctionClassInfo MonthLightProbeClass = MakeFunctionClass<TMonthLightProbe>("TMonthLightProbe");

}  // namespace

TEST(MonthLight, DayChartsBreakOutAboveTheExactMonthlyPeakClose)
{
    // One day bar per month: six at 1000, two at 1200, then 1050, a peak at
    // 1100.35, 1080, 1070, a bearish month 1075 -> 1060 and a bullish one
    // from 1060. The 6-month average falls (the close is under the one six
    // months back, 1200) while the close stands above it: yellow by the
    // table. A close of 1110 breaks out above the peak: red. 1100.2 stays
    // under it (it would be above a peak rounded to 1100): yellow. Followed
    // live over the last four months, the same.
    for (const double last : {1110.0, 1100.2}) {
        const std::vector<TOC> oc = FlatOC(6) + std::vector<TOC>{{1000, 1200}, {1200, 1200}, {1200, 1050},
                                                                {1050, 1100.35}, {1100.35, 1080}, {1080, 1070},
                                                                {1075, 1060}, {1060, last}};
        const TColor expected = last > 1100.35 ? clSignalRed : clSignalYellow;
        for (const int live : {0, 4}) {
            TDriven d = Drive(&MonthLightProbeClass, DayBars(oc, {}), 1, 0, 0, live);
            const auto& plot = d.Run->Output->Plots.at("L");
            ASSERT_TRUE(plot.count(13)) << last;
            EXPECT_EQ(static_cast<TColor>(plot.at(13)[0]), expected) << last << " live " << live;
            // Up to the eighth month the 6-month direction lacks history:
            // no light before the ninth.
            EXPECT_FALSE(plot.count(7));
            EXPECT_TRUE(plot.count(8));
        }
    }
}

TEST(GreenBeeSignal, DayChartsCompareTheMonthToDateWithThePreviousMonthsColour)
{
    // 21 months at 1000 (one bar each, a yellow light), then three days of
    // the next month and the first day of the month after. Day 1, 940 ->
    // 1030: the month turns red, but two thirds of the body (1000) stay
    // under the 20-day average (1001.5). Day 2, 960 -> 1040: the month is
    // still red against the yellow the previous month ended with, and two
    // thirds of the body (1013.3) stand above the average (1003.5): buy at
    // the low. (The other third point, 986.7, is under it.) Day 3: red
    // again, but the last mark was a buy. Next month's first day, 1050 ->
    // 900: the month turns blue and a third of the body (1000) lies under the
    // average (1001): sell at the high. Closing at 905 instead, the third
    // point (1001.7) stays above the average (1001.25): no sell, although the
    // two-thirds point (953.3) lies under it.
    struct Case { double lastClose; std::vector<TBeeMark> marks; };
    const Case cases[] = {
        {900, {{22, 2, 959}, {24, 1, 1051}}},
        {905, {{22, 2, 959}}},
    };
    for (const Case& k : cases) {
        const std::vector<TOC> oc =
            FlatOC(21) + std::vector<TOC>{{940, 1030}, {960, 1040}, {1040, 1050}, {1050, k.lastClose}};
        const auto bars = DayBars(oc, {"20221004", "20221005", "20221006", "20221101"});
        EXPECT_EQ(BeeMarks(Drive(&kivclass::TGreenBeeSignal, bars, 1, 0)), k.marks) << k.lastClose;
        // Followed tick by tick: the opening tick of day 1 (940) turns the
        // month blue and sells for a moment; its close takes the sell away.
        EXPECT_EQ(BeeMarks(Drive(&kivclass::TGreenBeeSignal, bars, 1, 0, 0, 4)), k.marks) << k.lastClose;
    }
}

TEST(GreenBeeSignal, MonthChartsMarkEveryTurnOfTheLight)
{
    // Ten months at 1000, six at 1060, then 1100 and 900. Month 10: the
    // 6-month average rises under the close: red after yellow, buy. Month
    // 15: the average reaches the close: yellow. Month 16: red again, a
    // second buy (no alternation on month charts). Month 17: the average
    // falls above the close: blue, sell at the high.
    const std::vector<double> closes = Flat(10) + Flat(6, 1060) + std::vector<double>{1100, 900};
    EXPECT_EQ(BeeMarks(Drive(&kivclass::TGreenBeeSignal, CloseBars(closes, 3), 3, 0)),
              (std::vector<TBeeMark>{{10, 2, 999}, {16, 2, 1059}, {17, 1, 1101}}));
    // The first month with a light (month 7) lacks the direction's history:
    // the rise to 1060 there shows at month 8, against month 7's yellow.
    EXPECT_EQ(BeeMarks(Drive(&kivclass::TGreenBeeSignal, CloseBars(Flat(7) + Flat(3, 1060), 3), 3, 0)),
              (std::vector<TBeeMark>{{8, 2, 1059}}));
    // A week chart has no month light.
    EXPECT_TRUE(BeeMarks(Drive(&kivclass::TGreenBeeSignal, CloseBars(closes, 2), 2, 0)).empty());
}

TEST(MonDaySameSignal, BuysWhereMonthAndDayAgreeAndEndsWithoutAMark)
{
    // 22 months at 1000, then days of the next month. Day 1, 1000 -> 1060:
    // the month turns red with a bullish candle over its 6-month average,
    // and the day's candle stands over the 20-day average: "월일동". Day 2:
    // bullish again, but the committed states are bullish already: nothing.
    // Day 3 either falls to 800 (the month turns blue, the day's candle
    // bearish: the position ends without a mark) or dips to 1001 (a bearish
    // day in a month still red and bullish: the position stays). Day 4,
    // 1000 -> 1100, bullish against a bearish committed state: a new
    // "월일동" after the end, or "월일동2" while the position stays. A flat
    // first day in the red month gives nothing; the bullish day after buys.
    struct Case { std::vector<TOC> days; std::vector<TMarkRow> marks; };
    const std::string blanks = "        ";
    const Case cases[] = {
        {{{1000, 1060}, {1060, 1070}, {1070, 800}, {1000, 1100}},
         {BuyAt(22, "월일동", "1,060" + blanks), BuyAt(25, "월일동", "1,100" + blanks)}},
        {{{1000, 1060}, {1060, 1070}, {1004, 1001}, {1000, 1100}},
         {BuyAt(22, "월일동", "1,060" + blanks), BuyAt(25, "월일동2", "1,100" + blanks)}},
        {{{1060, 1060}, {1060, 1070}}, {BuyAt(23, "월일동", "1,070" + blanks)}},
    };
    const std::vector<std::string> dates{"20221101", "20221102", "20221103", "20221104"};
    for (const Case& k : cases) {
        const auto bars = DayBars(FlatOC(22) + k.days, {dates.begin(), dates.begin() + k.days.size()});
        EXPECT_EQ(Drive(&kivclass::TMonDaySameSignal, bars, 1, 0).Marks(), k.marks) << k.days[2 % k.days.size()].second;
    }
}

TEST(MonDaySameSignal, SellsOncePerMonthWhenTheDayTurnsBlueUnderAnEarlierBearishMonth)
{
    // Sixteen months at 1000, then 1200, a bearish month closing at 1150,
    // two flat ones, X, 1200 and a bullish 1250: with X = 1160 four of the
    // last twelve monthly closes rose (33%), with X = 1150 three (25%). Then
    // days of the next month, opening at 1250. Closing at 1100 the month is
    // bearish after a bullish one and under the bearish 1150 of five months
    // before, and the day's light turns blue after red: "월일동3".
    struct Case { const char* what; double x; std::vector<TOC> days; std::vector<TMarkRow> marks; };
    const std::string label = "1,100        ";
    const Case cases[] = {
        {"turns blue", 1160, {{1250, 1100}}, {SellAt(23, "월일동3", label)}},
        {"three rising months of twelve", 1150, {{1250, 1100}}, {}},
        // Day 1 closes at 1180 (blue, but above 1150); day 2 at 1100 is blue
        // after blue.
        {"already blue", 1160, {{1250, 1180}, {1180, 1100}}, {}},
        // Day 2 is yellow, day 3 blue again in the same month.
        {"once a month", 1160, {{1250, 1100}, {1100, 1240}, {1240, 1100}}, {SellAt(23, "월일동3", label)}},
    };
    const std::vector<std::string> dates{"20221201", "20221202", "20221205"};
    for (const Case& k : cases) {
        const std::vector<TOC> oc = FlatOC(16) +
                                    std::vector<TOC>{{1000, 1200}, {1200, 1150}, {1150, 1150}, {1150, 1150},
                                                     {1150, k.x}, {k.x, 1200}, {1200, 1250}} +
                                    k.days;
        const auto bars = DayBars(oc, {dates.begin(), dates.begin() + k.days.size()});
        EXPECT_EQ(Named(Drive(&kivclass::TMonDaySameSignal, bars, 1, 0).Marks(), "월일동3"), k.marks) << k.what;
    }
}

TEST(DaySellSignal, BearishBarsAboveYesterdaysCloseEachHigherThanTheLastMarked)
{
    // 5-minute bars. Day 1 ends at 1000 (its bearish bar has no day before).
    // Day 2: a bullish bar; 1030 -> 1020 sells; 1025 -> 1015 is under the
    // last marked close; 1040 -> 1030 sells; 1010 -> 1000 closes exactly at
    // yesterday's close. Day 3 forgets day 2's marked closes: 1030 -> 1025,
    // under day 2's 1030, sells above yesterday's 1000.
    const std::vector<TOC> oc{{1000, 1000}, {1010, 1000}, {1000, 1010}, {1030, 1020},
                              {1025, 1015}, {1040, 1030}, {1010, 1000}, {1030, 1025}};
    const char* dates[] = {"20240102", "20240102", "20240103", "20240103",
                           "20240103", "20240103", "20240103", "20240104"};
    std::vector<TBar> bars = OpenCloseBars(oc, 5, 5);
    for (size_t i = 0; i < bars.size(); ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "09%02d0000", 5 * static_cast<int>(i + 1));
        bars[i].Date = dates[i];
        bars[i].Time = time;
    }
    const std::vector<TMarkRow> expected{SellAt(3, "데이매도", "", 9), SellAt(5, "데이매도", "", 9),
                                         SellAt(7, "데이매도", "", 9)};
    EXPECT_EQ(Drive(&kivclass::TDaySellSignal, bars, 5, 5).Marks(), expected);
    // Followed tick by tick over the last three bars: the same.
    EXPECT_EQ(Drive(&kivclass::TDaySellSignal, bars, 5, 5, 0, 3).Marks(), expected);
    // A day chart gives nothing.
    EXPECT_TRUE(Drive(&kivclass::TDaySellSignal, bars, 1, 0).Marks().empty());
}

// The three systems added from the catalogue to real charts: "녹색꿀벌" and
// "월일동" on two years of daily bars, "데이매도" on 5-minute bars; their
// marks reach the chart's mark series (the own plot for "녹색꿀벌"), and the
// daily chart is written as a PNG for people to look at.
TEST(MonthLightSystems, RunOnRealDailyAndFiveMinuteCharts)
{
    struct Case { int period, step, bars; std::vector<const char*> systems; const char* picture; };
    const Case cases[] = {
        {1, 0, 500, {"녹색꿀벌", "월일동"}, "month_light_systems_daily.png"},
        {5, 5, 400, {"데이매도"}, nullptr},
    };
    for (const Case& k : cases) {
        TKivChartQuote store;
        TQuoteValuePtr series = kivtest::MakeSeries(store, kivtest::RandomWalk(29, k.bars, k.period, k.step),
                                                    k.period, k.step, "005930", "1");
        TKivChartSetup setup;
        TKivChart chart;
        chart.setAttribute(Qt::WA_DontShowOnScreen);
        chart.resize(1400, 700);
        chart.SetQuote(&store);
        chart.SetSetup(&setup);
        chart.Prop().FirstAdd = false;
        chart.SetQuoteValue(series);
        ASSERT_NE(chart.Add(ctChart, "가격", -1), nullptr);
        std::vector<TSubChartItem*> systems;
        for (const char* name : k.systems) {
            systems.push_back(chart.Add(ctSignal, name, -1));
            ASSERT_NE(systems.back(), nullptr) << name;
        }
        chart.ChartUpdate(series->Key(), {});
        chart.show();
        if (k.picture) {
            const QImage image = chart.snapshot();
            ASSERT_FALSE(image.isNull());
            EXPECT_TRUE(image.save(QString::fromStdString((kivtest::outputDir() / k.picture).string())));
        }
        for (TSubChartItem* system : systems) {
            int marks = 0;
            for (int s = 0; s < chart.seriesCount(); ++s)
                for (int bar = 0; bar < series->Count(); ++bar) {
                    if (auto* pane = dynamic_cast<TSignalSeries*>(chart.series(s))) {
                        const TSignalList* list = pane->List(bar);
                        for (int i = 0; list && i < list->Count(); ++i) marks += list->Items(i)->FFunc == system->Func();
                    } else if (auto* own = dynamic_cast<TSellBuySeries*>(chart.series(s))) {
                        // A system's own plot carries the marks of its name.
                        const TSellBuyList* list = own->List(bar);
                        for (int i = 0; list && i < list->Count(); ++i)
                            marks += list->Items(i)->FName == system->SetupItem()->Strategy;
                    }
                }
            EXPECT_GT(marks, 0) << system->SetupItem()->Strategy;
        }
    }
}
