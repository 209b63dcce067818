// The chart-library loader: binding by name, configuration order, the
// guards around a library that could not be set up, and the wrappers'
// argument order.
#include <gtest/gtest.h>

#include "FakeChart.h"
#include "UZOLCHARTMgr.h"

namespace {

struct LoaderTest : ::testing::Test {
    void SetUp() override { fakechart::calls().clear(); }
};

} // namespace

TEST_F(LoaderTest, ConfiguresTheLibraryInOrderWithCodePageTexts)
{
    TPlexChartMgr mgr(nullptr);
    ASSERT_TRUE(mgr.InitializeWith(fakechart::lookup()));
    const std::vector<std::string> expected = {
        "SetMaxChart 4", "SetPropOpt 2|0", "SetFileSave ZOLCHART.XML|기본설정_V2.XML|자동저장_V2.XML|XMS|DMS",
        "SetSubPath INF"};
    EXPECT_EQ(fakechart::calls(), expected);

    EXPECT_EQ(mgr.LoadForm(11, 12, "설정"), 4242);
    mgr.SizeForm(0, 0, 800, 600);
    mgr.UnInitialize();
    EXPECT_EQ(fakechart::calls().at(4), "LoadForm 11|12|설정");
    EXPECT_EQ(fakechart::calls().at(5), "SizeForm 4242|0|0|800|600");
    EXPECT_EQ(fakechart::calls().back(), "FreeForm 4242");
}

// Without a library, or without a required export, nothing is configured,
// no form is made, every wrapper answers its unbound value and the end
// frees nothing.
TEST_F(LoaderTest, ALibraryThatCannotBeSetUpGetsNoCall)
{
    for (const std::vector<std::string>& missing :
         {std::vector<std::string>{"AddGroupList"}, {"FreeForm"}, {"LoadForm"}, {"SetMaxChart"}, {"SizeForm"},
          {"AddGroupName"}}) {
        SCOPED_TRACE(missing.front());
        fakechart::calls().clear();
        {
            TPlexChartMgr mgr(nullptr);
            EXPECT_FALSE(mgr.InitializeWith(fakechart::lookup(missing)));
            EXPECT_EQ(mgr.LoadForm(1, 2, ""), -1);
            EXPECT_EQ(mgr.SizeForm(0, 0, 10, 10), 0);
            EXPECT_EQ(mgr.Save("a"), -1);
            EXPECT_EQ(mgr.Load("a"), -1);
            EXPECT_EQ(mgr.SetGroupValue(1, "1", "005930", {3}, {1.0}), 0);
            EXPECT_EQ(mgr.AddOHLC("1", "005930", 1, 0, 20240102, 0, 1, 1, 1, 1, 1, 0, 0), -1);
            EXPECT_EQ(mgr.AddValue("1", "005930", 1, 0, "DIV", 20240102, 0, 1), -1);
            EXPECT_EQ(mgr.UpdateChart("1", "005930", 1, 0, ""), -1);
            EXPECT_EQ(mgr.ChangeCode(1, "1", "005930", 1, 0, 0, 400, "삼성전자", ""), -1);
            EXPECT_EQ(mgr.AddGroupList(3, 0, 0, "g", "1", "005930", "n", ""), -1);
        }
        EXPECT_TRUE(fakechart::calls().empty()) << fakechart::calls().front();
    }
}

TEST_F(LoaderTest, NoFormIsFreedWhenNoneWasLoaded)
{
    {
        TPlexChartMgr mgr(nullptr);
        ASSERT_TRUE(mgr.InitializeWith(fakechart::lookup()));
    }
    EXPECT_TRUE(fakechart::of("FreeForm").empty());
}

TEST_F(LoaderTest, OptionalSettingsAreSkippedWhenAbsent)
{
    TPlexChartMgr mgr(nullptr);
    ASSERT_TRUE(mgr.InitializeWith(fakechart::lookup({"SetPropOpt", "SetFileSave", "SetSubPath", "Save"})));
    EXPECT_EQ(fakechart::calls(), std::vector<std::string>{"SetMaxChart 4"});
    mgr.LoadForm(1, 2, "");
    EXPECT_EQ(mgr.Save("x"), -1); // unbound
    EXPECT_EQ(mgr.Load("x"), -1); // the export's own result (7) is dropped
    EXPECT_EQ(fakechart::of("Load").size(), 1u);
}

// The count goes before the arrays, each array as (first element, highest
// index); the library reads the count, not the arrays' lengths.
TEST_F(LoaderTest, GroupValuesPassTheCountAndEachArraysHighestIndex)
{
    TPlexChartMgr mgr(nullptr);
    ASSERT_TRUE(mgr.InitializeWith(fakechart::lookup()));
    mgr.LoadForm(1, 2, "");
    std::vector<std::int32_t> keys(23, 0);
    std::vector<double> values(23, 0);
    keys[0] = 3;
    values[0] = 71000;
    keys[1] = 15;
    values[1] = 1234;
    mgr.SetGroupValue(2, "1", "005930", keys, values);
    EXPECT_EQ(fakechart::of("SetGroupValue"), std::vector<std::string>{"4242|1|005930|2|22|22|3=71000,15=1234"});
}
