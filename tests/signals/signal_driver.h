#pragma once
// A tick driver for signal systems: builds the bars of a fixture, runs a
// system over the first bars as history (its Reset pass), replays the rest
// tick by tick as the chart's real-time path does, and records the marks
// left on the price pane and at which bar each sound was asked for.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "func_harness.h"

namespace sigtest {

using kivtest::TBar;

// One mark on the price pane.
struct TMarkRow {
    std::string Name;
    int Bar = 0;
    int Kind = 0;  // 1 sell, 2 buy
    int Image = 0;
    std::string Label;
    bool operator==(const TMarkRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& s, const TMarkRow& m)
{
    return s << "{" << m.Name << " @" << m.Bar << (m.Kind == 2 ? " buy" : m.Kind == 1 ? " sell" : " ?") << " image "
             << m.Image << " '" << m.Label << "'}";
}

inline TMarkRow BuyAt(int Bar, std::string Name, std::string Label, int Image = 0)
{
    return {std::move(Name), Bar, 2, Image, std::move(Label)};
}
inline TMarkRow SellAt(int Bar, std::string Name, std::string Label, int Image = 0)
{
    return {std::move(Name), Bar, 1, Image, std::move(Label)};
}

// The marks a run left, in bar order (then name, then kind).
inline std::vector<TMarkRow> Marks(const kivtest::TFunctionRun& Run)
{
    std::vector<TMarkRow> rows;
    for (const auto& [key, m] : Run.Output->Marks)
        rows.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), m.Image, m.Mark});
    std::sort(rows.begin(), rows.end(), [](const TMarkRow& a, const TMarkRow& b) {
        return std::tie(a.Bar, a.Name, a.Kind) < std::tie(b.Bar, b.Name, b.Kind);
    });
    return rows;
}

// Bars with the given closes, each opening at the previous close with a
// one-point wick, on the dates and times of a chart of that period and step
// (tick bars: 7 seconds apart from 09:00:07).
inline std::vector<TBar> CloseBars(const std::vector<double>& Closes, int Period, int Step = 1)
{
    std::vector<TBar> bars = kivtest::Closes(Closes, Period);
    if (Step != 1) {
        // The stamps of a chart of that step.
        const std::vector<TBar> stamps = kivtest::RandomWalk(3, static_cast<int>(Closes.size()), Period, Step);
        for (size_t i = 0; i < bars.size(); ++i) bars[i].Date = stamps[i].Date, bars[i].Time = stamps[i].Time;
    }
    return bars;
}

// Bars with the given opens and closes (wicks one point out), on the dates
// and times of a chart of that period and step.
inline std::vector<TBar> OpenCloseBars(const std::vector<std::pair<double, double>>& OC, int Period, int Step = 1)
{
    std::vector<TBar> bars = kivtest::RandomWalk(5, static_cast<int>(OC.size()), Period, Step);
    for (size_t i = 0; i < OC.size(); ++i) {
        bars[i].O = OC[i].first;
        bars[i].C = OC[i].second;
        bars[i].H = std::max(bars[i].O, bars[i].C) + 1;
        bars[i].L = std::min(bars[i].O, bars[i].C) - 1;
        bars[i].V = 100;
    }
    return bars;
}

// Count closes of Price.
inline std::vector<double> Flat(int Count, double Price = 1000) { return std::vector<double>(Count, Price); }
inline std::vector<double> operator+(std::vector<double> A, const std::vector<double>& B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// Tick bars at night: date Date from time Start (HHMMSS) on, Step seconds
// apart, with the given closes (open at the previous close).
inline std::vector<TBar> NightBars(const std::vector<double>& Closes, const std::string& Date = "20240102",
                                   int Start = 50000, int Step = 7)
{
    std::vector<TBar> bars;
    int seconds = (Start / 10000) * 3600 + (Start / 100 % 100) * 60 + Start % 100;
    double previous = Closes.front();
    for (double c : Closes) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d%02d%02d00", seconds / 3600, seconds / 60 % 60, seconds % 60);
        TBar b;
        b.Date = Date;
        b.Time = time;
        b.O = previous;
        b.C = c;
        b.H = std::max(b.O, b.C) + 1;
        b.L = std::min(b.O, b.C) - 1;
        b.V = 100;
        previous = c;
        bars.push_back(b);
        seconds += Step;
    }
    return bars;
}

// A system running on a chart of its bars, in a store of its own.
struct TDriven {
    std::unique_ptr<TKivChartQuote> Store = std::make_unique<TKivChartQuote>();
    TQuoteValuePtr Series;
    std::unique_ptr<kivtest::TFunctionRun> Run;
    // Per sound asked for: the bar being executed, the kind (1 sell, 2 buy).
    std::vector<std::pair<int, int>> Sounds;

    std::vector<TMarkRow> Marks() const { return sigtest::Marks(*Run); }
    // One real-time tick: a new bar (NewBar) or an update of the last one.
    void Tick(const TBar& t, bool NewBar)
    {
        kivtest::Tick(Series, {Run.get()}, t, NewBar);
        Collect();
    }
    void Collect()
    {
        const auto& heard = Run->Parent.Sounds;
        while (Sounds.size() < heard.size())
            Sounds.emplace_back(Series->Count() - 1, heard[Sounds.size()].first);
    }
};

// Runs aClass in mode Mode over all but the last Live bars (history), then
// replays the Live bars tick by tick (open, nearer extreme, other extreme,
// close).
inline TDriven Drive(TFunctionClass aClass, const std::vector<TBar>& Bars, int Period,
                     int Step, int Mode = 0, int Live = 0)
{
    TDriven d;
    const std::vector<TBar> head(Bars.begin(), Bars.end() - Live);
    d.Series = kivtest::MakeSeries(*d.Store, head, Period, Step);
    d.Run = kivtest::StartFunction(aClass, *d.Store, d.Series, [Mode](TSetupChartItem& Item) { Item.SetMode(Mode); });
    d.Collect();
    for (auto it = Bars.end() - Live; it != Bars.end(); ++it) {
        const std::vector<TBar> ticks = kivtest::TicksOf(*it);
        for (size_t k = 0; k < ticks.size(); ++k) d.Tick(ticks[k], k == 0);
    }
    return d;
}

}  // namespace sigtest
