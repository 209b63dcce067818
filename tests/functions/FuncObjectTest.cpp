// The function base: per-bar bookkeeping, higher-period aggregates, expiry
// dates, full and real-time runs, column subscriptions and GetValue.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "func_harness.h"

using namespace kivtest;

namespace {

// A function whose switches come from its settings ("MIN", "DAY", "WEK",
// "MON", "YER", "EXP") and whose per-bar body a test supplies.
class TProbeFunction : public TInterFunction {
public:
    // Per-bar hook that each test may set. It is static, so every probe instance shares it;
    // Execute calls it after the base bookkeeping for the bar, and the fixture's TearDown clears
    // it so a lambda that captures one test's locals is never called in the next test.
    static inline std::function<void(TProbeFunction&, int)> Body;

    // Registers like the base class, then sets the strategy name the harness sees for this class.
    static void RegClass(TSetupChartItem& Item)
    {
        TInterFunction::RegClass(Item);
        Item.Strategy = "probe";
    }
    // Adds the six switches, each false unless a test's setup callback sets it, and the single
    // plot "MA5" that the output-suppression test draws into.
    static void RegSetup(TSetupChartItem& Item)
    {
        TInterFunction::RegSetup(Item);
        for (const char* name : {"MIN", "DAY", "WEK", "MON", "YER", "EXP"}) Item.AddVar(name, TSetupValue(false));
        Item.AddPlot("MA5", "LINE", 1);
    }

    // Each switch is read from the settings and defaults to false if the item lacks it; the base
    // Reset runs only after all six are set.
    void Reset() override
    {
        FUseMin = GetVarToBln("MIN", false);
        FUseDay = GetVarToBln("DAY", false);
        FUseWek = GetVarToBln("WEK", false);
        FUseMon = GetVarToBln("MON", false);
        FUseYer = GetVarToBln("YER", false);
        FUseExpDate = GetVarToBln("EXP", false);
        TInterFunction::Reset();
    }
    // The base Execute runs first, so the body sees bar i already folded into the minute, day,
    // week, month and year lists it reads.
    void Execute(int i) override
    {
        TInterFunction::Execute(i);
        if (Body) Body(*this, i);
    }

    // What the tests look at.
    const TValueList& Min(char c) const { return *Pick(FMinO, FMinH, FMinL, FMinC, c); }
    // Each accessor returns one column of a period's open, high, low and close lists; see Pick for
    // the letters.
    const TValueList& Wek(char c) const { return *Pick(FWekO, FWekH, FWekL, FWekC, c); }
    const TValueList& Mon(char c) const { return *Pick(FMonO, FMonH, FMonL, FMonC, c); }
    const TValueList& Yer(char c) const { return *Pick(FYerO, FYerH, FYerL, FYerC, c); }
    const TValueList& Day(char c) const { return *Pick(FDayO, FDayH, FDayL, FDayC, c); }
    // Number of bars in the newest bucket of that period, not the number of buckets: seven bars
    // over two weeks give CntWek 5 (29 Jan to 2 Feb).
    int CntWek() const { return FCntWek; }
    int CntMon() const { return FCntMon; }
    int CntMin() const { return FCntMin; }
    // The date of the newest bar of each bucket, one entry per bucket.
    const std::vector<std::string>& DateWek() const { return FDateWek; }
    const std::vector<std::string>& DateMon() const { return FDateMon; }

    using TInterFunction::Buy;
    using TInterFunction::FindPlot;
    using TInterFunction::Ma;
    using TInterFunction::Plot;
    using TInterFunction::Sell;
    using TInterFunction::SetBaseLine;
    using TInterFunction::SignalDay;
    // Exposes the base's close list so a test body can pass it to Ma.
    const TValueListPtr& Close() const { return FC; }

private:
    // 'O', 'H' and 'L' pick their lists; any other letter, 'C' included, picks the close list.
    static const TValueListPtr& Pick(const TValueListPtr& o, const TValueListPtr& h, const TValueListPtr& l,
                                     const TValueListPtr& c, char which)
    {
        return which == 'O' ? o : which == 'H' ? h : which == 'L' ? l : c;
    }
};

// Class info that StartFunction uses to build a probe.
const TFunctionClassInfo ProbeClass = MakeFunctionClass<TProbeFunction>("TProbeFunction");

// The static_cast holds only for runs started with ProbeClass.
TProbeFunction& Probe(TFunctionRun& run) { return static_cast<TProbeFunction&>(*run.Func); }

// Builds a bar with volume 100; the all-zero default time marks a day bar with no time.
TBar Bar(const std::string& date, double o, double h, double l, double c, const std::string& time = "00000000")
{
    return {date, time, o, h, l, c, 100};
}

// Returns a setup callback that adds the named switch already set to true.
auto Switch(const char* name)
{
    return [name](TSetupChartItem& item) { item.AddVar(name, TSetupValue(true)); };
}

// Store is the quote store most tests share; tests that need several series each make their own
// store.
class FuncObject : public ::testing::Test {
protected:
    void TearDown() override { TProbeFunction::Body = nullptr; }
    TKivChartQuote Store;
};

}  // namespace

// Week 1 is 25 and 26 Jan: open 10, high max(12, 13), low min(9, 10), close 12. Week 2 runs 29 Jan
// to 2 Feb: open 12, high 16, low 7, close 15. January has open 10, high 15, low 7, close 8.
TEST_F(FuncObject, WeekAndMonthBucketsFollowTheCalendar)
{
    // Thu 25 Jan .. Fri 2 Feb 2024: weeks 4 and 5, months 01 and 02.
    const std::vector<TBar> bars{Bar("20240125", 10, 12, 9, 11), Bar("20240126", 11, 13, 10, 12),
                                 Bar("20240129", 12, 15, 11, 14), Bar("20240130", 14, 14, 8, 9),
                                 Bar("20240131", 9, 10, 7, 8),    Bar("20240201", 8, 11, 8, 10),
                                 Bar("20240202", 10, 16, 9, 15)};
    const TQuoteValuePtr series = MakeSeries(Store, bars);
    auto run = StartFunction(&ProbeClass, Store, series, [](TSetupChartItem& item) {
        for (const char* name : {"WEK", "MON", "YER"}) item.AddVar(name, TSetupValue(true));
    });
    TProbeFunction& f = Probe(*run);

    struct Bucket { double o, h, l, c; };
    // col is a pointer to one of the period accessors. An ASSERT failure on the count returns from
    // this lambda only, and the test goes on with the next period.
    auto expectBuckets = [](const TProbeFunction& p, const TValueList& (TProbeFunction::*col)(char) const,
                            const std::vector<Bucket>& want, const char* what) {
        ASSERT_EQ((p.*col)('O').Count(), static_cast<int>(want.size())) << what;
        for (size_t i = 0; i < want.size(); ++i) {
            const int k = static_cast<int>(i);
            EXPECT_EQ((p.*col)('O').GetValue(k), want[i].o) << what << " " << i;
            EXPECT_EQ((p.*col)('H').GetValue(k), want[i].h) << what << " " << i;
            EXPECT_EQ((p.*col)('L').GetValue(k), want[i].l) << what << " " << i;
            EXPECT_EQ((p.*col)('C').GetValue(k), want[i].c) << what << " " << i;
        }
    };
    expectBuckets(f, &TProbeFunction::Wek, {{10, 13, 9, 12}, {12, 16, 7, 15}}, "week");
    expectBuckets(f, &TProbeFunction::Mon, {{10, 15, 7, 8}, {8, 16, 8, 15}}, "month");
    expectBuckets(f, &TProbeFunction::Yer, {{10, 16, 7, 15}}, "year");
    // Five bars in the newest week, and two (1 and 2 Feb) in the newest month.
    EXPECT_EQ(f.CntWek(), 5);
    EXPECT_EQ(f.CntMon(), 2);
    // Per bucket the date of its newest bar.
    EXPECT_EQ(f.DateWek(), (std::vector<std::string>{"20240126", "20240202"}));
    EXPECT_EQ(f.DateMon(), (std::vector<std::string>{"20240131", "20240202"}));
}

// Repeated ticks on the last bar must change only that bar's contribution to its bucket.
TEST_F(FuncObject, ARepeatedBarUpdatesItsBucketButNotItsOpenOrCount)
{
    const std::vector<TBar> bars{Bar("20240129", 10, 12, 9, 11), Bar("20240130", 11, 13, 10, 12)};
    const TQuoteValuePtr series = MakeSeries(Store, bars);
    auto run = StartFunction(&ProbeClass, Store, series, Switch("WEK"));
    TProbeFunction& f = Probe(*run);
    ASSERT_EQ(f.CntWek(), 2);

    // The last bar is updated twice; its week's high becomes 14, then its low and close become 8.
    series->Update("20240130", "00000000", 14, 200, 0, 0);  // new high
    series->Update("20240130", "00000000", 8, 300, 0, 0);   // new low, close 8
    // Running bar 1 twice must neither add a bucket nor count the bar again: the open stays bar
    // 0's 10 and CntWek stays 2.
    f.Execute(1);
    f.Execute(1);
    EXPECT_EQ(f.Wek('O').GetValue(0), 10);
    EXPECT_EQ(f.Wek('H').GetValue(0), 14);
    EXPECT_EQ(f.Wek('L').GetValue(0), 8);
    EXPECT_EQ(f.Wek('C').GetValue(0), 8);
    EXPECT_EQ(f.Wek('O').Count(), 1);
    EXPECT_EQ(f.CntWek(), 2);

    // A bar that opened a bucket: repeating it keeps one bucket.
    series->AddOHLC("20240205", "00000000", 20, 21, 19, 20, 100, 0, 0);
    // 5 Feb is a Monday, so this bar opens week 2. LastAdd followed by Execute must leave one new
    // bucket, and the count restarts at 1.
    f.LastAdd(2, {});
    f.Execute(2);
    EXPECT_EQ(f.Wek('O').Count(), 2);
    EXPECT_EQ(f.CntWek(), 1);
    EXPECT_EQ(f.DateWek().back(), "20240205");
}

TEST_F(FuncObject, ATickAfterAFullRunRepeatsTheRunsLastBarFromWhatTheBarsBeforeItLeft)
{
    // The run's last bar opened a week and a month: ticks on it keep one
    // bucket each, and the buckets before it stay as the run left them.
    const std::vector<TBar> bars{Bar("20240129", 10, 12, 9, 11), Bar("20240131", 11, 13, 10, 12),
                                 Bar("20240205", 20, 21, 19, 20)};
    const TQuoteValuePtr series = MakeSeries(Store, bars);
    auto run = StartFunction(&ProbeClass, Store, series, [](TSetupChartItem& item) {
        item.AddVar("WEK", TSetupValue(true));
        item.AddVar("MON", TSetupValue(true));
    });
    TProbeFunction& f = Probe(*run);
    // Bar 2 gets a new high of 25, then a low and close of 18, and is executed twice. Bucket 0 of
    // each period keeps its Jan close 12 and January's high 13.
    series->Update("20240205", "00000000", 25, 200, 0, 0);  // new high
    series->Update("20240205", "00000000", 18, 300, 0, 0);  // new low, close 18
    f.Execute(2);
    f.Execute(2);
    for (const TValueList* close : {&f.Wek('C'), &f.Mon('C')}) {
        ASSERT_EQ(close->Count(), 2);
        EXPECT_EQ(close->GetValue(0), 12);
        EXPECT_EQ(close->GetValue(1), 18);
    }
    EXPECT_EQ(f.Wek('H').GetValue(1), 25);
    EXPECT_EQ(f.Mon('L').GetValue(1), 18);
    EXPECT_EQ(f.Mon('H').GetValue(0), 13);
    EXPECT_EQ(f.CntWek(), 1);
    EXPECT_EQ(f.CntMon(), 1);
    EXPECT_EQ(f.DateMon(), (std::vector<std::string>{"20240131", "20240205"}));
}

// The closes are 10 + m x 0.01, so the close of bucket 0 shows which bar ended it: bar 30 (09:30),
// close 10.30.
TEST_F(FuncObject, ThirtyMinuteBucketsKeepTheHourAndTheEndStampedBar)
{
    std::vector<TBar> bars;
    char time[32];
    for (int m = 1; m <= 31; ++m) {  // 09:01 .. 09:30 and 09:31
        std::snprintf(time, sizeof time, "%02d%02d0000", 9 + m / 60, m % 60 == 0 ? 0 : m % 60);
        bars.push_back(Bar("20240102", 10, 11, 9, 10 + m * 0.01, m == 30 ? "09300000" : time));
    }
    bars.push_back(Bar("20240102", 10, 11, 9, 10, "09400000"));
    // The hour is part of the key, so 10:05 does not join the 09:31 bucket.
    bars.push_back(Bar("20240102", 10, 11, 9, 10, "10050000"));  // same half-hour slot, next hour
    bars.push_back(Bar("20240102", 10, 11, 9, 10, "10300000"));  // ends the 10:00 bucket
    bars.push_back(Bar("20240103", 10, 11, 9, 10, "09050000"));  // next day
    // The 09:05 bar of the next day is alone in the last bucket, so CntMin is 1.
    const TQuoteValuePtr series = MakeSeries(Store, bars, 5, 1);
    auto run = StartFunction(&ProbeClass, Store, series, Switch("MIN"));
    const TProbeFunction& f = Probe(*run);
    // [09:01..09:30] [09:31, 09:40] [10:05, 10:30] [09:05 next day]
    ASSERT_EQ(f.Min('C').Count(), 4);
    EXPECT_DOUBLE_EQ(f.Min('C').GetValue(0), 10.30);
    EXPECT_DOUBLE_EQ(f.Min('C').GetValue(1), 10);
    EXPECT_EQ(f.CntMin(), 1);
}

TEST_F(FuncObject, ABarStampedOnABoundaryClosesTheBucketItEnds)
{
    // Each case: the bars' dates and times, and for each 30-minute bucket the
    // index of its newest bar (each bar's close is its index).
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> bars;
        std::vector<int> lastBarOfBucket;
    };
    // Each case's expected list holds closes, and each close equals its bar's index, so the list
    // names the newest bar of each bucket.
    const std::vector<Case> cases = {
        {"09:01 up to 09:30:00.00 is one bucket",
         {{"20240102", "09010000"}, {"20240102", "09150000"}, {"20240102", "09300000"}},
         {2}},
        {"10:00:00.00 goes with 09:59, 10:01 opens the next",
         {{"20240102", "09590000"}, {"20240102", "10000000"}, {"20240102", "10010000"}},
         {1, 2}},
        {"09:10 and 10:05 with nothing between are two buckets",
         {{"20240102", "09100000"}, {"20240102", "10050000"}},
         {0, 1}},
        {"a 30-minute chart over two days has one bucket per bar",
         {{"20240102", "09300000"}, {"20240102", "10000000"}, {"20240102", "10300000"},
          {"20240103", "09300000"}, {"20240103", "10000000"}, {"20240103", "10300000"}},
         {0, 1, 2, 3, 4, 5}},
        {"09:00:00.00 does not join the previous day's last bucket",
         {{"20240102", "15300000"}, {"20240103", "09000000"}, {"20240103", "09010000"}},
         {0, 1, 2}},
        {"day bars without a time share one bucket",
         {{"20240102", "00000000"}, {"20240103", "00000000"}, {"20240104", "00000000"}},
         {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TBar> bars;
        for (size_t i = 0; i < c.bars.size(); ++i)
            bars.push_back(Bar(c.bars[i].first, 1, 2, 0.5, static_cast<double>(i), c.bars[i].second));
        TKivChartQuote store;
        const TQuoteValuePtr series = MakeSeries(store, bars, 5, 1);
        auto run = StartFunction(&ProbeClass, store, series, Switch("MIN"));
        const TValueList& closes = Probe(*run).Min('C');
        std::vector<int> got;
        for (int k = 0; k < closes.Count(); ++k) got.push_back(static_cast<int>(closes.GetValue(k)));
        EXPECT_EQ(got, c.lastBarOfBucket);
    }
}

// Times are HHMMSScc, so 9050001 is 09:05:00.01. In every expected key the first argument is
// scaled by 1000. A time exactly on a slot's end stays in the slot it ends.
TEST(IntradayBucketKeys, FiveMinuteSlotsFollowTheSameEndStampRule)
{
    struct Case { long long time, key; };
    const Case cases[] = {
        {9010000, 2 * 1000 + 9 * 12 + 0},   // 09:01 opens the 09:00 slot
        {9050000, 2 * 1000 + 9 * 12 + 0},   // 09:05:00.00 closes it
        {9050001, 2 * 1000 + 9 * 12 + 1},   // 09:05:00.01 is in the next
        {10000000, 2 * 1000 + 9 * 12 + 11}, // 10:00:00.00 closes the 09:55 slot
        {10000100, 2 * 1000 + 10 * 12 + 0},
    };
    for (const Case& c : cases) EXPECT_EQ(IntradayBucketKey(2, c.time, 5), c.key) << c.time;
    // With 30-minute slots, 10:00:00.00 ends the second slot of hour 9. A zero time leaves only
    // the scaled first argument.
    EXPECT_EQ(IntradayBucketKey(2, 10000000, 30), 2 * 1000 + 9 * 10 + 1);
    EXPECT_EQ(IntradayBucketKey(2, 0, 30), 2 * 1000);
}

TEST_F(FuncObject, ExpiryDateIsTheSecondThursdayOrTheWednesdayBeforeIt)
{
    struct Case { std::vector<std::string> dates; std::string expiry; };
    // In March 2024 the Thursdays are 7 and 14. The Wednesday before stands in only once a later
    // bar shows the Thursday was skipped; while it is the last bar, the expiry stays empty.
    const Case cases[] = {
        {{"20240306", "20240307", "20240313", "20240314", "20240315"}, "20240314"},
        {{"20240312", "20240313", "20240315"}, "20240313"},  // the Thursday was a holiday
        {{"20240312", "20240313"}, ""},                      // a Wednesday that is the last bar
        {{"20240306", "20240307"}, ""},                      // the first Thursday
    };
    for (const Case& c : cases) {
        TKivChartQuote store;
        std::vector<TBar> bars;
        for (const std::string& d : c.dates) bars.push_back(Bar(d, 1, 1, 1, 1));
        const TQuoteValuePtr series = MakeSeries(store, bars);
        auto run = StartFunction(&ProbeClass, store, series, Switch("EXP"));
        EXPECT_EQ(series->ExpDate(), c.expiry) << c.dates.back();
    }
}

// The series holds eleven bars; the twelfth is added in real time below.
TEST_F(FuncObject, RunsKeepOneParentPointPerBar)
{
    const std::vector<TBar> bars = RandomWalk(1, 12);
    const TQuoteValuePtr series = MakeSeries(Store, {bars.begin(), bars.end() - 1});
    std::vector<std::pair<int, bool>> executed;  // (bar, IsAdd)
    TProbeFunction::Body = [&](TProbeFunction& f, int i) { executed.emplace_back(i, f.IsAdd()); };
    auto run = StartFunction(&ProbeClass, Store, series);
    EXPECT_EQ(run->Parent.PointCount(), 11);
    // Resetting re-runs all bars without adding a second point for any of them.
    run->Func->Reset();
    EXPECT_EQ(run->Parent.PointCount(), 11);

    executed.clear();
    const TBar& b = bars.back();
    series->AddOHLC(b.Date, b.Time, b.O, b.H, b.L, b.C, b.V, 0, 0);
    // LastAdd runs the new bar with IsAdd true, and the explicit Execute repeats it with IsAdd
    // false; both calls are recorded.
    run->Func->LastAdd(11, {});
    run->Func->Execute(11);
    EXPECT_EQ(run->Parent.PointCount(), 12);
    EXPECT_EQ(executed, (std::vector<std::pair<int, bool>>{{11, true}, {11, false}}));
    EXPECT_TRUE(run->Func->IsLast());

    // Another series' bar count drives the run when ExecuteKey names it.
    const TQuoteValuePtr other = MakeSeries(Store, RandomWalk(2, 4), 1, 0, "000660");
    // With the execute key naming the four-bar series, Reset sizes the parent points to that
    // series' bars.
    run->Func->SetExecuteKey(other->Key());
    run->Func->Reset();
    EXPECT_EQ(run->Parent.PointCount(), 4);
}

TEST_F(FuncObject, ResetFallsBackToModeZeroWhenTheStoredModeIsGone)
{
    const TQuoteValuePtr series = MakeSeries(Store, RandomWalk(1, 3));
    auto run = StartFunction(&ProbeClass, Store, series, [](TSetupChartItem& item) {
        // Four modes, with the stored mode set to index 3.
        for (const char* t : {"1", "2", "3", "4"}) item.AddMode(t, "");
        item.SetMode(3);
    });
    ASSERT_EQ(run->Item->Mode(), 3);
    // Removing the last title and memo leaves three modes, so index 3 no longer exists, and Reset
    // falls back to 0.
    run->Item->ModeTitle.pop_back();
    run->Item->ModeMemo.pop_back();
    run->Func->Reset();
    EXPECT_EQ(run->Item->Mode(), 0);
}

TEST_F(FuncObject, GetValueMatchesAnotherColumnByDateOrDateAndTime)
{
    // A weekly chart and an extra column with one week missing.
    const std::vector<TBar> weeks{Bar("20240105", 1, 1, 1, 1), Bar("20240112", 1, 1, 1, 1),
                                  Bar("20240119", 1, 1, 1, 1)};
    const TQuoteValuePtr series = MakeSeries(Store, weeks, 2);
    auto run = StartFunction(&ProbeClass, Store, series);
    TValueList column("X");
    // The column holds only the first and third weeks.
    for (auto [date, value] : {std::pair{"20240105", 5.0}, {"20240119", 19.0}}) {
        column.AddChartValue(value);
        column.Date().push_back(date);
        column.Time().push_back("00000000");
    }
    EXPECT_EQ(run->Func->GetValue(&column, 0), 5.0);
    // Only an exact date matches: week 2 is missing, so its value is 0 even though the column has
    // 19 Jan. Bar index 3 is past the chart's end and also reads 0.
    EXPECT_EQ(run->Func->GetValue(&column, 1), 0.0);  // missing, though a later date exists
    EXPECT_EQ(run->Func->GetValue(&column, 2), 19.0);
    EXPECT_EQ(run->Func->GetValue(&column, 3), 0.0);

    // Intraday: the time must match as well.
    TKivChartQuote store;
    const TQuoteValuePtr minutes =
        MakeSeries(store, {Bar("20240105", 1, 1, 1, 1, "09010000"), Bar("20240105", 1, 1, 1, 1, "09020000")}, 5, 1);
    auto intraday = StartFunction(&ProbeClass, store, minutes);
    TValueList ticks("T");
    for (auto [time, value] : {std::pair{"09020000", 2.0}, {"09030000", 3.0}}) {
        ticks.AddChartValue(value);
        ticks.Date().push_back("20240105");
        ticks.Time().push_back(time);
    }
    // Bar 0 is 09:01, and the column has no 09:01 entry, so 0; bar 1 at 09:02 matches 2.0.
    EXPECT_EQ(intraday->Func->GetValue(&ticks, 0), 0.0);
    EXPECT_EQ(intraday->Func->GetValue(&ticks, 1), 2.0);
}

TEST_F(FuncObject, ColumnsNoLongerReadAreReleased)
{
    // The function reads column "DFV" of the daily series of the code its
    // "CODE" setting names.
    std::vector<std::string> deleted;
    // Records code.field for each released column that has a field name.
    Store.OnDelValue = [&](TQuoteValue*, const std::string&, const std::string& code, const std::string& field, int,
                           int) {
        if (!field.empty()) deleted.push_back(code + "." + field);
    };
    const TQuoteValuePtr series = MakeSeries(Store, RandomWalk(1, 5));
    std::string code = "111111";
    // Each bar reads DFV both from the named code's series and from the chart's own series (code
    // 005930 in the subscription list).
    TProbeFunction::Body = [&](TProbeFunction& f, int) {
        f.GetList("1." + code + ".1.0", "DFV");
        f.GetList("DFV");
    };
    auto run = StartFunction(&ProbeClass, Store, series);
    EXPECT_EQ(run->Func->QuoteList(), (std::vector<std::string>{"1.005930.1.0.DFV", "1.111111.1.0.DFV"}));
    EXPECT_TRUE(deleted.empty());

    // Changing the code and re-running drops the subscription no longer read (111111) and adds the
    // new one.
    code = "222222";
    run->Func->Reset();
    EXPECT_EQ(deleted, (std::vector<std::string>{"111111.DFV"}));
    EXPECT_EQ(run->Func->QuoteList(), (std::vector<std::string>{"1.005930.1.0.DFV", "1.222222.1.0.DFV"}));

    deleted.clear();
    // Destroying the function releases both remaining subscriptions; they are sorted before
    // comparing so the order of release does not matter.
    run->Func.reset();
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<std::string>{"005930.DFV", "222222.DFV"}));
}

TEST_F(FuncObject, OutputsAreSuppressedWhileTheBarLacksHistory)
{
    const TQuoteValuePtr series = MakeSeries(Store, RandomWalk(3, 10));
    // A five-bar average is plotted on each bar, and a base line is set with -1 for both width and
    // style.
    TProbeFunction::Body = [](TProbeFunction& f, int) {
        f.Plot(f.Ma(f.Close(), 5), f.FindPlot("MA5"), -1);
        f.SetBaseLine("ZERO", 0, clNone, -1, -1, true);
    };
    auto run = StartFunction(&ProbeClass, Store, series);
    std::vector<double> bars;
    for (const auto& [x, v] : run->Output->Plots["MA5"]) bars.push_back(x);
    // With ten bars, indexes 6 to 9 are the only ones above the period.
    EXPECT_EQ(bars, (std::vector<double>{6, 7, 8, 9}));  // the period must be below the bar index
    ASSERT_EQ(run->Output->Bases.count("ZERO"), 1u);
    // Passing -1 results in width 1 and style 0.
    EXPECT_EQ(run->Output->Bases["ZERO"].Width, 1);
    EXPECT_EQ(run->Output->Bases["ZERO"].Style, 0);
}

TEST_F(FuncObject, BuyAndSellAskForTheSoundOnTheLastBarFirst)
{
    const TQuoteValuePtr series = MakeSeries(Store, RandomWalk(4, 3));
    // Bar 1 sells and bar 2, the last bar, buys.
    TProbeFunction::Body = [](TProbeFunction& f, int i) {
        if (i == 1) f.Sell("S", 7, "");
        if (i == 2) f.Buy("B", 3, "");
    };
    auto run = StartFunction(&ProbeClass, Store, series);
    // Only the last bar's signal asks for a sound: the Sell on bar 1 has none. The Buy's request
    // (2, 3) is logged before the Buy entry itself.
    EXPECT_EQ(run->Parent.Sounds, (std::vector<std::pair<int, int>>{{2, 3}}));
    EXPECT_EQ(run->Output->Log, (std::vector<std::string>{"Sell S", "Sound 2", "Buy B"}));
    EXPECT_EQ(run->Output->Marks.size(), 2u);

    // After the body changes, Reset re-runs all bars; this time a Sell with 1 on the last bar asks
    // for (1, 1).
    TProbeFunction::Body = [](TProbeFunction& f, int i) {
        if (i == 2) f.Sell("S", 1, "");
    };
    run->Func->Reset();
    EXPECT_EQ(run->Parent.Sounds.back(), (std::pair<int, int>{1, 1}));
}

TEST_F(FuncObject, ParametersByName)
{
    const TQuoteValuePtr series = MakeSeries(Store, RandomWalk(5, 3));
    auto run = StartFunction(&ProbeClass, Store, series, [](TSetupChartItem& item) {
        item.AddVar("기간", TSetupValue(20));
    });
    TInterFunction& f = *run->Func;
    const int before = run->Item->Vars.Count();
    EXPECT_EQ(f.GetVarToInt("기간", 5), 20);
    // A missing setting reads as the default, whatever its kind, and is
    // not added: running a function changes no setting it only reads.
    EXPECT_EQ(f.GetVarToInt("시그널", 9), 9);
    EXPECT_EQ(f.GetVarToDbl("간격", 2.5), 2.5);
    EXPECT_TRUE(f.GetVarToBln("표시", true));
    EXPECT_EQ(run->Item->Vars.Count(), before);
    EXPECT_EQ(run->Item->Vars.Find("간격"), nullptr);
    // Setting an unknown name fails and adds nothing. "WEK" exists because RegSetup added it, so
    // setting it succeeds.
    EXPECT_FALSE(f.SetIntToVar("없음", 1));
    EXPECT_TRUE(f.SetIntToVar("기간", 60));
    EXPECT_EQ(f.GetVarToInt("기간", 5), 60);
    EXPECT_TRUE(f.SetBlnToVar("WEK", true));
    EXPECT_TRUE(f.GetVarToBln("wek", false));  // names compared without regard to case
}

TEST_F(FuncObject, SignalDayComparesTheCloseWithTheMonthOpenAndShortAverages)
{
    // February opens at bar 2 (open 100); bar 9 is judged.
    struct Case { std::vector<double> closes; TColor colour; };
    // Bars 0 and 1 are January; bars 2 to 9 are February, dated 3 to 10 Feb. Bar 2's open is
    // forced to 100, so the month opens at 100.
    const Case cases[] = {
        {{90, 95, 100, 100, 100, 100, 100, 100, 100, 100}, clSignalYellow},  // close = month open
        {{90, 95, 100, 101, 102, 103, 104, 105, 106, 110}, clSignalRed},
        {{90, 95, 100, 99, 98, 97, 96, 95, 94, 90}, clSignalBlue},
        // above the month open but below MA5 and falling: undecided
        {{90, 95, 120, 120, 120, 120, 120, 120, 120, 101}, clSignalYellow},
    };
    for (const Case& c : cases) {
        TKivChartQuote store;
        std::vector<TBar> bars;
        for (size_t i = 0; i < c.closes.size(); ++i) {
            char date[32];
            std::snprintf(date, sizeof date, "2024%02d%02d", i < 2 ? 1 : 2, static_cast<int>(i) + 1);
            bars.push_back(Bar(date, i == 2 ? 100 : c.closes[i], 200, 1, c.closes[i]));
        }
        const TQuoteValuePtr series = MakeSeries(store, bars);
        // Stays 0 unless the body reaches bar 9.
        TColor colour = 0;
        TProbeFunction::Body = [&](TProbeFunction& f, int i) {
            if (i == 9) colour = f.SignalDay(9);
        };
        auto run = StartFunction(&ProbeClass, store, series);
        EXPECT_EQ(colour, c.colour) << c.closes.back();
    }
}
