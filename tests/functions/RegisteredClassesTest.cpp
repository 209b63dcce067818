// Every registered chart function class that computes keeps the three
// invariants on every chart period: after Reset it shows what a fresh object
// shows, repeating its last bar changes nothing, and updating its last bar
// twice gives what the final data gives; and no plot of it receives an
// infinite or undefined value where prices stand still. Classes that cannot compute yet
// create no object and are skipped, so each class joins as it is built.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "UKivChartRegistry.h"
#include "func_harness.h"

using namespace kivtest;

namespace {

// Classes that deliberately leave a mark placed by an earlier tick of the
// same bar (no call removes it): their marks are not compared on an update.
const std::set<std::string> KeepsEarlierTickMarks{"TWaveFunction",      "TDualChartFunction", "TTripleSignal",
                                                  "TAttackTripleSignal", "TMonDaySameSignal",  "TDaySellSignal",
                                                  "TFiveEdgeSignal"};

class RegisteredClasses : public ::testing::TestWithParam<size_t> {};

}  // namespace

TEST_P(RegisteredClasses, KeepTheInvariantsAndWriteOnlyFiniteValues)
{
    const TFunctionClass aClass = ChartRegistrations()[GetParam()].FuncClass;
    if (aClass == nullptr || aClass->Create == nullptr) GTEST_SKIP() << "not computed yet";
    const bool withMarks = KeepsEarlierTickMarks.count(aClass->ClassName) == 0;
    struct Chart { int period, step, bars; };
    // Day, week, month, 5- and 30-minute (every bar on a half-hour boundary)
    // and tick charts.
    const Chart charts[] = {{1, 0, 300}, {2, 0, 120}, {3, 0, 80}, {5, 5, 300}, {5, 30, 200}, {6, 1, 200}};
    for (const Chart c : charts) {
        const std::vector<TBar> bars = RandomWalk(1000 + static_cast<unsigned>(GetParam()), c.bars, c.period, c.step);
        EXPECT_EQ(CheckInvariants(aClass, bars, c.period, c.step, withMarks), "")
            << aClass->ClassName << " on period " << c.period << " step " << c.step;
        // Prices that stand still: flat averages, empty ranges, no volume.
        EXPECT_EQ(CheckFinite(aClass, FlatBars(c.bars, c.period, c.step), 3, c.period, c.step), "")
            << aClass->ClassName << " on flat period " << c.period;
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RegisteredClasses, ::testing::Range<size_t>(0, ChartRegistrations().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             const TFunctionClass aClass = ChartRegistrations()[info.param].FuncClass;
                             return std::to_string(info.param) + "_" +
                                    (aClass && aClass->ClassName[0] ? aClass->ClassName : "none");
                         });

// The indicator lists never offer an entry that silently draws nothing: an
// entry whose class computes nothing yet says so after its name, and only
// such an entry does.
TEST(RegisteredClassesList, EntriesThatComputeNothingYetSaySoInTheirListCaption)
{
    int pending = 0, built = 0;
    for (const TChartRegistration& r : ChartRegistrations()) {
        TSetupChartItems list(nullptr, r.List, 1);
        const TSetupChartItem* item = list.Add(r.FuncClass);
        const std::string caption = item->ListCaption();
        if (r.FuncClass->Create == nullptr) {
            ++pending;
            EXPECT_EQ(caption, item->Strategy + " (준비 중)") << r.FuncClass->ClassName;
            EXPECT_FALSE(item->Computes());
        } else {
            ++built;
            EXPECT_EQ(caption, item->Strategy) << r.FuncClass->ClassName;
            EXPECT_TRUE(item->Computes());
        }
    }
    EXPECT_GT(built, 0);
    EXPECT_EQ(pending + built, 149);
}
