// The volatility indicators on small series worked out by hand.
#include <gtest/gtest.h>

#include "classic_fixture.h"

using namespace classictest;

namespace {

std::vector<double> Ramp(int Count)
{
    std::vector<double> c;
    for (int i = 0; i < Count; ++i) c.push_back(i + 1.0);
    return c;
}

}  // namespace

TEST(ClassicVolatility, FirstDrawnBarFollowsEachIndicatorsRange)
{
    const std::vector<kivtest::TBar> walk = kivtest::RandomWalk(12, 100);
    ExpectFirstBars(
        {
            {&kivclass::TRSIfunction, {}, "RSI", 18},
            {&kivclass::TSPR_Jfunction, {}, "이격4", 61},
            {&kivclass::TSPR_Sfunction, {}, "단순이격1", 61},
            {&kivclass::TSTOC_FSTfunction, {}, "STOC_FST", 0},
            {&kivclass::TSTOC_SLWfunction, {}, "STOC_KSLW", 2},
            {&kivclass::TStdDevFunction, {}, "STDDEV", 16},
            {&kivclass::TRMIfunction, {}, "RMI", 20},
            {&kivclass::TFomulafunction, {}, "FOMULA", 7},
            {&kivclass::TERBEARFunction, {}, "Elder Ray Bear", 3},
            {&kivclass::TERBULLFunction, {}, "Elder Ray Bull", 3},
        },
        walk);
}

TEST(ClassicVolatility, RsiSumsTheWindowsChangesAndStopsWithoutMovement)
{
    // Period 3, signal 2: bar 7 sees the changes -1, +2, +1: 3 / 4 = 75 %,
    // signal 2/3 of it (from 0).
    TRun rsi(&kivclass::TRSIfunction, Flat({10, 11, 13, 12, 15, 14, 16, 17}), {{"기간", 3}, {"시그널", 2}});
    EXPECT_EQ(rsi.First("RSI"), 7);
    EXPECT_DOUBLE_EQ(rsi.At("RSI", 7), 75);
    EXPECT_DOUBLE_EQ(rsi.At("SIGNAL", 7), 50);
    const std::vector<kivtest::TBar> still = Flat(std::vector<double>(40, 20));
    EXPECT_EQ(TRun(&kivclass::TRSIfunction, still).Count("RSI"), 0);
    EXPECT_EQ(TRun(&kivclass::TRMIfunction, still).Count("RMI"), 0);
}

TEST(ClassicVolatility, DisparitiesStartOnBar61)
{
    // The exponential averages start from 0 on bar 61: 100 (p + 1) / 2.
    TRun exp(&kivclass::TSPR_Jfunction, Flat(std::vector<double>(62, 500)));
    EXPECT_DOUBLE_EQ(exp.At("지수이격1", 61), 300);
    EXPECT_DOUBLE_EQ(exp.At("이격2", 61), 550);
    EXPECT_DOUBLE_EQ(exp.At("이격3", 61), 1050);
    EXPECT_DOUBLE_EQ(exp.At("이격4", 61), 3050);
    // Closes 1..62: the 5-bar average at bar 61 is 60, the 7-bar one 59.
    EXPECT_NEAR(TRun(&kivclass::TSPR_Sfunction, Flat(Ramp(62))).At("단순이격1", 61), 62.0 / 60 * 100, 1e-9);
    EXPECT_NEAR(TRun(&kivclass::TSPR_Sfunction, Flat(Ramp(62)), {{"기간1", 7}}).At("단순이격1", 61), 62.0 / 59 * 100,
                1e-9);
    // A period the bar cannot average drops every line of the bar.
    TRun longer(&kivclass::TSPR_Sfunction, Flat(Ramp(64)), {{"기간4", 62}});
    EXPECT_FALSE(longer.Has("단순이격1", 62));
    EXPECT_TRUE(longer.Has("단순이격1", 63));
}

TEST(ClassicVolatility, StochasticsCountPositionsBeforeTheFirstBarAsZero)
{
    // Bar 0 of the fast stochastic: LL = 0, so C / H x 100.
    TRun fast(&kivclass::TSTOC_FSTfunction, Bars({{10, 12, 8, 9, 100}}));
    EXPECT_DOUBLE_EQ(fast.At("STOC_FST", 0), 75);
    EXPECT_DOUBLE_EQ(fast.At("STOC_KFST", 0), 75);
    // One unchanging price: 100 while fewer than 5 bars exist, then nothing.
    TRun still(&kivclass::TSTOC_FSTfunction, Flat(std::vector<double>(8, 30)));
    EXPECT_EQ(still.Count("STOC_FST"), 4);
    EXPECT_DOUBLE_EQ(still.At("STOC_FST", 3), 100);
    // Slow, period 2, K 1, D 3 (a = 1/2): bar 2: range 9..12, raw 200/3,
    // D 100/3 (from 0); bar 3: range 6..12, raw 100/6, D = 25.
    TRun slow(&kivclass::TSTOC_SLWfunction,
              Bars({{9, 10, 8, 9, 100}, {10, 11, 9, 10, 100}, {11, 12, 10, 11, 100}, {11, 12, 6, 7, 100}}),
              {{"기간", 2}, {"K기간", 1}, {"D기간", 3}});
    EXPECT_EQ(slow.First("STOC_KSLW"), 2);
    EXPECT_NEAR(slow.At("STOC_KSLW", 2), 200.0 / 3, 1e-9);
    EXPECT_NEAR(slow.At("STOC_DSLW", 2), 100.0 / 3, 1e-9);
    EXPECT_NEAR(slow.At("STOC_KSLW", 3), 100.0 / 6, 1e-9);
    EXPECT_NEAR(slow.At("STOC_DSLW", 3), 25, 1e-9);
}

TEST(ClassicVolatility, DeviationMomentumAndAngle)
{
    // Population deviation of 4 and 8: 2.
    TRun dev(&kivclass::TStdDevFunction, Flat({1, 1, 1, 1, 1, 1, 4, 8}), {{"기간", 2}});
    EXPECT_EQ(dev.First("STDDEV"), 7);
    EXPECT_DOUBLE_EQ(dev.At("STDDEV", 7), 2);
    // RMI, period 3, momentum 2: bar 7 sees +1, +1, +2 (no fall: 100); bar
    // 8: +1, +2, -2: 100 - 100 / (3/2 + 1) = 60.
    TRun rmi(&kivclass::TRMIfunction, Flat({10, 12, 11, 13, 12, 14, 13, 16, 11}), {{"RS기간", 3}, {"RMI기간", 2}});
    EXPECT_EQ(rmi.First("RMI"), 7);
    EXPECT_DOUBLE_EQ(rmi.At("RMI", 7), 100);
    EXPECT_NEAR(rmi.At("RMI", 8), 60, 1e-9);
    // Angle, period 2: averages 5.5 then 9 at bar 4: 3.5 x 180 / 3.14.
    TRun angle(&kivclass::TFomulafunction, Flat({1, 2, 4, 7, 11}), {{"기간", 2}});
    EXPECT_EQ(angle.First("FOMULA"), 4);
    EXPECT_NEAR(angle.At("FOMULA", 4), 3.5 * 180 / 3.14, 1e-9);
}

TEST(ClassicVolatility, ElderRayBarsAreRedAboveZeroAndBlueOtherwise)
{
    // Closes 10 throughout: the average is 10; lows 10 (power exactly 0),
    // highs 12.
    const std::vector<kivtest::TBar> bars = Bars(std::vector<TOhlcv>(5, {10, 12, 10, 10, 100}));
    TRun bear(&kivclass::TERBEARFunction, bars, {{"기간", 3}});
    EXPECT_EQ(bear.At("Elder Ray Bear", 3), 0.0);
    EXPECT_EQ(bear.ColorAt("Elder Ray Bear", 3), 0xFF0000);
    TRun bull(&kivclass::TERBULLFunction, bars, {{"기간", 3}});
    EXPECT_DOUBLE_EQ(bull.At("Elder Ray Bull", 4), 2);
    EXPECT_EQ(bull.ColorAt("Elder Ray Bull", 4), 0x0000FF);
}
