// "절대수익추구" (MACD crosses, channel, light) against an independent
// computation of its formulas, and "매직" (parabolic stop) on a short
// fixture worked by hand, live and as history.
#include <gtest/gtest.h>

#include <cmath>

#include "UKivChartRegistry.h"
#include "signal_driver.h"

using namespace sigtest;

namespace {

// Closes that swing: a slow wave with a faster one on it.
std::vector<double> Swing(int Count)
{
    std::vector<double> closes;
    for (int i = 0; i < Count; ++i) closes.push_back(std::round(1000 + 40 * std::sin(i / 6.0) + 15 * std::sin(i / 1.7)));
    return closes;
}

// The MACD and its signal line per bar, computed here from the closes: the
// 12- and 26-bar exponential averages seeded with the close of bar 1, the
// signal line the 9-bar exponential average of the MACD.
struct TMacd {
    std::vector<double> Macd, Sig;
};
TMacd Macd(const std::vector<double>& Closes)
{
    TMacd r;
    double longV = 0, shortV = 0, sig = 0;
    r.Macd.assign(Closes.size(), 0);
    r.Sig.assign(Closes.size(), 0);
    for (size_t i = 1; i < Closes.size(); ++i) {
        const double c = Closes[i];
        if (i == 1) {
            longV = shortV = c;
            sig = 0;
        } else {
            longV = c * 2 / 27 + longV * 25 / 27;
            shortV = c * 2 / 13 + shortV * 11 / 13;
        }
        const double macd = shortV - longV;
        sig = i == 1 ? macd : macd * 2 / 10 + sig * 8 / 10;
        r.Macd[i] = macd;
        r.Sig[i] = sig;
    }
    return r;
}

}  // namespace

TEST(KMCNTSignal, CrossesOfTheMacdWithItsSignalLine)
{
    const std::vector<double> closes = Swing(80);
    const TMacd m = Macd(closes);
    std::vector<TMarkRow> expected;
    for (size_t i = 2; i < closes.size(); ++i) {
        if (m.Macd[i - 1] < m.Sig[i - 1] && m.Sig[i] < m.Macd[i]) expected.push_back(BuyAt(int(i), "CNTBS", ""));
        else if (m.Macd[i - 1] > m.Sig[i - 1] && m.Sig[i] > m.Macd[i]) expected.push_back(SellAt(int(i), "CNTBS", ""));
    }
    ASSERT_GE(expected.size(), 4u);
    EXPECT_GE(expected.front().Bar, 3) << "bar 1 seeds, bar 2 cannot cross yet";
    const auto bars = CloseBars(closes, 1);
    for (int mode : {0, 1, 2}) {
        TDriven d = Drive(&kivclass::TKMCNTSignal, bars, 1, 0, mode);
        EXPECT_EQ(d.Marks(), expected) << "mode " << mode;
        const auto& plots = d.Run->Output->Plots;
        // Mode "1": no channel, no light.
        if (mode == 0) {
            EXPECT_TRUE(!plots.count("CNT1") || plots.at("CNT1").empty());
            EXPECT_TRUE(!plots.count("신호등") || plots.at("신호등").empty());
            continue;
        }
        // The channel of bar 40 projected from bar 39 (DeMark: X = H + L +
        // C + H for an up bar, L for a down bar, C for a flat one).
        const TBar& p = bars[39];
        const double x = p.H + p.L + p.C + (p.C > p.O ? p.H : p.C < p.O ? p.L : p.C);
        const double ph = x / 2 - p.L, pl = x / 2 - p.H, r = ph - pl;
        EXPECT_DOUBLE_EQ(plots.at("CNT1").at(40)[0], pl + r * 5 / 4);
        EXPECT_DOUBLE_EQ(plots.at("CNT4").at(40)[0], pl + r * 11 / 4);
        EXPECT_DOUBLE_EQ(plots.at("CNT9").at(40)[0], pl - r * 11 / 4);
        if (mode == 1) continue;
        // Mode "3": the light at each bar's high in the colour of the last
        // cross (yellow before the first).
        TColor color = clSignalYellow;
        for (int i = 1; i < 80; ++i) {
            for (const TMarkRow& e : expected)
                if (e.Bar == i) color = e.Kind == 2 ? clSignalRed : clSignalBlue;
            ASSERT_TRUE(plots.at("신호등").count(i)) << i;
            EXPECT_EQ(plots.at("신호등").at(i)[0], bars[static_cast<size_t>(i)].H) << i;
            EXPECT_EQ(plots.at("신호등").at(i)[1], double(color)) << i;
        }
    }
}

namespace {

// Eight bars worked by hand (high, low, close; open = previous close).
std::vector<TBar> SarBars(double High5, double Close5 = 105)
{
    const double hlc[8][3] = {{101, 99, 100},  {103, 101, 102},      {105, 103, 104}, {104, 100, 101},
                              {100, 98, 99},   {High5, 96, Close5}, {108, 104, 107}, {109, 97, 98}};
    std::vector<TBar> bars = CloseBars({100, 102, 104, 101, 99, 105, 107, 98}, 1);
    for (size_t i = 0; i < bars.size(); ++i) {
        bars[i].H = hlc[i][0];
        bars[i].L = hlc[i][1];
        bars[i].C = hlc[i][2];
    }
    return bars;
}

}  // namespace

TEST(MagicSARSignal, StopAndReverseWorkedByHand)
{
    // Bars 1-2 rise (no level yet); bar 3 closes lower: the level starts at
    // the highest high 105 above the close: sell. Bar 4, the first step:
    // 105 + (100 - 105) x 0.02 = 104.9 (the new low 98 doubles the factor to
    // 0.04). Bar 5: 104.9 + (98 - 104.9) x 0.04 = 104.624; a high of 106
    // passes it: reversal to 98 under the close 105: buy. Bar 6: 98 + (106 -
    // 98) x 0.02 = 98.16 (new high: factor 0.04). Bar 7: 98.16 + (108 -
    // 98.16) x 0.04 = 98.5536; the low 97 passes it: reversal to 108 above
    // the close 98: sell.
    const std::vector<TMarkRow> expected{SellAt(3, "매직", "매직"), BuyAt(5, "매직", "매직"), SellAt(7, "매직", "매직")};
    EXPECT_EQ(Drive(&kivclass::TMagicSARSignal, SarBars(106), 1, 0).Marks(), expected);
    // The level at bar 5 (104.624) lies between 104.6 and 104.65: a bar 5
    // closing at its high of 104.65 passes it (reversal, buy), one closing
    // at its high of 104.6 stays under it (no mark).
    const auto buysAt5 = [](double p) {
        for (const TMarkRow& m : Drive(&kivclass::TMagicSARSignal, SarBars(p, p), 1, 0).Marks())
            if (m.Bar == 5) return m.Kind == 2;
        return false;
    };
    EXPECT_TRUE(buysAt5(104.65));
    EXPECT_FALSE(buysAt5(104.6));
}

TEST(MagicSARSignal, TicksOfABarMoveTheLevelOnce)
{
    // The last three bars arrive tick by tick (each tick executes its bar
    // again): the marks are those of the same bars loaded as history.
    const auto bars = SarBars(106);
    const std::vector<TMarkRow> history = Drive(&kivclass::TMagicSARSignal, bars, 1, 0).Marks();
    EXPECT_EQ(Drive(&kivclass::TMagicSARSignal, bars, 1, 0, 0, 3).Marks(), history);
    // Prices that never change give no level and no marks.
    EXPECT_TRUE(Drive(&kivclass::TMagicSARSignal, CloseBars(Flat(30), 1), 1, 0).Marks().empty());
}

TEST(MagicSARSignal, ATickThatFindsALevelLeavesNothingWhenItsBarEndsWithout)
{
    // Worked by hand (open = previous close). Bars 0-2 rise: no level. Bar
    // 3 (low 100, high 106, close 105) arrives tick by tick: the tick at 100
    // closes below the close before (104), so the level starts at the
    // highest high so far, 105, above that price: a sell. The next ticks
    // close above 104 again: no level, so the bar ends with no mark and no
    // sell state. Bar 4 likewise (the tick at 104 finds the level 106 and
    // gives a sell, the close 107 takes it back). Bar 5 closes at 103 below
    // 107: the level starts at the highest high 108, above the close: the
    // one sell of these bars, as they show loaded as history.
    std::vector<TBar> bars = CloseBars({100, 102, 104, 105, 107, 103}, 1);
    const double hl[6][2] = {{101, 99}, {103, 101}, {105, 103}, {106, 100}, {108, 104}, {107, 102}};
    for (size_t i = 0; i < bars.size(); ++i) bars[i].H = hl[i][0], bars[i].L = hl[i][1];
    TKivChartQuote store;
    const TQuoteValuePtr series = kivtest::MakeSeries(store, {bars.begin(), bars.begin() + 3});
    auto live = kivtest::StartFunction(&kivclass::TMagicSARSignal, store, series, {}, kivtest::TOutputKind::Script);
    // Every tick executed twice, as a chart told of it twice does.
    kivtest::Replay(series, {live.get()}, {bars.begin() + 3, bars.end()}, 1);
    const std::string sellAt5 = "mark 5 매직 kind 1 image 0 '매직'\n";
    EXPECT_EQ(live->PaneMarks(), sellAt5);
    auto reload = kivtest::StartFunction(&kivclass::TMagicSARSignal, store, series, {}, kivtest::TOutputKind::Script);
    EXPECT_EQ(reload->PaneMarks(), sellAt5);
}
