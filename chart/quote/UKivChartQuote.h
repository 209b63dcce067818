#pragma once
// The quote store of one embedded chart form: quote groups (one per market and
// code, with the code's price-board values) holding bar series (one per period
// and step, with their value columns), and the real-time bar rule.
//
// Ownership. The store owns its groups, a group owns its series and a series
// owns its columns, all through shared pointers. Whoever keeps one of these
// objects beyond a call (a chart its series, a function its columns) keeps a
// shared pointer, so an object that leaves the store stays valid for its
// holders: a series or group that leaves is detached (its back pointer to the
// group or store is cleared), and calls on a detached object do nothing that
// would reach the store. Series and groups that delete themselves from inside
// their own calls keep themselves alive until the call returns, and every host
// event fires before the object it names is detached.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "UKivQuoteList.h"

class TQuoteGroup;
class TQuoteValue;
class TKivChartQuote;

using TValueListPtr = std::shared_ptr<TValueList>;
// The date or time texts of the bars of a series, one per bar. Chunked
// storage: appending a bar never copies the texts already held, and a bar
// added at the front costs no more than one at the end.
using TQuoteTextList = std::deque<std::string>;
using TQuoteValuePtr = std::shared_ptr<TQuoteValue>;
using TQuoteGroupPtr = std::shared_ptr<TQuoteGroup>;

// A chart bound to a bar series, as the series sees it. The chart control
// implements it; a chart unbinds itself (DelChart) before it goes away.
class TQuoteChartLink {
public:
    // The series is being loaded again: the chart's settings must be redrawn in full.
    virtual void QuoteSettingsChanged() = 0;

protected:
    ~TQuoteChartLink() = default;
};

// Host events of the store. Sender is valid for the duration of the call.
using TOnValueAddRequest = std::function<void(TQuoteValue* Sender, const std::string& Market,
                                              const std::string& Code, const std::string& Field,
                                              int Period, int Step, int MaxCount)>;
using TOnValueDelRequest = std::function<void(TQuoteValue* Sender, const std::string& Market,
                                              const std::string& Code, const std::string& Field,
                                              int Period, int Step)>;
using TOnGroupRequest =
    std::function<void(TQuoteGroup* Sender, const std::string& Market, const std::string& Code)>;

// Case-insensitive (ASCII) ordering of names and keys.
struct TNoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};

// Period codes.
enum : int {
    kPeriodTick1 = 0,
    kPeriodDay = 1,
    kPeriodWeek = 2,
    kPeriodMonth = 3,
    kPeriodYear = 4,
    kPeriodMinute = 5,
    kPeriodTick = 6,
};

// The end of the Step-minute bucket that holds a tick at Time (8-digit
// HHMMSScc text), as an 8-digit text HHMM0000. A step below 1 counts as 1.
std::string MinuteBarTime(std::string_view Time, int Step);
// Bucket distance between two bar times (8-digit texts): the new bucket
// number minus the last one, buckets of Step minutes counted from midnight.
int MinuteBucketDiff(std::string_view LastTime, std::string_view NewTime, int Step);

// One bar series: the bars of one market, code, period and step.
class TQuoteValue : public std::enable_shared_from_this<TQuoteValue> {
public:
    ~TQuoteValue();
    TQuoteValue(const TQuoteValue&) = delete;
    TQuoteValue& operator=(const TQuoteValue&) = delete;

    // History and extra columns (dates "YYYYMMDD", times 8-digit texts).
    int AddOHLC(const std::string& sDate, const std::string& sTime, double O, double H, double L,
                double C, double V, double M, double K);
    int AddHeadOHLC(const std::string& sDate, const std::string& sTime, double O, double H,
                    double L, double C, double V, double M, double K);
    int AddValue(const std::string& sDate, const std::string& sTime,
                 std::span<const std::string> Fields, std::span<const double> Values);
    int UpdateValue(const std::string& sDate, const std::string& sTime,
                    std::span<const std::string> Fields, std::span<const double> Values);
    // Empties the series and asks the host to load it again with MaxCount().
    void ChangeMaxCount();
    // Removes every bar, extra column and chart binding.
    void Clear();

    // Real time: one tick (price P, cumulative day volume V and money M, lock K).
    // 1 when the tick opened a new bar, else 0.
    int UpdatePrice(const std::string& sDate, const std::string& sTime, double P, double V,
                    double M, double K);
    // Updates the last bar with one tick; the index of the last bar.
    int Update(const std::string& sDate, const std::string& sTime, double P, double V, double M,
               double K);

    // Columns and their readers.
    TValueListPtr Find(std::string_view Field) const;
    TValueListPtr Add(const std::string& Field, TColumnReader Func);
    TValueListPtr Get(const std::string& Field, TColumnReader Func);
    int DelFunc(const std::string& Field, TColumnReader Func);
    void Delete(const std::string& Field);
    int DataCount(std::string_view Field = {}) const;
    int Count() const { return static_cast<int>(FDate.size()); }

    // Charts.
    int AddChart(TQuoteChartLink* Chart);
    int DelChart(TQuoteChartLink* Chart);

    int ID() const { return FID; }
    int State() const { return FState; }
    void SetState(int Value) { FState = Value; }
    int MaxCount() const { return FMaxCount; }
    void SetMaxCount(int Value) { FMaxCount = Value; }
    const std::string& Key() const { return FKey; }
    int Period() const { return FPeriod; }
    int Step() const { return FStep; }
    int LastStep() const { return FLastStep; }
    const std::string& LastDate() const { return FLastDate; }
    const std::string& LastTime() const { return FLastTime; }
    const std::string& ExpDate() const { return FExpDate; }
    void SetExpDate(const std::string& Value) { FExpDate = Value; }
    const std::string& PreExpDate() const { return FPreExpDate; }
    void SetPreExpDate(const std::string& Value) { FPreExpDate = Value; }
    const TQuoteTextList& Date() const { return FDate; }
    const TQuoteTextList& Time() const { return FTime; }
    // A number that changes with every change of the date or time list,
    // never the same for two states of the lists of any series: what is
    // worked out from the dates may be kept while it stays.
    std::uint64_t DatesVersion() const { return FDatesVersion; }
    const std::vector<TQuoteChartLink*>& ChartList() const { return FChartList; }
    // The owning group; null once the series has left its group.
    TQuoteGroup* Group() const { return FGroup; }
    // Every column by its bare field name (the seven standard ones included).
    const std::map<std::string, TValueListPtr, TNoCaseLess>& Values() const { return FValues; }

    const TValueListPtr& Open() const { return FOpen; }
    const TValueListPtr& High() const { return FHigh; }
    const TValueListPtr& Low() const { return FLow; }
    const TValueListPtr& Close() const { return FClose; }
    const TValueListPtr& Totvol() const { return FTotVol; }
    const TValueListPtr& Money() const { return FMoney; }
    const TValueListPtr& Lock() const { return FLock; }

private:
    friend class TQuoteGroup;
    TQuoteValue(TQuoteGroup* Group, int ID, int Period, int Step, std::string Key);

    TKivChartQuote* Quote() const;
    bool StoreLoading() const;
    std::string ColumnName(std::string_view Field) const;
    bool IsStandardField(std::string_view Field) const;
    void EmptyStandardColumns();
    // The date or time list changed: a new DatesVersion.
    void DatesChanged();
    void AppendBar(const std::string& sDate, const std::string& sTime, double O, double H, double L,
                   double C, double V, double M, double K);
    // The bar rule of one tick whose increments the group has already taken.
    int ApplyTick(const std::string& sDate, const std::string& sTime, double P, double V, double M,
                  double K, double GapVolume, double GapMoney);
    // Leaves the group (the group drops its reference afterwards).
    void Detach();
    void DeleteSelf();

    int FState = 0;
    int FID = 0;
    int FMaxCount = 0;
    std::vector<TQuoteChartLink*> FChartList;
    std::string FKey;
    std::string FLastTime;
    std::string FLastDate;
    std::string FExpDate;
    std::string FPreExpDate;
    int FPeriod = 0;
    int FStep = 0;
    int FLastStep = 0;
    TQuoteGroup* FGroup = nullptr;
    std::string FMarket;
    std::string FCode;
    TQuoteTextList FDate;
    TQuoteTextList FTime;
    std::uint64_t FDatesVersion = 0;
    std::map<std::string, TValueListPtr, TNoCaseLess> FValues;
    TValueListPtr FOpen, FHigh, FLow, FClose, FTotVol, FMoney, FLock;
    bool FDeleting = false;
};

// Price-board value keys of a quote group.
enum : int {
    kQuoteFloat = 1,
    kQuoteLastTime = 2,
    kQuoteClosePrice = 3,
    kQuoteRate = 4,
    kQuotePrePrice = 5,
    kQuoteDiffPrice = 6,
    kQuoteOpenPrice = 7,
    kQuoteHighPrice = 8,
    kQuoteLowPrice = 9,
    kQuoteSellPrice = 10,
    kQuoteBuyPrice = 11,
    kQuotePreMiYak = 12,
    kQuoteMiYak = 13,
    kQuotePreVolume = 14,
    kQuoteTodayVolume = 15,
    kQuoteTodayMoney = 17,
    kQuoteTraderDayType = 20,
    kQuoteTraderVol1 = 21,
    kQuoteTraderVol2 = 22,
    kQuoteTraderVol3 = 23,
    kQuoteTraderMon1 = 24,
    kQuoteTraderMon2 = 25,
    kQuoteTraderMon3 = 26,
    kQuotePer = 51,
    kQuotePbr = 52,
    kQuoteRoe = 53,
    kQuoteK200 = 54,
    kQuoteBasis = 55,
    kQuoteBase = 98,
    kQuoteBaseLen = 99,
};

// One market and code: its bar series and its price-board values.
class TQuoteGroup : public std::enable_shared_from_this<TQuoteGroup> {
public:
    ~TQuoteGroup();
    TQuoteGroup(const TQuoteGroup&) = delete;
    TQuoteGroup& operator=(const TQuoteGroup&) = delete;

    TQuoteValuePtr Add(int Period, int Step);
    TQuoteValuePtr Find(int Period, int Step) const;
    TQuoteValuePtr Find(const std::string& Key) const;
    // The series at Index in creation order; null outside 0..Count-1.
    TQuoteValuePtr Items(int Index) const
    {
        return Index >= 0 && Index < Count() ? FList[static_cast<size_t>(Index)] : nullptr;
    }
    int Count() const { return static_cast<int>(FList.size()); }
    // Removes a series (telling the host first); the group leaves the store
    // with its last series.
    void Delete(TQuoteValue* Value);
    void Clear();

    bool SetValue(int ValueKind, double Value);
    bool GetValue(int ValueKind, double& Value) const;
    // One tick for every series of the group; false when it has none.
    bool UpdatePrice(const std::string& sDate, const std::string& sTime, double P, double V,
                     double M, double K);

    int ID() const { return FID; }
    // The owning store; null once the group has left it.
    TKivChartQuote* Quote() const { return FQuote; }
    const std::string& Market() const { return FMarket; }
    void SetMarket(const std::string& Value) { FMarket = Value; }
    const std::string& Code() const { return FCode; }
    void SetCode(const std::string& Value) { FCode = Value; }
    const std::string& SubCode() const { return FSubCode; }
    void SetSubCode(const std::string& Value) { FSubCode = Value; }
    const std::string& GroupCode() const { return FGroupCode; }
    void SetGroupCode(const std::string& Value) { FGroupCode = Value; }
    const std::string& CodeName() const { return FCodeName; }
    void SetCodeName(const std::string& Value) { FCodeName = Value; }
    const std::string& LastDate() const { return FLastDate; }
    const std::string& LastTime() const { return FLastTime; }
    int Float() const { return FFloat; }
    int Base() const { return FBase; }
    int BaseLen() const { return FBaseLen; }
    double Rate() const { return FRate; }
    double MaxPrice() const { return FMaxPrice; }
    void SetMaxPrice(double Value) { FMaxPrice = Value; }
    double MinPrice() const { return FMinPrice; }
    void SetMinPrice(double Value) { FMinPrice = Value; }
    double PrePrice() const { return FPrePrice; }
    double DiffPrice() const { return FDiffPrice; }
    double OpenPrice() const { return FOpenPrice; }
    void SetOpenPrice(double Value) { FOpenPrice = Value; }
    double HighPrice() const { return FHighPrice; }
    void SetHighPrice(double Value) { FHighPrice = Value; }
    double LowPrice() const { return FLowPrice; }
    void SetLowPrice(double Value) { FLowPrice = Value; }
    double ClosePrice() const { return FClosePrice; }
    double SellPrice() const { return FSellPrice; }
    double BuyPrice() const { return FBuyPrice; }
    double TodayVolume() const { return FTodayVolume; }
    double TodayMoney() const { return FTodayMoney; }
    double PreVolume() const { return FPreVolume; }
    double PreMoney() const { return FPreMoney; }
    double GapVolume() const { return FGapVolume; }
    double GapMoney() const { return FGapMoney; }
    double PreMiYak() const { return FPreMiYak; }
    double MiYak() const { return FMiYak; }
    double Per() const { return FPer; }
    double Pbr() const { return FPbr; }
    double Roe() const { return FRoe; }
    double K200() const { return FK200; }
    double Basis() const { return FBasis; }
    int TraderDayType() const { return FTraderDayType; }
    double TraderVol1() const { return FTraderVol1; }
    double TraderVol2() const { return FTraderVol2; }
    double TraderVol3() const { return FTraderVol3; }
    double TraderMon1() const { return FTraderMon1; }
    double TraderMon2() const { return FTraderMon2; }
    double TraderMon3() const { return FTraderMon3; }

private:
    friend class TKivChartQuote;
    friend class TQuoteValue;
    TQuoteGroup(TKivChartQuote* Quote, int ID, std::string Market, std::string Code);

    // Moves the day's cumulative volume and money to V and M and adds this
    // tick's rise to the increments not yet given to the series.
    void AccumulateTotals(double V, double M);
    // Takes the increments not yet given to the series and clears them.
    void TakeIncrements(double& Volume, double& Money);
    void MovePrices(double P);
    // Leaves the store (the store drops its reference afterwards).
    void Detach();

    int FID = 0;
    TKivChartQuote* FQuote = nullptr;
    std::vector<TQuoteValuePtr> FList;
    int FBase = 10;
    int FBaseLen = 0;
    int FFloat = 0;
    std::string FLastTime;
    std::string FLastDate;
    std::string FMarket;
    std::string FCode;
    std::string FSubCode;
    std::string FGroupCode;
    std::string FCodeName;
    double FRate = 0;
    double FMaxPrice = 0;
    double FMinPrice = 0;
    double FPrePrice = 0;
    double FDiffPrice = 0;
    double FOpenPrice = 0;
    double FHighPrice = 0;
    double FLowPrice = 0;
    double FClosePrice = 0;
    double FSellPrice = 0;
    double FBuyPrice = 0;
    double FTodayVolume = 0;
    double FTodayMoney = 0;
    double FPreVolume = 0;
    double FPreMoney = 0;
    double FGapVolume = 0;
    double FGapMoney = 0;
    // Rises of the cumulative totals not yet added to the bars: each rise
    // reaches every series once, whether it came with a price-board update or
    // with the tick itself.
    double FPendingVolume = 0;
    double FPendingMoney = 0;
    double FPreMiYak = 0;
    double FMiYak = 0;
    double FPer = 0;
    double FPbr = 0;
    double FRoe = 0;
    double FK200 = 0;
    double FBasis = 0;
    int FTraderDayType = 0;
    double FTraderVol1 = 0;
    double FTraderVol2 = 0;
    double FTraderVol3 = 0;
    double FTraderMon1 = 0;
    double FTraderMon2 = 0;
    double FTraderMon3 = 0;
    bool FDeleting = false;
};

// The quote store of one embedded chart form.
class TKivChartQuote {
public:
    TKivChartQuote();
    ~TKivChartQuote();
    TKivChartQuote(const TKivChartQuote&) = delete;
    TKivChartQuote& operator=(const TKivChartQuote&) = delete;

    TQuoteValuePtr Add(const std::string& Market, const std::string& Code, int Period, int Step,
                       int MaxCount);
    TQuoteValuePtr Add(const std::string& Key);
    TQuoteValuePtr AddNoEvent(const std::string& Market, const std::string& Code, int Period,
                              int Step, int MaxCount);

    TQuoteGroupPtr FindGroup(const std::string& Market, const std::string& Code) const;
    TQuoteGroupPtr FindGroup(const std::string& Key) const;
    TQuoteGroupPtr FindGroup(int ID) const;
    TQuoteValuePtr FindValue(const std::string& Market, const std::string& Code, int Period,
                             int Step) const;
    TQuoteValuePtr FindValue(const std::string& Key) const;
    TQuoteValuePtr FindValue(int ID) const;
    TValueListPtr FindValueList(const std::string& Key, const std::string& Field) const;

    int DataCount(const std::string& Key) const;
    int DataCount(const std::string& Key, std::span<const std::string> Fields) const;
    // The largest element count among the columns named by five-part keys.
    int DataCount(const std::vector<std::string>& QuoteList) const;

    void Delete(TQuoteGroup* Group);
    void AllValueReset();
    void RequestValueAdd(TQuoteValue* Value, const std::string& Key, const std::string& Field,
                         int MaxCount);
    void RequestValueAdd(TQuoteValue* Value, const std::string& Market, const std::string& Code,
                         const std::string& Field, int Period, int Step, int MaxCount);
    void RequestValueDel(TQuoteValue* Value, const std::string& Key, const std::string& Field);
    void RequestGroupDel(TQuoteGroup* Group, const std::string& Market, const std::string& Code);
    int GetSerial() { return ++FSerial; }
    // Frees every group without telling the host.
    void Clear();

    // The groups by key market.code (keys compared without regard to case).
    const std::map<std::string, TQuoteGroupPtr, TNoCaseLess>& Groups() const { return FList; }

    bool Loading() const { return FLoading; }
    void SetLoading(bool Value) { FLoading = Value; }
    TOnValueAddRequest OnAddValue;
    TOnValueDelRequest OnDelValue;
    TOnGroupRequest OnAddGroup;
    TOnGroupRequest OnDelGroup;
    std::string CodeKospi = "001";
    std::string CodeFut = "10100000";
    std::string CodeCall = "20100000";
    std::string CodePut = "30100000";

private:
    TQuoteValuePtr AddSeries(const std::string& Market, const std::string& Code, int Period,
                             int Step, int MaxCount, bool& Created);

    bool FLoading = false;
    int FSerial = 0;
    std::map<std::string, TQuoteGroupPtr, TNoCaseLess> FList;
};
