// Value columns: pending value and append, insert and delete, reader list,
// groups, and the cached maximum, minimum and total.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "UKivQuoteList.h"

namespace {

// Reads through GetValue up to Count, so the pending value is never included.
std::vector<double> Elements(const TValueList& list)
{
    std::vector<double> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.GetValue(i));
    return out;
}

// The figures computed the slow way, to check the cache against.
void ExpectFiguresMatch(const TValueList& list)
{
    const auto values = Elements(list);
    // Starting at the first element rather than at a fixed value lets an empty list give 0 for all
    // three, the same as an empty column reports.
    double max = 0, min = 0, total = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        max = i == 0 ? values[i] : std::max(max, values[i]);
        min = i == 0 ? values[i] : std::min(min, values[i]);
        total += values[i];
    }
    EXPECT_EQ(list.Maximum(), max);
    EXPECT_EQ(list.Minimum(), min);
    EXPECT_EQ(list.Total(), total);
}

TEST(ValueList, PendingValueBecomesElementOnAppend)
{
    TValueList fresh("C");
    EXPECT_EQ(fresh.Count(), 0);
    EXPECT_EQ(fresh.TempValue(), 0.0);
    // On a fresh column the pending value is 0, so the first append stores 0 at index 0.
    EXPECT_EQ(fresh.AddChartValue(), 0);
    EXPECT_EQ(Elements(fresh), std::vector<double>{0.0});

    TValueList written("C");
    // Writing at index Count only changes the pending value; Count stays 0 until an append.
    written.SetItem(written.Count(), 5.0); // only the pending value
    EXPECT_EQ(written.Count(), 0);
    written.AddChartValue();
    // The pending value survives an append, so a second bare append repeats 5.
    written.AddChartValue(); // repeats the pending value
    EXPECT_EQ(Elements(written), (std::vector<double>{5.0, 5.0}));

    TValueList direct("C");
    // Appending with a value returns the new element's index, and that value becomes the pending
    // one for the next bare append.
    EXPECT_EQ(direct.AddChartValue(7.0), 0);
    EXPECT_EQ(direct.AddChartValue(), 1);
    EXPECT_EQ(Elements(direct), (std::vector<double>{7.0, 7.0}));
}

TEST(ValueList, OutOfRangeAccessIsHarmless)
{
    TValueList list("C");
    list.AddChartValue(1.0);
    list.AddChartValue(2.0);
    // A negative index is ignored, and reads outside 0..Count-1 give 0.
    list.SetItem(-1, 9.0);
    EXPECT_EQ(Elements(list), (std::vector<double>{1.0, 2.0}));
    for (int index : {-1, 2, 5000}) {
        EXPECT_EQ(list.GetItem(index), 0.0) << index;
        EXPECT_EQ(list.GetValue(index), 0.0) << index;
    }
    list.Delete(2);
    list.Delete(-1);
    EXPECT_EQ(list.Count(), 2);
    // Inserting is allowed only at 0..Count. Index 3 with two elements, or -1, returns -1 and adds
    // nothing.
    EXPECT_EQ(list.InsertChartValue(3, 1.0), -1);
    EXPECT_EQ(list.InsertChartValue(-1, 1.0), -1);
    EXPECT_EQ(list.Count(), 2);
    TValueList empty("E");
    EXPECT_EQ(empty.Last(), 0.0);
}

TEST(ValueList, SetItemBeyondCountStaysInvisible)
{
    TValueList list("C");
    list.AddChartValue(1.0);
    // A write far beyond Count grows the storage to at least 1501 slots but adds no element, so
    // index 1500 still reads 0.
    list.SetItem(1500, 3.0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_GE(list.Capacity(), 1501);
    EXPECT_EQ(list.GetItem(1500), 0.0);
    list.SetItem(0, 4.0);
    EXPECT_EQ(list.GetItem(0), 4.0);
}

TEST(ValueList, InsertDeleteAndClear)
{
    TValueList list("C");
    for (double v : {1.0, 2.0, 3.0})
        list.AddChartValue(v);
    EXPECT_EQ(list.InsertChartValue(0, 9.0), 0);
    EXPECT_EQ(Elements(list), (std::vector<double>{9.0, 1.0, 2.0, 3.0}));
    // Inserting at Count works as an append and returns that index, 4.
    EXPECT_EQ(list.InsertChartValue(4, 8.0), 4); // at Count: an append
    list.Delete(1);
    EXPECT_EQ(Elements(list), (std::vector<double>{9.0, 2.0, 3.0, 8.0}));

    list.Date() = {"20240102"};
    list.Time() = {"09000000"};
    list.SetItem(list.Count(), 6.0);
    // ClearValues releases the elements and their storage but keeps the pending value and the Date
    // and Time lists.
    list.ClearValues();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.TempValue(), 6.0);
    EXPECT_EQ(list.Date().size(), 1u);
    EXPECT_EQ(list.Time().size(), 1u);
}

TEST(ValueList, ValuesSurviveGrowthAcrossBlocks)
{
    TValueList list("C");
    for (int i = 0; i < 2500; ++i)
        list.AddChartValue(i * 0.5);
    // 2500 appends leave a capacity of 3000, and every value still reads back after the storage
    // grows.
    EXPECT_EQ(list.Capacity(), 3000);
    for (int i = 0; i < 2500; ++i)
        ASSERT_EQ(list.GetValue(i), i * 0.5) << i;
    // Inserting at the front shifts every element, so the old last value moves to index 2500.
    list.InsertChartValue(0, -1.0);
    EXPECT_EQ(list.GetValue(0), -1.0);
    EXPECT_EQ(list.GetValue(2500), 2499 * 0.5);
}

TEST(ValueList, ReaderListHasNoDuplicates)
{
    TValueList list("C");
    const TColumnReader a = reinterpret_cast<const void*>(0x10);
    const TColumnReader b = reinterpret_cast<const void*>(0x20);
    // AddRef returns the reader count and ignores a reader already listed.
    EXPECT_EQ(list.AddRef(a), 1);
    EXPECT_EQ(list.AddRef(a), 1);
    EXPECT_EQ(list.AddRef(b), 2);
    EXPECT_EQ(list.FindRef(b), 1);
    // Removing an unknown reader leaves the count at 2. Removing a moves b from index 1 to index
    // 0.
    EXPECT_EQ(list.DelRef(reinterpret_cast<const void*>(0x30)), 2);
    EXPECT_EQ(list.DelRef(a), 1);
    EXPECT_EQ(list.FindRef(a), -1);
    EXPECT_EQ(list.FindRef(b), 0);
}

TEST(ValueList, CachedFiguresFollowEveryChange)
{
    TValueList list("C");
    // An empty column reports 0 for maximum, minimum and total.
    EXPECT_EQ(list.Maximum(), 0.0);
    EXPECT_EQ(list.Minimum(), 0.0);
    EXPECT_EQ(list.Total(), 0.0);

    list.AddChartValue(5.0);
    ExpectFiguresMatch(list);
    EXPECT_EQ(list.Maximum(), 5.0);
    for (double v : {3.0, 8.0, -2.0})
        list.AddChartValue(v);
    EXPECT_EQ(list.Maximum(), 8.0);
    EXPECT_EQ(list.Minimum(), -2.0);
    EXPECT_EQ(list.Total(), 14.0);

    // Updating the last value, down from the minimum and up past the maximum.
    list.SetItem(list.Count() - 1, 1.0);
    EXPECT_EQ(list.Minimum(), 1.0);
    list.SetItem(list.Count() - 1, 20.0);
    EXPECT_EQ(list.Maximum(), 20.0);
    EXPECT_EQ(list.Total(), 36.0);
    // The old maximum changed in the middle.
    list.SetItem(2, 0.5);
    EXPECT_EQ(list.Minimum(), 0.5);
    ExpectFiguresMatch(list);
    // Insert at the front, delete, append after a pending write.
    list.InsertChartValue(0, -7.0);
    EXPECT_EQ(list.Minimum(), -7.0);
    list.Delete(0);
    EXPECT_EQ(list.Minimum(), 0.5);
    list.SetItem(list.Count(), 100.0);
    // A pending write does not count until it is appended.
    EXPECT_EQ(list.Maximum(), 20.0); // pending only
    list.AddChartValue();
    EXPECT_EQ(list.Maximum(), 100.0);
    ExpectFiguresMatch(list);

    list.ClearValues();
    EXPECT_EQ(list.Maximum(), 0.0);
    EXPECT_EQ(list.Total(), 0.0);
    // After a clear the figures restart from the first new element, so -3 is both maximum and
    // minimum rather than comparing with a stale 0.
    list.AddChartValue(-3.0);
    EXPECT_EQ(list.Maximum(), -3.0);
    EXPECT_EQ(list.Minimum(), -3.0);
}

TEST(ValueList, CachedFiguresMatchUnderRandomChanges)
{
    // A fixed seed makes every run replay the same 3000 operations.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(-1000, 1000);
    TValueList list("C");
    for (int step = 0; step < 3000; ++step) {
        const int op = static_cast<int>(rng() % 10);
        const int count = list.Count();
        // An empty list always appends, so the later modulo by count never divides by zero.
        if (op < 4 || count == 0)
            list.AddChartValue(value(rng));
        else if (op < 7)
            list.SetItem(count - 1, value(rng)); // real-time update of the last bar
        else if (op == 7)
            list.InsertChartValue(static_cast<int>(rng() % (count + 1)), value(rng));
        else if (op == 8)
            list.SetItem(static_cast<int>(rng() % count), value(rng));
        else
            list.Delete(static_cast<int>(rng() % count));
        if (step % 50 == 0)
            ExpectFiguresMatch(list);
    }
    ExpectFiguresMatch(list);
}

// The running sums of a column's elements worked out afresh: nullptr where
// the column's are not given (a fraction, or magnitudes too large for exact
// sums).
std::vector<double> FreshSums(const TValueList& list)
{
    // Prefix sums with a leading 0, so entry k is the sum of the first k elements and there are
    // Count + 1 entries.
    std::vector<double> sums{0.0};
    for (double v : Elements(list))
        sums.push_back(sums.back() + v);
    return sums;
}

void ExpectSumsMatch(const TValueList& list, bool exact, const char* what)
{
    const double* kept = list.WholeSums();
    // WholeSums must be null exactly when the sums are not expected to be exact, and equal the
    // fresh prefix sums otherwise.
    ASSERT_EQ(kept != nullptr, exact) << what;
    if (kept == nullptr)
        return;
    const auto fresh = FreshSums(list);
    for (std::size_t k = 0; k < fresh.size(); ++k)
        ASSERT_EQ(kept[k], fresh[k]) << what << " at " << k;
}

TEST(ValueList, RunningSumsFollowEveryChange)
{
    // Each change made after the sums were asked: a column whose sums
    // ignored it would answer the old ones.
    struct Case {
        const char* what;
        void (*change)(TValueList&);
        bool exact;
    };
    const Case cases[] = {
        {"write inside", [](TValueList& l) { l.SetItem(10, 1000); }, true},
        {"write the last", [](TValueList& l) { l.SetItem(l.Count() - 1, -7); }, true},
        {"append", [](TValueList& l) { l.AddChartValue(55); }, true},
        {"pending then append", [](TValueList& l) { l.SetItem(l.Count(), 9); l.AddChartValue(); }, true},
        {"insert", [](TValueList& l) { l.InsertChartValue(3, 500); }, true},
        {"insert at the end", [](TValueList& l) { l.ShiftInsert(l.Count(), 500); }, true},
        {"delete", [](TValueList& l) { l.Delete(4); }, true},
        {"delete the last", [](TValueList& l) { l.Delete(l.Count() - 1); }, true},
        {"clear and refill", [](TValueList& l) { l.ClearValues(); l.AddChartValue(3); l.AddChartValue(4); }, true},
        {"a fraction inside", [](TValueList& l) { l.SetItem(20, 0.5); }, false},
        {"too large for exact sums", [](TValueList& l) { l.AddChartValue(1e15); }, false},
        {"NaN", [](TValueList& l) { l.AddChartValue(std::nan("")); }, false},
    };
    for (const Case& c : cases) {
        TValueList list("C");
        for (int i = 0; i < 50; ++i)
            list.AddChartValue(i * 37 % 101 - 20);
        ExpectSumsMatch(list, true, c.what);
        c.change(list);
        ExpectSumsMatch(list, c.exact, c.what);
    }

    // A fraction taken back makes the sums whole again; a column grown past
    // the bound gets them again once cleared.
    TValueList list("C");
    for (int i = 0; i < 10; ++i)
        list.AddChartValue(i);
    list.SetItem(5, 2.5);
    ExpectSumsMatch(list, false, "fraction");
    list.SetItem(5, 2);
    ExpectSumsMatch(list, true, "fraction taken back");
    // Two values of 4e15 pass the bound, yet 4e15 plus 1 stays within it after the clear, so
    // clearing resets the check.
    list.AddChartValue(4e15);
    list.AddChartValue(4e15);
    ExpectSumsMatch(list, false, "past the bound");
    list.ClearValues();
    list.AddChartValue(4e15);
    list.AddChartValue(1);
    ExpectSumsMatch(list, true, "cleared");
}

TEST(ValueList, RunningSumsMatchUnderRandomChanges)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> value(-100000, 100000);
    TValueList list("C");
    for (int step = 0; step < 3000; ++step) {
        const int op = static_cast<int>(rng() % 10);
        const int count = list.Count();
        // Only whole values are written, so the sums must stay exact through every operation.
        if (op < 4 || count == 0)
            list.AddChartValue(value(rng));
        else if (op < 6)
            list.SetItem(count - 1, value(rng)); // real-time update of the last bar
        else if (op == 6)
            list.InsertChartValue(static_cast<int>(rng() % (count + 1)), value(rng));
        else if (op == 7)
            list.SetItem(static_cast<int>(rng() % count), value(rng));
        else if (op == 8)
            list.Delete(static_cast<int>(rng() % count));
        else if (step % 500 == 9)
            list.ClearValues();
        // Asked after every change, so that each change meets kept sums.
        ExpectSumsMatch(list, true, "random");
    }
}

TEST(ValueListGroup, AddFindAppendAndClear)
{
    TValueListGroup group;
    // A new group holds a column named TEMP, but AddValue on a group without added columns returns
    // -1.
    EXPECT_EQ(group.Temp()->Name(), "TEMP");
    EXPECT_EQ(group.AddValue(), -1);

    // Add creates a column with one element, 0.
    TValueList* a = group.Add("A");
    EXPECT_EQ(a->Count(), 1);
    EXPECT_EQ(a->GetValue(0), 0.0);
    a->SetItem(a->Count(), 3.0);
    // Adding an existing name returns the same column and adds no element.
    EXPECT_EQ(group.Add("A"), a);
    EXPECT_EQ(a->Count(), 1);

    TValueList* b = group.Add("B");
    b->SetItem(b->Count(), 4.0);
    // This pending 5 replaces the earlier 3, so only 5 is appended.
    a->SetItem(a->Count(), 5.0);
    // "B" was created with one element, "A" had one: both get their pending
    // values appended.
    EXPECT_EQ(group.AddValue(), 1);
    EXPECT_EQ(Elements(*a), (std::vector<double>{0.0, 5.0}));
    EXPECT_EQ(Elements(*b), (std::vector<double>{0.0, 4.0}));

    // Here names are case-sensitive, unlike a series' Find, so "a" finds nothing.
    EXPECT_EQ(group.Find("a"), nullptr);
    EXPECT_EQ(group.Find("B"), b);
    // Clear keeps both columns in the group but empties them, and Find still returns the same
    // object.
    group.Clear();
    EXPECT_EQ(group.Count(), 2);
    EXPECT_EQ(a->Count(), 0);
    EXPECT_EQ(group.Find("A"), a);
}

} // namespace
