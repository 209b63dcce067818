// The holding ratio ("주식비율"), the psychological line ("심리선") and the
// swing points ("파동고저") on hand-made fixtures.
#include <gtest/gtest.h>

#include "KitAxis.h"
#include "UKivChartRegistry.h"
#include "UKivFuncStockRatio.h"
#include "func_harness.h"

using namespace kivtest;

TEST(StockRatio, FirstRowThatHoldsGivesTheShare)
{
    using In = TStockRatioFunction::TInputs;
    struct Case {
        In Inputs;
        int Expected;
    } cases[] = {
        // C, M5, M20, M60, M240, S; D5, D240, G20, G60
        {{110, 105, 100, 95, 90, 70, 1, 1, 0, 0}, 90},   // perfect order, rising MA5
        {{110, 105, 100, 95, 90, 75, 1, 1, 0, 0}, 85},   // ... with 75 % of the closes rising
        {{110, 105, 100, 95, 90, 70, -1, 1, 0, 0}, 80},  // perfect order, falling MA5
        {{110, 99, 100, 95, 90, 70, 1, 1, 0, 0}, 70},    // MA5 under MA20, rising
        {{110, 99, 100, 95, 90, 70, -1, 1, 0, 0}, 50},
        {{110, 92, 90, 95, 80, 70, 0, 1, 0, 1}, 70},     // MA60 > MA240, MA5 < MA60, golden cross of 60
        {{110, 99, 90, 95, 80, 70, 0, 1, 0, 1}, 80},     // ... but MA5 above MA60: the row before
        {{110, 93, 94, 95, 90, 70, 0, 0, 1, 0}, 50},     // MA60 > MA20 > MA240, golden cross of 20
        {{110, 80, 94, 95, 90, 70, 0, 0, -1, 0}, 10},    // MA60 > MA20 > MA240, dead cross of 20
        {{80, 85, 90, 95, 100, 50, -1, -1, 0, 0}, 0},    // perfect reverse order
        {{80, 85, 90, 95, 100, 50, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TStockRatioFunction::Ratio(c.Inputs), c.Expected) << c.Expected;
}

TEST(StockRatio, DrawsFromBar240OnDailyChartsOnly)
{
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TStockRatioFunction, store, MakeSeries(store, RandomWalk(2, 260), 1));
    const auto& points = run->Output->Plots["주식비율"];
    ASSERT_FALSE(points.empty());
    // MA240 needs bar 241 and its direction bar 242.
    EXPECT_EQ(points.begin()->first, 242);
    for (const auto& [x, v] : points) EXPECT_EQ(v[1], 0x0000FF);
    TKivChartQuote store2;
    auto weekly = StartFunction(&kivclass::TStockRatioFunction, store2, MakeSeries(store2, RandomWalk(2, 260, 2), 2));
    EXPECT_TRUE(weekly->Output->Plots["주식비율"].empty());
}

TEST(Simrido, SevenRisingClosesOfTenGiveSeventy)
{
    // Bars 1..10 of 11: rising except bars 3, 6, 9: 7 of 10 rose.
    const std::vector<TBar> bars = Closes({10, 11, 12, 11, 12, 13, 12, 13, 14, 13, 14}, 1);
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TSimridoFunction, store, MakeSeries(store, bars, 1));
    const auto& points = run->Output->Plots["심리선"];
    EXPECT_TRUE(points.empty());  // "기간" 10 needs more than 10 bars before the bar
    std::vector<double> more = {10, 11, 12, 11, 12, 13, 12, 13, 14, 13, 14, 15};
    TKivChartQuote store2;
    auto run2 = StartFunction(&kivclass::TSimridoFunction, store2, MakeSeries(store2, Closes(more, 1), 1));
    // Bar 11: bars 2..11 rose except 3, 6, 9: 70; bar 10 is not drawn (N >= Index).
    EXPECT_EQ(run2->Output->Plots["심리선"].size(), 1u);
    EXPECT_DOUBLE_EQ(run2->Output->Plots["심리선"].at(11)[0], 70);
}

TEST(Simrido, OwnAxisIsLabelledAtItsBaseLines)
{
    TKivChartQuote store;
    auto monthly =
        StartFunction(&kivclass::TSimridoFunction, store, MakeSeries(store, RandomWalk(2, 30, 3), 3), {},
                      TOutputKind::Script);
    kit::Axis* axis = monthly->Pane->Axis;
    EXPECT_TRUE(axis->usesCustomLabels());
    EXPECT_EQ(axis->customLabelCount(), 2);
    EXPECT_EQ(monthly->Item->Bases.Count(), 2);
}

TEST(WaveHighLow, EveryBarRestartsBothTrackersAndShowsItsHigh)
{
    // As the rules stand, a new low restarts the high and a new high the low,
    // so every bar makes both and its point is its high.
    const std::vector<TBar> bars = Closes({10, 12, 11, 9, 13}, 1);
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TWaveHighLowFunction, store, MakeSeries(store, bars, 1));
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(run->Output->Plots["파동고저"].at(i)[0], bars[i].H) << i;
}
