#pragma once
// A chart control of N daily bars with six indicators (price candles,
// volume, moving averages of 5, 20 and 60 closes, the volume average), 1000 x
// 600, for the benchmarks of the engine and of the chart's mouse (their
// QApplication comes from the shared Qt benchmark main).
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "UKivChart.h"
#include "UKivChartSetup.h"
#include "UKivSetupItem.h"

namespace kivbench {

// Keeps a series in its store while the chart comes and goes.
class TBenchLink : public TQuoteChartLink {
public:
    void QuoteSettingsChanged() override {}
};

struct BenchChart {
    explicit BenchChart(int Bars)
    {
        series = store.AddNoEvent("1", "005930", 1, 0, 0);
        series->AddChart(&link);
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> move(-30, 30), wick(0, 15), volume(100, 5000);
        double close = 10000;
        for (int i = 0; i < Bars; ++i) {
            // One bar a day from 1990 on, every date valid.
            char date[16];
            std::snprintf(date, sizeof date, "%04d%02d%02d", 1990 + i / 336, 1 + (i / 28) % 12, 1 + i % 28);
            const double open = close;
            close = std::max(100.0, close + move(rng));
            const double high = std::max(open, close) + wick(rng);
            const double low = std::max(1.0, std::min(open, close) - wick(rng));
            const double v = volume(rng);
            series->AddOHLC(date, "00000000", open, high, low, close, v, v * close, 0);
        }
        chart = std::make_unique<TKivChart>();
        chart->resize(1000, 600);
        chart->SetQuote(&store);
        chart->SetSetup(&setup);
        chart->SetQuoteValue(series);
        chart->Add(ctChart, "가격", -1);
        chart->Add(ctChart, "거래량", -1);
        for (int period : {5, 20, 60}) {
            TSubChartItem* ma = chart->Add(ctChart, "MA", -1);
            ma->SetupItem()->SetVar("PERIOD", TSetupValue::Const(period));
        }
        chart->Add(ctChart, "VMA", -1)->SetupItem()->SetVar("PERIOD", TSetupValue::Const(20));
        Update();
    }
    void Update()
    {
        chart->ChartUpdate(series->Key(), {});
        chart->renderFrameIfDirty();
    }
    // A tick inside the last bar, alternating around its close.
    void Tick(int k)
    {
        const double price = series->Close()->GetValue(series->Count() - 1) + (k % 2 ? 5 : -5);
        series->UpdatePrice(series->Date().back(), series->Time().back(), price, 10, 10 * price, 0);
        chart->ChartLastUpdate(series->Key(), {});
        chart->renderFrameIfDirty();
    }

    TKivChartQuote store;
    TKivChartSetup setup;
    TBenchLink link;
    TQuoteValuePtr series;
    std::unique_ptr<TKivChart> chart;
};

}  // namespace kivbench
