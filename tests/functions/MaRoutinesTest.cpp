// The moving-average, wave, cross and twin routines on small hand-made
// columns. Period-1 averages are the raw values, which keeps the worked
// examples readable; longer periods check the summing and stepping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "UKivFuncRoutines.h"
#include "UKivQuoteList.h"

using namespace routines;

namespace {

std::vector<double> Negated(std::vector<double> v)
{
    for (double& x : v) x = -x;
    return v;
}

std::uint64_t Bits(double d)
{
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

// How many of SumAverage and MaUpDown at (Start, Period) answer otherwise
// through a view with window sums than through a plain view of the same
// Count values (0: all the same, to the last bit).
int CachedAnswersDiffer(TWindowSums& Sums, const std::vector<double>& Data, int Count, int Start, int Period)
{
    const TColumnView plain(Data.data(), Count);
    const TColumnView cached(Data.data(), Count, &Sums);
    int differing = 0;
    if (Bits(SumAverage(plain, Start, Period)) != Bits(SumAverage(cached, Start, Period))) ++differing;
    bool e1 = false, e2 = false;
    const int d1 = MaUpDown(&plain, Start, Period, e1), d2 = MaUpDown(&cached, Start, Period, e2);
    if (d1 != d2 || e1 != e2) ++differing;
    return differing;
}

}  // namespace

TEST(MaRoutines, MaAveragesTheBarsUpToStartAndFailsOnShortHistory)
{
    const std::vector<double> data{1, 2, 3, 4, 5, 6, 7, 8};
    const TColumnView v(data);
    struct Case { int start, period; double value; bool error; };
    const Case cases[] = {
        {6, 5, 5.0, false},  // bars 2..6
        {5, 5, 0.0, true},   // the period must be below the bar index
        {0, 1, 0.0, true},
        {3, 0, 0.0, true},
        {7, 1, 8.0, false},
    };
    for (const Case& c : cases) {
        bool error = false;
        EXPECT_DOUBLE_EQ(Ma(&v, c.start, c.period, error), c.value) << c.start << "/" << c.period;
        EXPECT_EQ(error, c.error) << c.start << "/" << c.period;
    }
    bool error = false;
    Ma(nullptr, 6, 5, error);
    EXPECT_TRUE(error);
}

TEST(MaRoutines, MaUpDownGivesTheSignedDirection)
{
    struct Case { std::vector<double> data; int start, period, result; bool error; };
    const Case cases[] = {
        {{5, 4, 3, 2, 1, 0}, 5, 2, -1, false},  // falling: -1, never an unsigned value
        {{0, 1, 2, 3, 4, 5}, 5, 2, 1, false},
        {{0, 0, 0, 3, 9, 3}, 5, 2, 0, false},  // 6 -> 6: flat
        {{0, 1, 2, 3, 4, 5}, 3, 2, 0, true},   // Period + 1 >= Start
    };
    for (const Case& c : cases) {
        bool error = false;
        const TColumnView v(c.data);
        const int r = MaUpDown(&v, c.start, c.period, error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(r, c.result);
    }
}

TEST(MaRoutines, MaWaveCodesTheLastTwoMovesOfTheAverage)
{
    // Period 1 over {x, a, b, c}: the averages at Start-2..Start are a, b, c.
    struct Case { double a, b, c; int code; };
    const Case cases[] = {
        {10, 10, 10, 0}, {10, 11, 12, 1}, {10, 10, 11, 2}, {10, 11, 11, 3}, {10, 11, 10, 4},
        {12, 11, 10, 5}, {10, 10, 9, 6},  {11, 10, 10, 7}, {11, 10, 11, 8},
    };
    for (const Case& c : cases) {
        const std::vector<double> data{0, c.a, c.b, c.c};
        const TColumnView v(data);
        bool error = false;
        EXPECT_EQ(MaWave(&v, 3, 1, error), c.code) << c.a << "," << c.b << "," << c.c;
        EXPECT_FALSE(error);
    }
    // Period 2: averages 10, 10, 11 / 10, 11, 11 / 11, 10, 11.
    const std::pair<std::vector<double>, int> twoBar[] = {
        {{10, 10, 10, 10, 12}, 2}, {{10, 10, 10, 12, 10}, 3}, {{0, 12, 10, 10, 12}, 8}};
    for (const auto& [data, code] : twoBar) {
        const TColumnView v(data);
        bool error = false;
        EXPECT_EQ(MaWave(&v, 4, 2, error), code);
        EXPECT_FALSE(error);
    }
    const std::vector<double> shortData{1, 2, 3, 4};
    const TColumnView v(shortData);
    bool error = false;
    EXPECT_EQ(MaWave(&v, 3, 2, error), 0);
    EXPECT_TRUE(error);
}

TEST(MaRoutines, WaveExSearchesBackForTheEarlierMove)
{
    // Moves (newest first) of {5, 6, 5, 5, 6}: up (last), flat, down, up.
    const std::vector<double> rising{5, 6, 5, 5, 6};
    // Last move flat: the earlier move is the oldest non-flat one.
    const std::vector<double> flatUp{5, 6, 7, 7, 7};
    const std::vector<double> flatDown{7, 6, 7, 7, 7};
    struct Case { const std::vector<double>* data; int count, code; };
    const Case cases[] = {
        {&rising, 1, 2}, {&rising, 2, 2}, {&rising, 3, 8}, {&rising, 4, 1},
        {&flatUp, 4, 3}, {&flatDown, 4, 7},
    };
    for (const Case& c : cases) {
        const TColumnView v(*c.data);
        bool error = false;
        EXPECT_EQ(MaWaveEx(&v, 4, 1, c.count, error), c.code) << c.count;
        EXPECT_FALSE(error);
    }
    // The same search on the raw values; Count must stay below Start.
    const TColumnView v(rising);
    bool error = false;
    EXPECT_EQ(LineWaveEx(&v, 4, 3, error), 8);
    EXPECT_FALSE(error);
    EXPECT_EQ(LineWaveEx(&v, 4, 4, error), 0);
    EXPECT_TRUE(error);
}

TEST(MaRoutines, MaEdgeFindsTurnsInTheFrontWindowElseCodesTheBackWindow)
{
    struct Case { std::vector<double> data; int front, back, code; };
    const Case cases[] = {
        {{5, 5, 4, 3, 3, 4}, 2, 0, 8},  // up now, down two moves back: trough
        {{1, 2, 3, 4, 3}, 1, 0, 4},     // down now, up before: peak
        {{6, 5, 5, 6, 6}, 3, 0, 8},     // flat now takes the first non-flat move (up), then finds a down move
        {{1, 2, 3, 3, 4}, 1, 1, 1},     // no turn: the back window's first move is up
        {{3, 3, 3, 3, 4}, 1, 0, 2},     // all flat before
    };
    for (const Case& c : cases) {
        const TColumnView v(c.data);
        bool error = false;
        EXPECT_EQ(MaEdge(&v, static_cast<int>(c.data.size()) - 1, 1, c.front, c.back, error), c.code);
        EXPECT_FALSE(error);
    }
}

TEST(MaRoutines, MaMiddleNeedsAStrictCrossWithinCount)
{
    // Period 1 against period 2 at Start 5.
    struct Case { std::vector<double> data; int count, result; };
    const Case cases[] = {
        {{2, 2, 2, 2, 2, 4}, 5, 0},   // the averages touch but never cross
        {{2, 2, 2, 3, 2, 4}, 1, 1},
        {{3, 2, 2, 2, 2, 4}, 4, 1},   // crossed four bars back
        {{3, 2, 2, 2, 2, 4}, 3, 0},   // ... outside a window of three
        {{1, 2, 2, 2, 2, 0}, 4, -1},
        {{2, 2, 2, 3, 2, 4}, 0, 0},   // Count <= 0
    };
    for (const Case& c : cases) {
        const TColumnView v(c.data);
        EXPECT_EQ(MaMiddle(&v, 5, 1, 2, c.count), c.result) << c.count;
    }
    const TColumnView v(cases[1].data);
    EXPECT_EQ(MaMiddle(&v, 5, 1, 5, 1), 0);  // a period not below Start
}

TEST(MaRoutines, MaUpLowerExNeedsNoCrossATurnAndTheStepsIntoIt)
{
    // Averages of periods 2 and 4 at Start 11.
    struct Case { std::vector<double> data; int seq, front, result; };
    const std::vector<double> turnNow{2, 6, 5, 5, 5, 3, 5, 4, 6, 3, 1, 5};
    const std::vector<double> turnTwoBack{0, 2, 6, 6, 6, 0, 4, 4, 5, 5, 4, 4};
    const Case cases[] = {
        {turnNow, 2, 1, 1},
        {turnNow, 3, 1, 0},                 // a strict cross inside the longer window
        {Negated(turnNow), 2, 1, -1},
        {turnTwoBack, 1, 2, 1},
        {turnTwoBack, 1, 0, 0},             // the turn lies outside the front window
        {{6, 6, 0, 6, 6, 0, 6, 3, 5, 5, 3, 1}, 1, 2, 0},  // the second average reversed after its turn
        {{2, 2, 2, 5, 0, 4, 6, 4, 6, 1, 0, 6}, 3, 1, 0},  // it did not fall for Seq steps into the turn
        {turnNow, -1, 1, 0},
    };
    for (const Case& c : cases) {
        const TColumnView v(c.data);
        EXPECT_EQ(MaUpLowerEx(&v, 11, 2, 4, c.seq, c.front, 99), c.result) << c.seq << "/" << c.front;
    }
}

TEST(MaRoutines, MaCrossTurnNeedsACrossALegAndATurnOnOneSide)
{
    // Short average 2 against 4: rose above, fell through, turned up below.
    const std::vector<double> data{1, 2, 3, 4, 5, 6, 7, 8, 6, 4, 2, 0, 3};
    struct Case { std::vector<double> data; int front, back, result; };
    const Case cases[] = {
        {data, 1, 1, 1},
        {Negated(data), 1, 1, -1},
        {{5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 4, 2, 0, 3}, 1, 1, 0},  // not below the longer average long enough
        {{5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 4, 2, 0, 3}, 1, 0, 1},
        {{4, 2, 0, 3}, 0, 0, 0},                                  // too short for the leg
    };
    for (const Case& c : cases) {
        const TColumnView v(c.data);
        bool error = false;
        EXPECT_EQ(MaCrossTurn(&v, static_cast<int>(c.data.size()) - 1, 2, 4, c.front, c.back, error), c.result);
    }
}

TEST(MaRoutines, MaGoldDeadComparesTheBarsAgainstTheEarlierAverage)
{
    const std::vector<double> close{10, 10, 10, 8, 12}, open{10, 10, 10, 9, 7};
    const TColumnView c(close), o(open);
    EXPECT_EQ(MaGoldDead(&o, &c, 4, 3, 0), 0);
    EXPECT_EQ(MaGoldDead(&o, &c, 4, 3, 1), 1);
    const std::vector<double> nclose = Negated(close), nopen = Negated(open);
    const TColumnView nc(nclose), no(nopen);
    EXPECT_EQ(MaGoldDead(&no, &nc, 4, 3, 1), -1);
    const std::vector<double> flat(6, 9.0), below(6, 8.0);
    const TColumnView f(flat), b(below);
    EXPECT_EQ(MaGoldDead(&b, &f, 5, 3, 3), 0);  // the close never leaves the average
    EXPECT_EQ(MaGoldDead(&o, &c, 4, 0, 1), 0);
}

TEST(MaRoutines, MaTwinFindsADoubleBottomAndItsMirror)
{
    // Period 1: troughs at bars 11 and 19, a peak between.
    const std::vector<double> data{9, 9, 9, 9, 9, 9, 9, 9, 9, 6, 5, 4, 5, 6, 7, 8, 7, 6, 5, 4, 5};
    const int start = 20;
    const TColumnView v(data);
    bool error = false;
    int ppos = 0;
    EXPECT_EQ(MaTwin(&v, &v, &v, start, 1, 1, 2, 2, 0, error, &ppos), 1);
    EXPECT_EQ(ppos, 21 - 12);  // the bar after the earlier trough
    EXPECT_FALSE(error);

    std::vector<double> lowerLow = data;
    lowerLow[19] = 3.7;  // the second low undercuts the first by more than 0.2
    const TColumnView low(lowerLow);
    EXPECT_EQ(MaTwin(&v, &low, &v, start, 1, 1, 2, 2, 0, error), 0);

    std::vector<double> flatDirection = data;
    flatDirection[20] = 4;
    std::vector<double> notFresh = data;
    notFresh[18] = 3;
    std::vector<double> noEarlierTurn = data;
    for (int i = 9; i <= 15; ++i) noEarlierTurn[i] = 9;
    for (const auto& d : {flatDirection, notFresh, noEarlierTurn}) {
        const TColumnView w(d);
        EXPECT_EQ(MaTwin(&w, &w, &w, start, 1, 1, 2, 2, 0, error), 0);
    }

    const std::vector<double> top = Negated(data);
    std::vector<double> lowerHigh = top;
    lowerHigh[19] = -4.3;
    const TColumnView t(top), h(lowerHigh), sameHigh(top);
    EXPECT_EQ(MaTwin(&t, &t, &h, start, 1, 1, 2, 2, 0, error), -1);
    EXPECT_EQ(MaTwin(&t, &t, &sameHigh, start, 1, 1, 2, 2, 0, error), 0);  // the second top must stay 0.2 lower
}

TEST(MaRoutines, MaTwinExTestsTheSmoothedAverage)
{
    const std::vector<double> data{9, 9, 9, 9, 9, 9, 9, 9, 9, 6, 5, 4, 5, 6, 7, 8, 7, 6, 5, 4, 5, 6};
    const std::vector<double> ones(22, 1.0);
    std::vector<double> lowerLow = ones;
    lowerLow[21] = 0.7;
    const TColumnView v(data), flat(ones), low(lowerLow);
    bool error = false;
    EXPECT_EQ(MaTwinEx(&v, &flat, &flat, 21, 1, 1, 1, 1, 0, error), 1);
    EXPECT_EQ(MaTwinEx(&v, &low, &low, 21, 1, 1, 1, 1, 0, error), 0);
    // Without the last bar the smoothed average has not turned yet.
    EXPECT_EQ(MaTwinEx(&v, &flat, &flat, 20, 1, 1, 1, 1, 0, error), 0);

    const std::vector<double> top = Negated(data);
    std::vector<double> lowerHighs = ones;
    for (int i = 17; i <= 21; ++i) lowerHighs[i] = 0.7;
    const TColumnView t(top), h(lowerHighs);
    EXPECT_EQ(MaTwinEx(&t, &h, &h, 21, 1, 1, 1, 1, 0, error), -1);
    EXPECT_EQ(MaTwinEx(&t, &flat, &flat, 21, 1, 1, 1, 1, 0, error), 0);
    EXPECT_FALSE(error);
}

TEST(MaRoutines, TwinsRefuseANegativeWindowWithTheErrorFlag)
{
    // A series on which both searches would otherwise run: the last move
    // is up and the history is long enough for the earlier turn.
    const std::vector<double> data{9, 9, 9, 9, 9, 9, 9, 9, 9, 6, 5, 4, 5, 6, 7, 8, 7, 6, 5, 4, 5, 6};
    const TColumnView v(data);
    struct Case { int count, front, back; };
    const Case cases[] = {{-4, 2, 2}, {-1, 1, 1}, {-40, 0, 0}, {1, -5, 5}, {1, 2, -3}};
    for (const Case& c : cases) {
        bool error = false;
        int ppos = -7;
        EXPECT_EQ(MaTwin(&v, &v, &v, 20, 1, c.count, c.front, c.back, 0, error, &ppos), 0) << c.count;
        EXPECT_TRUE(error) << c.count << "/" << c.front << "/" << c.back;
        EXPECT_EQ(ppos, -7);
        error = false;
        EXPECT_EQ(MaTwinEx(&v, &v, &v, 21, 1, c.count, c.front, c.back, 0, error), 0) << c.count;
        EXPECT_TRUE(error) << c.count << "/" << c.front << "/" << c.back;
    }
}

TEST(MaRoutines, SteppedAveragesKeepTheirOwnRounding)
{
    // MA(3) at bars 4 and 5: summed afresh they differ in the last bit
    // (0.8000000000000002 against 0.7999999999999999); stepped forward by
    // (V[5] - V[2]) / 3 = 0 they are equal. The routine steps, so the move
    // is flat, not down.
    const std::vector<double> data{0.0, 0.6, 1.1, 0.6, 0.7, 1.1};
    const TColumnView v(data);
    ASSERT_NE(SumAverage(v, 4, 3), SumAverage(v, 5, 3));
    bool error = false;
    EXPECT_EQ(MaUpDown(&v, 5, 3, error), 0);
    EXPECT_FALSE(error);
}

TEST(MaRoutines, WindowSumsGiveTheSameBitsAsSummingEachWindowAlone)
{
    // Prices with fractions, so that the order of the additions shows in the
    // last bits; a view with window sums must answer exactly what a plain
    // view answers, at every bar and period, inside the column and at its
    // edges (where the sums step aside), and for two columns (or two
    // lengths of one column) asked in turn.
    std::vector<double> a(203), b(203);
    double x = 1000.0 / 3, y = 0.1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        x += static_cast<double>((i * 7919) % 61) / 7.0 - 4.3;
        y = y * 1.0001 + 0.07;
        a[i] = x;
        b[i] = y;
    }
    // The data is such that the order matters: a running sum (added
    // and dropped value by value) already differs in the last bits.
    int rolling = 0;
    double run = 0;
    for (int i = 0; i < 203; ++i) {
        run += a[static_cast<std::size_t>(i)];
        if (i >= 20) run -= a[static_cast<std::size_t>(i - 20)];
        if (i >= 19 && run / 20 != SumAverage(TColumnView(a.data(), 203), i, 20)) ++rolling;
    }
    ASSERT_GT(rolling, 0);

    TWindowSums sums;
    int differing = 0, checked = 0;
    for (int period : {1, 2, 3, 5, 7, 8, 9, 20, 60, 203, 204}) {
        for (int start = -1; start <= 204; ++start) {
            for (const std::vector<double>* data : {&a, &b}) {
                for (int count : {203, 150}) {
                    ++checked;
                    differing += CachedAnswersDiffer(sums, *data, count, start, period);
                }
            }
        }
    }
    EXPECT_EQ(differing, 0) << "of " << checked;

    // What the sums keep goes with Clear: a column changed afterwards is
    // summed anew.
    const TColumnView cached(a.data(), 203, &sums);
    const double before = SumAverage(cached, 100, 20);
    a[95] += 1.0;
    sums.Clear();
    EXPECT_EQ(Bits(SumAverage(cached, 100, 20)), Bits(SumAverage(TColumnView(a.data(), 203), 100, 20)));
    EXPECT_NE(SumAverage(cached, 100, 20), before);
}

TEST(MaRoutines, RunningSumsOfWholeNumberColumnsGiveTheSameBitsAsSummingEachWindowAlone)
{
    // Columns of whole numbers: prices and volumes as they come, one with
    // zeros of both signs; one whose magnitudes pass 2^53, where partial sums
    // round (a difference of running sums would not be the window's sum); and
    // whole numbers but for one fraction at the end, and one NaN. A view with
    // the column's running sums, where it has them, answers what a plain view
    // answers.
    std::vector<double> prices(300), volumes(300), zeros(40), huge(40), large(40), fraction(300), nan(300);
    double close = 51200;
    for (std::size_t i = 0; i < prices.size(); ++i) {
        close += static_cast<double>((i * 7919) % 41) * 50 - 1000;
        prices[i] = close;
        volumes[i] = static_cast<double>((i * 104729) % 900001);
        fraction[i] = nan[i] = close;
    }
    fraction.back() = 0.5;
    nan[150] = std::nan("");
    for (std::size_t i = 0; i < zeros.size(); ++i)
        zeros[i] = i % 3 == 0 ? -0.0 : (i % 3 == 1 ? 0.0 : 7.0 * (i % 2 ? 1 : -1));
    for (std::size_t i = 0; i < huge.size(); ++i) huge[i] = i % 2 ? 1e16 : static_cast<double>(2 * i + 1);
    // Near 2^47, moving by one or two: the running sums hold (40 times the
    // largest stays below 2^53), and the windows of more than 31 values sum
    // past 2^52, where the direction is stepped from the averages again.
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = 140737488355328.0 + static_cast<double>((i * 7) % 5) - 2;

    // The bound matters: in the huge column some window's sum differs from
    // the difference of the column's running sums.
    {
        std::vector<double> prefix(huge.size() + 1, 0.0);
        for (std::size_t i = 0; i < huge.size(); ++i) prefix[i + 1] = prefix[i] + huge[i];
        int differs = 0;
        for (std::size_t end = 2; end < huge.size(); ++end) {
            const double alone = (0.0 + huge[end - 2]) + huge[end - 1] + huge[end];
            if (Bits(alone) != Bits(prefix[end + 1] - prefix[end - 2])) ++differs;
        }
        ASSERT_GT(differs, 0);
    }

    struct Column { const std::vector<double>* data; bool exact, exactShort; };
    const Column columns[] = {
        {&prices, true, true}, {&volumes, true, true}, {&zeros, true, true},
        {&huge, false, false}, {&large, true, true}, {&fraction, false, true}, {&nan, false, false},
    };
    int differing = 0, checked = 0;
    for (const Column& column : columns) {
        const int size = static_cast<int>(column.data->size());
        for (int count : {size, size - 7}) {
            TValueList list;
            for (int i = 0; i < count; ++i) list.AddChartValue((*column.data)[static_cast<std::size_t>(i)]);
            const double* prefix = list.WholeSums();
            ASSERT_EQ(prefix != nullptr, count == size ? column.exact : column.exactShort) << size << "/" << count;
            const TColumnView plain(list.Data(), count),
                summed(list.Data(), count, nullptr, prefix, prefix ? list.WholeBound() : 0.0);
            for (int period : {1, 2, 4, 5, 12, 19, 20, 31, 32, 35, 59, 60, size, size + 1}) {
                for (int start = -2; start <= size + 2; ++start) {
                    ++checked;
                    if (Bits(SumAverage(plain, start, period)) != Bits(SumAverage(summed, start, period)))
                        ++differing;
                    bool e1 = false, e2 = false;
                    const int d1 = MaUpDown(&plain, start, period, e1), d2 = MaUpDown(&summed, start, period, e2);
                    if (d1 != d2 || e1 != e2) ++differing;
                }
            }
        }
    }
    EXPECT_EQ(differing, 0) << "of " << checked;
}
