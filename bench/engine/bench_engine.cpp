// A chart control of N daily bars with six indicators (price candles,
// volume, moving averages of 5, 20 and 60 closes, the volume average), 1000 x
// 600: the recalculation after history (ChartUpdate) and after a tick inside
// the last bar (ChartLastUpdate), each with the repaint of the frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "bench_chart.h"

namespace {

using kivbench::BenchChart;

void BM_ChartUpdate(benchmark::State& state)
{
    BenchChart b(static_cast<int>(state.range(0)));
    for (auto _ : state) b.Update();
    state.counters["frames"] = static_cast<double>(b.chart->frameRenders());
}
BENCHMARK(BM_ChartUpdate)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ChartLastUpdate(benchmark::State& state)
{
    BenchChart b(static_cast<int>(state.range(0)));
    int k = 0;
    const quint64 before = b.chart->frameRenders();
    for (auto _ : state) b.Tick(++k);
    // One frame per tick.
    state.counters["frames"] = static_cast<double>(b.chart->frameRenders() - before);
}
BENCHMARK(BM_ChartLastUpdate)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Ticks as a market sends them: the last price walks up and down by one
// price step (10) at random, within 100 of where it started, so the price
// box on the axis drifts rather than jumping between two places.
void BM_ChartLastUpdateWalk(benchmark::State& state)
{
    BenchChart b(static_cast<int>(state.range(0)));
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> step(-1, 1);
    const double start = b.series->Close()->GetValue(b.series->Count() - 1);
    double price = start;
    for (auto _ : state) {
        price = std::clamp(price + 10 * step(rng), start - 100, start + 100);
        b.series->UpdatePrice(b.series->Date().back(), b.series->Time().back(), price, 10, 10 * price, 0);
        b.chart->ChartLastUpdate(b.series->Key(), {});
        b.chart->renderFrameIfDirty();
    }
    state.counters["partial"] = static_cast<double>(b.chart->partialRenders());
}
BENCHMARK(BM_ChartLastUpdateWalk)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
