// A daily stock chart with the classic indicators a trader opens first:
// Bollinger bands over the candles, and MACD, RSI, the slow stochastic and
// OBV each in a pane of its own, rendered headless and written as a PNG for
// people to look at.
#include <gtest/gtest.h>

#include "UKivFuncInter.h"
#include "UKivScriptObject.h"
#include "chart_picture.h"

using namespace kivtest;

TEST(ClassicChartPicture, BandsOnThePriceAndMacdRsiStochasticObvPanes)
{
    TChartPicture picture(StockBars(20241105, 240), 1200, 1000);
    std::vector<TSubChartItem*> items;
    for (const char* strategy : {"BBand", "MACD", "RSI", "Soch slow", "OBV"}) {
        TSubChartItem* item = picture.Add(strategy);
        ASSERT_NE(item, nullptr) << strategy;
        items.push_back(item);
    }
    picture.Render("classic_indicators.png");

    // The bands share the price pane; the other four have a pane each.
    EXPECT_EQ(picture.Chart.ChartGroup().Count(), 5);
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
