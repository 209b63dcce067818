// The one-way lines "원웨이" and "해선원웨이": the line's price and colour on
// hand-worked fixtures, the price it keeps while its average lacks history,
// the text at the top right of the price pane, and the charts they accept.
#include <gtest/gtest.h>

#include "UKivChartRegistry.h"
#include "UKivSignalOneWay.h"
#include "recording_canvas.h"
#include "signal_driver.h"

using namespace sigtest;
using kivtest::TRecordingOutput;

namespace {

constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000;

const TRecordingOutput::TBase* Line(const TDriven& d, const std::string& Name)
{
    auto it = d.Run->Output->Bases.find(Name);
    return it == d.Run->Output->Bases.end() ? nullptr : &it->second;
}

// A new bar at Close on the day after the last bar (same time).
void NextBar(TDriven& d, double Close, const std::string& Date)
{
    TBar t;
    t.Date = Date;
    t.Time = d.Series->Time()[d.Series->Count() - 1];
    t.C = Close;
    t.V = 100;
    d.Tick(t, true);
}

}  // namespace

// Day chart: the 5-bar average of the closes; red with the close below it,
// blue above it, the colour kept with the close on it; no line while the
// average lacks history.
TEST(OneWaySignal, FiveBarAverageAndItsColourOnADayChart)
{
    // Six closes of 10: the average at bar 5 still lacks history.
    TDriven d = Drive(&kivclass::TOneWaySignal, CloseBars(Flat(6, 10), 1), 1, 0);
    EXPECT_EQ(Line(d, "원웨이"), nullptr);
    struct Step { double close; double line; TColor color; };
    const Step steps[] = {
        {20, 12, kBlue},    // (10 x 4 + 20) / 5, close above
        {8, 11.6, kRed},    // (10 x 3 + 20 + 8) / 5, close below
        {12, 12, kRed},     // (10 + 10 + 20 + 8 + 12) / 5 = 12: on the line, colour kept
        {12.5, 12.5, kRed}, // (10 + 20 + 8 + 12 + 12.5) / 5: on it again
    };
    const char* dates[] = {"20230110", "20230111", "20230112", "20230113"};
    for (size_t k = 0; k < std::size(steps); ++k) {
        NextBar(d, steps[k].close, dates[k]);
        ASSERT_NE(Line(d, "원웨이"), nullptr) << k;
        EXPECT_DOUBLE_EQ(Line(d, "원웨이")->Value, steps[k].line) << k;
        EXPECT_EQ(Line(d, "원웨이")->Color, steps[k].color) << k;
    }
    // No marks at all.
    EXPECT_TRUE(d.Marks().empty());
}

// Minute chart: the average of the last five daily closes, today's close
// included; with six days or fewer the line keeps its price (none yet).
TEST(OneWaySignal, FiveDayAverageOnAMinuteChart)
{
    // 30-minute bars, 13 a day; day k closes at 100 + 10 k.
    std::vector<double> closes;
    for (int day = 0; day < 7; ++day)
        for (int bar = 0; bar < 13; ++bar) closes.push_back(100 + 10 * day + (bar == 12 ? 0 : -5));
    const auto bars = CloseBars(closes, 5, 30);
    TDriven six = Drive(&kivclass::TOneWaySignal, {bars.begin(), bars.end() - 13}, 5, 30);
    EXPECT_EQ(Line(six, "원웨이"), nullptr);
    // The seventh day's first bar closes at 155: days 2..6 = 120, 130, 140,
    // 150, 155 -> 139.
    TDriven seven = Drive(&kivclass::TOneWaySignal, {bars.begin(), bars.end() - 12}, 5, 30);
    ASSERT_NE(Line(seven, "원웨이"), nullptr);
    EXPECT_DOUBLE_EQ(Line(seven, "원웨이")->Value, 139);
    EXPECT_EQ(Line(seven, "원웨이")->Color, kBlue);
    // Its last bar closes at 160: 140.
    TDriven full = Drive(&kivclass::TOneWaySignal, bars, 5, 30);
    EXPECT_DOUBLE_EQ(Line(full, "원웨이")->Value, 140);
}

// "해선원웨이": the 4-bar average ending at the bar on day charts, on its
// first execution and on every update of the bar alike; the 230-bar average
// on minute charts.
TEST(OverOneWaySignal, FourBarAverageOnDaysAndTwoHundredThirtyOnMinutes)
{
    TDriven d = Drive(&kivclass::TOverOneWaySignal, CloseBars({10, 10, 10, 10, 10, 20}, 1), 1, 0);
    ASSERT_NE(Line(d, "해선원웨이"), nullptr);
    EXPECT_DOUBLE_EQ(Line(d, "해선원웨이")->Value, 12.5);  // bars 2..5
    TBar t;
    t.Date = d.Series->Date().back();
    t.Time = d.Series->Time().back();
    t.C = 14;
    t.V = 100;
    d.Tick(t, false);
    EXPECT_DOUBLE_EQ(Line(d, "해선원웨이")->Value, 11);  // (10 x 3 + 14) / 4
    EXPECT_EQ(Line(d, "해선원웨이")->Color, kBlue);

    std::vector<double> closes(232, 100);
    closes.back() = 77;
    TDriven m = Drive(&kivclass::TOverOneWaySignal, CloseBars(closes, 5, 5), 5, 5);
    EXPECT_DOUBLE_EQ(Line(m, "해선원웨이")->Value, 99.9);  // 229 x 100 + 77 over 230
    EXPECT_EQ(Line(m, "해선원웨이")->Color, kRed);
    TDriven few = Drive(&kivclass::TOverOneWaySignal, CloseBars(Flat(231, 100), 5, 5), 5, 5);
    EXPECT_EQ(Line(few, "해선원웨이"), nullptr);
}

// The text "1Way:<price>(<distance>)" in the line's colour, 5 pixels left
// of the pane's top-right corner, which moves to the text's left edge; none
// before a price exists.
TEST(OneWaySignal, PriceAndDistanceAtTheTopRight)
{
    TDriven none = Drive(&kivclass::TOneWaySignal, CloseBars(Flat(6, 10), 1), 1, 0);
    kivtest::TRecordingCanvas empty;
    EXPECT_EQ(kivtest::DrawCorner(*none.Run, empty), QPoint(700, 10));
    EXPECT_TRUE(empty.Texts.empty());

    TDriven d = Drive(&kivclass::TOneWaySignal, CloseBars({12000, 12000, 12000, 12000, 12000, 12000, 12345}, 1), 1, 0);
    kivtest::TRecordingCanvas canvas;
    const QPoint corner = kivtest::DrawCorner(*d.Run, canvas);
    // (12000 x 4 + 12345) / 5 = 12069, 276 below the close.
    const std::string text = "1Way:12,069.00(-276.00)";
    ASSERT_EQ(canvas.Texts.size(), 1u);
    EXPECT_EQ(canvas.Texts[0].Text, text);
    EXPECT_EQ(canvas.Texts[0].Color, kBlue);
    EXPECT_EQ(canvas.Texts[0].X, 700 - 5 - 7 * static_cast<int>(text.size()));
    EXPECT_EQ(canvas.Texts[0].Y, 10);
    EXPECT_EQ(corner.x(), canvas.Texts[0].X);
}

// Day charts and 30-minute charts only; the refusal text carries a
// replacement character between two blanks.
TEST(OneWaySignal, AcceptsDayAndThirtyMinuteCharts)
{
    TKivChartQuote store;
    const TQuoteValuePtr series = kivtest::MakeSeries(store, CloseBars(Flat(3), 1), 1, 0);
    for (TFunctionClass aClass : {&kivclass::TOneWaySignal, &kivclass::TOverOneWaySignal}) {
        EXPECT_TRUE(CheckStrategy(aClass, series.get(), 1, 0));
        EXPECT_TRUE(CheckStrategy(aClass, series.get(), 5, 30));
        const std::pair<int, int> refused[] = {{5, 10}, {6, 1}, {2, 0}};
        for (auto [period, step] : refused) {
            std::string refusal;
            EXPECT_FALSE(CheckStrategy(aClass, series.get(), period, step, &refusal)) << period << "/" << step;
            EXPECT_EQ(refusal, "일봉또는 30분봉에서만 \xEF\xBF\xBD 사용 가능합니다.");
        }
        EXPECT_FALSE(CheckStrategy(aClass, nullptr, 1, 0));
    }
}
