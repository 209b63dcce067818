// The forecast bands ("포캐스팅", "Option Band", "2N") on hand-made daily
// bars, and the price-grid rounding they use.
#include <gtest/gtest.h>

#include "UKivChartRegistry.h"
#include "UKivFuncForeCastMon.h"
#include "UKivFuncForeCasting.h"
#include "UKivFuncVolN2.h"
#include "func_harness.h"

using namespace kivtest;

TEST(ForeCasting, PriceGridRoundsUpAndDownAndKeepsGridValues)
{
    struct Case {
        const char* Market;
        double Close, X, Up, Down;
    } cases[] = {
        {"1", 12345, 12380, 12400, 12350},  // unit 100, step 50
        {"1", 12345, 12345, 12350, 12300},
        {"1", 12345, 12360, 12400, 12350},
        {"1", 12345, 12350, 12350, 12350},  // on the grid: unchanged
        {"4", 250, 250.37, 250.40, 250.35},
        {"4", 250, 250.35, 250.35, 250.35},
        {"2", 250, 250.30, 250.30, 250.30},
        {"1", 999, 999.4, 999, 999},        // below 1,000: the nearest won
        {"1", 999, 998.6, 999, 999},
        {"1", 1000, 1003, 1005, 1000},      // tiers: 5, 10, 50, 100, 500, 1,000
        {"1", 5000, 5003, 5010, 5000},
        {"1", 50000, 50050, 50100, 50000},
        {"1", 100000, 100100, 100500, 100000},
        {"1", 500000, 500100, 501000, 500000},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(TForeCastingFunction::CeilToTick(c.Market, c.Close, c.X), c.Up, 1e-9) << c.X;
        EXPECT_NEAR(TForeCastingFunction::FloorToTick(c.Market, c.Close, c.X), c.Down, 1e-9) << c.X;
    }
}

TEST(ForeCasting, ExpectedRangeFromTheFiveDaysBeforeOnTheLastBar)
{
    // Five days of range 200, then today: open 10,000.
    auto bars = [](double H, double L) {
        std::vector<TBar> b = Closes({10000, 10000, 10000, 10000, 10000, 10000, 10050}, 1);
        for (int i = 0; i < 6; ++i) b[i].H = 10100, b[i].L = 9900;
        b[6].O = 10000, b[6].H = H, b[6].L = L;
        return b;
    };
    using T = TForeCastingFunction::TText;
    // U = 9,950 + 200 = 10,150, D = 10,100 - 200 = 9,900 (both on the 50 grid).
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TForeCastingFunction, store, MakeSeries(store, bars(10100, 9950), 1));
    auto* f = dynamic_cast<TForeCastingFunction*>(run->Func.get());
    EXPECT_EQ(f->HighFC(), 10150);
    EXPECT_EQ(f->LowFC(), 9900);
    EXPECT_EQ(f->CornerTexts(), (std::vector<T>{{"9900", clSignalBlue, true, 5},
                                                {"10150", clSignalRed, true, 5},
                                                {"포250", 0x000000, true, 5}}));
    // Today's range already 400 = 2R: open -/+ R.
    TKivChartQuote store2;
    auto wide = StartFunction(&kivclass::TForeCastingFunction, store2, MakeSeries(store2, bars(10300, 9900), 1));
    auto* w = dynamic_cast<TForeCastingFunction*>(wide->Func.get());
    EXPECT_EQ(w->HighFC(), 10200);
    EXPECT_EQ(w->LowFC(), 9800);
    // Six bars are too few: nothing computed, nothing written.
    TKivChartQuote store3;
    std::vector<TBar> few = bars(10100, 9950);
    few.erase(few.begin());
    auto short_ = StartFunction(&kivclass::TForeCastingFunction, store3, MakeSeries(store3, few, 1));
    EXPECT_TRUE(dynamic_cast<TForeCastingFunction*>(short_->Func.get())->CornerTexts().empty());
}

TEST(OptionBand, ExpiryCloseSetsTheNextBandOnTheStrikeGrid)
{
    double up = 0, down = 0;
    TForeCastMonFunction::Band(255.30, 5, up, down);
    EXPECT_DOUBLE_EQ(up, 270.0);    // 268.065 raised to the 2.5 grid
    EXPECT_DOUBLE_EQ(down, 242.5);  // 242.535 truncated to it
    // Futures daily bars from 2 January 2023: bar 8 is Thursday 12 January,
    // the expiry; the band shows from bar 9, yellow where the close is beyond.
    const std::vector<TBar> bars =
        Closes({250, 251, 252, 253, 254, 255, 256, 257, 255.30, 260, 275, 240}, 1);
    ASSERT_EQ(bars[8].Date, "20230112");
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TForeCastMonFunction, store, MakeSeries(store, bars, 1, 0, "101T3000", "4"));
    auto& upper = run->Output->Plots["상한"];
    auto& lower = run->Output->Plots["하한"];
    EXPECT_EQ(upper.count(8), 0u);
    EXPECT_EQ(upper.at(9), (std::vector<double>{270}));
    EXPECT_EQ(upper.at(10), (std::vector<double>{270, double(clSignalYellow)}));
    EXPECT_EQ(lower.at(10), (std::vector<double>{242.5}));
    EXPECT_EQ(lower.at(11), (std::vector<double>{242.5, double(clSignalYellow)}));
    // Each band's value above its line: white on red, white on blue, no frame.
    EXPECT_EQ(run->Output->Options["상한"].Marks, (TPlotMarks{true, 0xFFFFFF, 0x0000FF, false}));
    EXPECT_EQ(run->Output->Options["하한"].Marks, (TPlotMarks{true, 0xFFFFFF, 0xFF0000, false}));
    // A stock chart has no option band.
    TKivChartQuote store2;
    auto stock = StartFunction(&kivclass::TForeCastMonFunction, store2, MakeSeries(store2, bars, 1));
    EXPECT_TRUE(stock->Output->Plots["상한"].empty());
}

TEST(VolN2, LinesTwiceTheAverageTrueRangeFromThePreviousMonth)
{
    // 50 flat days (close 100, high 101, low 99) from 2 January: true range
    // 2, N = 2; the last bar (13 March) draws from the edge before February's
    // first bar (bar 22) to its own right edge.
    TKivChartQuote store;
    auto run = StartFunction(&kivclass::TVolN2Function, store, MakeSeries(store, Closes(std::vector<double>(50, 100), 1), 1));
    auto* f = dynamic_cast<TVolN2Function*>(run->Func.get());
    ASSERT_TRUE(f->Placed());
    EXPECT_DOUBLE_EQ(f->HighLine()->Y0(), 99 + 4);
    EXPECT_DOUBLE_EQ(f->LowLine()->Y0(), 101 - 4);
    EXPECT_DOUBLE_EQ(f->HighLine()->X0(), 21.5);
    EXPECT_DOUBLE_EQ(f->HighLine()->X1(), 49.5);
    EXPECT_TRUE(f->HighLine()->Visible());
    EXPECT_EQ(f->LineText(1234.6), "2N 1,235");
    // The range widens to the lines when their start is in view.
    int a = 0, b = 0;
    double lo = 99, hi = 101;
    f->FindYMinMax(10, 49, a, b, lo, hi);
    EXPECT_DOUBLE_EQ(lo, 97);
    EXPECT_DOUBLE_EQ(hi, 103);
    lo = 99, hi = 101;
    f->FindYMinMax(30, 49, a, b, lo, hi);
    EXPECT_DOUBLE_EQ(hi, 101);
    // Too short: no lines.
    TKivChartQuote store2;
    auto few = StartFunction(&kivclass::TVolN2Function, store2, MakeSeries(store2, Closes(std::vector<double>(20, 100), 1), 1));
    EXPECT_FALSE(dynamic_cast<TVolN2Function*>(few->Func.get())->Placed());
}
