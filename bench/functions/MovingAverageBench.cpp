// A 20-bar moving average executed through the function framework: a full
// run over 1,000,000 daily bars (ns per bar), and real-time ticks on the last
// bar of a series of 10,000 or 1,000,000 bars (ns per tick; the cost must not
// grow with the history).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "UKivChartQuote.h"
#include "UKivFuncInter.h"
#include "UKivSetupItem.h"
#include "bench_func_output.h"

namespace {

class TMovingAverage20 : public TInterFunction {
public:
    void Reset() override
    {
        FPlot = FindPlot("MA");
        TInterFunction::Reset();
    }
    void Execute(int i) override
    {
        TInterFunction::Execute(i);
        Plot(Ma(FC, 20), FPlot, -1);
    }

private:
    TPlotHandle FPlot;
};

struct TBenchSeries {
    TKivChartQuote Store;
    TQuoteValuePtr Series;
    TSetupChartItems Items{nullptr, ctChart, 1};
    std::unique_ptr<TMovingAverage20> Func;

    explicit TBenchSeries(int Bars)
    {
        Series = Store.AddNoEvent("1", "005930", 1, 0, 0);
        char date[32];
        double close = 10000;
        for (int i = 0; i < Bars; ++i) {
            // Increasing date texts; only their order matters here.
            std::snprintf(date, sizeof date, "%04d%02d%02d", 1000 + i / 372, (i / 31) % 12 + 1, i % 31 + 1);
            close += double(static_cast<long long>(i) * 7919 % 61) - 30;
            Series->AddOHLC(date, "00000000", close, close + 10, close - 10, close, 1000, 0, 0);
        }
        TSetupChartItem* item = Items.Add("시험", "MA20");
        item->AddPlot("MA", "LINE", 1);
        Func = std::make_unique<TMovingAverage20>();
        Func->SetSetupItem(item);
        Func->SetScript(std::make_unique<kivbench::TBenchOutput>());
        Func->SetQuoteValue(Series);
        Func->Initialize();
    }
};

void BM_MovingAverageFull(benchmark::State& state)
{
    TBenchSeries bench(static_cast<int>(state.range(0)));
    for (auto _ : state) bench.Func->Reset();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Seconds per bar (shown with its prefix, as 12.3ns).
    state.counters["s_per_bar"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MovingAverageFull)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_MovingAverageTick(benchmark::State& state)
{
    TBenchSeries bench(static_cast<int>(state.range(0)));
    const int last = bench.Series->Count() - 1;
    const std::string date = bench.Series->Date().back();
    double price = bench.Series->Close()->GetValue(last);
    double volume = 1000;
    for (auto _ : state) {
        price += (static_cast<int>(volume) % 7) - 3;
        volume += 1;
        bench.Series->Update(date, "00000000", price, volume, 0, 0);
        bench.Func->Execute(last);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MovingAverageTick)->Arg(10000)->Arg(1000000);

}  // namespace
