// Every registered chart function class that computes keeps the three
// invariants on every chart period: after Reset it shows what a fresh object
// shows, repeating its last bar changes nothing, and updating its last bar
// twice gives what the final data gives; it writes only to the plots it
// registered; and no plot of it receives an infinite or undefined value
// where prices stand still.
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <string>

#include "UKivChartRegistry.h"
#include "func_harness.h"

using namespace kivtest;

namespace {

// Classes that deliberately leave a mark placed by an earlier tick of the
// same bar (no call removes it): their marks are not compared on an update.
const std::set<std::string> KeepsEarlierTickMarks{"TWaveFunction",       "TDualChartFunction", "TTripleSignal",
                                                  "TAttackTripleSignal", "TMonDaySameSignal",  "TFiveEdgeSignal"};

class RegisteredClasses : public ::testing::TestWithParam<size_t> {};

}  // namespace

TEST_P(RegisteredClasses, KeepTheInvariantsAndWriteOnlyFiniteValues)
{
    const TFunctionClass aClass = ChartRegistrations()[GetParam()].FuncClass;
    const bool withMarks = KeepsEarlierTickMarks.count(aClass->ClassName) == 0;
    struct Chart { int period, step, bars; };
    // Day, week, month, 5- and 30-minute (every bar on a half-hour boundary)
    // and tick charts.
    const Chart charts[] = {{1, 0, 300}, {2, 0, 120}, {3, 0, 80}, {5, 5, 300}, {5, 30, 200}, {6, 1, 200}};
    for (const Chart c : charts) {
        const std::vector<TBar> bars = RandomWalk(1000 + static_cast<unsigned>(GetParam()), c.bars, c.period, c.step);
        // It writes only to the plots it registered.
        TKivChartQuote store;
        const auto run = StartFunction(aClass, store, MakeSeries(store, bars, c.period, c.step));
        EXPECT_EQ(run->Func->ContractBreaks(), std::vector<std::string>{})
            << aClass->ClassName << " on period " << c.period << " step " << c.step;
        EXPECT_EQ(CheckInvariants(aClass, bars, c.period, c.step, withMarks), "")
            << aClass->ClassName << " on period " << c.period << " step " << c.step;
        // Prices that stand still: flat averages, empty ranges, no volume.
        EXPECT_EQ(CheckFinite(aClass, FlatBars(c.bars, c.period, c.step), 3, c.period, c.step), "")
            << aClass->ClassName << " on flat period " << c.period;
    }
}

// A signal system followed live, tick by tick, leaves on the price pane the
// marks a chart loaded afterwards with the same bars shows (labels compared
// without the blanks that only the last bar's label carries), on charts long
// enough for systems that wait for a 240-bar average.
TEST_P(RegisteredClasses, SignalMarksFollowedLiveEqualThoseOfAReload)
{
    const TChartRegistration& r = ChartRegistrations()[GetParam()];
    const TFunctionClass aClass = r.FuncClass;
    if (r.List != ctSignal) GTEST_SKIP() << "not a signal system";
    if (KeepsEarlierTickMarks.count(aClass->ClassName)) GTEST_SKIP() << "keeps marks of earlier ticks";
    auto marks = [](const TFunctionRun& run) {
        std::string text;
        for (const auto& [key, m] : run.Output->Marks) {
            std::string label = m.Mark;
            label.erase(label.find_last_not_of(' ') + 1);
            text += std::get<0>(key) + "@" + std::to_string(std::get<1>(key)) + " " + std::to_string(m.Kind) + " " +
                    std::to_string(m.Image) + " '" + label + "'\n";
        }
        return text;
    };
    struct Chart { int period, step, bars, live; };
    const Chart charts[] = {{1, 0, 320, 60}, {5, 30, 320, 60}, {6, 1, 320, 60}};
    for (const Chart c : charts) {
        const std::vector<TBar> bars = RandomWalk(2000 + static_cast<unsigned>(GetParam()), c.bars, c.period, c.step);
        TKivChartQuote store;
        const TQuoteValuePtr series = MakeSeries(store, {bars.begin(), bars.end() - c.live}, c.period, c.step);
        auto live = StartFunction(aClass, store, series);
        Replay(series, {live.get()}, {bars.end() - c.live, bars.end()});
        auto reload = StartFunction(aClass, store, series);
        EXPECT_EQ(marks(*live), marks(*reload)) << aClass->ClassName << " on period " << c.period;
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RegisteredClasses, ::testing::Range<size_t>(0, ChartRegistrations().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             const TFunctionClass aClass = ChartRegistrations()[info.param].FuncClass;
                             return std::to_string(info.param) + "_" +
                                    (aClass && aClass->ClassName[0] ? aClass->ClassName : "none");
                         });

// Every class of the catalogue computes: the factory makes a function of it.
TEST(RegisteredClassesList, EveryClassMakesAFunction)
{
    ASSERT_EQ(ChartRegistrations().size(), 149u);
    for (const TChartRegistration& r : ChartRegistrations()) {
        const std::unique_ptr<TChartFunction> f(CreateFunction(r.FuncClass));
        EXPECT_NE(f, nullptr) << r.FuncClass->ClassName;
    }
}
