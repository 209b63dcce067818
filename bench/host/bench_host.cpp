// The price strip above the chart grid: one tick of a stock (a new price,
// volume and money, now and then a new second) and the strip's repaint of
// the cells the tick changed, as the screen does it for every price push.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>

#include <random>

#include "HostWidgets.h"
#include "UKivChartQuote.h"
#include "UPrice.h"

namespace {

void BM_PriceStripTick(benchmark::State& state)
{
    TKivChartQuote store;
    TfrmPrice strip;
    strip.SetQuote(&store);
    strip.resize(1280, 40);
    TQuoteValuePtr v = store.AddNoEvent("1", "005930", 1, 0, 800);
    TQuoteGroup* g = v->Group();
    double price = 88000;
    double volume = 1200000;
    double money = 105600000000;
    int time = 10305500;
    g->SetValue(kQuoteClosePrice, price);
    g->SetValue(kQuotePrePrice, 87000);
    g->SetValue(kQuotePreVolume, 1500000);
    g->SetValue(kQuoteTodayVolume, volume);
    g->SetValue(kQuoteLastTime, time);
    g->SetOpenPrice(87500);
    g->SetHighPrice(88500);
    g->SetLowPrice(87200);
    g->SetMaxPrice(113100);
    g->SetMinPrice(60900);
    strip.Update(g);
    strip.show();
    // Cells drawn per tick.
    long cells = 0;
    const auto draw = strip.grd_Price->OnDrawCell;
    strip.grd_Price->OnDrawCell = [&](QPainter& p, const QRect& r, int row, int col, bool selected) {
        ++cells;
        return draw(p, r, row, col, selected);
    };
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> step(-2, 2);
    std::uniform_int_distribution<int> lot(1, 500);
    int paints = 0;
    int k = 0;
    for (auto _ : state) {
        price = std::clamp(price + 100 * step(rng), 87300.0, 88400.0);
        const int traded = lot(rng);
        volume += traded;
        money += traded * price;
        if (++k % 4 == 0)
            time += 100;
        g->SetValue(kQuoteClosePrice, price);
        g->SetValue(kQuoteDiffPrice, price - 87000);
        g->SetValue(kQuoteRate, (price - 87000) / 870);
        g->SetValue(kQuoteSellPrice, price + 100);
        g->SetValue(kQuoteBuyPrice, price);
        g->SetValue(kQuoteTodayVolume, volume);
        g->SetValue(kQuoteTodayMoney, money);
        g->SetValue(kQuoteLastTime, time);
        strip.Update(g);
        QCoreApplication::sendPostedEvents();
        ++paints;
    }
    state.counters["ticks"] = paints;
    state.counters["cells"] = benchmark::Counter(double(cells) / paints);
}
BENCHMARK(BM_PriceStripTick)->Unit(benchmark::kMicrosecond);

}  // namespace
