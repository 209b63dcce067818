/*
 * Implements the value column and the group of columns. FValues holds the elements; its size is
 * the capacity and grows in whole blocks, while FCount marks the part in use. FTempValue waits as
 * the pending value until AddChartValue appends it. Two caches sit beside the elements. The head
 * figures (maximum, minimum and total of all but the last) are updated by AbsorbLast on an append
 * and rebuilt lazily after Invalidate. The running sums are cut back by CutSums on each write and
 * carried on by ExtendSums when asked for.
 */
#include "UKivQuoteList.h"

#include <algorithm>
#include <cmath>

// The running sums start with the empty sum, so that an empty column has them.
TValueList::TValueList(std::string AName) : FName(std::move(AName)), FSums(1, 0.0) {}

TValueList::~TValueList() = default;

void TValueList::Grow(int MinCapacity)
{
    if (MinCapacity <= Capacity())
        return;
    // Rounds up to whole blocks: a MinCapacity of 1001 gives 2 blocks, which is 2000 slots.
    const int blocks = (MinCapacity + kGrowBy - 1) / kGrowBy;
    FValues.resize(static_cast<std::size_t>(blocks) * kGrowBy, 0.0);
}

double TValueList::GetItem(int Index) const
{
    return GetValue(Index);
}

void TValueList::SetItem(int Index, double Value)
{
    if (Index < 0)
        return;
    if (Index == FCount) {
        FTempValue = Value;
        return;
    }
    Grow(Index + 1);
    // The head figures leave out the last element, so writing the last element keeps them valid;
    // writing any earlier element does not.
    if (Index < FCount - 1)
        Invalidate(); // an element before the last changed
    CutSums(Index);
    FValues[static_cast<std::size_t>(Index)] = Value;
}

double TValueList::Last() const
{
    return FCount > 0 ? FValues[static_cast<std::size_t>(FCount - 1)] : 0.0;
}

void TValueList::ShiftInsert(int Index, double AValue)
{
    if (Index < 0 || Index > FCount)
        return;
    // At the end, the old last element joins the head, as it does on an append. Anywhere else,
    // elements move within the head, so the figures are rebuilt on the next read.
    if (Index == FCount) {
        AbsorbLast();
    } else {
        Invalidate();
    }
    CutSums(Index);
    Grow(FCount + 1);
    // The ranges overlap and move upward, so the copy runs from the back to keep each value from
    // being overwritten before it is moved.
    std::copy_backward(FValues.begin() + Index, FValues.begin() + FCount, FValues.begin() + FCount + 1);
    FValues[static_cast<std::size_t>(Index)] = AValue;
    ++FCount;
}

int TValueList::AddChartValue(double AValue)
{
    FTempValue = AValue;
    return AddChartValue();
}

int TValueList::AddChartValue()
{
    // AbsorbLast must run while the old last element is still last, before FCount grows.
    AbsorbLast();
    Grow(FCount + 1);
    FValues[static_cast<std::size_t>(FCount)] = FTempValue;
    return FCount++;
}

int TValueList::InsertChartValue(int Index, double AValue)
{
    const int before = FCount;
    ShiftInsert(Index, AValue);
    // ShiftInsert reports nothing, so success is detected by the count growing; an Index outside
    // 0..Count returns -1.
    return FCount > before ? Index : -1;
}

void TValueList::ClearValues()
{
    FCount = 0;
    // Swapping with an empty vector releases the memory, which clearing alone would keep.
    std::vector<double>().swap(FValues);
    FCacheValid = true;
    FHeadMax = FHeadMin = FHeadTotal = 0.0;
    std::vector<double>(1, 0.0).swap(FSums);
    FSumsLength = 0;
    FSumsBound = 0.0;
}

void TValueList::Delete(int ValueIndex)
{
    if (ValueIndex < 0 || ValueIndex >= FCount)
        return;
    // An element moves into the deleted slot, so the head figures and the sums from ValueIndex on
    // no longer hold.
    std::copy(FValues.begin() + ValueIndex + 1, FValues.begin() + FCount, FValues.begin() + ValueIndex);
    --FCount;
    Invalidate();
    CutSums(ValueIndex);
}

int TValueList::AddRef(TColumnReader Func)
{
    if (FindRef(Func) < 0)
        FRefList.push_back(Func);
    return static_cast<int>(FRefList.size());
}

int TValueList::DelRef(TColumnReader Func)
{
    const auto it = std::find(FRefList.begin(), FRefList.end(), Func);
    if (it != FRefList.end())
        FRefList.erase(it);
    return static_cast<int>(FRefList.size());
}

int TValueList::FindRef(TColumnReader Func) const
{
    const auto it = std::find(FRefList.begin(), FRefList.end(), Func);
    return it == FRefList.end() ? -1 : static_cast<int>(it - FRefList.begin());
}

void TValueList::Rebuild() const
{
    FHeadMax = FHeadMin = FHeadTotal = 0.0;
    // The bound i + 1 < FCount leaves out the last element. The first head element seeds the
    // maximum and minimum, so a head of all negatives is never compared against 0.
    for (int i = 0; i + 1 < FCount; ++i) {
        const double v = FValues[static_cast<std::size_t>(i)];
        if (i == 0) {
            FHeadMax = FHeadMin = v;
        } else {
            FHeadMax = std::max(FHeadMax, v);
            FHeadMin = std::min(FHeadMin, v);
        }
        FHeadTotal += v;
    }
    FCacheValid = true;
}

void TValueList::AbsorbLast()
{
    if (!FCacheValid || FCount == 0)
        return; // rebuilt on the next read
    const double last = Last();
    // With one element the head was empty and its figures were zeros, so the element seeds them
    // instead of being compared with them.
    if (FCount == 1) {
        FHeadMax = FHeadMin = last;
    } else {
        FHeadMax = std::max(FHeadMax, last);
        FHeadMin = std::min(FHeadMin, last);
    }
    FHeadTotal += last;
}

const double* TValueList::ExtendSums() const
{
    if (FSumsLength == 0)
        FSumsBound = 0.0; // nothing kept: the bound starts afresh
    // The sums array follows the capacity plus one, so every entry up to FCount exists.
    if (FSums.size() < FValues.size() + 1)
        FSums.resize(FValues.size() + 1); // FSums[0] = 0
    double sum = FSums[static_cast<std::size_t>(FSumsLength)];
    int i = FSumsLength;
    for (; i < FCount; ++i) {
        const double x = FValues[static_cast<std::size_t>(i)];
        const double magnitude = std::fabs(x);
        // The bound first: NaN and the infinities fail it, and a whole
        // number below it converts to an integer and back unchanged.
        if (!(magnitude < kExactBound) || static_cast<double>(static_cast<long long>(x)) != x)
            break;
        // The loop stops at the first element that is not whole or too large; FSumsLength stays
        // there, and the next ask tries again from that element.
        FSumsBound = std::max(FSumsBound, magnitude);
        FSums[static_cast<std::size_t>(i) + 1] = sum += x;
    }
    FSumsLength = i;
    // Every element can be summed and still give nullptr: three elements with a largest value of
    // 4e15 give 1.2e16, which is not below 2^53.
    return FSumsLength == FCount && FSumsBound * FCount < kExactBound ? FSums.data() : nullptr;
}

double TValueList::Maximum() const
{
    if (FCount == 0)
        return 0.0;
    if (!FCacheValid)
        Rebuild();
    // With one element the head figures are zeros and mean nothing, so only the last element
    // counts.
    return FCount == 1 ? Last() : std::max(FHeadMax, Last());
}

double TValueList::Minimum() const
{
    if (FCount == 0)
        return 0.0;
    if (!FCacheValid)
        Rebuild();
    return FCount == 1 ? Last() : std::min(FHeadMin, Last());
}

double TValueList::Total() const
{
    if (FCount == 0)
        return 0.0;
    if (!FCacheValid)
        Rebuild();
    // With one element FHeadTotal is 0, so the total is just the last element.
    return FHeadTotal + Last();
}

// The scratch column is kept apart from FItems, so Find, AddValue and Clear never reach it.
TValueListGroup::TValueListGroup() : FTemp(std::make_unique<TValueList>("TEMP")) {}

TValueListGroup::~TValueListGroup() = default;

TValueList* TValueListGroup::Add(const std::string& Name)
{
    if (TValueList* existing = Find(Name))
        return existing;
    auto column = std::make_unique<TValueList>(Name);
    // The new column starts with a count of 1, whatever the counts of the columns already in the
    // group.
    column->AddChartValue();
    FItems.push_back(std::move(column));
    return FItems.back().get();
}

int TValueListGroup::AddValue()
{
    int index = -1;
    for (const auto& column : FItems)
        index = column->AddChartValue();
    return index;
}

TValueList* TValueListGroup::Find(std::string_view Name) const
{
    for (const auto& column : FItems)
        if (column->Name() == Name)
            return column.get();
    return nullptr;
}

void TValueListGroup::Clear()
{
    for (const auto& column : FItems)
        column->ClearValues();
}
