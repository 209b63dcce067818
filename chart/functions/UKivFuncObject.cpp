/*
 * Implements the base of every chart function: it binds one bar series, runs the bars and keeps
 * the per-bar state that classes read. A full run (ReExecute) clears everything and executes each
 * bar in turn, while LastAdd and a repeated Execute of the same index handle new and updated last
 * bars. Each Execute first updates the higher-period aggregates, whose bookkeeping lives in
 * FAggregates and points at the member columns bound in the constructor. Columns read through
 * GetList are recorded with a read flag, and after each full run the registrations on columns no
 * longer read are released.
 */
#include "UKivFuncObject.h"

#include <algorithm>

#include "UKivChartUtil.h"
#include "UKivSetupItem.h"

namespace {

// The integer value of a text (blanks before it allowed, an optional sign,
// then digits to the end); Default for anything else.
long long TextToInt(std::string_view s, long long Default)
{
    // Only leading blanks are skipped, so a trailing blank or any other character gives Default,
    // as do an empty text and a lone sign. The bound is checked before multiplying, so v never
    // exceeds 10^15 + 9 and cannot overflow; for example " -42" gives -42 and "12a" gives Default.
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    if (i >= s.size()) return Default;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9' || v > 100000000000000LL) return Default;
        v = v * 10 + (s[i] - '0');
    }
    return negative ? -v : v;
}

std::string_view Chars(std::string_view s, size_t pos, size_t len)
{
    // substr trims len to what is left, so with "202405" position 4 gives "05" and position 6
    // gives an empty view instead of throwing.
    return pos < s.size() ? s.substr(pos, len) : std::string_view();
}

TValueListPtr NewColumn(const char* Name) { return std::make_shared<TValueList>(Name); }

// Equal texts, compared in place: the keys are a few characters long, too
// short to be worth a library call on every bar.
bool SameChars(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

// Copying is deleted, so the member addresses BindAggregates stores in FAggregates stay valid for
// the object's lifetime.
TObjectFunction::TObjectFunction()
    : FMinO(NewColumn("MINO")), FMinH(NewColumn("MINH")), FMinL(NewColumn("MINL")), FMinC(NewColumn("MINC")),
      FDayO(NewColumn("DAYO")), FDayH(NewColumn("DAYH")), FDayL(NewColumn("DAYL")), FDayC(NewColumn("DAYC")),
      FWekO(NewColumn("WEKO")), FWekH(NewColumn("WEKH")), FWekL(NewColumn("WEKL")), FWekC(NewColumn("WEKC")),
      FMonO(NewColumn("MONO")), FMonH(NewColumn("MONH")), FMonL(NewColumn("MONL")), FMonC(NewColumn("MONC")),
      FYerO(NewColumn("YERO")), FYerH(NewColumn("YERH")), FYerL(NewColumn("YERL")), FYerC(NewColumn("YERC"))
{
    BindAggregates();
}

TObjectFunction::~TObjectFunction()
{
    // Every reader registration this function holds goes, whether or not the
    // last run still read the column.
    for (auto& [key, held] : FHeld)
        if (const TQuoteValuePtr series = held.Series.lock()) series->DelFunc(held.Field, this);
    FHeld.clear();
    FQuoteList.clear();
}

void TObjectFunction::BindAggregates()
{
    auto bind = [](TAggregate& a, TValueListPtr& o, TValueListPtr& h, TValueListPtr& l, TValueListPtr& c, int& count,
                   std::string& key, std::vector<std::string>* dates) {
        a.O = &o;
        a.H = &h;
        a.L = &l;
        a.C = &c;
        a.Count = &count;
        a.Key = &key;
        a.Dates = dates;
    };
    bind(FAggregates[aggMin], FMinO, FMinH, FMinL, FMinC, FCntMin, FBaseMin, nullptr);
    bind(FAggregates[aggDay], FDayO, FDayH, FDayL, FDayC, FCntDay, FBaseDay, nullptr);
    bind(FAggregates[aggMon], FMonO, FMonH, FMonL, FMonC, FCntMon, FBaseMon, &FDateMon);
    bind(FAggregates[aggWek], FWekO, FWekH, FWekL, FWekC, FCntWek, FBaseWek, &FDateWek);
    bind(FAggregates[aggYer], FYerO, FYerH, FYerL, FYerC, FCntYer, FBaseYer, nullptr);
}

void TObjectFunction::SetQuoteValue(TQuoteValuePtr Value)
{
    // FDate and FTime point into the series, which FQuoteValue keeps alive. After unbinding,
    // Execute returns at once because FDate is null.
    FQuoteValue = std::move(Value);
    if (FQuoteValue) {
        FDate = &FQuoteValue->Date();
        FTime = &FQuoteValue->Time();
        FO = FQuoteValue->Open();
        FH = FQuoteValue->High();
        FL = FQuoteValue->Low();
        FC = FQuoteValue->Close();
        FV = FQuoteValue->Totvol();
        FM = FQuoteValue->Money();
        FK = FQuoteValue->Lock();
    } else {
        FDate = FTime = nullptr;
        FO = FH = FL = FC = FV = FM = FK = nullptr;
    }
}

// The base draws, scales and registers nothing; a class overrides only the slots it uses.
void TObjectFunction::RegClass(TSetupChartItem&) {}
void TObjectFunction::RegSetup(TSetupChartItem&) {}
bool TObjectFunction::CheckStrategy(TQuoteValue*, int, int, std::string&) { return true; }
void TObjectFunction::FindYMinMax(int, int, int&, int&, double&, double&) {}
void TObjectFunction::SetYMinMax(int, int, double, double) {}
void TObjectFunction::Draw(int, int, int, int, QPoint&, QPoint&, QPoint&, QPoint&) {}
void TObjectFunction::DrawReverse(int, int, int, int, QPoint&, QPoint&, QPoint&, QPoint&) {}
void TObjectFunction::ChangeVertAxis() {}

void TObjectFunction::Initialize()
{
    // Without a parent, the catalogue item and store set through SetSetupItem and SetQuote are
    // kept.
    if (FParent == nullptr) return;
    FSetupItem = FParent->SetupItem();
    FQuote = FParent->Quote();
}

int TObjectFunction::Period() const { return FSetupItem ? FSetupItem->Period : 0; }
int TObjectFunction::Step() const { return FSetupItem ? FSetupItem->Step : 0; }

std::string_view TObjectFunction::DateAt(int i) const
{
    return FDate && i >= 0 && i < static_cast<int>(FDate->size()) ? std::string_view((*FDate)[i]) : std::string_view();
}

std::string_view TObjectFunction::TimeAt(int i) const
{
    return FTime && i >= 0 && i < static_cast<int>(FTime->size()) ? std::string_view((*FTime)[i]) : std::string_view();
}

void TObjectFunction::ReExecute()
{
    if (!FQuoteValue) return;
    if (FParent) FParent->ClearPoints();
    // Clearing the parent series clears the function; without a parent the
    // function clears itself, so that a run never builds on a previous one.
    Clear();
    // The ExecuteKey series is counted through the store, so without a store the run has no bars.
    // FRunBars still counts the bound series.
    int n;
    if (!FExecuteKey.empty()) n = FQuote ? FQuote->DataCount(FExecuteKey) : 0;
    else n = FQuoteValue->DataCount();
    // The series get their room once, and what every bar would look up is
    // resolved once for the whole run; the run ends however the loop leaves.
    if (FParent) FParent->ReservePoints(n);
    // The destructor restores the values saved on entry (-1 outside a run) and calls RunEnds on
    // every way out of the function, including an exception from Execute.
    struct TRunScope {
        TObjectFunction* Func;
        int SavedLast;
        int SavedBars;
        ~TRunScope()
        {
            Func->FRunLast = SavedLast;
            Func->FRunBars = SavedBars;
            Func->RunEnds();
        }
    } scope{this, FRunLast, FRunBars};
    // With FRunLast set, UpdateAggregate saves nothing for bars before the last one, because only
    // the last bar can run again as a tick.
    FRunLast = n - 1;
    FRunBars = BarCount();
    RunBegins(n);
    // The parent series takes the points of every bar at once (nothing a
    // bar executes reads them).
    if (FParent) FParent->AddBarPoints(0, n - 1);
    for (int i = 0; i < n; ++i) Execute(i);
    // This is reached only after the loop completes. Any column a class stopped asking for during
    // this run loses its registration here.
    ReleaseUnread();
}

void TObjectFunction::RunBegins(int Bars)
{
    if (TFunctionOutput* output = Script()) output->BeginRun(Bars);
}

void TObjectFunction::RunEnds()
{
    if (TFunctionOutput* output = Script()) output->EndRun();
}

void TObjectFunction::LastAdd(int aIndex, const std::vector<std::string>& Keys)
{
    // A non-empty key list adds no point and executes nothing.
    if (!Keys.empty()) return;
    if (FParent) FParent->AddPoint(aIndex, 0);
    Execute(aIndex);
}

void TObjectFunction::UpdateAggregates(int aIndex)
{
    // The order must follow the enum (aggMin, aggDay, aggMon, aggWek, aggYer). The expiry date is
    // checked only on a new bar, so a repeated bar cannot shift it twice.
    const bool use[aggCount] = {FUseMin, FUseDay, FUseMon, FUseWek, FUseYer};
    for (int which = 0; which < aggCount; ++which)
        if (use[which]) UpdateAggregate(which, aIndex);
    if (FUseExpDate && FIsAdd) UpdateExpiryDate(aIndex);
}

long long IntradayBucketKey(long long Day, long long Time, int SlotMinutes)
{
    // For example, with 30-minute slots and a stamp of 09:30:00.00 (9300000), hour is 9, t is
    // 300000 and slot is 1. The stamp is on a boundary, so slot becomes 0 and the key is Day x
    // 1000 + 90. A stamp of 10:00:00.00 becomes hour 9, slot 1, giving key 91, which is the same
    // key as 09:45.
    const long long slotLength = SlotMinutes * 10000LL;  // in MMSScc
    const int hourFactor = SlotMinutes == 30 ? 10 : 60 / SlotMinutes;
    const int slotsPerHour = 60 / SlotMinutes;
    long long hour = Time / 1000000;
    const long long t = Time % 1000000;
    long long slot = t / slotLength;
    // A zero time is excluded, so a bar without a time stays in hour 0, slot 0.
    if (Time > 0 && t % slotLength == 0) {
        // The instant before the stamp: the last slot of the hour before
        // when the stamp is on the hour.
        if (slot > 0) {
            --slot;
        } else if (hour > 0) {
            --hour;
            slot = slotsPerHour - 1;
        }
    }
    return Day * 1000 + hour * hourFactor + slot;
}

std::string_view TObjectFunction::BucketKey(int Which, int aIndex, const TAggregate& A, std::string& Made) const
{
    // Day, month and year buckets are keyed by characters of the date, read
    // in place; the others by a number made from the date and time.
    const std::string_view date = DateAt(aIndex);
    // The returned view points into the date list, into A.Key or into Made, so the caller must
    // keep Made alive until it has finished with the key.
    switch (Which) {
    case aggMin: {
        // A bar without a time (day and longer charts) stays in the open
        // bucket.
        const long long time = TextToInt(TimeAt(aIndex), 0);
        if (time == 0 && !A.Key->empty()) return *A.Key;
        Made = std::to_string(IntradayBucketKey(TextToInt(Chars(date, 6, 2), 0), time, 30));
        return Made;
    }
    case aggDay: return Chars(date, 6, 2);
    case aggMon: return Chars(date, 4, 2);
    // The key is the number DateStrWeekOfYear returns for the date, written as text.
    case aggWek: Made = std::to_string(DateStrWeekOfYear(date)); return Made;
    default: return Chars(date, 0, 4);
    }
}

void TObjectFunction::UpdateAggregate(int Which, int aIndex)
{
    TAggregate& A = FAggregates[Which];
    TValueList& o = **A.O;
    TValueList& h = **A.H;
    TValueList& l = **A.L;
    TValueList& c = **A.C;
    // The branches work as follows. Inside a run, a bar before the last saves nothing. A new bar,
    // or a repeat with nothing saved (for example after Clear), saves. A repeat with a saved state
    // restores it.
    if (FIsAdd && FRunLast >= 0 && aIndex < FRunLast) {
        // A bar of a full run before its last: only the last bar can run
        // again, so nothing needs remembering (nor restoring).
        A.Saved = false;
    } else if (FIsAdd || !A.Saved) {
        // The bar's first execution: remember what the bars before it left.
        A.SavedSize = o.Count();
        A.SavedH = h.Last();
        A.SavedL = l.Last();
        A.SavedC = c.Last();
        A.SavedCount = *A.Count;
        A.SavedKey = *A.Key;
        if (A.Dates && !A.Dates->empty())
            A.SavedDate = A.Dates->back();
        else
            A.SavedDate.clear();
        A.Saved = true;
    } else {
        // The same bar again: start from what the bars before it left.
        while (o.Count() > A.SavedSize) {
            const int last = o.Count() - 1;
            o.Delete(last);
            h.Delete(last);
            l.Delete(last);
            c.Delete(last);
            if (A.Dates && !A.Dates->empty()) A.Dates->pop_back();
        }
        if (A.SavedSize > 0) {
            h.SetItem(A.SavedSize - 1, A.SavedH);
            l.SetItem(A.SavedSize - 1, A.SavedL);
            c.SetItem(A.SavedSize - 1, A.SavedC);
            if (A.Dates && !A.Dates->empty()) A.Dates->back() = A.SavedDate;
        }
        *A.Count = A.SavedCount;
        *A.Key = A.SavedKey;
    }

    const std::string_view date = DateAt(aIndex);
    std::string made;
    const std::string_view key = BucketKey(Which, aIndex, A, made);
    const double barH = FH->GetValue(aIndex), barL = FL->GetValue(aIndex), barC = FC->GetValue(aIndex);
    // The open comes only from the bar that starts the bucket. Later bars raise the high, lower
    // the low, replace the close and count up.
    if (!SameChars(key, *A.Key) || o.Count() == 0) {
        o.AddChartValue(FO->GetValue(aIndex));
        h.AddChartValue(barH);
        l.AddChartValue(barL);
        c.AddChartValue(barC);
        A.Key->assign(key);
        *A.Count = 1;
        if (A.Dates) A.Dates->emplace_back(date);
        return;
    }
    const int last = o.Count() - 1;
    if (barH > h.GetValue(last)) h.SetItem(last, barH);
    if (barL < l.GetValue(last)) l.SetItem(last, barL);
    c.SetItem(last, barC);
    *A.Count += 1;
    if (A.Dates && !A.Dates->empty()) A.Dates->back().assign(date);
}

void TObjectFunction::UpdateExpiryDate(int aIndex)
{
    // The second-Thursday expiry, or the Wednesday before it when that
    // Thursday has no bar.
    const std::string_view date = DateAt(aIndex);
    const long long day = TextToInt(Chars(date, 6, 2), 0);
    // The expiry falls in the second week of the month, so only days 8 to 14 can qualify.
    if (day < 8 || day > 14) return;
    const int weekday = DateStrDayOfWeek(date);
    // A weekday of 5 qualifies by itself. A weekday of 4 qualifies only when there is a next bar
    // and that bar is not on weekday 5, so the last bar of the series on weekday 4 is never taken.
    const bool expiry = weekday == 5 || (weekday == 4 && aIndex + 1 < static_cast<int>(FDate->size()) &&
                                         DateStrDayOfWeek(DateAt(aIndex + 1)) != 5);
    if (!expiry) return;
    const std::string text(date);
    // Several bars of the same day leave ExpDate unchanged, so PreExpDate moves only when the
    // expiry date changes.
    if (FQuoteValue->ExpDate() != text) {
        FQuoteValue->SetPreExpDate(FQuoteValue->ExpDate());
        FQuoteValue->SetExpDate(text);
    }
}

void TObjectFunction::Reset()
{
    // Counters and keys are reset here, but the columns are not; Clear empties those.
    FQuoteList.clear();
    for (TAggregate& a : FAggregates) {
        *a.Count = 0;
        a.Key->clear();
    }
    if (FSetupItem && FSetupItem->Mode() >= FSetupItem->ModeCount()) FSetupItem->SetMode(0);
}

void TObjectFunction::ClearAggregate(TAggregate& A)
{
    for (TValueListPtr* column : {A.O, A.H, A.L, A.C}) (*column)->ClearValues();
    *A.Count = 0;
    A.Key->clear();
    if (A.Dates) A.Dates->clear();
    A.Saved = false;
}

void TObjectFunction::Clear()
{
    // Setting the index to -1 makes the next Execute(0) count as a new bar.
    FIndex = -1;
    for (TAggregate& a : FAggregates) ClearAggregate(a);
}

void TObjectFunction::RecordKey(const std::string& Key, const TQuoteValuePtr& Series, const std::string& Field)
{
    // FQuoteList stays sorted and free of duplicates because each key is inserted at its lower
    // bound only when that key is absent.
    const auto it = std::lower_bound(FQuoteList.begin(), FQuoteList.end(), Key);
    if (it == FQuoteList.end() || *it != Key) FQuoteList.insert(it, Key);
    THeld& held = FHeld[Key];
    held.Series = Series;
    held.Field = Field;
    held.Read = true;
}

void TObjectFunction::ReleaseUnread()
{
    // Each release consumes the read flag. A column must be read again before the next release or
    // its registration goes. If the series has already expired, the entry is simply erased.
    for (auto it = FHeld.begin(); it != FHeld.end();) {
        if (it->second.Read) {
            it->second.Read = false;
            ++it;
            continue;
        }
        if (const TQuoteValuePtr series = it->second.Series.lock()) series->DelFunc(it->second.Field, this);
        it = FHeld.erase(it);
    }
}

TValueListPtr TObjectFunction::GetList(const std::string& Field)
{
    if (!FQuoteValue) return nullptr;
    const TQuoteValuePtr series = FQuoteValue;
    TValueListPtr list = series->Get(Field, this);
    std::string key;
    // This builds the same "market.code.period.step" form the KeyEx overload receives, so reading
    // a column by either path uses one FHeld entry.
    if (const TQuoteGroup* group = series->Group())
        key = group->Market() + "." + group->Code() + "." + std::to_string(series->Period()) + "." +
              std::to_string(series->Step());
    else
        key = series->Key();
    RecordKey(key + "." + Field, series, Field);
    return list;
}

TValueListPtr TObjectFunction::GetList(const std::string& KeyEx, const std::string& Field)
{
    std::string seriesKey;
    int period = 0, step = 0;
    if (!SplitValueKey(KeyEx, seriesKey, period, step) || FQuote == nullptr) return nullptr;
    const TQuoteValuePtr series = FQuote->Add(seriesKey);
    if (!series) return nullptr;
    TValueListPtr list = series->Get(Field, this);
    RecordKey(KeyEx + "." + Field, series, Field);
    return list;
}

const TQuoteTextList* TObjectFunction::GetTime(const std::string& KeyEx) const
{
    std::string seriesKey;
    int period = 0, step = 0;
    if (!SplitValueKey(KeyEx, seriesKey, period, step) || FQuote == nullptr) return nullptr;
    // FindValue only looks the series up; unlike GetList, this never adds a series to the store.
    const TQuoteValuePtr series = FQuote->FindValue(seriesKey);
    return series ? &series->Time() : nullptr;
}

double TObjectFunction::GetValue(const TValueList* aVList, int Index) const
{
    // For example, a bar stamped 20240105 at 103000 in an intraday chart matches only the element
    // with that date and time. The search is linear and stops at the first later date, so it
    // relies on aVList's dates being in ascending order.
    if (aVList == nullptr || FDate == nullptr || Index < 0 || Index >= static_cast<int>(FDate->size())) return 0;
    const long long a = TextToInt(DateAt(Index), -1);
    const long long b = TextToInt(TimeAt(Index), -1);
    const std::vector<std::string>& dates = aVList->Date();
    const std::vector<std::string>& times = aVList->Time();
    const int period = Period();
    // For periods 1 to 4, the first element with the bar's date is the match, and times are
    // ignored.
    const bool byDate = period >= 1 && period <= 4;
    for (size_t i = 0; i < dates.size(); ++i) {
        const long long d = TextToInt(dates[i], 0);
        if (d > a) return 0;
        if (d != a) continue;
        if (byDate) return aVList->GetValue(static_cast<int>(i));
        const long long t = i < times.size() ? TextToInt(times[i], 0) : 0;
        if (t == b) return aVList->GetValue(static_cast<int>(i));
    }
    return 0;
}
