// The volume indicators, the MACD-derived pair and the trend-colouring pair
// on small series worked out by hand; and what every classic indicator does
// with a period below 1.
#include <gtest/gtest.h>

#include "classic_fixture.h"

using namespace classictest;

TEST(ClassicVolume, FirstDrawnBarFollowsEachIndicatorsRange)
{
    ExpectFirstBars({{&kivclass::TOBVfunction, {}, "OBV", 1},
                     {&kivclass::TPVIfunction, {}, "PVI", 1},
                     {&kivclass::TNVIfunction, {}, "NVI", 1},
                     {&kivclass::TVOLUMOCIFunction, {}, "VOLUMOCI", 3},
                     {&kivclass::TVOLUMRTOFunction, {}, "VOLUMRTO", 21},
                     {&kivclass::TMFIfunction, {}, "MFI", 19},
                     {&kivclass::TMACDRSIfunction, {}, "MACDRSI", 37},
                     {&kivclass::TMACDSTOCfunction, {}, "STOC_KSLW", 2}},
                    kivtest::RandomWalk(13, 80));
}

TEST(ClassicVolume, OnBalanceVolumeOfStillClosesStaysZero)
{
    TRun obv(&kivclass::TOBVfunction, Flat(std::vector<double>(12, 70), 500));
    EXPECT_EQ(obv.Count("OBV"), 11);
    for (const auto& [bar, v] : obv.Points("OBV")) EXPECT_EQ(v[0], 0.0) << bar;
    for (const auto& [bar, v] : obv.Points("SIGNAL")) EXPECT_EQ(v[0], 0.0) << bar;
    // Up on a rise, down on a fall.
    TRun moves(&kivclass::TOBVfunction, Bars({{10, 10, 10, 10, 5}, {11, 11, 11, 11, 7}, {9, 9, 9, 9, 3}}));
    EXPECT_DOUBLE_EQ(moves.At("OBV", 1), 7);
    EXPECT_DOUBLE_EQ(moves.At("OBV", 2), 4);
}

TEST(ClassicVolume, VolumeIndexesAddTheCloseChangeInPoints)
{
    struct Case {
        double Volume;  // of bar 1; bar 0 has 100
        double Pvi, Nvi;
    };
    // A 10 % rise of the close adds 10 points to the index whose way the
    // volume went; equal volume moves neither.
    const Case cases[] = {{200, 110, 100}, {50, 100, 110}, {100, 100, 100}};
    for (const Case& c : cases) {
        const std::vector<kivtest::TBar> bars = Bars({{100, 100, 100, 100, 100}, {110, 110, 110, 110, c.Volume}});
        EXPECT_DOUBLE_EQ(TRun(&kivclass::TPVIfunction, bars).At("PVI", 1), c.Pvi) << c.Volume;
        EXPECT_DOUBLE_EQ(TRun(&kivclass::TNVIfunction, bars).At("NVI", 1), c.Nvi) << c.Volume;
    }
    // The next 10 % adds 10 points again (110 + 11 / 110 x 100 = 120), not 11.
    TRun pvi(&kivclass::TPVIfunction, Bars({{100, 100, 100, 100, 1}, {110, 110, 110, 110, 2}, {121, 121, 121, 121, 3}}));
    EXPECT_DOUBLE_EQ(pvi.At("PVI", 2), 120);
}

TEST(ClassicVolume, OscillatorRatioAndMoneyFlow)
{
    // Oscillator, short 2, long 3, volumes 100..400: bar 3: ES = 3200/9,
    // EL = 325: (ES - EL) / ES = 275 / 3200.
    TRun osc(&kivclass::TVOLUMOCIFunction,
             Bars({{1, 1, 1, 1, 100}, {1, 1, 1, 1, 200}, {1, 1, 1, 1, 300}, {1, 1, 1, 1, 400}}),
             {{"단기", 2}, {"장기", 3}});
    EXPECT_NEAR(osc.At("VOLUMOCI", 3), 275.0 / 32, 1e-9);
    EXPECT_EQ(osc.ColorAt("VOLUMOCI", 3), 0x0000FF);
    TRun even(&kivclass::TVOLUMOCIFunction, Flat(std::vector<double>(5, 10)));
    EXPECT_EQ(even.At("VOLUMOCI", 4), 0.0);
    EXPECT_EQ(even.ColorAt("VOLUMOCI", 4), 0xFF0000);
    // Volume ratio: a window of unchanged closes halves every volume: 100;
    // a window without a falling close has no ratio.
    EXPECT_DOUBLE_EQ(TRun(&kivclass::TVOLUMRTOFunction, Flat(std::vector<double>(25, 10))).At("VOLUMRTO", 21), 100);
    std::vector<double> rising;
    for (int i = 0; i < 25; ++i) rising.push_back(10 + i);
    EXPECT_EQ(TRun(&kivclass::TVOLUMRTOFunction, Flat(rising)).Count("VOLUMRTO"), 0);
    // Money flow, period 2: bar 7 sees typical prices 10 -> 12 (+1200) and
    // 12 -> 11 (-1100): 100 - 100 / (12/11 + 1) = 1200 / 23.
    TRun mfi(&kivclass::TMFIfunction, Flat({10, 10, 10, 10, 10, 10, 12, 11}), {{"기간", 2}});
    EXPECT_EQ(mfi.First("MFI"), 7);
    EXPECT_NEAR(mfi.At("MFI", 7), 1200.0 / 23, 1e-9);
}

TEST(ClassicSecondOrder, MacdDerivedOscillators)
{
    // Still closes: the MACD of MACD+RSI is 0 everywhere (its averages seed
    // on bars 0 and 1), so it draws nothing. MACDSTOC's averages start on
    // bar 2 from 0, so its MACD is positive: it rises to bar 10 (each bar the
    // top of its window, 100), then falls, and once the window holds no
    // entry below it (from bar 20) each bar is the bottom, 0.
    const std::vector<kivtest::TBar> still = Flat(std::vector<double>(60, 40));
    EXPECT_EQ(TRun(&kivclass::TMACDRSIfunction, still).Count("MACDRSI"), 0);
    TRun risesThenFalls(&kivclass::TMACDSTOCfunction, still, {{"K기간", 1}, {"D기간", 1}});
    EXPECT_DOUBLE_EQ(risesThenFalls.At("STOC_KSLW", 10), 100);
    EXPECT_EQ(risesThenFalls.At("STOC_KSLW", 20), 0.0);
    EXPECT_EQ(risesThenFalls.At("STOC_KSLW", 59), 0.0);
    // Bar 2 of MACDSTOC: a positive MACD against the zeros of bars 0 and 1
    // is the top of its range, 100; K 1 and D 1 pass it through.
    TRun stoc(&kivclass::TMACDSTOCfunction, Flat({10, 11, 12}), {{"K기간", 1}, {"D기간", 1}});
    EXPECT_DOUBLE_EQ(stoc.At("STOC_KSLW", 2), 100);
    EXPECT_DOUBLE_EQ(stoc.At("STOC_DSLW", 2), 100);
    // Past 4001 bars the MACD history grows: the first 4001 bars are as on
    // a series of 4001.
    const std::vector<kivtest::TBar> walk = kivtest::RandomWalk(17, 5000);
    for (TFunctionClass c : {&kivclass::TMACDRSIfunction, &kivclass::TMACDSTOCfunction}) {
        TRun full(c, walk), part(c, {walk.begin(), walk.begin() + 4001});
        const char* plot = c == &kivclass::TMACDRSIfunction ? "MACDRSI" : "STOC_KSLW";
        EXPECT_EQ(full.First(plot), part.First(plot));
        for (const auto& [bar, v] : part.Points(plot)) ASSERT_EQ(full.At(plot, static_cast<int>(bar)), v[0]) << bar;
        EXPECT_TRUE(full.Has(plot, 4999));
    }
}

TEST(ClassicTrendColour, OverheatedZoneMarksTheFallBelowTheFiveBarAverage)
{
    // 125 bars at 100, a climb to 190 (bar 129 closes 84 % above its long
    // average and above its 5-bar average of 170), then bar 130 closes 100,
    // below its 5-bar average of 160: purple at its low. Every other bar
    // from 121 is white; bar 120 has nothing.
    std::vector<double> closes(125, 100);
    for (double c : {150, 160, 170, 180, 190, 100, 100}) closes.push_back(c);
    TRun zone(&kivclass::TEightMntFunction, Flat(closes));
    EXPECT_EQ(zone.First("과열구간"), 121);
    EXPECT_EQ(zone.ColorAt("과열구간", 130), 0x800080);
    EXPECT_DOUBLE_EQ(zone.At("과열구간", 130), 100);
    for (int bar = 121; bar < static_cast<int>(closes.size()); ++bar) {
        if (bar != 130) {
            EXPECT_EQ(zone.ColorAt("과열구간", bar), 0xFFFFFF) << bar;
        }
    }
}

TEST(ClassicTrendColour, ThreeColourBarsNeedMinuteBarsAndTwentyFourDays)
{
    // Five-minute bars (78 a day); closes rising or falling by one each bar.
    auto minutes = [](int days, double step) {
        std::vector<kivtest::TBar> bars = kivtest::RandomWalk(9, days * 78, 5, 5);
        for (size_t i = 0; i < bars.size(); ++i) {
            const double c = 5000 + step * static_cast<double>(i);
            bars[i].O = c - step, bars[i].H = c + 1, bars[i].L = c - 1, bars[i].C = c, bars[i].V = 10;
        }
        return bars;
    };
    // All rising, short-term state 2, day trend up: red +100.
    TRun up(&kivclass::TThreeColorFunction, minutes(25, 1), {}, 5, 5);
    const int last = 25 * 78 - 1;
    EXPECT_DOUBLE_EQ(up.At("ThreeColor", last), 100);
    EXPECT_EQ(up.ColorAt("ThreeColor", last), 0x0000FF);
    // All falling, state 1, day trend down: black -100.
    TRun down(&kivclass::TThreeColorFunction, minutes(25, -1), {}, 5, 5);
    EXPECT_DOUBLE_EQ(down.At("ThreeColor", last), -100);
    EXPECT_EQ(down.ColorAt("ThreeColor", last), 0x000000);
    // Twenty days, or the same bars on a day chart: nothing.
    EXPECT_EQ(TRun(&kivclass::TThreeColorFunction, minutes(20, 1), {}, 5, 5).Count("ThreeColor"), 0);
    EXPECT_EQ(TRun(&kivclass::TThreeColorFunction, minutes(25, 1), {}, 1, 0).Count("ThreeColor"), 0);
}

TEST(ClassicFamily, APeriodBelowOneDrawsNothingAndNothingNonFinite)
{
    const TFunctionClassInfo* classes[] = {
        &kivclass::TPRI_OSCfunction, &kivclass::TCCIFunction,      &kivclass::TMACDFunction,
        &kivclass::TADXfunction,     &kivclass::TTRIXfunction,     &kivclass::TMACDOCIFunction,
        &kivclass::TADLINEfunction,  &kivclass::TVHFfunction,      &kivclass::TDMIfunction,
        &kivclass::TRSIfunction,     &kivclass::TSPR_Jfunction,    &kivclass::TSPR_Sfunction,
        &kivclass::TSTOC_FSTfunction, &kivclass::TSTOC_SLWfunction, &kivclass::TStdDevFunction,
        &kivclass::TRMIfunction,     &kivclass::TFomulafunction,   &kivclass::TERBEARFunction,
        &kivclass::TERBULLFunction,  &kivclass::TBBandfunction,    &kivclass::TBand_Bfunction,
        &kivclass::TEnvelopfunction, &kivclass::TOBVfunction,      &kivclass::TPVIfunction,
        &kivclass::TNVIfunction,     &kivclass::TVOLUMOCIFunction, &kivclass::TVOLUMRTOFunction,
        &kivclass::TMFIfunction,     &kivclass::TMACDRSIfunction,  &kivclass::TMACDSTOCfunction,
    };
    const std::vector<kivtest::TBar> walk = kivtest::RandomWalk(19, 90);
    for (const TFunctionClassInfo* c : classes)
        for (int period : {0, -1}) {
            TKivChartQuote store;
            const TQuoteValuePtr series = kivtest::MakeSeries(store, walk);
            auto run = kivtest::StartFunction(c, store, series, [&](TSetupChartItem& Item) {
                for (int i = 0; i < Item.Vars.Count(); ++i) Item.Vars.Items(i)->SetAsInteger(period);
            });
            int values = 0;
            for (const auto& [plot, points] : run->Output->Plots) values += static_cast<int>(points.size());
            EXPECT_EQ(values, 0) << c->ClassName << " period " << period;
            EXPECT_EQ(run->Output->NonFinite, 0) << c->ClassName;
        }
}
