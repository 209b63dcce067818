// Appending history bars and applying real-time ticks to a minute series.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "UKivChartQuote.h"

namespace {

// Each iteration builds series of a million bars afresh. The heap keeps the
// memory freed by the previous iteration, as a long-running program's heap
// does, so that the figures are the store's own cost and not the first-touch
// page faults of the machine (which an untimed first run pays).
const bool kHeapKept = [] {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    return true;
}();

constexpr int kBars = 1000000;
constexpr int kTicks = 1000000;
constexpr int kMinutesPerDay = 390;
constexpr int kTicksPerMinute = 10;

std::string eightDigits(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.8d", v);
    return buf;
}

// Dates and times of n one-minute bars from 09:01, 390 bars a day.
void minuteBars(int n, int firstDate, std::vector<std::string>& dates,
                std::vector<std::string>& times)
{
    dates.resize(n);
    times.resize(n);
    for (int i = 0; i < n; ++i) {
        const int minute = 9 * 60 + 1 + i % kMinutesPerDay;
        dates[i] = std::to_string(firstDate + i / kMinutesPerDay);
        times[i] = eightDigits((minute / 60) * 1000000 + (minute % 60) * 10000);
    }
}

void setPerItemCounter(benchmark::State& state, const char* name, double itemsPerIteration)
{
    state.counters[name] = benchmark::Counter(
        itemsPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AddHistoryBar(benchmark::State& state)
{
    std::vector<std::string> dates, times;
    minuteBars(kBars, 20000000, dates, times);
    auto fill = [&](TQuoteValue& series) {
        for (int i = 0; i < kBars; ++i) {
            const double p = 1000.0 + (i % 100);
            series.AddOHLC(dates[i], times[i], p, p + 5, p - 5, p + 1, 100, 100000, 0);
        }
    };
    {
        TKivChartQuote warmUp;
        fill(*warmUp.Add("1", "005930", kPeriodMinute, 1, 0));
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto quote = std::make_unique<TKivChartQuote>();
        TQuoteValuePtr series = quote->Add("1", "005930", kPeriodMinute, 1, 0);
        state.ResumeTiming();
        fill(*series);
        benchmark::DoNotOptimize(series->Count());
        state.PauseTiming();
        series.reset();
        quote.reset();
        state.ResumeTiming();
    }
    setPerItemCounter(state, "s_per_bar", kBars);
}

// kTicks ticks (ten a minute) on a minute series that already holds
// state.range(0) bars; the per-tick cost must not depend on that length.
void BM_RealTimeTick(benchmark::State& state)
{
    const int history = static_cast<int>(state.range(0));
    std::vector<std::string> dates, times;
    minuteBars(history, 20000000, dates, times);
    std::vector<std::string> tickDates(kTicks), tickTimes(kTicks);
    for (int k = 0; k < kTicks; ++k) {
        const int m = k / kTicksPerMinute;
        const int minute = 9 * 60 + m % kMinutesPerDay;
        const int second = (k % kTicksPerMinute) * 6;
        tickDates[k] = std::to_string(30000000 + m / kMinutesPerDay);
        tickTimes[k] = eightDigits((minute / 60) * 1000000 + (minute % 60) * 10000 + second * 100);
    }
    // One run: history bars, then the ticks, timed only when asked.
    auto run = [&](bool timed) {
        if (timed)
            state.PauseTiming();
        auto quote = std::make_unique<TKivChartQuote>();
        TQuoteValuePtr series = quote->Add("1", "005930", kPeriodMinute, 1, 0);
        for (int i = 0; i < history; ++i)
            series->AddOHLC(dates[i], times[i], 1000, 1005, 995, 1001, 100, 100000, 0);
        TQuoteGroupPtr group = quote->FindGroup("1", "005930");
        group->SetValue(kQuoteTodayVolume, 1);
        if (timed)
            state.ResumeTiming();
        double volume = 1;
        for (int k = 0; k < kTicks; ++k) {
            volume += 3;
            group->UpdatePrice(tickDates[k], tickTimes[k], 1000.0 + (k % 50), volume,
                               volume * 1000, 0);
        }
        benchmark::DoNotOptimize(series->Count());
        if (timed)
            state.PauseTiming();
        group.reset();
        series.reset();
        quote.reset();
        if (timed)
            state.ResumeTiming();
    };
    run(false);
    for (auto _ : state)
        run(true);
    setPerItemCounter(state, "s_per_tick", kTicks);
}

}  // namespace

BENCHMARK(BM_AddHistoryBar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealTimeTick)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
