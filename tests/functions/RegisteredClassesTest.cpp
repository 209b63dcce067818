// Every registered chart function class keeps the three invariants on every
// chart period of the fixture set: after Reset it shows what a fresh object
// shows, repeating its last bar changes nothing, and updating its last bar
// twice gives what the final data gives; it writes only to the plots it
// registered; followed live, tick by tick, it shows what a chart loaded
// afterwards with the same bars shows; and no plot of it receives an
// infinite or undefined value where prices stand still. Everything the
// chart shows of a function is compared: the points of its plots with their
// colours, candles, its marks on the price pane and on its own mark plots,
// and its base lines.
#include <gtest/gtest.h>

#include <string>

#include "UKivChartRegistry.h"
#include "func_harness.h"

using namespace kivtest;

namespace {

class RegisteredClasses : public ::testing::TestWithParam<size_t> {};

struct TCatalogueChart {
    int Period, Step, Bars;
};
// Day, week, month, 1-, 5- and 30-minute (every bar on a half-hour
// boundary) and tick charts; day, minute and tick charts long enough for the
// systems that wait for a 240-bar average.
const TCatalogueChart kCharts[] = {{1, 0, 320}, {2, 0, 120}, {3, 0, 80}, {5, 1, 320},
                                   {5, 5, 320}, {5, 30, 320}, {6, 1, 320}};

std::vector<TBar> FixtureBars(size_t Class, const TCatalogueChart& c)
{
    return RandomWalk(1000 + static_cast<unsigned>(Class), c.Bars, c.Period, c.Step);
}

}  // namespace

TEST_P(RegisteredClasses, KeepTheInvariantsAndWriteOnlyFiniteValues)
{
    const TFunctionClass aClass = ChartRegistrations()[GetParam()].FuncClass;
    for (const TCatalogueChart& c : kCharts) {
        const std::vector<TBar> bars = FixtureBars(GetParam(), c);
        // It writes only to the plots it registered.
        TKivChartQuote store;
        const auto run = StartFunction(aClass, store, MakeSeries(store, bars, c.Period, c.Step));
        EXPECT_EQ(run->Func->ContractBreaks(), std::vector<std::string>{})
            << aClass->ClassName << " on period " << c.Period << " step " << c.Step;
        EXPECT_EQ(CheckInvariants(aClass, bars, c.Period, c.Step, true, TOutputKind::Script), "")
            << aClass->ClassName << " on period " << c.Period << " step " << c.Step;
        // Prices that stand still: flat averages, empty ranges, no volume.
        EXPECT_EQ(CheckFinite(aClass, FlatBars(c.Bars, c.Period, c.Step), 3, c.Period, c.Step), "")
            << aClass->ClassName << " on flat period " << c.Period;
    }
}

// The chart is followed live from its second bar on, so that the bars where
// a class warms up arrive as ticks too.
TEST_P(RegisteredClasses, FollowedLiveShowsWhatAReloadShows)
{
    const TFunctionClass aClass = ChartRegistrations()[GetParam()].FuncClass;
    for (const TCatalogueChart& c : kCharts)
        EXPECT_EQ(CheckLive(aClass, FixtureBars(GetParam(), c), c.Bars - 1, c.Period, c.Step), "")
            << aClass->ClassName << " on period " << c.Period << " step " << c.Step;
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
