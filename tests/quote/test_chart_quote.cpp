// The quote store: bar series, the real-time bar rule, quote groups with
// their price-board values, and the store's requests to its host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UKivChartQuote.h"
#include "platform/clock.h"

namespace {

// Readers are only compared by address.
TColumnReader fakeFunction(int n)
{
    // Static storage gives each index one fixed address for the whole run, so two calls with the
    // same n return equal readers and different n return different ones; n must stay within 0..3.
    static int slots[4];
    return &slots[n];
}

// Counts QuoteSettingsChanged calls so a test can check how often the store tells an attached
// chart that its settings changed.
struct FakeChart : TQuoteChartLink {
    int changed = 0;
    void QuoteSettingsChanged() override { ++changed; }
};

// Records every host event of a store as one line of text.
struct EventLog {
    std::vector<std::string> lines;

    // Replaces all four host handlers of the store. Each lambda captures this, so the log must
    // outlive every event the store can still fire.
    void attach(TKivChartQuote& q)
    {
        q.OnAddGroup = [this](TQuoteGroup*, const std::string& m, const std::string& c) {
            lines.push_back("AddGroup " + m + "." + c);
        };
        q.OnDelGroup = [this](TQuoteGroup*, const std::string& m, const std::string& c) {
            lines.push_back("DelGroup " + m + "." + c);
        };
        q.OnAddValue = [this](TQuoteValue*, const std::string& m, const std::string& c,
                              const std::string& f, int p, int s, int max) {
            // A series request logs as "AddValue market.code.period.step [] max", and a column
            // request puts the column name between the brackets, e.g. "AddValue 1.005930.0.0 [TFV]
            // 0".
            lines.push_back("AddValue " + m + "." + c + "." + std::to_string(p) + "." +
                            std::to_string(s) + " [" + f + "] " + std::to_string(max));
        };
        q.OnDelValue = [this](TQuoteValue*, const std::string& m, const std::string& c,
                              const std::string& f, int p, int s) {
            lines.push_back("DelValue " + m + "." + c + "." + std::to_string(p) + "." +
                            std::to_string(s) + " [" + f + "]");
        };
    }
    // Moving out and then clearing leaves the log empty, so each comparison sees only the events
    // since the previous take.
    std::vector<std::string> take()
    {
        auto out = std::move(lines);
        lines.clear();
        return out;
    }
};

using Lines = std::vector<std::string>;

struct Bar {
    std::string date, time;
    double o, h, l, c, v;
};

// Requires a series with at least one bar, since the index is Count() - 1.
Bar lastBar(const TQuoteValue& s)
{
    const int a = s.Count() - 1;
    return {s.Date()[a], s.Time()[a], s.Open()->GetValue(a), s.High()->GetValue(a),
            s.Low()->GetValue(a), s.Close()->GetValue(a), s.Totvol()->GetValue(a)};
}

// ---------------------------------------------------------------------------
// Minute buckets

TEST(MinuteBuckets, BarTimeIsTheEndOfTheBucket)
{
    // Times are eight digits, hours, minutes, seconds and two more; a bar is labelled with the end
    // of its bucket, so with step 5 any time from 09:00:00 to 09:04:59.99 lands in "09050000".
    struct Case {
        const char* time;
        int step;
        const char* bar;
    } cases[] = {
        {"09003000", 5, "09050000"}, {"09045999", 5, "09050000"}, {"09050000", 5, "09100000"},
        {"09003000", 1, "09010000"}, {"09590000", 60, "10000000"}, {"23593000", 1, "24000000"},
        {"09003000", 0, "09010000"},  // a step below 1 counts as 1
        {"24000001", 5, "00050000"},  // beyond the day counts as midnight
        {"abc", 5, "00050000"},
    };
    // A time exactly on a boundary starts the next bucket: "09050000" with step 5 gives
    // "09100000", not "09050000".
    for (const Case& c : cases)
        EXPECT_EQ(MinuteBarTime(c.time, c.step), c.bar) << c.time << " step " << c.step;
}

TEST(MinuteBuckets, DiffCountsWholeBucketsFromMidnight)
{
    // Equal bar times give 0 and the order of the arguments sets the sign; 09:05 to 10:00 is 55
    // minutes, which is 11 five-minute buckets, and step 0 counts as 1, so 09:05 to 09:06 is 1.
    EXPECT_EQ(MinuteBucketDiff("09050000", "09050000", 5), 0);
    EXPECT_EQ(MinuteBucketDiff("09050000", "09100000", 5), 1);
    EXPECT_EQ(MinuteBucketDiff("09100000", "09050000", 5), -1);
    EXPECT_EQ(MinuteBucketDiff("09050000", "10000000", 5), 11);
    EXPECT_EQ(MinuteBucketDiff("09050000", "09060000", 0), 1);
}

// ---------------------------------------------------------------------------
// History

TEST(BarSeries, HistoryBarsAreAppendedInDateTimeOrderOnly)
{
    TKivChartQuote q;
    auto s = q.Add("1", "005930", kPeriodMinute, 1, 100);
    // AddOHLC returns the new bar count, or 0 when the row's date and time are not after the last
    // bar; equal or older rows change nothing.
    EXPECT_EQ(s->AddOHLC("20240105", "09010000", 1, 2, 0.5, 1.5, 10, 100, 7), 1);
    EXPECT_EQ(s->AddOHLC("20240105", "09010000", 9, 9, 9, 9, 9, 9, 9), 0);  // duplicate
    EXPECT_EQ(s->AddOHLC("20240104", "15000000", 9, 9, 9, 9, 9, 9, 9), 0);  // older
    EXPECT_EQ(s->AddOHLC("20240105", "09020000", 2, 3, 1, 2, 20, 200, 7), 2);
    EXPECT_EQ(s->AddOHLC("20240106", "09010000", 3, 4, 2, 3, 30, 300, 7), 3);
    EXPECT_EQ(s->Count(), 3);
    EXPECT_EQ(s->Close()->Count(), 3);
    // The last argument is written to the Lock column only for day series, so this minute bar
    // keeps 0 there even though 7 was passed.
    EXPECT_EQ(s->Lock()->GetValue(0), 0.0);  // lock only on day bars
    EXPECT_EQ(s->LastDate(), "20240106");

    // AddHeadOHLC puts the row in front without the ordering check and returns the new count; the
    // former first bar moves to index 1, and LastDate still names the newest bar.
    EXPECT_EQ(s->AddHeadOHLC("20240101", "09010000", 0, 0, 0, 0, 0, 0, 7), 4);
    EXPECT_EQ(s->Date().front(), "20240101");
    EXPECT_EQ(s->Open()->GetValue(1), 1.0);
    EXPECT_EQ(s->LastDate(), "20240106");

    auto day = q.Add("1", "005930", kPeriodDay, 0, 100);
    day->AddOHLC("20240105", "00000000", 1, 1, 1, 1, 1, 1, 7);
    EXPECT_EQ(day->Lock()->GetValue(0), 7.0);
}

TEST(BarSeries, ExtraColumnsKeepTheirOwnDatesAndLastStep)
{
    TKivChartQuote q;
    auto s = q.Add("1", "005930", kPeriodTick, 3, 100);
    const std::string lastStep[] = {"LASTSTEP"};
    const double two[] = {2.0};
    // A LASTSTEP field only sets LastStep: it returns 0 and, by the next check, leaves Values() at
    // seven columns.
    EXPECT_EQ(s->AddValue("20240105", "09000000", lastStep, two), 0);
    EXPECT_EQ(s->LastStep(), 2);
    EXPECT_EQ(s->Values().size(), 7u);

    const std::string tfv[] = {"TFV"};
    const double v1[] = {5.0}, v2[] = {6.0}, v3[] = {9.0};
    // Other fields go to a column of their own with its own dates and times; AddValue returns 1
    // and then 2 here, as the column grows.
    EXPECT_EQ(s->AddValue("20240105", "09000000", tfv, v1), 1);
    EXPECT_EQ(s->AddValue("20240105", "09010000", tfv, v2), 2);
    auto column = s->Find("tfv");  // names compare without regard to case
    ASSERT_TRUE(column);
    // The column is named "market.code.FIELD", without period or step.
    EXPECT_EQ(column->Name(), "1.005930.TFV");
    EXPECT_EQ(column->Time(), (std::vector<std::string>{"09000000", "09010000"}));
    EXPECT_EQ(s->Count(), 0);  // the bars are not touched

    // UpdateValue overwrites the last element of an existing column (index 1 here) and returns 2.
    // It returns -1 for a column that does not exist.
    EXPECT_EQ(s->UpdateValue("20240105", "09020000", tfv, v3), 2);
    EXPECT_EQ(column->GetValue(1), 9.0);
    const std::string absent[] = {"DIV"};
    EXPECT_EQ(s->UpdateValue("20240105", "09020000", absent, v3), -1);
    // LASTSTEP through UpdateValue also returns -1, yet LastStep still takes the value 9.
    EXPECT_EQ(s->UpdateValue("20240105", "09020000", lastStep, v3), -1);
    EXPECT_EQ(s->LastStep(), 9);
}

TEST(BarSeries, OneTickSeriesDatesFollowTheirColumns)
{
    TKivChartQuote q;
    // A one-tick series records the times of its column rows in its own Time list, unlike the tick
    // series above, whose bars stay untouched.
    auto s = q.Add("1", "005930", kPeriodTick1, 0, 0);
    const std::string tfv[] = {"TFV"}, tiv[] = {"TIV"};
    const double x[] = {1.0};
    s->AddOHLC("20240105", "10000000", 1, 1, 1, 1, 1, 1, 0);
    EXPECT_EQ(s->AddValue("20240105", "10000000", tfv, x), 1);
    // A price tick at 10:00:05 leaves the bars alone but moves the series' last time.
    q.FindGroup("1", "005930")->UpdatePrice("20240105", "10000500", 2, 0, 0, 0);
    EXPECT_EQ(s->LastTime(), "10000500");
    EXPECT_EQ(s->Count(), 1);

    // A row timed before the last tick still gets its date, once per row.
    EXPECT_EQ(s->AddValue("20240105", "10000300", tfv, x), 2);
    // Both fields of the 10:00:03 row return 2, so the row adds a single time to the series even
    // though it is written to two columns.
    EXPECT_EQ(s->AddValue("20240105", "10000300", tiv, x), 2);
    EXPECT_EQ(s->Time().back(), "10000300");
    // A row older than the last dated row gets none.
    EXPECT_EQ(s->AddValue("20240105", "09595900", tfv, x), 2);
    EXPECT_EQ(s->Find("TFV")->Count(), 3);
}

// ---------------------------------------------------------------------------
// Real time

struct Tick {
    const char* date;
    const char* time;
    double price;
    double volume;  // cumulative day volume
    // 1 when UpdatePrice is expected to open a new bar, 0 when it updates the last bar or drops
    // the tick.
    int opened;     // expected result of the tick
};

struct RealTimeCase {
    const char* name;
    int period;
    int step;
    // Written through the LASTSTEP field before the ticks, so tick series know how full the last
    // bar already is.
    int lastStep;  // ticks already in the last history bar
    Bar history;
    std::vector<Tick> ticks;
    int count;  // bars afterwards
    Bar last;   // the last bar afterwards
};

// History bars carry volume 50; the group's day volume stands at 1000 before
// the ticks, so a tick's volume increment is its total minus the previous one.
TEST(RealTime, TicksUpdateOrOpenBarsByPeriod)
{
    // Worked volumes: a minute bar at 50 with the day total at 1000 takes a tick with total 1010
    // as +10, giving 60, while a day bar copies the totals (1100, then 1200). In the 2-tick case
    // the refused tick still leaves 1010 as the previous total, so the new bar opens with 1020 -
    // 1010 = 10 and ends at 20 after the next +10.
    const RealTimeCase cases[] = {
        {"day update keeps the open, moves high/low/close, takes the day totals", kPeriodDay, 0, 0,
         {"20240105", "00000000", 100, 110, 90, 100, 50},
         {{"20240105", "10000000", 120, 1100, 0}, {"20240105", "10000100", 80, 1200, 0}},
         1, {"20240105", "00000000", 100, 120, 80, 80, 1200}},
        {"day: a new date opens a bar with the new session's volume", kPeriodDay, 0, 0,
         {"20240104", "00000000", 100, 110, 90, 100, 50},
         {{"20240105", "09000000", 101, 30, 1}},
         2, {"20240105", "09000000", 101, 101, 101, 101, 30}},
        {"5-minute: 09:04:59 stays in the 09:05 bar", kPeriodMinute, 5, 0,
         {"20240105", "09050000", 100, 100, 100, 100, 50},
         {{"20240105", "09045900", 105, 1010, 0}},
         1, {"20240105", "09050000", 100, 105, 100, 105, 60}},
        {"5-minute: 09:05:00 opens 09:10, an older tick is then dropped", kPeriodMinute, 5, 0,
         {"20240105", "09050000", 100, 100, 100, 100, 50},
         {{"20240105", "09050000", 101, 1010, 1}, {"20240105", "09030000", 99, 1020, 0}},
         2, {"20240105", "09100000", 101, 101, 101, 101, 10}},
        {"5-minute: a skipped bucket leaves no empty bar", kPeriodMinute, 5, 0,
         {"20240105", "09050000", 100, 100, 100, 100, 50},
         {{"20240105", "09200100", 101, 1010, 1}},
         2, {"20240105", "09250000", 101, 101, 101, 101, 10}},
        {"week: a tick in the same week adds its increment", kPeriodWeek, 0, 0,
         {"20240102", "00000000", 100, 100, 100, 100, 50},  // Tuesday
         {{"20240105", "10000000", 103, 1010, 0}, {"20240107", "10000000", 104, 1030, 0}},
         1, {"20240102", "00000000", 100, 104, 100, 104, 80}},
        {"week: a Monday opens a bar dated Monday, Tuesday updates it", kPeriodWeek, 0, 0,
         {"20240105", "00000000", 100, 100, 100, 100, 50},  // Friday
         {{"20240108", "09000000", 103, 1010, 1}, {"20240109", "09000000", 104, 1030, 0}},
         2, {"20240108", "09000000", 103, 104, 103, 104, 30}},
        {"week: the year-end week spans two years", kPeriodWeek, 0, 0,
         {"20241230", "00000000", 100, 100, 100, 100, 50},  // Monday
         {{"20250103", "09000000", 103, 1010, 0}},
         1, {"20241230", "00000000", 100, 103, 100, 103, 60}},
        {"month: a new month opens a bar", kPeriodMonth, 0, 0,
         {"20240131", "00000000", 100, 100, 100, 100, 50},
         {{"20240201", "09000000", 103, 1010, 1}},
         2, {"20240201", "09000000", 103, 103, 103, 103, 10}},
        {"year: the same year adds to the bar", kPeriodYear, 0, 0,
         {"20240102", "00000000", 100, 100, 100, 100, 50},
         {{"20241230", "09000000", 99, 1010, 0}},
         1, {"20240102", "00000000", 100, 100, 99, 99, 60}},
        {"3-tick after LASTSTEP 1: two updates, then a new bar", kPeriodTick, 3, 1,
         {"20240105", "09000000", 100, 100, 100, 100, 50},
         {{"20240105", "09000100", 101, 1010, 0},
          {"20240105", "09000200", 102, 1020, 0},
          {"20240105", "09000300", 103, 1030, 1}},
         2, {"20240105", "09000300", 103, 103, 103, 103, 10}},
        {"1-tick: ticks with one time are all kept", kPeriodTick, 1, 1,
         {"20240105", "09000000", 100, 100, 100, 100, 50},
         {{"20240105", "09000000", 101, 1010, 1}, {"20240105", "09000000", 102, 1020, 1}},
         3, {"20240105", "09000000", 102, 102, 102, 102, 10}},
        {"tick step 0 counts as 1", kPeriodTick, 0, 0,
         {"20240105", "09000000", 100, 100, 100, 100, 50},
         {{"20240105", "09000100", 101, 1010, 1}, {"20240105", "09000200", 102, 1020, 1}},
         3, {"20240105", "09000200", 102, 102, 102, 102, 10}},
        {"2-tick: a refused older tick is not counted", kPeriodTick, 2, 2,
         {"20240105", "09000500", 100, 100, 100, 100, 50},
         {{"20240105", "09000400", 99, 1010, 0},  // would open a bar: refused
          {"20240105", "09000600", 101, 1020, 1},
          {"20240105", "09000700", 102, 1030, 0}},
         2, {"20240105", "09000600", 101, 102, 101, 102, 20}},
    };
    // Each case builds its own store, so no group volume or last time carries over from one case
    // to the next.
    for (const RealTimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TKivChartQuote q;
        auto s = q.Add("1", "005930", c.period, c.step, 100);
        auto group = q.FindGroup("1", "005930");
        const Bar& h = c.history;
        s->AddOHLC(h.date, h.time, h.o, h.h, h.l, h.c, h.v, 0, 0);
        const std::string lastStep[] = {"LASTSTEP"};
        const double ls[] = {static_cast<double>(c.lastStep)};
        // LASTSTEP is written after the history bar, so it applies to that bar.
        s->AddValue(h.date, h.time, lastStep, ls);
        // Sets the baseline total that the first tick's increment is measured from; without it,
        // the first tick would count its whole total as the increment.
        group->SetValue(kQuoteTodayVolume, 1000);
        for (const Tick& t : c.ticks)
            EXPECT_EQ(s->UpdatePrice(t.date, t.time, t.price, t.volume, 0, 0), t.opened)
                << t.date << " " << t.time;
        ASSERT_EQ(s->Count(), c.count);
        const Bar b = lastBar(*s);
        EXPECT_EQ(b.date, c.last.date);
        EXPECT_EQ(b.time, c.last.time);
        EXPECT_EQ(b.o, c.last.o);
        EXPECT_EQ(b.h, c.last.h);
        EXPECT_EQ(b.l, c.last.l);
        EXPECT_EQ(b.c, c.last.c);
        EXPECT_EQ(b.v, c.last.v);
        // Opening a bar must extend every standard column, including Lock, so the columns stay as
        // long as the bar list.
        EXPECT_EQ(s->Open()->Count(), s->Count());
        EXPECT_EQ(s->Lock()->Count(), s->Count());
    }
}

TEST(RealTime, LastDateAndTimeFollowTheTickUnlessItIsDropped)
{
    TKivChartQuote q;
    auto s = q.Add("1", "005930", kPeriodMinute, 5, 100);
    s->AddOHLC("20240105", "09100000", 1, 1, 1, 1, 1, 1, 0);
    s->UpdatePrice("20240105", "09061500", 2, 0, 0, 0);
    // 09:06:15 falls in the 09:10 bar's bucket and updates it, but LastTime takes the tick's own
    // time rather than the bar's label.
    EXPECT_EQ(s->LastTime(), "09061500");  // the tick's own time, not the bar's
    // 09:03 lies before the last bar's bucket, so the tick is dropped and LastTime keeps 09:06:15.
    s->UpdatePrice("20240105", "09030000", 2, 0, 0, 0);
    EXPECT_EQ(s->LastTime(), "09061500");
}

TEST(RealTime, TickOnAnEmptySeriesChangesNothing)
{
    TKivChartQuote q;
    auto s = q.Add("1", "005930", kPeriodMinute, 1, 100);
    auto group = q.FindGroup("1", "005930");
    group->SetValue(kQuoteTodayVolume, 1000);
    EXPECT_EQ(s->UpdatePrice("20240105", "09000000", 10, 1100, 0, 0), 0);
    // The group reports true even though its only series has no bars. It records the tick's time
    // but leaves ClosePrice at 0 and TodayVolume at 1000.
    EXPECT_TRUE(group->UpdatePrice("20240105", "09000000", 10, 1100, 0, 0));
    EXPECT_EQ(s->Count(), 0);
    EXPECT_EQ(group->ClosePrice(), 0.0);
    EXPECT_EQ(group->TodayVolume(), 1000.0);
    EXPECT_EQ(group->LastTime(), "09000000");
}

// Each rise of the day's cumulative volume reaches every series of the group
// once, whether it arrived with the price board or with the tick.
TEST(RealTime, VolumeIncrementsReachEverySeriesOnce)
{
    TKivChartQuote q;
    auto day = q.Add("1", "005930", kPeriodDay, 0, 100);
    auto minute = q.Add("1", "005930", kPeriodMinute, 1, 100);
    auto group = q.FindGroup("1", "005930");
    day->AddOHLC("20240105", "00000000", 100, 100, 100, 100, 1000, 0, 0);
    minute->AddOHLC("20240105", "09010000", 100, 100, 100, 100, 40, 0, 0);

    group->SetValue(kQuoteTodayVolume, 1000);
    // The rise from 1000 to 1200 comes from the price board, before any tick carries it.
    group->SetValue(kQuoteTodayVolume, 1200);
    EXPECT_EQ(group->GapVolume(), 200.0);
    // The tick carries the same 1200 that the board already gave, and the expectations show +200
    // added once: the day bar copies 1200 and the minute bar goes from 40 to 240.
    EXPECT_TRUE(group->UpdatePrice("20240105", "09003000", 101, 1200, 0, 0));
    EXPECT_EQ(lastBar(*day).v, 1200.0);
    EXPECT_EQ(lastBar(*minute).v, 240.0);

    // The same total again adds nothing.
    group->SetValue(kQuoteTodayVolume, 1200);
    group->UpdatePrice("20240105", "09004000", 101, 1200, 0, 0);
    EXPECT_EQ(lastBar(*minute).v, 240.0);

    // A rise that comes with the tick alone.
    group->UpdatePrice("20240105", "09005000", 101, 1250, 0, 0);
    EXPECT_EQ(lastBar(*minute).v, 290.0);
    EXPECT_EQ(lastBar(*day).v, 1250.0);

    // A new day: the new bars take the new session's total, not yesterday's increment.
    group->SetValue(kQuoteTodayVolume, 30);
    // A tick on a new date opens a bar in both series, and each new bar starts at the new total,
    // 30, rather than at the drop from 1250.
    group->UpdatePrice("20240106", "09000500", 102, 30, 0, 0);
    EXPECT_EQ(day->Count(), 2);
    EXPECT_EQ(lastBar(*day).v, 30.0);
    EXPECT_EQ(minute->Count(), 2);
    EXPECT_EQ(lastBar(*minute).v, 30.0);
}

TEST(RealTime, GroupTickMovesThePriceBoard)
{
    TKivChartQuote q;
    auto s = q.Add("1", "005930", kPeriodDay, 0, 100);
    auto group = q.FindGroup("1", "005930");
    q.Add("1", "000660", kPeriodDay, 0, 1);
    s->AddOHLC("20240105", "00000000", 100, 100, 100, 100, 0, 0, 0);
    group->SetValue(kQuoteHighPrice, 105);
    group->SetValue(kQuoteLowPrice, 95);
    // A tick beyond the board's high or low widens that side, and ClosePrice follows the last
    // tick, 93.
    group->UpdatePrice("20240105", "10000000", 107, 0, 0, 0);
    group->UpdatePrice("20240105", "10000100", 93, 0, 0, 0);
    EXPECT_EQ(group->HighPrice(), 107.0);
    EXPECT_EQ(group->LowPrice(), 93.0);
    EXPECT_EQ(group->ClosePrice(), 93.0);
    EXPECT_EQ(group->LastTime(), "10000100");
    auto empty = q.FindGroup("1", "000660");
    // After Clear the group returns false for a tick, unlike a group whose series merely has no
    // bars.
    empty->Clear();
    EXPECT_FALSE(empty->UpdatePrice("20240105", "10000100", 93, 0, 0, 0));
}

// ---------------------------------------------------------------------------
// Price board

TEST(PriceBoard, ValuesByKey)
{
    TKivChartQuote q;
    auto s = q.Add("1", "005930", kPeriodDay, 0, 0);
    auto g = q.FindGroup("1", "005930");
    const int doubles[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 21, 22, 23, 24, 25, 26,
                           51, 52, 53, 54, 55};
    for (int key : doubles) {
        SCOPED_TRACE(key);
        // SetValue and GetValue both return true for each of these keys, and each value comes back
        // exactly.
        EXPECT_TRUE(g->SetValue(key, key + 0.25));
        double v = 0;
        EXPECT_TRUE(g->GetValue(key, v));
        EXPECT_EQ(v, key + 0.25);
    }
    // TraderVol3 reads key 23 and Basis reads key 55, as the values written above show.
    EXPECT_EQ(g->TraderVol3(), 23.25);
    EXPECT_EQ(g->Basis(), 55.25);

    // Integer fields round halves to even.
    struct IntCase {
        int key;
        double in;
        double out;
    } ints[] = {{1, 2.5, 2}, {20, 1.5, 2}, {2, 93015.5, 93016}, {2, -5, -5}, {2, 90501.4, 90501}};
    for (const IntCase& c : ints) {
        EXPECT_TRUE(g->SetValue(c.key, c.in));
        double v = -1;
        EXPECT_TRUE(g->GetValue(c.key, v));
        EXPECT_EQ(v, c.out) << c.key;
    }
    // The last write to key 2 also sets LastTime, padded to eight digits: 90501 becomes
    // "00090501".
    EXPECT_EQ(g->LastTime(), "00090501");

    // Keys 98 and 99 can be set and fill Base and BaseLen, but GetValue refuses both.
    EXPECT_TRUE(g->SetValue(98, 32));
    EXPECT_TRUE(g->SetValue(99, 2));
    EXPECT_EQ(g->Base(), 32);
    EXPECT_EQ(g->BaseLen(), 2);
    double v = 7;
    EXPECT_FALSE(g->GetValue(98, v));
    EXPECT_FALSE(g->GetValue(99, v));
    // Keys 16 and 0 are refused outright, and a failed GetValue leaves its output untouched, so v
    // is still 7.
    EXPECT_FALSE(g->SetValue(16, 1));
    EXPECT_FALSE(g->GetValue(16, v));
    EXPECT_FALSE(g->SetValue(0, 1));
    EXPECT_EQ(v, 7.0);
}

TEST(PriceBoard, CumulativeTotalsGiveTheLastIncrement)
{
    TKivChartQuote q;
    q.Add("1", "005930", kPeriodDay, 0, 0);
    auto g = q.FindGroup("1", "005930");
    g->SetValue(kQuoteTodayVolume, 1000);
    // With no earlier total there is nothing to subtract from, so the first total gives an
    // increment of 0.
    EXPECT_EQ(g->GapVolume(), 0.0);  // no increment from a first total
    g->SetValue(kQuoteTodayVolume, 1200);
    EXPECT_EQ(g->GapVolume(), 200.0);
    EXPECT_EQ(g->TodayVolume(), 1200.0);
    g->SetValue(kQuoteTodayMoney, 5000);
    g->SetValue(kQuoteTodayMoney, 5600);
    EXPECT_EQ(g->GapMoney(), 600.0);
}

TEST(PriceBoard, NewGroupStartsWithTodayAndDefaults)
{
    platform::FakeClock clock;
    // A new group's LastDate comes from the platform clock when the group is created, so the clock
    // is set before Add and reset right after, which keeps later tests on the real clock.
    clock.setLocal({2024, 3, 7, 9, 0, 0, 0});
    platform::setClock(&clock);
    TKivChartQuote q;
    q.Add("1", "005930", kPeriodDay, 0, 0);
    platform::setClock(nullptr);
    auto g = q.FindGroup("1", "005930");
    EXPECT_EQ(g->LastDate(), "20240307");
    EXPECT_EQ(g->Base(), 10);
    EXPECT_EQ(g->BaseLen(), 0);
    EXPECT_EQ(q.CodeKospi, "001");
    EXPECT_EQ(q.CodeFut, "10100000");
    EXPECT_EQ(q.CodeCall, "20100000");
    EXPECT_EQ(q.CodePut, "30100000");
}

// ---------------------------------------------------------------------------
// Keys and lookups

TEST(QuoteStore, KeysAndLookups)
{
    TKivChartQuote q;
    EventLog log;
    log.attach(q);
    // Keys read "market.code.period.step". The day period shows as 1 and minute as 5, and a day
    // series stores step 0 even when asked for 3.
    auto day = q.Add("1", "005930", kPeriodDay, 3, 0);
    auto min5 = q.Add("1", "005930", kPeriodMinute, 3, 0);
    auto min1 = q.Add("1", "005930", kPeriodMinute, 1, 0);
    EXPECT_EQ(day->Key(), "1.005930.1.0");
    EXPECT_EQ(day->Step(), 0);
    EXPECT_EQ(min5->Key(), "1.005930.5.3");
    // For a day series the step is ignored in lookups, so step 5 still finds it, while a minute
    // series needs its exact step.
    EXPECT_EQ(q.FindValue("1", "005930", kPeriodDay, 5), day);
    EXPECT_EQ(q.FindValue("1", "005930", kPeriodMinute, 5), nullptr);
    EXPECT_EQ(q.FindValue("1.005930.5.1"), min1);
    EXPECT_EQ(q.FindValue(min1->ID()), min1);
    // FindGroup uses only the market and code parts of a key, so extra parts are ignored;
    // FindValue needs all four parts and returns null for three.
    EXPECT_EQ(q.FindGroup("1.005930.9.9"), q.FindGroup("1", "005930"));
    EXPECT_EQ(q.FindGroup(q.FindGroup("1", "005930")->ID()), q.FindGroup("1", "005930"));
    EXPECT_EQ(q.FindValue("1.005930.5"), nullptr);
    EXPECT_EQ(q.FindValue(999), nullptr);
    // Items indexes the group's series in the order they were added: day, five-minute, then
    // one-minute.
    EXPECT_EQ(q.FindGroup("1", "005930")->Items(2), min1);
    EXPECT_EQ(q.FindGroup("1", "005930")->Items(3), nullptr);

    // Groups and series share one serial counter.
    EXPECT_EQ(q.FindGroup("1", "005930")->ID(), 1);
    EXPECT_EQ(day->ID(), 2);
    EXPECT_EQ(min1->ID(), 4);

    log.take();
    // A key string for Add must have exactly four parts. Three or five parts return null and fire
    // no event.
    EXPECT_EQ(q.Add("1.005930.5"), nullptr);
    EXPECT_EQ(q.Add("1.005930.5.1.C"), nullptr);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(q.Add("2.001.0.0")->Key(), "2.001.0.0");
    // A new market and code fire AddGroup before AddValue, and the maximum count is 0 when added
    // by key.
    EXPECT_EQ(log.take(), (Lines{"AddGroup 2.001", "AddValue 2.001.0.0 [] 0"}));

    min1->AddOHLC("20240105", "09010000", 1, 1, 1, 1, 1, 1, 0);
    min1->AddOHLC("20240105", "09020000", 1, 1, 1, 1, 1, 1, 0);
    const std::string tfv[] = {"TFV"};
    const double x[] = {1};
    for (int i = 0; i < 3; ++i)
        min1->AddValue("20240105", "09020000", tfv, x);
    // With a series key alone, DataCount gives the bar count; an unknown series gives 0.
    EXPECT_EQ(q.DataCount("1.005930.5.1"), 2);
    EXPECT_EQ(q.DataCount("1.005930.5.2"), 0);
    const std::string fields[] = {"C", "TFV", "DIV"};
    // With field names it gives the largest count among them: C has 2, TFV has 3 and the absent
    // DIV adds nothing, so 3. An empty span falls back to the bar count.
    EXPECT_EQ(q.DataCount("1.005930.5.1", fields), 3);
    EXPECT_EQ(q.DataCount("1.005930.5.1", std::span<const std::string>()), 2);
    // The result is 2, below TFV's 3, so the key with a trailing part after TFV does not count
    // that column.
    EXPECT_EQ(q.DataCount(std::vector<std::string>{"1.005930.5.1.C", "1.005930.5.1.TFV.X",
                                                   "1.005930.5.1"}),
              2);
    EXPECT_EQ(q.FindValueList("1.005930.5.1", "tfv"), min1->Find("TFV"));
}

// ---------------------------------------------------------------------------
// Requests to the host

TEST(QuoteStore, AsksTheHostOncePerSeries)
{
    TKivChartQuote q;
    EventLog log;
    log.attach(q);
    auto s = q.Add("1", "005930", kPeriodDay, 0, 800);
    // Adding a series fires AddGroup for a new code and then the request with its maximum count,
    // and State becomes 1 once asked.
    EXPECT_EQ(log.take(), (Lines{"AddGroup 1.005930", "AddValue 1.005930.1.0 [] 800"}));
    EXPECT_EQ(s->State(), 1);
    // Adding the same series again returns the same object without firing, but takes the new
    // maximum count, 300.
    EXPECT_EQ(q.Add("1", "005930", kPeriodDay, 0, 300), s);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(s->MaxCount(), 300);

    // AddNoEvent still announces a new group but does not request the series, so its State stays
    // 0.
    auto silent = q.AddNoEvent("1", "000660", kPeriodDay, 0, 5);
    EXPECT_EQ(log.take(), (Lines{"AddGroup 1.000660"}));
    EXPECT_EQ(silent->State(), 0);

    // The host's re-request fires only for a series not yet asked for.
    q.RequestValueAdd(s.get(), "1", "005930", "", 1, 0, 10);
    q.RequestValueAdd(silent.get(), "1", "000660", "", 1, 0, 10);
    q.RequestValueAdd(silent.get(), "1", "000660", "", 1, 0, 10);
    EXPECT_EQ(log.take(), (Lines{"AddValue 1.000660.1.0 [] 10"}));
}

TEST(QuoteStore, LayoutLoadingHoldsRequestsBackUntilReset)
{
    TKivChartQuote q;
    EventLog log;
    log.attach(q);
    FakeChart chart;
    // While loading, Add announces groups but holds the series requests back.
    q.SetLoading(true);
    auto kept = q.Add("1", "005930", kPeriodDay, 0, 800);
    auto dropped = q.Add("1", "005930", kPeriodMinute, 1, 400);
    auto alone = q.Add("2", "001", kPeriodDay, 0, 100);
    kept->AddChart(&chart);
    EXPECT_EQ(log.take(), (Lines{"AddGroup 1.005930", "AddGroup 2.001"}));
    // Charts that leave while loading delete nothing.
    dropped->AddChart(&chart);
    // A series that loses its last chart while loading is neither deleted nor taken out of its
    // group.
    EXPECT_EQ(dropped->DelChart(&chart), 0);
    EXPECT_EQ(dropped->Group(), q.FindGroup("1", "005930").get());
    q.SetLoading(false);

    // The reset deletes each chartless series, and its group too once empty. It sends the
    // held-back request for each series that has a chart, in the order logged here.
    q.AllValueReset();
    EXPECT_EQ(log.take(), (Lines{"DelValue 2.001.1.0 []", "DelGroup 2.001",
                                 "DelValue 1.005930.5.1 []", "AddValue 1.005930.1.0 [] 800"}));
    EXPECT_EQ(q.FindGroup("2", "001"), nullptr);
    EXPECT_EQ(alone->Group(), nullptr);
    EXPECT_EQ(dropped->Group(), nullptr);
    // A second reset finds nothing held back or chartless and fires nothing.
    q.AllValueReset();
    EXPECT_TRUE(log.take().empty());
}

TEST(QuoteStore, ColumnsAreRequestedOnceAndDroppedWithTheirLastReader)
{
    TKivChartQuote q;
    EventLog log;
    log.attach(q);
    auto s = q.Add("1", "005930", kPeriodTick1, 0, 800);
    log.take();
    // The first reader of a column requests it from the host with the field name and maximum 0.
    auto a = s->Get("TFV", fakeFunction(0));
    EXPECT_EQ(log.take(), (Lines{"AddValue 1.005930.0.0 [TFV] 0"}));
    EXPECT_EQ(s->MaxCount(), 0);
    // Further Get calls return the same column; a reader already listed is not added twice, so two
    // readers remain.
    EXPECT_EQ(s->Get("TFV", fakeFunction(1)), a);
    EXPECT_EQ(s->Get("TFV", fakeFunction(1)), a);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(a->RefList().size(), 2u);

    // DelFunc returns the readers left, or -1 for a column the series lacks.
    EXPECT_EQ(s->DelFunc("TFV", fakeFunction(0)), 1);
    EXPECT_EQ(s->DelFunc("DIV", fakeFunction(0)), -1);
    EXPECT_TRUE(log.take().empty());
    // The last reader leaves: the column goes, and with it the chartless series and its group.
    EXPECT_EQ(s->DelFunc("TFV", fakeFunction(1)), 0);
    EXPECT_EQ(log.take(), (Lines{"DelValue 1.005930.0.0 [TFV]", "DelValue 1.005930.0.0 []",
                                 "DelGroup 1.005930"}));
    EXPECT_EQ(q.FindGroup("1", "005930"), nullptr);
    EXPECT_EQ(s->Group(), nullptr);
    // The column stays valid for whoever still holds it.
    EXPECT_EQ(a->Name(), "1.005930.TFV");
}

TEST(QuoteStore, StandardColumnsStayWithTheSeries)
{
    TKivChartQuote q;
    auto s = q.Add("1", "005930", kPeriodDay, 0, 800);
    FakeChart chart;
    s->AddChart(&chart);
    // Get on a standard name returns the series' own column. Removing its only reader returns 0
    // but, like Delete, does not take the column away.
    EXPECT_EQ(s->Get("C", fakeFunction(0)), s->Close());
    EXPECT_EQ(s->DelFunc("C", fakeFunction(0)), 0);
    s->Delete("O");
    EXPECT_EQ(s->Find("C"), s->Close());
    EXPECT_EQ(s->Find("O"), s->Open());
}

TEST(QuoteStore, LastChartLeavingDeletesTheSeries)
{
    TKivChartQuote q;
    EventLog log;
    log.attach(q);
    FakeChart c1, c2;
    auto day = q.Add("1", "005930", kPeriodDay, 0, 800);
    auto min = q.Add("1", "005930", kPeriodMinute, 1, 800);
    // AddChart returns the number of charts, and adding a chart twice leaves that number at 1.
    EXPECT_EQ(day->AddChart(&c1), 1);
    EXPECT_EQ(day->AddChart(&c1), 1);
    EXPECT_EQ(day->AddChart(&c2), 2);
    min->AddChart(&c1);
    log.take();
    EXPECT_EQ(day->DelChart(&c1), 1);
    EXPECT_TRUE(log.take().empty());
    // Only the last chart leaving deletes the series. The group survives while it still holds the
    // minute series.
    EXPECT_EQ(day->DelChart(&c2), 0);
    EXPECT_EQ(log.take(), (Lines{"DelValue 1.005930.1.0 []"}));
    EXPECT_EQ(q.FindGroup("1", "005930")->Count(), 1);
    EXPECT_EQ(min->DelChart(&c1), 0);
    EXPECT_EQ(log.take(), (Lines{"DelValue 1.005930.5.1 []", "DelGroup 1.005930"}));
    EXPECT_TRUE(q.Groups().empty());
}

TEST(QuoteStore, GroupKeepsItsSeriesWhenAskedToDeleteAStranger)
{
    TKivChartQuote q;
    auto mine = q.Add("1", "005930", kPeriodDay, 0, 800);
    auto other = q.Add("1", "000660", kPeriodDay, 0, 800);
    auto group = q.FindGroup("1", "005930");
    // The group leaves a series that belongs to another group alone, and keeps its own.
    group->Delete(other.get());
    EXPECT_EQ(q.FindGroup("1", "005930"), group);
    EXPECT_EQ(mine->Group(), group.get());
    EXPECT_EQ(other->Group(), q.FindGroup("1", "000660").get());
}

TEST(QuoteStore, ReloadKeepsColumnsAndChartsAndAsksAgain)
{
    TKivChartQuote q;
    EventLog log;
    log.attach(q);
    FakeChart chart;
    auto s = q.Add("1", "005930", kPeriodTick, 3, 800);
    s->AddChart(&chart);
    s->AddOHLC("20240105", "09000000", 1, 1, 1, 1, 1, 1, 0);
    const std::string fields[] = {"LASTSTEP", "TBQTY"};
    const double values[] = {2, 5};
    s->AddValue("20240105", "09000000", fields, values);
    const TValueListPtr close = s->Close();  // held the way a function holds it
    log.take();

    // ChangeMaxCount withdraws the request and sends it again with the new maximum, and it tells
    // each chart once.
    s->SetMaxCount(1500);
    s->ChangeMaxCount();
    EXPECT_EQ(log.take(),
              (Lines{"DelValue 1.005930.6.3 []", "AddValue 1.005930.6.3 [] 1500"}));
    EXPECT_EQ(chart.changed, 1);
    EXPECT_EQ(s->ChartList().size(), 1u);
    EXPECT_EQ(s->State(), 1);
    // The reload clears the bars, resets LastStep and drops extra columns such as TBQTY, but keeps
    // the charts.
    EXPECT_EQ(s->Count(), 0);
    EXPECT_EQ(s->LastStep(), 0);
    EXPECT_EQ(s->Find("TBQTY"), nullptr);
    // The reloaded bars arrive in the very column objects the readers hold.
    EXPECT_EQ(s->Close(), close);
    EXPECT_EQ(close->Count(), 0);
    s->AddOHLC("20240106", "09000000", 1, 1, 1, 7, 1, 1, 0);
    EXPECT_EQ(close->GetValue(0), 7.0);
}

// Host handlers call back into the store while it deletes; nothing is freed
// under the caller and no event fires twice (this test runs under ASan).
TEST(QuoteStore, HostHandlersMayCallBackWhileObjectsLeave)
{
    TKivChartQuote q;
    Lines events;
    FakeChart chart;
    q.OnDelValue = [&](TQuoteValue* v, const std::string&, const std::string&,
                       const std::string& f, int, int) {
        events.push_back("DelValue " + v->Key() + " [" + f + "]");
        // The host drops the whole code while the series leaves.
        if (auto g = q.FindGroup("1", "005930"))
            q.Delete(g.get());
        // The series itself may also lose the chart again from inside its own deletion.
        v->DelChart(&chart);
    };
    q.OnDelGroup = [&](TQuoteGroup* g, const std::string&, const std::string&) {
        events.push_back("DelGroup " + g->Market() + "." + g->Code());
        // Deleting the group a second time from inside its own deletion event must fire nothing
        // more.
        q.Delete(g);
        if (g->Count() > 0)
            g->Items(0)->DelChart(&chart);
    };
    auto day = q.Add("1", "005930", kPeriodDay, 0, 800);
    auto min = q.Add("1", "005930", kPeriodMinute, 1, 800);
    day->AddChart(&chart);
    min->AddChart(&chart);
    std::weak_ptr<TQuoteGroup> group = q.FindGroup("1", "005930");
    std::weak_ptr<TQuoteValue> weakMin = min;
    // Only the store still owns the minute series, so weakMin expires exactly when the store frees
    // it.
    min.reset();

    day->DelChart(&chart);
    // The nested deletes fire no event twice: the minute series leaves with the group and gets no
    // DelValue of its own.
    EXPECT_EQ(events, (Lines{"DelValue 1.005930.1.0 []", "DelGroup 1.005930"}));
    EXPECT_TRUE(q.Groups().empty());
    EXPECT_TRUE(group.expired());
    EXPECT_TRUE(weakMin.expired());
    // What a chart still holds is detached and inert.
    EXPECT_EQ(day->Group(), nullptr);
    EXPECT_EQ(day->DelChart(&chart), 0);
    // A detached series takes no ticks, returning 0, and still hands out an empty column on Get.
    EXPECT_EQ(day->UpdatePrice("20240105", "09000000", 1, 1, 1, 0), 0);
    EXPECT_EQ(day->Get("TFV", fakeFunction(0))->Count(), 0);
}

TEST(QuoteStore, ClearAndDestroyTellTheHostNothing)
{
    // The log is declared outside the block so its captured this outlives the store.
    EventLog log;
    TQuoteValuePtr held;
    {
        TKivChartQuote q;
        log.attach(q);
        held = q.Add("1", "005930", kPeriodDay, 0, 800);
        q.Add("1", "000660", kPeriodDay, 0, 800);
        log.take();
        // Clear detaches held without firing DelValue or DelGroup.
        q.Clear();
        EXPECT_TRUE(q.Groups().empty());
        EXPECT_EQ(held->Group(), nullptr);
        held = q.Add("1", "005930", kPeriodDay, 0, 800);
        log.take();
    }
    // Destroying the store fires nothing either, and leaves the series added after Clear detached;
    // DelChart on it, even with null, returns 0.
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(held->Group(), nullptr);
    EXPECT_EQ(held->DelChart(nullptr), 0);
}

}  // namespace
