// A chart control of N daily bars with six indicators (price candles,
// volume, moving averages of 5, 20 and 60 closes, the volume average), 1000 x
// 600: the recalculation after history (ChartUpdate) and after a tick inside
// the last bar (ChartLastUpdate), each with the repaint of the frame.
#include <benchmark/benchmark.h>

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

}  // namespace
