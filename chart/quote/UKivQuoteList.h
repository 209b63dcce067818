#pragma once
// Value columns: the chart library's one container of numbers.
//
// A TValueList is a named, growable column of doubles. Writing at index Count
// only sets the pending value; the next append turns the pending value into
// an element, so a function that fills several columns for one new bar
// writes each at Count and then appends them all. A column not written for
// that bar repeats its previous pending value.
//
// Each column also keeps its own date and time texts (used by the extra
// columns of a bar series), the list of functions that read it (not owned),
// and cached figures over its elements: maximum, minimum and total. The
// cache stays right under every change; appending and updating the last
// element (the real-time path) keep it in constant time. A column of whole
// numbers also keeps its running sums for the moving averages (WholeSums):
// a write cuts them back to the element written, and the next ask carries
// them on from there.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A column's reader, known to the quote store by its address only: the store
// never calls it, it only keeps who still reads a column.
using TColumnReader = const void*;

class TValueList {
public:
    // Storage grows in blocks of this many elements.
    static constexpr int kGrowBy = 1000;

    explicit TValueList(std::string AName = {});
    virtual ~TValueList();
    TValueList(const TValueList&) = delete;
    TValueList& operator=(const TValueList&) = delete;

    // The element at Index; 0 outside 0..Count-1.
    virtual double GetItem(int Index) const;
    // Index < 0: ignored. Index == Count: sets the pending value. Otherwise
    // stores Value at Index (growing the storage to hold it); Count stays.
    virtual void SetItem(int Index, double Value);
    // The last element; 0 on an empty column.
    virtual double Last() const;
    // Inserts AValue at Index (0..Count), moving later elements up.
    // Any other Index changes nothing.
    virtual void ShiftInsert(int Index, double AValue);
    // Sets the pending value to AValue and appends it; returns its index.
    virtual int AddChartValue(double AValue);
    // Inserts AValue at Index; returns Index when the count grew, else -1.
    virtual int InsertChartValue(int Index, double AValue);
    // Count 0 and the storage released; the pending value and the date and
    // time texts stay.
    virtual void ClearValues();
    // Removes the element at ValueIndex, moving later ones down; an index
    // outside 0..Count-1 changes nothing.
    virtual void Delete(int ValueIndex);

    // Appends the pending value as a new element; returns its index. The
    // pending value stays, so a further append repeats it.
    int AddChartValue();
    // The element at Index, 0 outside 0..Count-1: the read used inside the
    // functions' loops.
    double GetValue(int Index) const { return Index >= 0 && Index < FCount ? FValues[Index] : 0.0; }

    // Reader functions: no duplicates, not owned.
    int AddRef(TColumnReader Func);
    int DelRef(TColumnReader Func);
    int FindRef(TColumnReader Func) const;

    const std::string& Name() const { return FName; }
    void SetName(std::string AName) { FName = std::move(AName); }
    int Count() const { return FCount; }
    // The elements 0..Count-1 as one array, for loops that read many of them.
    const double* Data() const { return FValues.data(); }
    int Capacity() const { return static_cast<int>(FValues.size()); }
    double TempValue() const { return FTempValue; }
    void SetTempValue(double Value) { FTempValue = Value; }
    std::vector<std::string>& Date() { return FDate; }
    const std::vector<std::string>& Date() const { return FDate; }
    std::vector<std::string>& Time() { return FTime; }
    const std::vector<std::string>& Time() const { return FTime; }
    const std::vector<TColumnReader>& RefList() const { return FRefList; }

    // Cached figures over the elements 0..Count-1 (0 on an empty column).
    double Maximum() const;
    double Minimum() const;
    double Total() const;

    // Array-style access, as the indexed accessors give.
    double operator[](int Index) const { return GetItem(Index); }

    // The running sums of the elements, entry k the sum of the first k (k =
    // 0..Count), when every element is a whole number and Count times the
    // largest magnitude among them stays below 2^53: then no partial sum of
    // any of them rounds, so the difference of two entries is the exact sum
    // of the elements between, the same to the last bit as adding them one
    // by one in any order. nullptr otherwise. The array stays valid until
    // the column next changes. Kept between asks: only the elements written
    // since the last ask are summed (after a tick on the last element, that
    // element alone); ClearValues gives the memory back.
    const double* WholeSums() const
    {
        return FSumsLength == FCount && FSumsBound * FCount < kExactBound ? FSums.data() : ExtendSums();
    }
    // The largest magnitude among the elements while WholeSums gives the
    // running sums (meaningless otherwise).
    double WholeBound() const { return FSumsBound; }

private:
    // Sums of whole numbers below this magnitude are exact.
    static constexpr double kExactBound = 9007199254740992.0; // 2^53
    void Grow(int MinCapacity);
    void Invalidate() { FCacheValid = false; }
    void Rebuild() const;
    // Folds the current last element into the cached figures of the
    // elements before the last (called before a new element is appended).
    void AbsorbLast();
    // The element at Index changed, or left, or others moved into its place:
    // the running sums hold from there on no more.
    void CutSums(int Index)
    {
        if (Index < FSumsLength)
            FSumsLength = std::max(Index, 0);
    }
    const double* ExtendSums() const;

    std::vector<std::string> FDate;
    std::vector<std::string> FTime;
    std::vector<TColumnReader> FRefList;
    int FCount = 0;
    std::string FName;
    double FTempValue = 0.0;
    std::vector<double> FValues; // its size is the capacity

    // Cached figures of the elements 0..Count-2; the last element is read
    // directly, so updating it costs nothing.
    mutable bool FCacheValid = true;
    mutable double FHeadMax = 0.0;
    mutable double FHeadMin = 0.0;
    mutable double FHeadTotal = 0.0;

    // Running sums of the first FSumsLength elements (FSums[k] for k = 0 ..
    // FSumsLength), all whole numbers, none above FSumsBound in magnitude.
    // The bound only grows until the sums start again from the first
    // element: a column that held a very large value and lost it gets its
    // sums back once cleared or written at its start.
    mutable std::vector<double> FSums;
    mutable int FSumsLength = 0;
    mutable double FSumsBound = 0.0;
};

// A set of columns appended together, with a scratch column "TEMP". Names are
// unique by exact comparison. The group owns its columns.
class TValueListGroup {
public:
    TValueListGroup();
    ~TValueListGroup();
    TValueListGroup(const TValueListGroup&) = delete;
    TValueListGroup& operator=(const TValueListGroup&) = delete;

    // The column of that name, or a new one that at once receives one
    // element (its pending value, 0) and joins the group.
    TValueList* Add(const std::string& Name);
    // Appends each column's pending value to every column, in group order;
    // the index appended to the last column, or -1 without columns.
    int AddValue();
    // The first column whose name equals Name exactly, or nullptr.
    TValueList* Find(std::string_view Name) const;
    // Empties every column; the columns stay.
    void Clear();

    int Count() const { return static_cast<int>(FItems.size()); }
    TValueList* Items(int Index) const
    {
        return Index >= 0 && Index < Count() ? FItems[static_cast<std::size_t>(Index)].get() : nullptr;
    }
    TValueList* Temp() const { return FTemp.get(); }

private:
    std::vector<std::unique_ptr<TValueList>> FItems;
    std::unique_ptr<TValueList> FTemp;
};
