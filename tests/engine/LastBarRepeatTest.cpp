// Ticks of the last bar against a full recalculation: whatever an earlier
// tick of the bar wrote and a later tick no longer writes must be gone, as it
// would be had the bar been computed once from its final prices.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "UKivScriptObject.h"
#include "chart_picture.h"

namespace {

using kivtest::TBar;
using kivtest::TChartPicture;

// Every value point of every plot of the item: "plot: x=y; ...".
std::string PlotPoints(TSubChartItem* Item)
{
    std::ostringstream out;
    auto* script = dynamic_cast<TKivScriptObject*>(Item->Func()->Script());
    if (script == nullptr) return "no output";
    const TPlotList& plots = script->PlotList();
    for (int i = 0; i < plots.Count(); ++i) {
        const kit::Series* s = plots[i]->ChartSeries();
        out << plots[i]->ChartName() << ":";
        for (int k = 0; s && k < s->count(); ++k) out << ' ' << s->x(k) << '=' << s->y(k);
        out << '\n';
    }
    return out.str();
}

// Thirty days that each close higher than the day before, but day Falls.
std::vector<TBar> RisingDays(size_t Falls)
{
    std::vector<TBar> bars = kivtest::RandomWalk(7, 30);
    for (size_t i = 0; i < bars.size(); ++i) {
        TBar& b = bars[i];
        b.O = 10000 + 100.0 * double(i);
        b.C = b.O + 50;
        b.H = b.C + 20;
        b.L = b.O - 20;
        b.V = 1000;
    }
    bars[Falls].C = bars[Falls - 1].C - 100;
    bars[Falls].L = bars[Falls].C - 20;
    return bars;
}

TEST(LastBarRepeat, AValueAnEarlierTickGaveIsTakenBackWhenALaterTickGivesNone)
{
    // The volume ratio (volume of rising over falling days over 20 days)
    // has no value while no day of its window fell: with day 5 falling, days
    // 21-24 have one. The last day (29) gets one while a tick puts it below
    // the day before, the days since 24 filled up to it as a line is, and
    // loses them when the next tick lifts it.
    TChartPicture p(RisingDays(5), 800, 500);
    TSubChartItem* ratio = p.Add("Volume Ratio");
    ASSERT_NE(ratio, nullptr);
    p.Update();
    const TQuoteValuePtr& s = p.Series;
    const std::string date = s->Date().back(), time = s->Time().back();
    const double before = p.Bars[p.Bars.size() - 2].C;
    const int last = s->Count() - 1;
    auto* plot = dynamic_cast<TKivScriptObject*>(ratio->Func()->Script())->PlotList().Find("VOLUMRTO");
    ASSERT_NE(plot, nullptr);
    const kit::Series* line = plot->ChartSeries();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->count(), 4);
    EXPECT_DOUBLE_EQ(line->x(3), 24);

    s->UpdatePrice(date, time, before - 100, 1500, 0, 0);
    p.Chart.ChartLastUpdate(s->Key(), {});
    ASSERT_EQ(line->count(), 9) << "the falling tick gives the last day a value";
    EXPECT_DOUBLE_EQ(line->x(8), last);

    // A tick that changes the value gives it to the filled days too.
    s->UpdatePrice(date, time, before - 200, 3000, 0, 0);
    p.Chart.ChartLastUpdate(s->Key(), {});
    std::string afterTicks = PlotPoints(ratio);
    p.Chart.ChartUpdate(s->Key(), {});
    EXPECT_EQ(afterTicks, PlotPoints(ratio)) << "ticks and a full recalculation agree";
    EXPECT_DOUBLE_EQ(line->y(4), line->y(8));

    s->UpdatePrice(date, time, before + 100, 3500, 0, 0);
    p.Chart.ChartLastUpdate(s->Key(), {});
    EXPECT_EQ(line->count(), 4) << "the rising tick takes it back";
    afterTicks = PlotPoints(ratio);
    p.Chart.ChartUpdate(s->Key(), {});
    EXPECT_EQ(afterTicks, PlotPoints(ratio)) << "ticks and a full recalculation agree";
}

} // namespace
