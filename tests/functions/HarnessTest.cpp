// The headless harness on small test functions: a sound one keeps the
// invariants and its real-time path matches a full run; functions with the
// two classic faults (state moved on a repeat of the same bar, state cleared
// after the inherited Reset) are caught.
#include <gtest/gtest.h>

#include "func_harness.h"

using namespace kivtest;

namespace {

// A 5-bar average and the weekly close as lines, a state committed on each
// new bar, buy/sell marks when the close crosses the average, a base line.
class TCrossProbe : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item)
    {
        TInterFunction::RegClass(Item);
        Item.Strategy = "cross";
    }
    static void RegSetup(TSetupChartItem& Item)
    {
        TInterFunction::RegSetup(Item);
        Item.AddPlot("MA5", "LINE", 1);
        Item.AddPlot("WEEK", "LINE", 1);
    }

    void Reset() override
    {
        FUseWek = true;
        FState = FState_1 = 0;
        FMa5 = FindPlot("MA5");
        FWeek = FindPlot("WEEK");
        TInterFunction::Reset();
    }
    void Execute(int i) override
    {
        TInterFunction::Execute(i);
        if (FIsAdd && FState_1 != 0) FState = FState_1;
        const double ma = Ma(FC, 5);
        Plot(ma, FMa5, -1);
        Plot(FWekC->Last(), FWeek, -1);
        SetBaseLine("MID", ma, clNone, -1, -1, false);
        FState_1 = FC->GetValue(i) > ma ? 1 : -1;
        if (FState_1 == 1 && FState != 1) Buy("X", 0, "매수");
        else if (FState_1 == -1 && FState != -1) Sell("X", 0, "매도");
        else NotSellBuy("X", -1);
    }

private:
    int FState = 0, FState_1 = 0;
    TPlotHandle FMa5, FWeek;
};

// Counts executions, repeats included.
class TDriftProbe : public TInterFunction {
public:
    static void RegClass(TSetupChartItem&) {}
    static void RegSetup(TSetupChartItem& Item) { Item.AddPlot("N", "LINE", 1); }
    void Reset() override
    {
        FCount = 0;
        FPlot = FindPlot("N");
        TInterFunction::Reset();
    }
    void Execute(int i) override
    {
        TInterFunction::Execute(i);
        ++FCount;
        Plot(FCount, FPlot, -1);
    }

private:
    int FCount = 0;
    TPlotHandle FPlot;
};

// Clears its running total after the inherited Reset has already run.
class TLateResetProbe : public TInterFunction {
public:
    static void RegClass(TSetupChartItem&) {}
    static void RegSetup(TSetupChartItem& Item) { Item.AddPlot("SUM", "LINE", 1); }
    void Reset() override
    {
        FPlot = FindPlot("SUM");
        TInterFunction::Reset();
        FTotal = 0;
    }
    void Execute(int i) override
    {
        TInterFunction::Execute(i);
        if (FIsAdd) FTotal += FC->GetValue(i);
        Plot(FTotal, FPlot, -1);
    }

private:
    double FTotal = 0;
    TPlotHandle FPlot;
};

const TFunctionClassInfo CrossClass = MakeFunctionClass<TCrossProbe>("TCrossProbe");
const TFunctionClassInfo DriftClass = MakeFunctionClass<TDriftProbe>("TDriftProbe");
const TFunctionClassInfo LateResetClass = MakeFunctionClass<TLateResetProbe>("TLateResetProbe");

}  // namespace

TEST(Harness, ASoundFunctionKeepsTheInvariantsOnEveryKindOfSeries)
{
    struct Case { std::vector<TBar> bars; int period, step; };
    const Case cases[] = {
        {LoadBars(std::string(KIV_SOURCE_DIR) + "/tests/data/daily_005930.csv"), 1, 0},
        {RandomWalk(11, 120), 1, 0},
        {RandomWalk(12, 200, 5, 5), 5, 5},
        {RandomWalk(13, 150, 6, 1), 6, 1},
    };
    for (const Case& c : cases) {
        ASSERT_GT(c.bars.size(), 30u);
        EXPECT_EQ(CheckInvariants(&CrossClass, c.bars, c.period, c.step), "") << "period " << c.period;
    }
}

TEST(Harness, TheRealTimePathEndsWhereAFullRunEnds)
{
    const std::vector<TBar> bars = RandomWalk(21, 60);
    TKivChartQuote store;
    const TQuoteValuePtr series = MakeSeries(store, {bars.begin(), bars.begin() + 40});
    auto live = StartFunction(&CrossClass, store, series);
    Replay(series, {live.get()}, {bars.begin() + 40, bars.end()});
    ASSERT_EQ(series->Count(), 60);
    auto full = StartFunction(&CrossClass, store, series);
    EXPECT_EQ(live->Snapshot(), full->Snapshot());
    EXPECT_FALSE(full->Output->Marks.empty());
    EXPECT_EQ(full->Output->NonFinite, 0);
}

TEST(Harness, CatchesStateMovedByARepeatedBar)
{
    const std::vector<TBar> bars = RandomWalk(31, 20);
    EXPECT_NE(CheckRepeat(&DriftClass, bars), "");
    EXPECT_NE(CheckUpdate(&DriftClass, bars), "");
}

TEST(Harness, CatchesStateClearedAfterTheInheritedReset)
{
    const std::vector<TBar> bars = RandomWalk(41, 20);
    EXPECT_NE(CheckReset(&LateResetClass, bars, 3), "");
}

TEST(Harness, CatchesValuesThatAreNotFinite)
{
    // Close over the 5-bar range: undefined where the range is empty.
    class TRatioProbe : public TInterFunction {
    public:
        static void RegClass(TSetupChartItem&) {}
        static void RegSetup(TSetupChartItem& Item) { Item.AddPlot("R", "LINE", 1); }
        void Reset() override
        {
            FPlot = FindPlot("R");
            TInterFunction::Reset();
        }
        void Execute(int i) override
        {
            TInterFunction::Execute(i);
            const double range = MaxPosValue(FH, i, 5) - MinPosValue(FL, i, 5);
            Plot((FC->GetValue(i) - MinPosValue(FL, i, 5)) / range, FPlot, -1);
        }

    private:
        TPlotHandle FPlot;
    };
    static const TFunctionClassInfo ratioClass = MakeFunctionClass<TRatioProbe>("TRatioProbe");
    EXPECT_EQ(CheckFinite(&ratioClass, RandomWalk(51, 30), 3), "");
    EXPECT_NE(CheckFinite(&ratioClass, FlatBars(30), 3), "");
}
