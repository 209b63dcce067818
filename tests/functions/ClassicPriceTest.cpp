// The price-pane overlays on small series worked out by hand.
#include <gtest/gtest.h>

#include "classic_fixture.h"

using namespace classictest;

TEST(ClassicPrice, DeMarkProjectsFromTheBarsOwnPricesByOpenAgainstClose)
{
    struct Case {
        TOhlcv Bar;
        double High, Low;
    };
    const Case cases[] = {
        {{10, 14, 8, 10, 1}, 13, 7},  // open = close: X = (14 + 8 + 20) / 2 = 21
        {{12, 14, 8, 10, 1}, 12, 6},  // open above: X = (10 + 14 + 16) / 2 = 20
        {{9, 14, 8, 10, 1}, 15, 9},   // open below: X = (10 + 8 + 28) / 2 = 23
    };
    for (const Case& c : cases) {
        TRun run(&kivclass::TDeMarkfunction, Bars({c.Bar}));
        EXPECT_DOUBLE_EQ(run.At("TG_HIGH", 0), c.High) << c.Bar.O;
        EXPECT_DOUBLE_EQ(run.At("TG_LOW", 0), c.Low) << c.Bar.O;
    }
}

TEST(ClassicPrice, PivotLevels)
{
    TRun run(&kivclass::TPivotfunction, Bars({{10, 12, 8, 10, 1}, {50, 50, 50, 50, 1}}));
    const std::pair<const char*, double> levels[] = {
        {"PIVOT", 10}, {"RST_01", 12}, {"RST_02", 14}, {"SPO_01", 8}, {"SPO_02", 6}};
    for (const auto& [plot, value] : levels) {
        EXPECT_DOUBLE_EQ(run.At(plot, 0), value) << plot;
        EXPECT_DOUBLE_EQ(run.At(plot, 1), 50) << plot;  // high = low = close
    }
}

TEST(ClassicPrice, BollingerBandsUsePopulationDeviation)
{
    // Period 2 from bar 3: closes 4 and 8, mean 6, deviation 2.
    const std::vector<kivtest::TBar> bars = Flat({1, 1, 4, 8});
    TRun band(&kivclass::TBBandfunction, bars, {{"기간", 2}});
    EXPECT_EQ(band.First("BBAND_M"), 3);
    EXPECT_DOUBLE_EQ(band.At("BBAND_M", 3), 6);
    EXPECT_DOUBLE_EQ(band.At("BBAND_H", 3), 10);
    EXPECT_DOUBLE_EQ(band.At("BBAND_L", 3), 2);
    TRun wide(&kivclass::TBand_Bfunction, bars, {{"기간", 2}, {"승수", 3}});
    EXPECT_DOUBLE_EQ(wide.At("BBAND_H", 3), 12);
    EXPECT_DOUBLE_EQ(wide.At("BBAND_L", 3), 0);
    // Multiplier 2 draws exactly the band; period 20 starts on bar 21.
    const std::vector<kivtest::TBar> walk = kivtest::RandomWalk(21, 60);
    TRun a(&kivclass::TBBandfunction, walk), b(&kivclass::TBand_Bfunction, walk);
    EXPECT_EQ(a.First("BBAND_H"), 21);
    for (const char* plot : {"BBAND_M", "BBAND_H", "BBAND_L"}) EXPECT_EQ(a.Points(plot), b.Points(plot)) << plot;
}

TEST(ClassicPrice, EnvelopeIsAPercentageAroundTheAverage)
{
    TRun env(&kivclass::TEnvelopfunction, Flat(std::vector<double>(16, 10000)));
    EXPECT_FALSE(env.Has("ENV_M", 13));  // the 13-bar average fails on bar 13
    EXPECT_DOUBLE_EQ(env.At("ENV_M", 14), 10000);
    EXPECT_DOUBLE_EQ(env.At("ENV_H", 14), 10800);
    EXPECT_DOUBLE_EQ(env.At("ENV_L", 14), 9200);
}

TEST(ClassicPrice, ParabolicStartsAtTheFirstFallingCloseAndTurnsWhenTheHighReachesIt)
{
    // Closes 10, 11, 12, 13 rise (highs one above, lows one below): no stop.
    // Bar 4 closes 12: the stop is the highest high of bars 1-3, 14, and
    // the trend falls. Bar 5's high is exactly 14: the trend turns, the stop
    // moves to the lowest low, 10. Then 12 new highs in a row: the
    // acceleration grows by 0.02 to 0.2 and stays there.
    std::vector<TOhlcv> prices;
    for (double c : {10.0, 11.0, 12.0, 13.0, 12.0}) prices.push_back({c, c + 1, c - 1, c, 1});
    prices.push_back({13, 14, 12, 13, 1});
    for (int k = 1; k <= 12; ++k) prices.push_back({14.0 + k, 15.0 + k, 13.0 + k, 14.0 + k, 1});
    TRun sar(&kivclass::TParabolicfunction, Bars(prices));
    EXPECT_EQ(sar.First("PSAR"), 4);
    EXPECT_DOUBLE_EQ(sar.At("PSAR", 4), 14);
    EXPECT_EQ(sar.ColorAt("PSAR", 4), 0xFF0000);
    EXPECT_DOUBLE_EQ(sar.At("PSAR", 5), 10);
    EXPECT_EQ(sar.ColorAt("PSAR", 5), 0x0000FF);
    EXPECT_NEAR(sar.At("PSAR", 6), 10.08, 1e-9);              // 10 + (14 - 10) x 0.02
    EXPECT_NEAR(sar.At("PSAR", 7), 10.3168, 1e-9);            // 10.08 + (16 - 10.08) x 0.04
    EXPECT_NEAR(sar.At("PSAR", 16), 19.569743422891072, 1e-9);
    // Bar 17: the step from bar 16 used 0.2 of the distance to bar 16's high.
    EXPECT_NEAR(sar.At("PSAR", 17), sar.At("PSAR", 16) + (26 - sar.At("PSAR", 16)) * 0.2, 1e-9);
}
