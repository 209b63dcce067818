// No heap allocation per bar during a paint: the allocations of a repaint
// are the same for a chart of 1,000 bars and one of 10,000 with the same view.
#include "kit_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace {
// Thread-local, so only allocations made on the test's own thread while the flag is set are
// counted.
thread_local bool g_counting = false;
thread_local long g_allocations = 0;

// Zero-byte requests ask malloc for one byte, so a null result always means failure, which throws
// bad_alloc as plain operator new must.
void* countedAlloc(std::size_t n)
{
    if (g_counting)
        ++g_allocations;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

// Replacing the global operators sends every allocation in the test binary, the library's and the
// kit's included, through the counter.
void* operator new(std::size_t n) { return countedAlloc(n); }
void* operator new[](std::size_t n) { return countedAlloc(n); }
// The nothrow forms count the same way but return null on failure instead of throwing.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    if (g_counting)
        ++g_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    if (g_counting)
        ++g_allocations;
    return std::malloc(n ? n : 1);
}
// Every delete form frees with free to match the malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Full : kittest::Panes {
    explicit Full(int bars) : Panes(bars)
    {
        // The view holds only the last 200 bars: 799.5..1000 for 1,000 bars and 9799.5..10000 for
        // 10,000, so both charts show the same number of bars.
        chart->bottomAxis().setMinMax(bars - 200 - 0.5, bars);
        // A label every 20 bars over the last 400 gives both charts the same 20 labels.
        for (int b = bars - 400; b < bars; b += 20)
            chart->bottomAxis().addCustomLabel(b - 0.5, QStringLiteral("01/02"));
        price->setMinMax(900, 1200);
        lower->setMinMax(0, 5000);
        candles.setChart(chart.get());
        candles.setVertAxis(price);
        volume.setChart(chart.get());
        volume.setVertAxis(lower);
        volume.pen.width = 3;
        for (auto& l : lines) {
            l.setChart(chart.get());
            l.setVertAxis(price);
        }
        lines[0].pen.width = 2;
        for (int i = 0; i < bars; ++i) {
            const double c = 1000 + (i % 37) * 3;
            candles.addOHLC(i, c - 5, c + 9, c - 9, c);
            volume.addXY(i, 100 + (i % 50) * 80, i % 3 ? kit::clDefault : 0x00FF00);
            for (std::size_t k = 0; k < lines.size(); ++k)
                lines[k].addXY(i, c + double(k), i % 7 ? kit::clDefault : 0xFF0000);
        }
    }
    long repaintAllocations()
    {
        chart->snapshot(); // warm-up
        chart->repaintChart();
        g_allocations = 0;
        g_counting = true;
        // Only this render call is counted; the snapshot and repaint before it stay outside the
        // count.
        chart->renderFrameIfDirty();
        g_counting = false;
        return g_allocations;
    }
    kit::CandleSeries candles;
    kit::VolumeSeries volume;
    std::vector<kit::LineSeries> lines = std::vector<kit::LineSeries>(4);
};

TEST(PaintAllocations, DoNotGrowWithTheNumberOfBars)
{
    Full small(1000), large(10000);
    const long a = small.repaintAllocations();
    const long b = large.repaintAllocations();
    // Equal counts mean nothing is allocated per bar; the bar count alone differs between the two
    // charts.
    EXPECT_EQ(a, b);
    // and a repaint is not a storm of allocations either
    EXPECT_LT(b, 400);
}

} // namespace
