#pragma once
// The root of every chart function (indicators, signal systems, price
// sub-lines): the execution contract through which the catalogue describes a
// function class and the chart binds, runs, draws and scales an instance; the
// binding to one bar series of the quote store; the per-bar bookkeeping done
// at the start of every Execute (new bar or repeat, last bar, error flag,
// higher-period aggregates, expiry date); and the columns read from other
// series, whose reader registrations are released when no longer read.
//
// A function computes bar by bar. Reset re-runs every bar from the first
// (ReExecute); a real-time update of the last bar runs Execute for it again
// (IsAdd false) and a new last bar goes through LastAdd (IsAdd true). State
// that a bar moves forward is committed only on a new bar; a repeat of the
// same bar recomputes from what the bars before it left, so repeating a bar,
// or updating it twice, gives what a single execution of its final data
// gives.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QPoint>

#include "UKivChartFunction.h"
#include "UKivChartQuote.h"
#include "UKivFuncOutput.h"

class TKivChartQuote;

// The key of the intraday bucket of SlotMinutes (30 or 5) that a bar of day
// Day stamped at Time (HHMMSScc) belongs to: day x 1000 + hour x HourFactor +
// slot within the hour, where HourFactor is 10 for half hours and 12 for
// 5-minute slots. A bucket is named by its start and holds the bars stamped
// after its start up to and including its end, so a bar stamped exactly on a
// boundary (09:30:00.00) takes the key of the instant before its stamp and
// closes the bucket that ends there (09:00).
long long IntradayBucketKey(long long Day, long long Time, int SlotMinutes);
class TSetupChartItem;

class TObjectFunction : public TChartFunction {
public:
    TObjectFunction();
    ~TObjectFunction() override;
    TObjectFunction(const TObjectFunction&) = delete;
    TObjectFunction& operator=(const TObjectFunction&) = delete;

    // --- the execution contract, in slot order ---------------------------
    // Binds the bar series (its date and time lists and its seven columns);
    // nullptr unbinds. Does not re-run the function.
    void SetQuoteValue(TQuoteValuePtr Value) override;
    // Class operations: the catalogue entry is filled by each class.
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    // Whether the class works on that chart; a class that refuses it gives
    // the text that tells the user what it accepts in Refusal. The base
    // accepts every chart.
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);
    void FindYMinMax(int aStartPos, int aEndPos, int& aMinPos, int& aMaxPos, double& aMinValue,
                     double& aMaxValue) override;
    void SetYMinMax(int aMinPos, int aMaxPos, double aMinValue, double aMaxValue) override;
    void Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft, QPoint& RightTop,
              QPoint& RightBottom) override;
    void DrawReverse(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                     QPoint& RightTop, QPoint& RightBottom) override;
    void ChangeVertAxis() override;
    // Takes the pane entry, catalogue item, store and chart from the parent.
    void Initialize() override;
    // A full run: clears the parent series and the aggregates, then executes
    // every bar (of the ExecuteKey series when set).
    void ReExecute() override;
    // A new last bar: one parent point, then Execute. Only an empty key list
    // is ever passed.
    void LastAdd(int aIndex, const std::vector<std::string>& Keys) override;
    // The per-bar bookkeeping; every class calls it first. (Inline: it runs
    // on every bar of every function.)
    void Execute(int aIndex) override
    {
        if (!FQuoteValue || FDate == nullptr) return;
        FIsAdd = aIndex != FIndex;
        if (FIsAdd) FIndex = aIndex;
        FIsLast = (FRunBars >= 0 ? FRunBars : BarCount()) - 1 == FIndex;
        FError = false;
        // Most functions build no aggregates: their bars take the test alone.
        if (FUseMin || FUseDay || FUseMon || FUseWek || FUseYer || FUseExpDate) UpdateAggregates(aIndex);
    }
    // Clears the per-run state and validates the catalogue item's mode.
    void Reset() override;
    // The parent series was cleared: index -1, aggregates empty.
    void Clear() override;

    // --- binding ------------------------------------------------------------
    void SetParent(TFunctionParent* Parent) override { FParent = Parent; }
    TFunctionParent* Parent() const override { return FParent; }
    void SetQuote(TKivChartQuote* Quote) override { FQuote = Quote; }
    TKivChartQuote* Quote() const override { return FQuote; }
    void SetSetupItem(TSetupChartItem* Item) override { FSetupItem = Item; }
    TSetupChartItem* SetupItem() const override { return FSetupItem; }
    const TQuoteValuePtr& QuoteValue() const override { return FQuoteValue; }
    const std::string& Path() const override { return FPath; }
    void SetPath(const std::string& Value) override { FPath = Value; }
    const std::string& ExecuteKey() const override { return FExecuteKey; }
    void SetExecuteKey(const std::string& Value) { FExecuteKey = Value; }

    // The period code (1..7) and step of the catalogue group the function
    // was made from; 0 without a catalogue item.
    int Period() const;
    int Step() const;

    // --- read-only state ----------------------------------------------------
    int Index() const override { return FIndex; }
    bool IsAdd() const { return FIsAdd; }
    bool IsLast() const { return FIsLast; }
    bool Error() const { return FError; }
    // Column keys ("market.code.period.step.field") read in this run, sorted.
    const std::vector<std::string>& QuoteList() const override { return FQuoteList; }
    bool FixedMaxMin() const { return FFixedMaxMin; }
    double MinValue() const { return FMinValue; }
    double MaxValue() const { return FMaxValue; }
    int MinPos() const { return FMinPos; }
    int MaxPos() const { return FMaxPos; }

    // --- columns of this and other series ------------------------------------
    // The column Field of the bound series (created and requested when
    // absent), with this function registered as its reader.
    TValueListPtr GetList(const std::string& Field);
    // The column Field of the series KeyEx ("market.code.period.step").
    TValueListPtr GetList(const std::string& KeyEx, const std::string& Field);
    // The time list of the existing series KeyEx; nullptr when none.
    const TQuoteTextList* GetTime(const std::string& KeyEx) const;
    // The value of column aVList at the element matching bar Index of the
    // bound series by date (day to year periods) or date and time; 0 when
    // none matches.
    double GetValue(const TValueList* aVList, int Index) const;
    double GetValue(const TValueListPtr& aVList, int Index) const { return GetValue(aVList.get(), Index); }

protected:
    // A full run of Bars bars begins (after Clear) and ends; the output
    // hears of both.
    virtual void RunBegins(int Bars);
    virtual void RunEnds();
    // The date (time) text of bar i of the bound series; empty outside.
    std::string_view DateAt(int i) const;
    std::string_view TimeAt(int i) const;
    int BarCount() const { return FQuoteValue ? FQuoteValue->Count() : 0; }

    std::string FExecuteKey;
    std::vector<std::string> FQuoteList;
    bool FError = false;
    bool FFixedMaxMin = false;
    int FIndex = 0;
    int FMinPos = 0;
    int FMaxPos = 0;
    double FMinValue = 0;
    double FMaxValue = 0;
    std::string FPath;
    TSetupChartItem* FSetupItem = nullptr;
    TKivChartQuote* FQuote = nullptr;
    TQuoteValuePtr FQuoteValue;
    bool FIsAdd = false;
    bool FIsLast = false;

    // Aggregates to build during Execute; a class sets the ones it needs in
    // its Reset, before the inherited Reset runs the bars.
    bool FUseMin = false;  // 30-minute
    bool FUseMon = false;
    bool FUseWek = false;
    bool FUseDay = false;
    bool FUseYer = false;
    bool FUseExpDate = false;
    // Bars in the newest bucket of each aggregate.
    int FCntMin = 0, FCntMon = 0, FCntWek = 0, FCntDay = 0, FCntYer = 0;
    // Key of the newest (open) bucket of each aggregate; empty before the first bar.
    std::string FBaseMin, FBaseWek, FBaseDay, FBaseMon, FBaseYer;

    // The bound series' lists and columns (shared, not owned).
    const TQuoteTextList* FDate = nullptr;
    const TQuoteTextList* FTime = nullptr;
    TValueListPtr FO, FH, FL, FC, FV, FM, FK;

    // Aggregates: one bucket is one element at the same index in its four
    // columns; the newest bucket holds the current bar.
    TValueListPtr FMinO, FMinH, FMinL, FMinC;
    TValueListPtr FDayO, FDayH, FDayL, FDayC;
    TValueListPtr FWekO, FWekH, FWekL, FWekC;
    TValueListPtr FMonO, FMonH, FMonL, FMonC;
    TValueListPtr FYerO, FYerH, FYerL, FYerC;
    // Per week (month) bucket: the date of the newest bar added to it.
    std::vector<std::string> FDateWek, FDateMon;

    TFunctionParent* FParent = nullptr;

private:
    // One aggregate's columns, open-bucket key and counter, and what the
    // current bar found before it touched them (restored when the same bar
    // runs again).
    struct TAggregate {
        TValueListPtr* O = nullptr;
        TValueListPtr* H = nullptr;
        TValueListPtr* L = nullptr;
        TValueListPtr* C = nullptr;
        int* Count = nullptr;
        std::string* Key = nullptr;
        std::vector<std::string>* Dates = nullptr;  // week and month only
        // Before the current bar:
        int SavedSize = 0;
        double SavedH = 0, SavedL = 0, SavedC = 0;
        int SavedCount = 0;
        std::string SavedKey;
        std::string SavedDate;
        bool Saved = false;
    };
    enum { aggMin, aggDay, aggMon, aggWek, aggYer, aggCount };

    void BindAggregates();
    // The aggregates and the expiry date the function builds, at bar aIndex.
    void UpdateAggregates(int aIndex);
    void UpdateAggregate(int Which, int aIndex);
    void ClearAggregate(TAggregate& A);
    // The key of the bucket bar aIndex belongs to: characters of the date,
    // the open bucket's key, or a number written into Made.
    std::string_view BucketKey(int Which, int aIndex, const TAggregate& A, std::string& Made) const;
    void UpdateExpiryDate(int aIndex);
    void RecordKey(const std::string& Key, const TQuoteValuePtr& Series, const std::string& Field);
    // Drops the reader registrations of columns not read since the last time.
    void ReleaseUnread();

    TAggregate FAggregates[aggCount];
    // During a full run, the run's last bar: the only one whose aggregate
    // state must be kept for a repeat (a tick); -1 outside a run.
    int FRunLast = -1;
    // During a full run, the bars of the bound series (which no bar of a
    // run changes), so that a bar need not count them; -1 outside a run.
    int FRunBars = -1;
    // Every column this function holds a reader registration on: key ->
    // (series, field, read since the last release).
    struct THeld {
        std::weak_ptr<TQuoteValue> Series;
        std::string Field;
        bool Read = false;
    };
    std::unordered_map<std::string, THeld> FHeld;
};
