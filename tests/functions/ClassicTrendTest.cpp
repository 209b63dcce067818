// The trend indicators on small series worked out by hand: first bars, the
// exponential averages' seeds, the directional tie rule, the guarded
// divisions.
#include <gtest/gtest.h>

#include "classic_fixture.h"

using namespace classictest;

namespace {

// Closes rising by one from 1; high and low one around the close.
std::vector<kivtest::TBar> Rising(int Count)
{
    std::vector<TOhlcv> p;
    for (int i = 0; i < Count; ++i) p.push_back({i + 1.0, i + 2.0, i + 0.0, i + 1.0, 100});
    return Bars(p);
}

}  // namespace

TEST(ClassicTrend, FirstDrawnBarFollowsEachIndicatorsRange)
{
    const std::vector<kivtest::TBar> walk = kivtest::RandomWalk(11, 100);
    ExpectFirstBars(
        {
            {&kivclass::TPRI_OSCfunction, {}, "PRI_OSC", 61},
            {&kivclass::TMACDFunction, {}, "MACD", 3},
            {&kivclass::TMACDFunction, {}, "SIGNAL", 3},
            {&kivclass::TMACDOCIFunction, {}, "MACDOCI", 3},
            {&kivclass::TCCIFunction, {}, "CCI", 31},
            {&kivclass::TCCIFunction, {{"기간", 20}}, "CCI", 43},
            {&kivclass::TDMIfunction, {}, "PDI", 18},
            {&kivclass::TDMIfunction, {{"기간", 20}}, "MDI", 24},
            {&kivclass::TADXfunction, {}, "ADX", 18},
            {&kivclass::TADXfunction, {{"기간", 20}}, "ADX", 24},
            {&kivclass::TTRIXfunction, {}, "TRIX", 16},
            {&kivclass::TADLINEfunction, {}, "ADLINE", 1},
            {&kivclass::TVHFfunction, {}, "VHF", 14},
        },
        walk);
    // 61 bars: no price oscillator at all; the 62nd bar gives the first.
    EXPECT_EQ(TRun(&kivclass::TPRI_OSCfunction, {walk.begin(), walk.begin() + 61}).Count("PRI_OSC"), 0);
    EXPECT_EQ(TRun(&kivclass::TPRI_OSCfunction, {walk.begin(), walk.begin() + 62}).Count("PRI_OSC"), 1);
}

TEST(ClassicTrend, MacdSeedsItsAveragesWithTheCloseOfBarOne)
{
    // Short 2 (a = 2/3), long 3 (a = 1/2), signal 2. Bars 0 and 1 seed every
    // average with its own value (MACD 0, signal 0); bar 2: ES = 30x2/3 +
    // 20/3 = 80/3, EL = 25, MACD = 5/3, signal = 10/9; bar 3: ES = 320/9,
    // EL = 32.5, MACD = 55/18, signal = 55/18 x 2/3 + 10/27 = 65/27.
    const std::map<std::string, int> vars{{"단기", 2}, {"장기", 3}, {"시그널", 2}};
    TRun macd(&kivclass::TMACDFunction, Flat({10, 20, 30, 40}), vars);
    EXPECT_EQ(macd.Count("MACD"), 1);
    EXPECT_NEAR(macd.At("MACD", 3), 55.0 / 18, 1e-9);
    EXPECT_NEAR(macd.At("SIGNAL", 3), 65.0 / 27, 1e-9);
    // The oscillator is MACD - signal = 35/54, a positive bar in red.
    TRun osc(&kivclass::TMACDOCIFunction, Flat({10, 20, 30, 40}), vars);
    EXPECT_NEAR(osc.At("MACDOCI", 3), 35.0 / 54, 1e-9);
    EXPECT_EQ(osc.ColorAt("MACDOCI", 3), 0x0000FF);
    // Three bars draw nothing; an oscillator of exactly 0 is blue.
    EXPECT_EQ(TRun(&kivclass::TMACDFunction, Flat({10, 20, 30})).Count("MACD"), 0);
    TRun flat(&kivclass::TMACDOCIFunction, Flat({50, 50, 50, 50, 50}));
    EXPECT_EQ(flat.At("MACDOCI", 4), 0.0);
    EXPECT_EQ(flat.ColorAt("MACDOCI", 4), 0xFF0000);
}

TEST(ClassicTrend, DirectionalIndicatorsSmoothExponentiallyAndCountATieAsMinusMovement)
{
    // Period 2 (a = 2/3). Bar 1: +DM 2, TR 3 (seeds). Bar 2: -DM 2, TR 6.
    // Bar 3: +DM = -DM = 1, a tie, counts as -DM; TR 8. Bars 4-6: no
    // movement, TR 8. So SP6 = 2/243, SM6 = 10/243, STR6 = 215/27, and
    // PDI6 = 5400/52245, MDI6 five times that; DX is 200/3 from bar 3 on,
    // and ADX: 100, 500/9, 1700/27, 5300/81, 16100/243, 48500/729.
    const std::vector<kivtest::TBar> bars = Bars({{9, 10, 8, 9, 100},
                                                  {11, 12, 9, 11, 100},
                                                  {8, 13, 7, 8, 100},
                                                  {10, 14, 6, 10, 100},
                                                  {10, 14, 6, 10, 100},
                                                  {10, 14, 6, 10, 100},
                                                  {10, 14, 6, 10, 100}});
    const double pdi = 5400.0 / 52245;
    TRun adx(&kivclass::TADXfunction, bars, {{"기간", 2}});
    EXPECT_EQ(adx.First("ADX"), 6);
    EXPECT_NEAR(adx.At("ADX", 6), 48500.0 / 729, 1e-9);
    EXPECT_NEAR(adx.At("PDI", 6), pdi, 1e-9);
    EXPECT_NEAR(adx.At("MDI", 6), 5 * pdi, 1e-9);
    TRun dmi(&kivclass::TDMIfunction, bars, {{"기간", 2}});
    EXPECT_EQ(dmi.First("PDI"), 6);
    EXPECT_NEAR(dmi.At("PDI", 6), pdi, 1e-9);
    EXPECT_NEAR(dmi.At("MDI", 6), 5 * pdi, 1e-9);
}

TEST(ClassicTrend, TrixAveragesStartFromZeroOnBarN)
{
    // Period 2, signal 2, closes all 30: the three averages start on bar 2
    // from 0 (E3: 80/9, 160/9, 640/27, ...), so the first drawn TRIX, on bar
    // 6, is 250/41 % and still falling towards 0.
    TRun trix(&kivclass::TTRIXfunction, Flat(std::vector<double>(7, 30)), {{"기간", 2}, {"시그널기간", 2}});
    EXPECT_EQ(trix.Count("TRIX"), 1);
    EXPECT_NEAR(trix.At("TRIX", 6), 250.0 / 41, 1e-9);
    EXPECT_NEAR(trix.At("SIGNAL", 6), 12.089732008431213, 1e-9);
}

TEST(ClassicTrend, AdLineWeighsTheCloseAgainstTheOpenAndSkipsAZeroRange)
{
    // Signal 3 (a = 1/2). Bar 1: 600 x (12 - 10) / 6 = 200 (signal seeds at
    // 200); bar 2 has no range: no point, nothing advances; bar 3: 200 + 400 x
    // (10 - 12) / 4 = 0, signal 0/2 + 200/2 = 100.
    TRun ad(&kivclass::TADLINEfunction,
            Bars({{10, 11, 9, 10, 500}, {10, 14, 8, 12, 600}, {12, 12, 12, 12, 300}, {12, 13, 9, 10, 400}}),
            {{"시그널기간", 3}});
    EXPECT_FALSE(ad.Has("ADLINE", 0));
    EXPECT_DOUBLE_EQ(ad.At("ADLINE", 1), 200);
    EXPECT_DOUBLE_EQ(ad.At("SIGNAL", 1), 200);
    EXPECT_FALSE(ad.Has("ADLINE", 2));
    EXPECT_FALSE(ad.Has("SIGNAL", 2));
    EXPECT_DOUBLE_EQ(ad.At("ADLINE", 3), 0);
    EXPECT_DOUBLE_EQ(ad.At("SIGNAL", 3), 100);
}

TEST(ClassicTrend, CciAveragesEachBarsOwnDeviation)
{
    // Period 2, signal 2; typical prices 1, 2, 4, 7, 11, 16, 22, 29. From bar
    // 5: M = 13.5, 19, 25.5 and D = 2.5, 3, 3.5. Bar 7: MD = (3 + 3.5) / 2 =
    // 3.25 (not 3.5, the deviation of the window from today's M), CCI =
    // 3.5 / (0.015 x 3.25), signal = 2/3 of it (from 0).
    TRun cci(&kivclass::TCCIFunction, Flat({1, 2, 4, 7, 11, 16, 22, 29}), {{"기간", 2}, {"시그널기간", 2}});
    EXPECT_EQ(cci.First("CCI"), 7);
    EXPECT_NEAR(cci.At("CCI", 7), 3.5 / (0.015 * 3.25), 1e-9);
    EXPECT_NEAR(cci.At("SIGNAL", 7), 3.5 / (0.015 * 3.25) * 2 / 3, 1e-9);
    // No deviation at all: no value rather than a division by zero.
    EXPECT_EQ(TRun(&kivclass::TCCIFunction, Flat(std::vector<double>(40, 7))).Count("CCI"), 0);
}

TEST(ClassicTrend, PriceOscillatorDividesByTheShortAverage)
{
    // Closes 1..62, short 2, long 4, signal 3: bar 61: S = 61.5, L = 60.5,
    // OSC = 1 / 61.5 x 100, signal half of it (from 0).
    TRun osc(&kivclass::TPRI_OSCfunction, Rising(62), {{"단기", 2}, {"장기", 4}, {"시그널", 3}});
    EXPECT_NEAR(osc.At("PRI_OSC", 61), 100 / 61.5, 1e-9);
    EXPECT_NEAR(osc.At("SIGNAL", 61), 50 / 61.5, 1e-9);
}

TEST(ClassicTrend, VhfIsTheCloseRangeOverTheSumOfMoves)
{
    // Period 3. Bar 3: closes 12, 11, 14, moves 2 + 1 + 3: 3 / 6. Bar 4:
    // closes 11, 14, 14, moves 1 + 3 + 0: 3 / 4.
    TRun vhf(&kivclass::TVHFfunction, Flat({10, 12, 11, 14, 14}), {{"기간", 3}});
    EXPECT_FALSE(vhf.Has("VHF", 2));
    EXPECT_DOUBLE_EQ(vhf.At("VHF", 3), 0.5);
    EXPECT_DOUBLE_EQ(vhf.At("VHF", 4), 0.75);
    EXPECT_EQ(TRun(&kivclass::TVHFfunction, Flat(std::vector<double>(30, 5))).Count("VHF"), 0);
}
