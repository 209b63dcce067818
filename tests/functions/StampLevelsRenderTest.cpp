// A daily chart of a stock over about fifteen months with the monthly-stamp
// family and the level lines on it, rendered headless and written as a PNG
// for people to look at: the pass/fail stamp and the stock-analysis label in
// the price pane's corner, the expected-range and high/low levels as dotted
// lines with their prices, the EPS band, and the long-, mid- and short-term
// state panes below.
#include <gtest/gtest.h>

#include <map>

#include "UKivFuncForcast.h"
#include "UKivFuncHighLow.h"
#include "UKivFuncStamp.h"
#include "chart_picture.h"

using namespace kivtest;

TEST(StampLevelsRender, StampsLevelsAndStatePanesOnADailyChart)
{
    // A stock that falls for five months, recovers for seven and then pulls back.
    TChartPicture picture(DriftingStock(
                              20240611, 320, {48000, 0.016, 0.006, 50},
                              [](int i, std::mt19937&) { return i < 110 ? -0.0025 : (i < 270 ? 0.0035 : -0.0025); },
                              [](int i) { return 100000.0 + 1000 * (i % 37); }),
                          1400, 900);
    std::map<std::string, TSubChartItem*> items;
    for (const char* name : {"EPS", "합격불합격", "종목분석", "FORECASTING", "HIGHLOW", "장기", "중기", "단기"}) {
        items[name] = picture.Add(name);
        ASSERT_NE(items[name], nullptr) << name;
    }
    const QImage image = picture.Render("stamp_levels_chart.png");

    TChartGroup& group = picture.Chart.ChartGroup();
    ASSERT_EQ(group.Count(), 4) << "the price pane and the three state panes";

    // The months fell back below their rising average after the peak: the
    // stamp fails, and its blue seal stands in the price pane's top-right
    // corner beside the blue analysis label.
    auto* stamp = dynamic_cast<TStampFunction*>(items["합격불합격"]->Func());
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->PictureName(), "STAMP_FAIL");
    kit::Axis* priceAxis = group.Items(0)->RightAxis();
    const int top = TChartPicture::Rows(priceAxis).first;
    const int right = picture.Chart.bottomAxis().iEndPos();
    const int blueInCorner = TChartPicture::Count(image, right - 200, right, top, top + 70, [](const QColor& c) {
        return c.blue() > 150 && c.red() < 90 && c.green() < 110;
    });
    EXPECT_GT(blueInCorner, 150) << "the fail stamp and the blue analysis label";

    // The expected high is a dotted red line at its price over the last
    // twenty bars.
    auto* forecast = dynamic_cast<TForcastFunction*>(items["FORECASTING"]->Func());
    ASSERT_NE(forecast, nullptr);
    ASSERT_TRUE(forecast->HighLine()->Visible());
    const int y = priceAxis->calcPosValue(forecast->HighLine()->Y0());
    const int x0 = picture.Chart.bottomAxis().calcPosValue(forecast->HighLine()->X0());
    const int x1 = picture.Chart.bottomAxis().calcPosValue(forecast->HighLine()->X1());
    int redDots = 0, gaps = 0;
    for (int x = x0 + 2; x < x1 - 2; ++x) {
        const bool red = TChartPicture::Count(image, x, x + 1, y - 1, y + 2, [](const QColor& c) {
                             return c.red() > 180 && c.green() < 100 && c.blue() < 100;
                         }) > 0;
        red ? ++redDots : ++gaps;
    }
    EXPECT_GT(redDots, (x1 - x0) / 4) << "the line is drawn";
    EXPECT_GT(gaps, 0) << "the line is dotted";
}
