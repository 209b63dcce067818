// A five-minute chart of one trading day with the intraday investor pane
// below the prices, rendered headless and written as a PNG for people to
// look at: institutions (blue), foreigners (red) and individuals (green) as
// cumulative net-buying lines along the pane's own time axis, labelled
// "9:00" and at the first update of each hour.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <random>

#include "KitAxis.h"
#include "UKivChart.h"
#include "UKivChartSetup.h"
#include "UKivScriptObject.h"
#include "func_harness.h"
#include "test_env.h"

using namespace kivtest;

TEST(InvestorRender, IntradayInvestorPaneWithItsTimeAxis)
{
    TKivChartQuote store;
    // The day's investor updates every 30 seconds from 09:00 to 15:30:
    // foreigners buy through the morning, institutions sell, individuals take
    // the other side.
    TQuoteValuePtr ticks = store.AddNoEvent("1", "005930", 0, 0, 0);
    ticks->AddChart(&FixtureChart);
    std::mt19937 rng(611);
    std::normal_distribution<double> noise(0, 900);
    double foreign = 0, institution = 0;
    int rows = 0;
    for (int s = 0; s <= 6 * 3600 + 1800; s += 30, ++rows) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d%02d%02d00", 9 + s / 3600, (s / 60) % 60, s % 60);
        const double phase = double(s) / (6.5 * 3600);
        foreign += 260 * std::cos(phase * 3.1) + noise(rng);
        institution += -180 + 320 * phase + noise(rng);
        const std::vector<double> values = {std::round(foreign), std::round(institution),
                                            std::round(-foreign - institution)};
        ticks->AddValue("20230102", time, std::vector<std::string>{"TFV", "TIV", "TPV"}, values);
    }
    ASSERT_EQ(ticks->Count(), rows);

    TQuoteValuePtr series = MakeSeries(store, RandomWalk(611, 78, 5, 5, 61000), 5, 5, "005930", "1");
    std::unique_ptr<TKivChartSetup> setup = std::make_unique<TKivChartSetup>();
    TKivChart chart;
    chart.setAttribute(Qt::WA_DontShowOnScreen);
    chart.resize(1200, 700);
    chart.SetQuote(&store);
    chart.SetSetup(setup.get());
    chart.Prop().FirstAdd = false;
    chart.SetQuoteValue(series);
    ASSERT_NE(chart.Add(ctChart, "가격", -1), nullptr);
    TSubChartItem* investors = chart.Add(ctChart, "일중 순매매", -1);
    ASSERT_NE(investors, nullptr);
    chart.ChartUpdate(series->Key(), {});
    chart.show();

    const QImage image = chart.snapshot();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QString::fromStdString((outputDir() / "investor_intraday_chart.png").string())));

    auto* func = dynamic_cast<TInterFunction*>(investors->Func());
    ASSERT_NE(func, nullptr);
    auto* script = dynamic_cast<TKivScriptObject*>(func->Script());
    ASSERT_NE(script, nullptr);
    ASSERT_NE(script->HorizAxis(), nullptr);
    kit::Axis* axis = script->HorizAxis()->Axis();
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->minimum(), 0);
    EXPECT_EQ(axis->maximum(), 900);
    // The hour labels: at row 0 and after the first row of each hour
    // (every 120 rows), none skipped.
    std::vector<std::pair<double, std::string>> shown;
    for (const kit::Axis::Label& l : axis->labels()) {
        EXPECT_FALSE(l.skipped) << l.text.toStdString();
        shown.emplace_back(l.value, l.text.toStdString());
    }
    const std::vector<std::pair<double, std::string>> expected = {
        {0, "9:00"}, {121, "10:00"}, {241, "11:00"}, {361, "12:00"}, {481, "13:00"}, {601, "14:00"}, {721, "15:00"}};
    EXPECT_EQ(shown, expected);

    // The three lines are drawn in the pane, along the time axis: the
    // row-780 end of each line lies left of the axis end (row 900).
    int blue = 0, red = 0, green = 0;
    const int right = axis->calcPosValue(rows - 1);
    ASSERT_EQ(chart.ChartGroup().Count(), 2);
    const int top = chart.ChartGroup().Items(1)->RightAxis()->iStartPos();
    for (int y = top; y < axis->iPosition(); ++y)
        for (int x = axis->calcPosValue(0); x <= right; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 180 && c.red() < 80 && c.green() < 80) ++blue;
            if (c.red() > 180 && c.blue() < 80 && c.green() < 80) ++red;
            if (c.green() > 100 && c.red() < 60 && c.blue() < 60) ++green;
        }
    EXPECT_GT(blue, 300);
    EXPECT_GT(red, 300);
    EXPECT_GT(green, 300);
    int beyond = 0;
    for (int y = top; y < axis->iPosition(); ++y)
        for (int x = right + 3; x < axis->calcPosValue(900); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() > 100 && c.red() < 60 && c.blue() < 60) ++beyond;
        }
    EXPECT_EQ(beyond, 0) << "no line past the last row";
}
