// Every class of the catalogue (indicators, price sub-lines and signal
// systems), one after another,
// on a series of daily bars: a full execution (ns per bar) and one real-time
// tick re-executing the last bar (ns per tick; the cost must not grow with the
// history), each reported with the class name as its label; and one tick
// through all of them together.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "UKivChartQuote.h"
#include "UKivChartRegistry.h"
#include "UKivFuncInter.h"
#include "UKivSetupItem.h"
#include "bench_func_output.h"

namespace {

// The pane entry of a benchmarked function: its catalogue item and store.
class TBenchParent : public TFunctionParent {
public:
    TSetupChartItem* Item = nullptr;
    TKivChartQuote* Store = nullptr;
    int Points = 0;

    void ClearPoints() override { Points = 0; }
    void AddPoint(double, double) override { ++Points; }
    int PointCount() const override { return Points; }
    TSetupChartItem* SetupItem() const override { return Item; }
    TKivChartQuote* Quote() const override { return Store; }
    void SetVertRange(double, double) override {}
    bool AxisRanges(double&, double&, double&) const override { return false; }
    void SignalSound(int, int) override {}
};

class TBenchLink : public TQuoteChartLink {
public:
    void QuoteSettingsChanged() override {}
};

// Every class, indicators and sub-lines first, then the signal
// systems.
std::vector<TFunctionClass> BuiltIndicators()
{
    std::vector<TFunctionClass> classes;
    for (TChartType list : {ctChart, ctSignal})
        for (const TChartRegistration& r : ChartRegistrations())
            if (r.List == list) classes.push_back(r.FuncClass);
    return classes;
}

// The list a class is registered on.
TChartType ListOf(TFunctionClass Class)
{
    for (const TChartRegistration& r : ChartRegistrations())
        if (r.FuncClass == Class) return r.List;
    return ctChart;
}

// A series of Bars daily bars (a seeded walk) with the given classes on it,
// each made from its catalogue entry with its default parameters. The walk
// is drawn from the last bar backwards and the dates end on the same day, so
// that every length ends in the same bars: a tick then meets the same recent
// prices and the same place in the month at every length, and only the
// length of the history differs.
struct TCatalogueRun {
    TKivChartQuote Store;
    TBenchLink Link;
    TQuoteValuePtr Series;
    TSetupChartItems List{nullptr, ctChart, 1};
    TSetupChartItems Signals{nullptr, ctSignal, 1};
    std::vector<std::unique_ptr<TBenchParent>> Parents;
    std::vector<std::unique_ptr<TObjectFunction>> Funcs;
    std::vector<TFunctionClass> Classes;  // the class of each function

    TCatalogueRun(int Bars, const std::vector<TFunctionClass>& Classes)
    {
        Series = Store.AddNoEvent("1", "005930", 1, 0, 0);
        Series->AddChart(&Link);
        struct TBar {
            double O, H, L, C, V;
        };
        std::vector<TBar> bars(static_cast<size_t>(Bars));
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> move(-30, 30), wick(0, 15), volume(100, 5000);
        double close = 10000;
        for (int i = Bars - 1; i >= 0; --i) {
            const double open = std::max(100.0, close - move(rng));
            const double high = std::max(open, close) + wick(rng);
            const double low = std::max(1.0, std::min(open, close) - wick(rng));
            bars[size_t(i)] = {open, high, low, close, double(volume(rng))};
            close = open;
        }
        constexpr int kLastDay = 199999;  // day number of the last bar, 28 days a month
        for (int i = 0; i < Bars; ++i) {
            const int day = kLastDay - (Bars - 1 - i);
            char date[16];
            std::snprintf(date, sizeof date, "%04d%02d%02d", 1500 + day / 336, 1 + (day / 28) % 12, 1 + day % 28);
            const TBar& b = bars[size_t(i)];
            Series->AddOHLC(date, "00000000", b.O, b.H, b.L, b.C, b.V, b.V * b.C, 0);
        }
        for (TFunctionClass c : Classes) {
            TSetupChartItem* item = (ListOf(c) == ctSignal ? Signals : List).Add(c);
            TChartFunction* created = CreateFunction(c);
            auto* func = dynamic_cast<TObjectFunction*>(created);
            if (!func) {
                delete created;
                continue;
            }
            auto parent = std::make_unique<TBenchParent>();
            parent->Item = item;
            parent->Store = &Store;
            item->Func = func;
            func->SetQuote(&Store);
            func->SetScript(std::make_unique<kivbench::TBenchOutput>());
            func->SetQuoteValue(Series);
            func->SetParent(parent.get());
            func->Initialize();
            Parents.push_back(std::move(parent));
            Funcs.emplace_back(func);
            this->Classes.push_back(c);
        }
    }
    ~TCatalogueRun() { Funcs.clear(); }

    // The functions of the run made from Class (all of them when null).
    std::vector<TObjectFunction*> Of(TFunctionClass Class) const
    {
        std::vector<TObjectFunction*> funcs;
        for (size_t i = 0; i < Funcs.size(); ++i)
            if (!Class || Classes[i] == Class) funcs.push_back(Funcs[i].get());
        return funcs;
    }

    // One tick: the last bar's close moves, the functions execute it again.
    void Tick(const std::vector<TObjectFunction*>& Ticked, double& Price, double& Volume)
    {
        const int last = Series->Count() - 1;
        Price += (static_cast<int>(Volume) % 7) - 3;
        Volume += 1;
        Series->Update(Series->Date().back(), "00000000", Price, Volume, 0, 0);
        for (TObjectFunction* f : Ticked) f->Execute(last);
    }
};

// Every built class on one series of the given length, made when a benchmark
// first asks for that length and kept for the next ones: the classes share
// the full execution that brings them to the last bar, so a pass over all
// benchmarks executes the long history once. Benchmarks of one length are
// registered together, so each length is made once.
TCatalogueRun* SharedRun = nullptr;

TCatalogueRun& RunOf(int Bars)
{
    if (!SharedRun || SharedRun->Series->Count() != Bars) {
        delete SharedRun;
        SharedRun = new TCatalogueRun(Bars, BuiltIndicators());
    }
    return *SharedRun;
}

void ReleaseRun(const benchmark::State&)
{
    delete SharedRun;
    SharedRun = nullptr;
}

void CatalogueFull(benchmark::State& state, TFunctionClass Class)
{
    const std::vector<TObjectFunction*> funcs = RunOf(static_cast<int>(state.range(0))).Of(Class);
    state.SetLabel(Class->ClassName);
    for (auto _ : state)
        for (TObjectFunction* f : funcs) f->Reset();
    // Seconds per bar (shown with its prefix, as 12.3ns).
    state.counters["s_per_bar"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Ticks of Class's function (of every function when Class is null).
void CatalogueTick(benchmark::State& state, TFunctionClass Class)
{
    TCatalogueRun& run = RunOf(static_cast<int>(state.range(0)));
    const std::vector<TObjectFunction*> funcs = run.Of(Class);
    state.SetLabel(Class ? std::string(Class->ClassName) : std::string("all built classes"));
    double price = run.Series->Close()->GetValue(run.Series->Count() - 1), volume = 1000;
    for (auto _ : state) run.Tick(funcs, price, volume);
    state.SetItemsProcessed(state.iterations());
}

const bool kRegistered = [] {
    const std::vector<TFunctionClass> classes = BuiltIndicators();
    // Named by class too, so that --benchmark_filter can pick classes.
    const auto name = [](const char* Bench, TFunctionClass c) { return std::string(Bench) + "/" + c->ClassName; };
    for (TFunctionClass c : classes)
        benchmark::RegisterBenchmark(name("BM_CatalogueFull", c).c_str(), CatalogueFull, c)
            ->Arg(10000)
            ->Unit(benchmark::kMicrosecond);
    for (int bars : {10000, 100000})
        for (TFunctionClass c : classes)
            benchmark::RegisterBenchmark(name("BM_CatalogueTick", c).c_str(), CatalogueTick, c)->Arg(bars);
    benchmark::RegisterBenchmark("BM_CatalogueTick", CatalogueTick, TFunctionClass(nullptr))
        ->Arg(100000)
        ->Unit(benchmark::kMicrosecond)
        ->Teardown(ReleaseRun);
    return true;
}();

}  // namespace
