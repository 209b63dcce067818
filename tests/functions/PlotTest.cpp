// Plots: the series each style makes, how values reach it bar by bar, the
// style variables, and the range the plots give a pane.
#include <gtest/gtest.h>

#include <vector>

#include "UKivScriptPlot.h"
#include "UKivSetupObject.h"
#include "script_fixture.h"

using namespace kivtest;

namespace {

struct TPoint {
    double X, Y;
    bool operator==(const TPoint&) const = default;
};

std::vector<TPoint> Points(const TPlotItem* plot)
{
    std::vector<TPoint> r;
    const kit::Series* s = plot->ChartSeries();
    for (int i = 0; s && i < s->count(); ++i) r.push_back({s->x(i), s->y(i)});
    return r;
}

class PlotTest : public ::testing::Test {
protected:
    PlotTest() { List.SetParentSeries(&Pane.Parent); }
    TChartParent Pane;
    TPlotList List;
};

TEST_F(PlotTest, ValuesKeepOnePointPerBarFillGapsAndUpdateTheNewest)
{
    TPlotItem* line = List.Add("L", "LINE", 1);
    line->Plot(5, 10);
    line->Plot(8, 12);
    EXPECT_EQ(Points(line), (std::vector<TPoint>{{5, 10}, {6, 12}, {7, 12}, {8, 12}}));
    // An earlier bar updates the newest point.
    line->Plot(3, 9);
    EXPECT_EQ(Points(line), (std::vector<TPoint>{{5, 10}, {6, 12}, {7, 12}, {8, 9}}));

    // Area points sit half a bar to the right, also when a gap is filled.
    TPlotItem* area = List.Add("A", "AREA", 1);
    area->Plot(4, 1);
    area->Plot(6, 2);
    EXPECT_EQ(Points(area), (std::vector<TPoint>{{4.5, 1}, {5.5, 2}, {6.5, 2}}));
}

TEST_F(PlotTest, ColouredValuesAppendPerBarAndRecolourARepeat)
{
    TPlotItem* line = List.Add("L", "LINE", 1);
    line->PlotEx(2, 5, 0x00FF00);
    line->PlotEx(3, 6, 0x0000FF);
    line->PlotEx(3, 7, 0xFF0000);  // the same bar again
    const kit::Series* s = line->ChartSeries();
    ASSERT_EQ(s->count(), 2);
    EXPECT_EQ(s->pointColor(0), 0x00FF00u);
    EXPECT_EQ(s->y(1), 7);
    EXPECT_EQ(s->pointColor(1), 0xFF0000u);
    // A plain value on the same bar again: the point takes the line's colour,
    // as if the bar had been written plain from the start.
    line->Plot(3, 8);
    EXPECT_EQ(s->y(1), 8);
    EXPECT_EQ(s->pointColor(1), kit::clDefault);
    EXPECT_EQ(s->pointColor(0), 0x00FF00u);

    // A coloured area point is compared at its half-bar position.
    TPlotItem* area = List.Add("A", "AREA", 1);
    area->PlotEx(4, 1, 0x00FF00);
    area->PlotEx(4, 2, 0x0000FF);
    EXPECT_EQ(Points(area), (std::vector<TPoint>{{4.5, 2}}));

    // Two-value points: a new bar appends, the same bar updates.
    TPlotItem* range = List.Add("R", "UDVOL", 1);
    range->PlotEx(1, 10, 4, 0x00FF00);
    range->PlotEx(1, 11, 4, 0x0000FF);
    range->PlotEx(2, 12, 4, 0x0000FF);
    EXPECT_EQ(Points(range), (std::vector<TPoint>{{1, 11}, {2, 12}}));
    EXPECT_EQ(range->ChartSeries()->pointColor(0), 0x0000FFu);
}

TEST_F(PlotTest, StyleNamesChooseTheSeriesKind)
{
    struct TCase {
        const char* Style;
        TPlotSeriesClass Class;
    };
    const TCase cases[] = {
        {"LINE", TPlotSeriesClass::LineEx},   {"LINEEX", TPlotSeriesClass::LineEx},
        {"VOLUME", TPlotSeriesClass::Volume}, {"UPDOWN", TPlotSeriesClass::Volume},
        {"CANDLE", TPlotSeriesClass::Candle}, {"AREA", TPlotSeriesClass::Area},
        {"UDAREA", TPlotSeriesClass::Area},   {"BOX", TPlotSeriesClass::Shape},
        {"HIGHLOW", TPlotSeriesClass::HighLow}, {"SELLBUY", TPlotSeriesClass::SellBuy},
        {"SIGNAL", TPlotSeriesClass::Signal}, {"POINT", TPlotSeriesClass::Point},
        {"FASTLINE", TPlotSeriesClass::FastLine}, {"DARVAS", TPlotSeriesClass::Darvas},
        {"UDVOL", TPlotSeriesClass::Bar},     {"line", TPlotSeriesClass::Line},
        {"STAIRS", TPlotSeriesClass::Line},   {"", TPlotSeriesClass::Line},
    };
    for (const TCase& c : cases) EXPECT_EQ(SeriesClassOfStyle(c.Style), c.Class) << c.Style;

    TPlotItem* plot = List.Add("P", "VOLUME", 1);
    const kit::Series* volume = plot->ChartSeries();
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->kind(), kit::SeriesKind::Volume);
    EXPECT_EQ(volume->chart(), &Pane.Widget);
    EXPECT_EQ(volume->vertAxis(), Pane.Axis);
    EXPECT_EQ(volume->title.toStdString(), "P");
    EXPECT_EQ(volume->pen.width, 10);  // the bar width of the chart
    // The same style again keeps the series; another style makes a new one.
    plot->SetSeriesName("VOLUME");
    EXPECT_EQ(plot->ChartSeries(), volume);
    plot->SetSeriesName("CANDLE");
    EXPECT_EQ(plot->ChartSeries()->kind(), kit::SeriesKind::Candle);
    EXPECT_EQ(Pane.Widget.seriesIndex(volume), -1);

    // UPDOWN bars grow from 0.
    auto* updown = dynamic_cast<kit::VolumeSeries*>(List.Add("U", "UPDOWN", 1)->ChartSeries());
    ASSERT_NE(updown, nullptr);
    EXPECT_TRUE(updown->useOrigin);
    EXPECT_EQ(updown->origin, 0);
}

TEST_F(PlotTest, CandleWidthFollowsTheBarWidthAndTheDoubleChartGoesBeneath)
{
    for (auto [w, width] : {std::pair{1, 1}, {2, 1}, {3, 1}, {10, 8}, {20, 18}, {21, 17}, {30, 26}}) {
        Pane.Widget.setTag(w);
        TPlotList list;
        list.SetParentSeries(&Pane.Parent);
        auto* candle = dynamic_cast<kit::CandleSeries*>(list.Add("C", "CANDLE", 1)->ChartSeries());
        ASSERT_NE(candle, nullptr);
        EXPECT_EQ(candle->candleWidth, width) << "bar width " << w;
        EXPECT_EQ(candle->upColor, 0x0000FFu);
        EXPECT_EQ(candle->downColor, 0xFF0000u);
    }
    List.Add("L", "LINE", 1);
    const kit::Series* doubled = List.Add("더블차트", "CANDLE", 1)->ChartSeries();
    EXPECT_EQ(Pane.Widget.seriesIndex(doubled), 0);
    EXPECT_EQ(List.Add("M", "LINE", 1)->ChartName(), "M");
    EXPECT_EQ(Pane.Widget.seriesIndex(doubled), 0);
}

TEST_F(PlotTest, AddFindsByExactNameAndNeedsAParentSeries)
{
    TPlotItem* a = List.Add("Ma", "LINE", 3);
    EXPECT_EQ(List.Add("Ma", "CANDLE", 1), a);
    EXPECT_EQ(a->SeriesName(), "LINE");
    EXPECT_EQ(a->Period(), 3);
    EXPECT_EQ(List.Find("MA"), nullptr);
    EXPECT_EQ(List.Count(), 1);
    EXPECT_EQ(List[1], nullptr);

    TPlotList orphan;
    EXPECT_EQ(orphan.Add("X", "LINE", 1), nullptr);
    EXPECT_EQ(orphan.Count(), 0);
}

TEST_F(PlotTest, FindComparesEveryCharacterOfNamesOfAnyLength)
{
    // Names of every length up to 24, each made twice more with one
    // character changed (first, middle, last): every one is found as itself.
    std::vector<std::string> names;
    for (std::size_t n = 0; n <= 24; ++n) {
        std::string name;
        for (std::size_t i = 0; i < n; ++i) name += static_cast<char>('a' + (i * 7 + n) % 26);
        names.push_back(name);
        for (std::size_t at : {std::size_t(0), n / 2, n - 1}) {
            if (n == 0) break;
            std::string other = name;
            other[at] = '#';
            names.push_back(other);
        }
    }
    std::vector<TPlotItem*> plots;
    for (const std::string& name : names) plots.push_back(List.Add(name, "LINE", 1));
    for (std::size_t k = 0; k < names.size(); ++k) {
        EXPECT_EQ(List.Find(names[k]), plots[k]) << '"' << names[k] << '"';
        std::string longer = names[k] + "x";
        EXPECT_NE(List.Find(longer), plots[k]);
    }
}

TEST_F(PlotTest, StyleVariablesApplyToTheirSeriesKindsOnly)
{
    TPlotItem* line = List.Add("L", "LINE", 1);
    TPlotItem* candle = List.Add("C", "CANDLE", 1);
    TPlotItem* volume = List.Add("V", "VOLUME", 1);
    line->SetProp("color", TSetupValue(0x00FF00));
    line->SetProp("LineWidth", TSetupValue(2.5));  // halves to the even neighbour
    line->SetProp("LINESTYLE", TSetupValue(2));
    line->SetProp("TRANSPARENT", TSetupValue(40));
    line->SetProp("COLOR_UP", TSetupValue(0x123456));  // not a candle: nothing
    line->SetProp("NOSUCH", TSetupValue(1));
    EXPECT_EQ(line->ChartSeries()->color, 0x00FF00u);
    EXPECT_EQ(line->ChartSeries()->pen.width, 2);
    EXPECT_EQ(line->ChartSeries()->pen.style, kit::PenStyle::Dash);
    EXPECT_EQ(line->ChartSeries()->transparency(), 40);

    candle->SetProp("COLOR_UP", TSetupValue(0x123456));
    candle->SetProp("COLOR_DOWN", TSetupValue(0x654321));
    auto* c = dynamic_cast<kit::CandleSeries*>(candle->ChartSeries());
    EXPECT_EQ(c->upColor, 0x123456u);
    EXPECT_EQ(c->downColor, 0x654321u);

    volume->SetProp("TRANSPARENT", TSetupValue(40));  // volumes take no transparency
    EXPECT_EQ(volume->ChartSeries()->transparency(), 0);
    volume->SetProp("LINESTYLE", TSetupValue(9));
    EXPECT_EQ(volume->ChartSeries()->pen.style, kit::PenStyle::Solid);

    line->SetProp("PERIOD", TSetupValue(0));
    EXPECT_EQ(line->Period(), 1);
    line->SetProp("PERIOD", TSetupValue(20));
    EXPECT_EQ(line->Period(), 20);
}

// Three parent bars; a full line, a line one bar short, a candle plot.
TEST_F(PlotTest, RangeAlignsPlotsToTheNewestBar)
{
    for (int i = 0; i < 3; ++i) Pane.Parent.addXY(i, 0);
    TPlotItem* full = List.Add("F", "LINE", 1);
    for (int i = 0; i < 3; ++i) full->Plot(i, 10 + i);  // 10 11 12
    TPlotItem* shorter = List.Add("S", "LINE", 1);
    shorter->Plot(1, 50);
    shorter->Plot(2, 5);

    int minPos = -1, maxPos = -1;
    double minValue = 1e300, maxValue = -1e300;
    List.FindYMinMax(0, 2, minPos, maxPos, minValue, maxValue);
    // Position p reads index p + count - parentCount - 1: the full line's
    // newest value (12 at index 2) is never read, and the short line's 50 is
    // read at p = 2 (index 1); positions are reported as p + 1.
    EXPECT_EQ(maxValue, 50);
    EXPECT_EQ(maxPos, 3);
    EXPECT_EQ(minValue, 10);
    EXPECT_EQ(minPos, 2);

    // Inactive series do not count.
    shorter->ChartSeries()->setActive(false);
    minValue = 1e300, maxValue = -1e300;
    List.FindYMinMax(0, 2, minPos, maxPos, minValue, maxValue);
    EXPECT_EQ(maxValue, 11);
}

TEST_F(PlotTest, ClearDataEmptiesEveryPlot)
{
    TPlotItem* a = List.Add("A", "LINE", 1);
    TPlotItem* b = List.Add("B", "VOLUME", 1);
    a->Plot(1, 1);
    b->Plot(1, 1);
    List.ClearData();
    EXPECT_EQ(a->ChartSeries()->count(), 0);
    EXPECT_EQ(b->ChartSeries()->count(), 0);
}

}  // namespace
