// Text conversion and number formatting, the per-field costs of records and
// legends.
#include <benchmark/benchmark.h>

#include "platform/text.h"

namespace {

// A 20-byte field of ten Hangul syllables.
const std::string kHangulField = "\xC7\xD1\xB1\xDB\xC1\xF5\xB1\xC7\xBB\xEF\xBC\xBA\xC0\xFC\xC0\xDA\xBD\xC3\xBC\xBC";

// Decodes the 20-byte CP949 field once per iteration. DoNotOptimize keeps the result from being
// discarded.
void BM_Cp949DecodeHangulField(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::text::cp949ToUtf8(kHangulField));
}
BENCHMARK(BM_Cp949DecodeHangulField);

void BM_Cp949DecodeAsciiField(benchmark::State& state)
{
    // An ASCII-only field of similar length, for comparison with the Hangul field.
    const std::string field = "005930 SAMSUNG ELEC";
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::text::cp949ToUtf8(field));
}
BENCHMARK(BM_Cp949DecodeAsciiField);

void BM_FillFixedHangul(benchmark::State& state)
{
    // Reused in every iteration so that no allocation enters the timed loop.
    char field[20];
    for (auto _ : state) {
        platform::text::fillFixed(field, "삼성전자 우선주");
        benchmark::DoNotOptimize(field);
    }
}
BENCHMARK(BM_FillFixedHangul);

void BM_FormatNumber(benchmark::State& state)
{
    double v = 1234567.891;
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::text::formatNumber(2, v));
        // The value changes each iteration, so every call formats a different number and no result
        // can be reused.
        v += 0.01;
    }
}
BENCHMARK(BM_FormatNumber);

} // namespace

