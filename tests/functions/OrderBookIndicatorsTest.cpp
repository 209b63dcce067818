// The order-book candles ("호가잔량", "호가건수") over the rows of a code's
// tick series, and the signed trade volume ("매수매도거래량") of the last bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UKivChartRegistry.h"
#include "UKivChartUtil.h"
#include "func_harness.h"

using namespace kivtest;

namespace {

// One order-book update: bid and ask quantity (the counts are a tenth).
void AddBook(const TQuoteValuePtr& Ticks, const std::string& Time, double Bid, double Ask)
{
    Ticks->AddValue("20230102", Time, std::vector<std::string>{"TBQTY", "TSQTY", "TBCNT", "TSCNT"},
                    std::vector<double>{Bid, Ask, Bid / 10, Ask / 10});
}

TQuoteValuePtr BookSeries(TKivChartQuote& Store)
{
    TQuoteValuePtr ticks = Store.AddNoEvent("1", "005930", 0, 0, 0);
    ticks->AddChart(&FixtureChart);
    return ticks;
}

std::string Clock(int Second)
{
    char t[16];
    std::snprintf(t, sizeof t, "%02d%02d%02d00", 9 + Second / 3600, (Second / 60) % 60, Second % 60);
    return t;
}

}  // namespace

TEST(HogaCandle, RowsFoldIntoTheCandleOfTheLastBar)
{
    struct Case {
        const char* Name;
        std::vector<std::pair<double, double>> Book;  // bid, ask per row
        bool Drawn;
        std::vector<double> Candle;  // open, high, low, close
    } cases[] = {
        {"bid under ask", {{120000, 150000}}, true, {-30000, -30000, -30000, -30000}},
        {"ticks of one bar", {{110, 100}, {140, 100}, {80, 100}, {105, 100}}, true, {10, 40, -20, 5}},
        {"half rounds to even", {{100.5, 100}, {102.5, 100}}, true, {0, 2, 0, 2}},
        {"an empty side", {{0, 100}}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TKivChartQuote store;
        TQuoteValuePtr ticks = BookSeries(store);
        for (size_t k = 0; k < c.Book.size(); ++k) AddBook(ticks, Clock(int(k)), c.Book[k].first, c.Book[k].second);
        const TQuoteValuePtr chart = MakeSeries(store, RandomWalk(7, 12, 5, 1), 5, 1);
        auto qty = StartFunction(&kivclass::THogaQtyFunction, store, chart);
        const auto& candles = qty->Output->Plots["호가잔량"];
        if (!c.Drawn) {
            EXPECT_TRUE(candles.empty());
            EXPECT_TRUE(qty->Func->Error()) << "the quantity indicator flags the row";
            continue;
        }
        ASSERT_EQ(candles.size(), 1u);
        EXPECT_EQ(candles.begin()->first, 11) << "at the chart's last bar";
        EXPECT_EQ(candles.begin()->second, c.Candle);
        EXPECT_EQ(qty->Output->Bases["현재가"].Value, c.Candle[3]);
        // The count indicator folds the order counts the same way.
        auto cnt = StartFunction(&kivclass::THogaCntFunction, store, chart);
        const auto& counts = cnt->Output->Plots["호가건수"];
        ASSERT_EQ(counts.size(), 1u);
        EXPECT_NEAR(counts.begin()->second[3], roundHalfEven(c.Book.back().first / 10 - c.Book.back().second / 10), 0);
    }
}

TEST(HogaCandle, EachChartBarStartsACandleAndTheAveragesFollow)
{
    TKivChartQuote store;
    TQuoteValuePtr ticks = BookSeries(store);
    const std::vector<TBar> bars = RandomWalk(8, 30, 5, 1);
    const TQuoteValuePtr chart = MakeSeries(store, {bars.begin(), bars.begin() + 5}, 5, 1);
    AddBook(ticks, Clock(0), 150, 100);
    auto run = StartFunction(&kivclass::THogaQtyFunction, store, chart);
    TRecordingOutput& out = *run->Output;
    // Two updates per chart bar from here on: the first opens the candle.
    int row = 1;
    for (int bar = 5; bar < 30; ++bar) {
        chart->AddOHLC(bars[size_t(bar)].Date, bars[size_t(bar)].Time, 1, 1, 1, 1, 1, 1, 0);
        for (double bid : {100.0 + bar, 90.0 + 2 * bar}) {
            AddBook(ticks, Clock(row), bid, 100);
            run->Func->Execute(row);
            run->Func->Execute(row);  // a repeat of the row changes nothing
            ++row;
        }
        EXPECT_EQ(out.Plots["호가잔량"].at(bar), (std::vector<double>{double(bar), double(std::max(bar, 2 * bar - 10)),
                                                                     double(std::min(bar, 2 * bar - 10)),
                                                                     double(2 * bar - 10)}))
            << bar;
    }
    // Candles stand at bars 4..29: the seventh (bar 10) is the first with
    // MA5, the twenty-second (bar 25) the first with MA20.
    EXPECT_EQ(out.Plots["MA5"].begin()->first, 10);
    EXPECT_EQ(out.Plots["MA20"].begin()->first, 25);
    // MA5 at bar 29: closes of bars 25..29 (2 x bar - 10).
    EXPECT_DOUBLE_EQ(out.Plots["MA5"].at(29)[0], (40 + 42 + 44 + 46 + 48) / 5.0);
    EXPECT_EQ(out.Bases["현재가"].Value, 48);
    EXPECT_EQ(out.Bases["현재가"].Color, 0);
}

TEST(HogaCandle, ColumnsAreAskedForOnceAndReleasedWithTheFunction)
{
    TKivChartQuote store;
    std::vector<std::string> added, deleted;
    store.OnAddValue = [&](TQuoteValue*, const std::string&, const std::string&, const std::string& field, int,
                           int, int) {
        if (!field.empty()) added.push_back(field);
    };
    store.OnDelValue = [&](TQuoteValue*, const std::string&, const std::string&, const std::string& field, int,
                           int) {
        if (!field.empty()) deleted.push_back(field);
    };
    TQuoteValuePtr ticks = BookSeries(store);
    const TQuoteValuePtr chart = MakeSeries(store, RandomWalk(9, 5, 5, 1), 5, 1);
    auto qty = StartFunction(&kivclass::THogaQtyFunction, store, chart);
    auto cnt = StartFunction(&kivclass::THogaCntFunction, store, chart);
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (std::vector<std::string>{"TBCNT", "TBQTY", "TSCNT", "TSQTY"}));
    qty.reset();
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<std::string>{"TBQTY", "TSQTY"})) << "the counts are still read";
    cnt.reset();
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<std::string>{"TBCNT", "TBQTY", "TSCNT", "TSQTY"}));
}

TEST(UpDownVolume, TradesOfTheLastBarSignedBySide)
{
    TKivChartQuote store;
    const std::vector<TBar> bars = Closes({1000, 1010, 1020, 1030});
    const TQuoteValuePtr series = MakeSeries(store, bars, 1);
    TQuoteGroup* group = series->Group();
    ASSERT_NE(group, nullptr);
    double total = 5000;  // traded before the fixture starts
    group->SetValue(kQuoteTodayVolume, total);
    auto run = StartFunction(&kivclass::TUpDownVolumeFunction, store, series,
                             [](TSetupChartItem& item) { item.Vars.Find("수량제한")->SetAsInteger(100); });
    TRecordingOutput& out = *run->Output;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out.Plots["매수매도거래량"].at(i), (std::vector<double>{0, 0})) << i;

    struct Trade {
        double Volume;  // of this trade
        double Bid;     // the best bid when it traded (the close is 1030)
        double Sum;     // the bar's value after it
        TColor Color;
    } trades[] = {
        {101, 1020, 101, 0x0000FF},   // above the best bid: buying
        {100, 1020, 101, 0x0000FF},   // not above the limit: ignored
        {250, 1030, -149, 0xFF0000},  // at the best bid: selling
        {300, 1040, -449, 0xFF0000},
    };
    for (const Trade& t : trades) {
        total += t.Volume;
        group->SetValue(kQuoteBuyPrice, t.Bid);
        group->SetValue(kQuoteTodayVolume, total);
        run->Func->Execute(3);
        // Running the bar again without a new trade (an investor update, a
        // second call for one push) adds nothing.
        run->Func->Execute(3);
        EXPECT_EQ(out.Plots["매수매도거래량"].at(3), (std::vector<double>{t.Sum, double(t.Color)})) << t.Volume;
    }
    // A reset starts the bar again with the latest trade once.
    run->Func->Reset();
    EXPECT_EQ(out.Plots["매수매도거래량"].at(3), (std::vector<double>{-300, double(0xFF0000)}));
}
