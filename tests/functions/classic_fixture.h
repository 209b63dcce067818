#pragma once
// Small hand-made bar series for the classic indicators' tests: bars given
// as open, high, low, close and volume on weekdays, a function run over them
// with chosen parameters, and the recorded values read back by plot and bar.
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UKivChartRegistry.h"
#include "func_harness.h"

namespace classictest {

struct TOhlcv {
    double O, H, L, C, V;
};

// Day bars with the given prices (dates from the harness' walk).
inline std::vector<kivtest::TBar> Bars(const std::vector<TOhlcv>& Prices, int Period = 1, int Step = 0)
{
    std::vector<kivtest::TBar> bars = kivtest::RandomWalk(5, static_cast<int>(Prices.size()), Period, Step);
    for (size_t i = 0; i < Prices.size(); ++i) {
        const TOhlcv& p = Prices[i];
        bars[i].O = p.O, bars[i].H = p.H, bars[i].L = p.L, bars[i].C = p.C, bars[i].V = p.V;
    }
    return bars;
}

// Bars whose open, high, low and close are all the given price.
inline std::vector<kivtest::TBar> Flat(const std::vector<double>& Prices, double Volume = 100)
{
    std::vector<TOhlcv> p;
    for (double c : Prices) p.push_back({c, c, c, c, Volume});
    return Bars(p);
}

// A function of a class run over bars, with integer parameters set by name.
struct TRun {
    TKivChartQuote Store;
    TQuoteValuePtr Series;
    std::unique_ptr<kivtest::TFunctionRun> Run;

    TRun(TFunctionClass Class, const std::vector<kivtest::TBar>& Bars, const std::map<std::string, int>& Vars = {},
         int Period = 1, int Step = 0)
    {
        Series = kivtest::MakeSeries(Store, Bars, Period, Step);
        Run = kivtest::StartFunction(Class, Store, Series, [&](TSetupChartItem& Item) {
            for (const auto& [name, value] : Vars) Item.Vars.Find(name)->SetAsInteger(value);
        });
    }
    ~TRun() { Run.reset(); }

    const std::map<double, std::vector<double>>& Points(const std::string& Plot) const
    {
        static const std::map<double, std::vector<double>> none;
        auto p = Run->Output->Plots.find(Plot);
        return p == Run->Output->Plots.end() ? none : p->second;
    }
    bool Has(const std::string& Plot, int Bar) const { return Points(Plot).count(Bar) != 0; }
    // The value at a bar; NaN when the bar has none.
    double At(const std::string& Plot, int Bar) const
    {
        auto& p = Points(Plot);
        auto it = p.find(Bar);
        return it == p.end() ? std::numeric_limits<double>::quiet_NaN() : it->second[0];
    }
    // The colour of an up/down point; -1 when the bar has none.
    int ColorAt(const std::string& Plot, int Bar) const
    {
        auto& p = Points(Plot);
        auto it = p.find(Bar);
        return it == p.end() || it->second.size() < 2 ? -1 : static_cast<int>(it->second[1]);
    }
    // The first bar with a value; -1 when none.
    int First(const std::string& Plot) const
    {
        auto& p = Points(Plot);
        return p.empty() ? -1 : static_cast<int>(p.begin()->first);
    }
    int Count(const std::string& Plot) const { return static_cast<int>(Points(Plot).size()); }
};

// One row of a first-bar table: the class with parameters, a plot, and the
// first bar that plot gets a value on.
struct TFirstBar {
    TFunctionClass Class;
    std::map<std::string, int> Vars;
    const char* Plot;
    int First;
};

inline void ExpectFirstBars(const std::vector<TFirstBar>& Cases, const std::vector<kivtest::TBar>& Bars)
{
    for (const TFirstBar& c : Cases) {
        TRun run(c.Class, Bars, c.Vars);
        EXPECT_EQ(run.First(c.Plot), c.First) << c.Class->ClassName << " " << c.Plot;
    }
}

}  // namespace classictest
