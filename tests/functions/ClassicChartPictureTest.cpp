// A daily stock chart with the classic indicators a trader opens first:
// Bollinger bands over the candles, and MACD, RSI, the slow stochastic and
// OBV each in a pane of its own, rendered headless and written as a PNG for
// people to look at.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

#include "UKivChart.h"
#include "UKivChartSetup.h"
#include "UKivFuncInter.h"
#include "UKivScriptObject.h"
#include "func_harness.h"
#include "test_env.h"

using namespace kivtest;

TEST(ClassicChartPicture, BandsOnThePriceAndMacdRsiStochasticObvPanes)
{
    TKivChartQuote store;
    const std::vector<TBar> bars = StockBars(20241105, 240);
    TQuoteValuePtr series = MakeSeries(store, bars, 1, 0, "005930", "1");
    series->Group()->SetValue(kQuotePrePrice, bars[238].C);
    std::unique_ptr<TKivChartSetup> setup = std::make_unique<TKivChartSetup>();

    TKivChart chart;
    chart.setAttribute(Qt::WA_DontShowOnScreen);
    chart.resize(1200, 1000);
    chart.SetQuote(&store);
    chart.SetSetup(setup.get());
    chart.Prop().FirstAdd = false;
    chart.SetQuoteValue(series);

    ASSERT_NE(chart.Add(ctChart, "가격", -1), nullptr);
    std::vector<TSubChartItem*> items;
    for (const char* strategy : {"BBand", "MACD", "RSI", "Soch slow", "OBV"}) {
        TSubChartItem* item = chart.Add(ctChart, strategy, -1);
        ASSERT_NE(item, nullptr) << strategy;
        items.push_back(item);
    }
    chart.ChartUpdate(series->Key(), {});
    chart.show();

    const QImage image = chart.snapshot();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QString::fromStdString((outputDir() / "classic_indicators.png").string())));

    // The bands share the price pane; the other four have a pane each.
    EXPECT_EQ(chart.ChartGroup().Count(), 5);
    // Every plot of every indicator holds values up to the last bar.
    for (TSubChartItem* item : items) {
        auto* func = dynamic_cast<TInterFunction*>(item->Func());
        ASSERT_NE(func, nullptr);
        const TPlotList& plots = dynamic_cast<TKivScriptObject*>(func->Script())->PlotList();
        for (int p = 0; p < plots.Count(); ++p) {
            const kit::Series* line = plots[p]->ChartSeries();
            ASSERT_NE(line, nullptr);
            ASSERT_GT(line->count(), 100) << plots[p]->ChartName();
            EXPECT_EQ(line->x(line->count() - 1), 239) << plots[p]->ChartName();
        }
    }
}
