// The investor net-buying indicators on hand-made columns: the daily bar per
// investor group, the intraday lines along their own time axis, and the
// column subscriptions they hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UKivChartRegistry.h"
#include "func_harness.h"

using namespace kivtest;

namespace {

// Daily investor columns "DFV"/"DIV" for the given bars (by date).
void AddDaily(const TQuoteValuePtr& Series, const std::vector<TBar>& Bars, const std::vector<std::string>& Fields,
              const std::vector<std::vector<double>>& Rows)
{
    for (size_t i = 0; i < Rows.size(); ++i) Series->AddValue(Bars[i].Date, "00000000", Fields, Rows[i]);
}

struct TTickRow {
    std::string Time;
    double Foreign, Institution, Person;
    std::string Date = "20240611";
};

// The one-tick series of a code with its intraday investor columns, one row
// per entry; Fields may leave a column out.
TQuoteValuePtr TickSeries(TKivChartQuote& Store, const std::string& Market, const std::string& Code,
                          const std::vector<TTickRow>& Rows,
                          const std::vector<std::string>& Fields = {"TFV", "TIV", "TPV"})
{
    TQuoteValuePtr ticks = Store.AddNoEvent(Market, Code, 0, 0, 0);
    ticks->AddChart(&FixtureChart);
    for (const TTickRow& r : Rows) {
        std::vector<double> values;
        for (const std::string& f : Fields) values.push_back(f == "TFV" ? r.Foreign : f == "TIV" ? r.Institution : r.Person);
        ticks->AddValue(r.Date, r.Time, Fields, values);
    }
    return ticks;
}

const std::vector<TTickRow> kMorning = {
    {"09000000", 10, -5, -5},   {"09300000", 20, -10, -10}, {"09595900", 30, -40, 10},
    {"10020000", 25, -45, 20},  {"10300000", 5, -30, 25},   {"11000100", -15, 0, 15},
};

}  // namespace

TEST(TraderDay, NetBuyingPerModeAndMissingColumns)
{
    struct Case {
        int Mode;
        std::vector<std::string> Fields;
        bool Drawn;
        double Value;  // at the last bar
        TColor Color;
    } cases[] = {
        {0, {"DFV", "DIV"}, true, -100, 0xFF0000},  // -300 + 200: a blue bar
        {1, {"DFV", "DIV"}, true, -300, 0xFF0000},
        {2, {"DFV", "DIV"}, true, 200, 0x0000FF},
        {0, {"DFV"}, false, 0, 0},                  // institutions missing
        {1, {"DFV"}, true, -300, 0xFF0000},
        {2, {"DFV"}, false, 0, 0},
    };
    for (const Case& c : cases) {
        TKivChartQuote store;
        const std::vector<TBar> bars = RandomWalk(3, 5);
        const TQuoteValuePtr series = MakeSeries(store, bars, 1);
        std::vector<std::vector<double>> rows = {{50, 10}, {0, 0}, {-20, 30}, {70, -80}, {-300, 200}};
        if (c.Fields.size() == 1)
            for (auto& r : rows) r.resize(1);
        AddDaily(series, bars, c.Fields, rows);
        auto run = StartFunction(&kivclass::TTraderDayFunction, store, series,
                                 [&](TSetupChartItem& item) { item.SetMode(c.Mode); });
        const auto& points = run->Output->Plots["일별순매수"];
        SCOPED_TRACE("mode " + std::to_string(c.Mode) + " fields " + std::to_string(c.Fields.size()));
        if (!c.Drawn) {
            EXPECT_TRUE(points.empty());
            continue;
        }
        ASSERT_EQ(points.size(), 5u);
        EXPECT_EQ(points.at(4), (std::vector<double>{c.Value, double(c.Color)}));
    }
}

TEST(TraderDay, ReadsTheDailySeriesByDateWhateverTheChart)
{
    // The investor columns cover only the last three days of five; a weekly
    // chart of the code still runs over the daily rows and never asks its
    // own series for the columns.
    TKivChartQuote store;
    const std::vector<TBar> days = RandomWalk(4, 5);
    const TQuoteValuePtr daily = MakeSeries(store, days, 1);
    daily->AddValue(days[2].Date, "00000000", std::vector<std::string>{"DFV", "DIV"}, std::vector<double>{5, 1});
    daily->AddValue(days[3].Date, "00000000", std::vector<std::string>{"DFV", "DIV"}, std::vector<double>{-7, 2});
    daily->AddValue(days[4].Date, "00000000", std::vector<std::string>{"DFV", "DIV"}, std::vector<double>{9, 9});
    const TQuoteValuePtr weekly = MakeSeries(store, RandomWalk(4, 3, 2), 2);
    auto run = StartFunction(&kivclass::TTraderDayFunction, store, weekly);
    const auto& points = run->Output->Plots["일별순매수"];
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points.at(0)[0], 0);
    EXPECT_EQ(points.at(2)[0], 6);
    EXPECT_EQ(points.at(3)[0], -5);
    EXPECT_EQ(points.at(4)[0], 18);
    EXPECT_EQ(weekly->Find("DFV"), nullptr);
    EXPECT_EQ(run->Func->QuoteList(), (std::vector<std::string>{"1.005930.1.0.DFV", "1.005930.1.0.DIV"}));
}

TEST(TraderDay, ColumnsOfTheOldCodeAreReleased)
{
    TKivChartQuote store;
    std::vector<std::string> deleted;
    store.OnDelValue = [&](TQuoteValue*, const std::string&, const std::string& code, const std::string& field, int,
                           int) {
        if (!field.empty()) deleted.push_back(code + "." + field);
    };
    const TQuoteValuePtr a = MakeSeries(store, RandomWalk(5, 4), 1, 0, "111111");
    const TQuoteValuePtr b = MakeSeries(store, RandomWalk(5, 4), 1, 0, "222222");
    auto run = StartFunction(&kivclass::TTraderDayFunction, store, a);
    EXPECT_TRUE(deleted.empty());

    run->Func->SetQuoteValue(b);
    run->Func->Reset();
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<std::string>{"111111.DFV", "111111.DIV"}));
    EXPECT_EQ(run->Func->QuoteList(), (std::vector<std::string>{"1.222222.1.0.DFV", "1.222222.1.0.DIV"}));

    deleted.clear();
    run->Func.reset();
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<std::string>{"222222.DFV", "222222.DIV"}));
}

TEST(TraderToday, LinesRunAlongTheTickRowsWithHourLabels)
{
    TKivChartQuote store;
    TickSeries(store, "1", "005930", kMorning);
    // A five-minute chart of three bars: the lines do not follow its bars.
    const TQuoteValuePtr chart = MakeSeries(store, RandomWalk(6, 3, 5, 5), 5, 5);
    auto run = StartFunction(&kivclass::TTraderTodayFunction, store, chart);
    TRecordingOutput& out = *run->Output;
    ASSERT_EQ(out.Plots["외국인"].size(), kMorning.size());
    for (size_t k = 0; k < kMorning.size(); ++k) {
        EXPECT_EQ(out.Plots["외국인"].at(double(k))[0], kMorning[k].Foreign) << k;
        EXPECT_EQ(out.Plots["기관"].at(double(k))[0], kMorning[k].Institution) << k;
        EXPECT_EQ(out.Plots["개인"].at(double(k))[0], kMorning[k].Person) << k;
    }
    ASSERT_NE(out.Axis, nullptr);
    EXPECT_EQ(out.Axis->Min, 0);
    EXPECT_EQ(out.Axis->Max, 900);
    // 09:00..09:59 carry no label; the first row of 10 o'clock (row 3,
    // 10:02) is labelled at row 4, the first of 11 o'clock at row 6.
    using L = std::vector<std::pair<double, std::string>>;
    EXPECT_EQ(out.Axis->Texts, (L{{0, "9:00"}, {4, "10:02"}, {6, "11:00"}}));

    // A new row in real time extends the lines (and labels a new hour);
    // repeating it changes nothing.
    const TQuoteValuePtr ticks = store.FindValue("1.005930.0.0");
    ticks->AddValue("20240611", "12000000", std::vector<std::string>{"TFV", "TIV", "TPV"},
                    std::vector<double>{1, 2, 3});
    run->Func->Execute(6);
    const std::string once = out.Snapshot();
    run->Func->Execute(6);
    EXPECT_EQ(out.Snapshot(), once);
    EXPECT_EQ(out.Plots["개인"].at(6)[0], 3);
    EXPECT_EQ(out.Axis->Texts.back(), (std::pair<double, std::string>{7, "12:00"}));

    // A reset starts the labels again.
    run->Func->Reset();
    EXPECT_EQ(out.Axis->Texts, (L{{0, "9:00"}, {4, "10:02"}, {6, "11:00"}, {7, "12:00"}}));
}

TEST(TraderToday, CodeLinesSkipAMissingColumnIndexLinesNeedAll)
{
    TKivChartQuote store;
    const std::vector<std::string> twoColumns = {"TFV", "TIV"};
    TickSeries(store, "1", "005930", kMorning, twoColumns);
    TickSeries(store, "2", store.CodeKospi, kMorning, twoColumns);
    const TQuoteValuePtr chart = MakeSeries(store, RandomWalk(6, 3, 5, 5), 5, 5);
    auto code = StartFunction(&kivclass::TTraderTodayFunction, store, chart);
    EXPECT_EQ(code->Output->Plots["외국인"].size(), kMorning.size());
    EXPECT_TRUE(code->Output->Plots["개인"].empty());
    auto index = StartFunction(&kivclass::TTraderTodayKospiFunction, store, chart);
    for (const char* line : {"외국인", "기관", "개인"}) EXPECT_TRUE(index->Output->Plots[line].empty()) << line;
}

TEST(TraderToday, IndexAxisLabelsAtTheRowForLaterHoursOnly)
{
    TKivChartQuote store;
    std::vector<TTickRow> rows = kMorning;
    rows.push_back({"09000500", 0, 0, 0, "20240612"});  // the next morning: an earlier hour
    TickSeries(store, "2", store.CodeKospi, rows);
    const TQuoteValuePtr chart = MakeSeries(store, RandomWalk(6, 3, 5, 5), 5, 5);
    auto run = StartFunction(&kivclass::TTraderTodayKospiFunction, store, chart);
    TRecordingOutput& out = *run->Output;
    EXPECT_EQ(out.Plots["기관"].size(), rows.size());
    ASSERT_NE(out.Axis, nullptr);
    EXPECT_EQ(out.Axis->Max, 800);
    using L = std::vector<std::pair<double, std::string>>;
    EXPECT_EQ(out.Axis->Texts, (L{{0, "9:00"}, {3, "10:02"}, {5, "11:00"}}));
}
