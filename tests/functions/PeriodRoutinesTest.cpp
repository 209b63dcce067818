// Highest/lowest, psychological line, period opens and candle tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UKivFuncRoutines.h"

using namespace routines;

TEST(PeriodRoutines, MaxAndMinPosValueCoverCountBarsEndingAtStart)
{
    const std::vector<double> high{1, 2, 3, 4, 5, 50, 6, 9, 7, 8, 5, 4};
    const TColumnView h(high);
    bool error = false;
    EXPECT_DOUBLE_EQ(MaxPosValue(&h, 10, 5, error), 9);  // bars 6..10; bar 5 lies outside
    EXPECT_DOUBLE_EQ(MinPosValue(&h, 10, 5, error), 5);
    EXPECT_FALSE(error);
    struct Case { int start, count; };
    for (const Case c : {Case{4, 5}, Case{12, 5}, Case{6, 0}}) {
        error = false;
        EXPECT_DOUBLE_EQ(MaxPosValue(&h, c.start, c.count, error), 0);
        EXPECT_TRUE(error) << c.start << "/" << c.count;
        error = false;
        MinPosValue(&h, c.start, c.count, error);
        EXPECT_TRUE(error);
    }
}

TEST(PeriodRoutines, SimridoCountsStrictRises)
{
    const std::vector<double> data{1, 2, 1, 2, 3, 3};
    const TColumnView v(data);
    bool error = false;
    EXPECT_DOUBLE_EQ(Simrido(&v, 4, 4, error), 75.0);
    EXPECT_DOUBLE_EQ(Simrido(&v, 5, 2, error), 50.0);  // an equal close is no rise
    EXPECT_FALSE(error);
    EXPECT_DOUBLE_EQ(Simrido(&v, 4, 5, error), 0.0);
    EXPECT_TRUE(error);
}

TEST(PeriodRoutines, CheckTwoEdgeComparesTheSecondPeakWithTheFirst)
{
    const std::vector<double> data{1, 5, 10, 4, 3, 9, 10, 2};
    std::vector<double> negated = data;
    for (double& x : negated) x = -x;
    const TColumnView v(data), n(negated);
    EXPECT_TRUE(CheckTwoEdge(&v, 3, 6, 1, 2));   // 10 reaches 10
    EXPECT_FALSE(CheckTwoEdge(&v, 3, 5, 1, 2));  // 9 stays below
    EXPECT_TRUE(CheckTwoEdge(&n, 3, 6, -1, 2));
    EXPECT_FALSE(CheckTwoEdge(&v, 3, 6, 0, 2));
    EXPECT_FALSE(CheckTwoEdge(&v, 6, 6, 1, 2));  // First must be before Second
    EXPECT_FALSE(CheckTwoEdge(&v, 3, 8, 1, 2));  // Second past the column
    EXPECT_FALSE(CheckTwoEdge(&v, 3, 6, 1, 3));  // Count must be below First
}

TEST(PeriodRoutines, MonthAndYearOpenFindTheFirstBarOfThePeriod)
{
    const std::vector<std::string> dates{"20231228", "20240130", "20240131", "20240201",
                                         "20240202", "20240205"};
    const std::vector<double> open{9, 10, 11, 12, 13, 14};
    const TTextView d(dates);
    const TColumnView o(open);
    struct Case { int start; bool month; double value; bool error; };
    const Case cases[] = {
        {5, true, 12, false},   // February began at bar 3
        {3, true, 12, false},   // the bar itself opens the month
        {2, true, 0, true},     // January began at bar 1: not found
        {5, false, 0, true},    // 2024 began at bar 1
        {1, false, 10, false},
        {0, true, 0, true},
        {6, true, 0, true},     // past the dates
    };
    for (const Case& c : cases) {
        bool error = false;
        const double r = c.month ? MonthOpen(d, o, c.start, error) : YearOpen(d, o, c.start, error);
        EXPECT_DOUBLE_EQ(r, c.value) << c.start;
        EXPECT_EQ(error, c.error) << c.start;
    }
    bool error = true;  // an error already set for the bar stays set
    EXPECT_DOUBLE_EQ(MonthOpen(d, o, 5, error), 0);
    EXPECT_TRUE(error);
}

TEST(PeriodRoutines, DayOpenSearchesBackOnIntradayPeriods)
{
    const std::vector<std::string> dates{"20240102", "20240102", "20240102", "20240103", "20240103", "20240103"};
    const std::vector<double> open{1, 2, 3, 4, 5, 6};
    const TTextView d(dates);
    const TColumnView o(open);
    bool error = false;
    EXPECT_DOUBLE_EQ(DayOpen(d, o, 5, 5, error), 4);
    EXPECT_DOUBLE_EQ(DayOpen(d, o, 3, 6, error), 4);
    EXPECT_DOUBLE_EQ(DayOpen(d, o, 2, 1, error), 3);  // day bars: the bar's own open
    EXPECT_FALSE(error);
    struct Case { int index, period; };
    for (const Case c : {Case{2, 5}, Case{5, 2}, Case{6, 5}}) {  // day began at bar 0; weekly; past the dates
        error = false;
        EXPECT_DOUBLE_EQ(DayOpen(d, o, c.index, c.period, error), 0);
        EXPECT_TRUE(error) << c.index << "/" << c.period;
    }
}

TEST(PeriodRoutines, PosMonStartAnswersTheLastBarOfAnEarlierMonth)
{
    const std::vector<std::string> dates{"20240110", "20240111", "20240210", "20240211", "20240310", "20240311"};
    const TTextView d(dates);
    EXPECT_EQ(PosMonStart(d, 0, 5), 3);
    EXPECT_EQ(PosMonStart(d, 1, 5), 1);
    EXPECT_EQ(PosMonStart(d, 2, 5), 0);  // ran past bar 0
    EXPECT_EQ(PosMonStart(d, 0, 2), 1);
}

TEST(PeriodRoutines, CandleTests)
{
    struct RateCase { double previous, close; bool minPrice; };
    const RateCase rates[] = {
        {456, 399, true},    // -12.5 % below 500
        {800, 700, false},   // -12.5 % at 700
        {100, 86, true},     // -14 %
        {0, 5, false},       // no previous close
    };
    for (const RateCase& c : rates) {
        const std::vector<double> close{c.previous, c.close};
        EXPECT_EQ(IsMinPrice(TColumnView(close), -1), c.minPrice) << c.close;
    }
    const std::vector<double> close{100, 110};
    EXPECT_DOUBLE_EQ(CalcRate(TColumnView(close), 1), 10.0);
    EXPECT_DOUBLE_EQ(CalcRate(TColumnView(close), 2), 0.0);

    // Bodies of 1 before a black body of 3: more than twice the average.
    const std::vector<double> open{10, 10, 10, 10, 12};
    const std::vector<double> closes{11, 11, 11, 11, 9};
    EXPECT_TRUE(IsLongMBong(TColumnView(open), TColumnView(closes), 4, 3));
    EXPECT_FALSE(IsLongMBong(TColumnView(open), TColumnView(closes), 4, 4));  // Index - iCnt <= 0
    const std::vector<double> longerBodies{11, 11, 12, 12, 9};
    EXPECT_FALSE(IsLongMBong(TColumnView(open), TColumnView(longerBodies), 4, 3));  // 3 is not above 2 x 5/3
}

TEST(PeriodRoutines, CandleUpDownRoundsTheLastVisibleBarHalfToEven)
{
    const std::vector<double> open{0, 0, 0, 0, 0, 0, 0};
    const std::vector<double> close{0, 0, 0, 0, 10, 0, 0};
    const TColumnView o(open), c(close);
    EXPECT_TRUE(CandleUpDown(o, c, 6.0, 0, 10));   // 4.5 -> bar 4
    EXPECT_TRUE(CandleUpDown(o, c, 5.0, 0, 10));   // 3.5 -> bar 4
    EXPECT_FALSE(CandleUpDown(o, c, 6.1, 0, 10));  // 4.6 -> bar 5
    EXPECT_FALSE(CandleUpDown(o, c, 1.5, 0, 10));  // bar 0
}
