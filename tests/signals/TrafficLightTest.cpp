// The traffic lights of the chart periods and the system "오상하" that marks
// where the light turns or the 5-bar average turns under the price.
#include <gtest/gtest.h>

#include <string>

#include "UKivChartRegistry.h"
#include "UKivSignalFrame.h"
#include "signal_driver.h"

using namespace sigtest;

namespace {

// Plots the light of the chart's period as "L", keeping the swing-high close
// the way a system does (the peak a bar reveals counts from the next bar on).
class TLightProbe : public TSignalFunction {
public:
    using TInterFunction::DayLight;
    static void RegClass(TSetupChartItem& Item)
    {
        Item.Section = "VEZ 시스템";
        Item.Strategy = "light probe";
        Item.ChartType = ctSignal;
    }
    static void RegSetup(TSetupChartItem& Item) { Item.AddPlot("L", "LINE", 1); }
    void Reset() override
    {
        FHigh = FPeak = 0;
        FLight = FindPlot("L");
        TInterFunction::Reset();
    }
    void Execute(int Index) override
    {
        TSignalFunction::Execute(Index);
        if (Index < 2) return;
        if (FIsAdd && FPeak > 0) FHigh = FPeak;
        const TColor light = PeriodLight(FHigh, FPeak);
        Plot(light, FLight, -1);
    }

private:
    double FHigh = 0, FPeak = 0;
    TPlotHandle FLight;
};
const TFunctionClassInfo LightProbeClass = MakeFunctionClass<TLightProbe>("TLightProbe");

TColor LightAt(const kivtest::TFunctionRun& Run, int Bar)
{
    const auto& plot = Run.Output->Plots.at("L");
    return plot.count(Bar) ? static_cast<TColor>(plot.at(Bar)[0]) : TColor(-1);
}

}  // namespace

TEST(TrafficLight, MonthOpenTable)
{
    // Close, month open, 5-bar average, short average rising -> light.
    struct Case { double c, mo, m5; bool up; TColor light; };
    const Case cases[] = {
        {110, 100, 105, true, clSignalRed},      // above the open, above the average
        {110, 100, 115, true, clSignalRed},      // above the open, under it but rising
        {110, 100, 115, false, clSignalYellow},  // above the open, under the average, not rising
        {110, 100, 110, false, clSignalYellow},  // average equal to the close, not rising
        {90, 100, 95, false, clSignalBlue},      // below the open, below the average
        {90, 100, 85, false, clSignalBlue},      // below the open, above it, not rising
        {90, 100, 85, true, clSignalYellow},     // below the open, above the average and rising
        {90, 100, 90, true, clSignalYellow},     // average equal to the close, rising
        {100, 100, 90, true, clSignalYellow},    // the close exactly at the month's open
        {100, 100, 110, false, clSignalYellow},
    };
    for (const Case& k : cases)
        EXPECT_EQ(TLightProbe::DayLight(k.c, k.mo, k.m5, k.up), k.light) << k.c << " " << k.m5 << " " << k.up;
}

TEST(TrafficLight, WeekBreakoutAboveTheSwingHighKeepsItsDecimals)
{
    // 31 weeks at 260, then a month whose first week opens at 260: six weeks
    // at 255, a swing high at 256.35, 255.8, then the last week. Every close
    // of that month is below its open (260), and the 5-week average lies at
    // or under the close with a rising 4-week average: the table says yellow.
    // 256.2 stays under the peak 256.35 (no breakout, although it is above
    // the rounded 256); 256.4 breaks out and turns red.
    for (const double last : {256.2, 256.4}) {
        std::vector<double> closes = Flat(31, 260) + std::vector<double>{255, 255, 255, 255, 255, 255};
        closes = closes + std::vector<double>{256.35, 255.8, last};
        std::vector<TBar> bars = CloseBars(closes, 2);
        for (size_t i = 0; i < bars.size(); ++i) {
            const int day = static_cast<int>(i);
            bars[i].Date = std::to_string(day < 30 ? 20230000 + (1 + day / 4) * 100 + 1 + (day % 4) * 7
                                                   : 20240100 + 1 + day - 30);
        }
        TKivChartQuote store;
        TQuoteValuePtr series = kivtest::MakeSeries(store, bars, 2, 0, "101", "2");
        auto run = kivtest::StartFunction(&LightProbeClass, store, series);
        const int lastBar = static_cast<int>(bars.size()) - 1;
        // 255.8: the 5-week average 255.43 under it, the 4-week one rising.
        EXPECT_EQ(LightAt(*run, lastBar - 1), clSignalYellow);
        EXPECT_EQ(LightAt(*run, lastBar), last > 256.35 ? clSignalRed : clSignalYellow) << last;
    }
}

TEST(TrafficLight, MonthBreakoutAfterABearishBarTurnsRed)
{
    // Month bars: six at 120, then 110, 100, a swing high 106, 102, the
    // bar before, and the last one. The 6-bar average falls (the last close
    // under the one six bars back), so the table gives yellow. After a
    // bearish 98 a bullish close over the swing high 106 and the 6-bar
    // average (104) breaks out: red. Under the swing high, or after a
    // bullish bar before, it stays yellow.
    struct Case { double before, last; TColor light; };
    const Case cases[] = {
        {98, 108, clSignalRed},
        {98, 105, clSignalYellow},
        {103, 108, clSignalYellow},
    };
    for (const Case& k : cases) {
        const auto bars = CloseBars(Flat(6, 120) + std::vector<double>{110, 100, 106, 102, k.before, k.last}, 3);
        TKivChartQuote store;
        TQuoteValuePtr series = kivtest::MakeSeries(store, bars, 3, 0);
        auto run = kivtest::StartFunction(&LightProbeClass, store, series);
        EXPECT_EQ(LightAt(*run, 11), k.light) << k.before << " " << k.last;
    }
}

TEST(TrafficLight, MinuteAndTickLightsFollowTheShortAverages)
{
    // A rise from a flat line: the 4/5-bar averages turn up under the close
    // (minute light red); on a tick chart the 59/60-bar averages do the
    // same. A fall mirrors it. On a flat line every light is yellow.
    struct Case { int period; double to; TColor light; };
    const Case cases[] = {
        {5, 1010, clSignalRed}, {5, 990, clSignalBlue}, {6, 1010, clSignalRed}, {6, 990, clSignalBlue},
    };
    for (const Case& k : cases) {
        TKivChartQuote store;
        TQuoteValuePtr series =
            kivtest::MakeSeries(store, CloseBars(Flat(70) + std::vector<double>{k.to}, k.period), k.period, 1);
        auto run = kivtest::StartFunction(&LightProbeClass, store, series);
        EXPECT_EQ(LightAt(*run, 69), clSignalYellow) << k.period;
        EXPECT_EQ(LightAt(*run, 70), k.light) << k.period << " " << k.to;
    }
    // A quarter chart has no light.
    TKivChartQuote store;
    TQuoteValuePtr series = kivtest::MakeSeries(store, CloseBars(Flat(20), 4), 4, 0);
    auto run = kivtest::StartFunction(&LightProbeClass, store, series);
    EXPECT_FALSE(run->Output->Plots.count("L") && !run->Output->Plots.at("L").empty());
}

TEST(FiveUpLowSignal, MarksTheTurnOfTheLightWithTheClose)
{
    // Minute bars: 70 at 1000, then one bar at 1010 (or 990) and four more
    // there. Bar 70: the light turns red (the 4/5-bar averages rise, the
    // close 1010 is above the 5-bar average 1002) and the 5-bar average lies
    // above the 20-bar one (1000.5): buy, labelled with the close. Bar 71:
    // still red, no turn; the 5-bar average has not turned under the
    // 20-bar one (no up-lower turn): nothing. The fall is the mirror.
    struct Case { double to; std::vector<TMarkRow> marks; };
    const Case cases[] = {
        {1010, {BuyAt(70, "오상하", "1,010")}},
        {990, {SellAt(70, "오상하", "990")}},
    };
    for (const Case& k : cases) {
        const auto bars = CloseBars(Flat(70) + Flat(5, k.to), 5);
        EXPECT_EQ(Drive(&kivclass::TFiveUpLowSignal, bars, 5, 1).Marks(), k.marks) << k.to;
        // Followed live, the same mark, labelled while bar 70 was the last
        // (eight blanks), sounding only then.
        TDriven live = Drive(&kivclass::TFiveUpLowSignal, bars, 5, 1, 0, 5);
        ASSERT_EQ(live.Marks().size(), 1u) << k.to;
        EXPECT_EQ(live.Marks()[0].Label, k.marks[0].Label + "        ") << k.to;
        EXPECT_EQ(live.Marks()[0].Bar, 70);
        ASSERT_FALSE(live.Sounds.empty()) << k.to;
        for (const auto& [bar, kind] : live.Sounds) EXPECT_EQ(bar, 70) << k.to;
    }
    // The last bar's label carries eight blanks.
    EXPECT_EQ(Drive(&kivclass::TFiveUpLowSignal, CloseBars(Flat(70) + Flat(1, 1010), 5), 5, 1).Marks(),
              std::vector<TMarkRow>{BuyAt(70, "오상하", "1,010        ")});
    // The same turn before bar 60 marks nothing; a quarter chart neither.
    EXPECT_TRUE(Drive(&kivclass::TFiveUpLowSignal, CloseBars(Flat(50) + Flat(5, 1010), 5), 5, 1).Marks().empty());
    EXPECT_TRUE(Drive(&kivclass::TFiveUpLowSignal, CloseBars(Flat(70) + Flat(5, 1010), 4), 4, 0).Marks().empty());
}
