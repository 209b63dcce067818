// A daily chart with the composite analysis in a pane of its own (name,
// label, the three state pictures and the commentary paragraph), the
// hexagon gauge and the diver box on the price pane, rendered headless and
// written as a PNG for people to look at.
#include <gtest/gtest.h>

#include <map>

#include "UKivFuncDayAnalysis.h"
#include "UKivFuncHexa.h"
#include "chart_picture.h"

using namespace kivtest;

TEST(AnalysisRender, CompositeAnalysisHexagonGaugeAndDiverBoxOnADailyChart)
{
    // A stock that climbs for ten months and then slides for two.
    const int count = 300;
    TChartPicture picture(DriftingStock(
                              4242, count, {30000, 0.015, 0.006, 50},
                              [&](int i, std::mt19937&) { return i < count - 45 ? 0.0025 : -0.004; },
                              [](int i) { return 150000.0 + 1000 * (i % 41); }),
                          1400, 800);
    picture.Series->Group()->SetCodeName("삼성전자");
    std::map<std::string, TSubChartItem*> items;
    for (const char* name : {"잠수부", "육각형", "종합분석"}) {
        items[name] = picture.Add(name);
        ASSERT_NE(items[name], nullptr) << name;
    }
    const QImage image = picture.Render("composite_analysis_chart.png");

    auto* analysis = dynamic_cast<TDayAnalysisFunction*>(items["종합분석"]->Func());
    ASSERT_NE(analysis, nullptr);
    EXPECT_FALSE(analysis->Commentary().empty()) << "commentary " << analysis->Analysis();
    auto* hexa = dynamic_cast<THexaFunction*>(items["육각형"]->Func());
    ASSERT_NE(hexa, nullptr);
    EXPECT_GT(hexa->SignalCount(), 0) << "the slide raises sell signals";

    // The commentary pane holds dark text right of its pictures.
    TChartGroup& group = picture.Chart.ChartGroup();
    ASSERT_EQ(group.Count(), 2);
    const auto [top, bottom] = TChartPicture::Rows(group.Items(1)->RightAxis());
    const int dark = TChartPicture::Count(image, 600, picture.Chart.bottomAxis().iEndPos(), top, bottom,
                                          [](const QColor& c) { return c.lightness() < 80; });
    EXPECT_GT(dark, 500) << "the paragraph";
}
