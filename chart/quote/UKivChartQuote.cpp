/*
 * Keeps market quote data on three levels. TKivChartQuote maps "Market.Code" keys to TQuoteGroup
 * objects, each group holds one TQuoteValue series per period and step, and each series holds
 * parallel date and time lists plus named TValueList columns, seven of which always exist. History
 * enters through AddOHLC and AddHeadOHLC and extra fields through AddValue. Live ticks enter
 * through TQuoteGroup::UpdatePrice, which moves the group's prices and day totals once and then
 * lets ApplyTick extend or open each series' last bar. The host learns what is wanted or dropped
 * through the OnAddGroup, OnAddValue, OnDelValue and OnDelGroup handlers; any of them may change
 * the store while it runs, so deleting methods lock a shared pointer first and look things up
 * again afterwards. A series with no charts and no extra columns asks its group to delete it, and
 * a group losing its last series is deleted from the store.
 */
#include "UKivChartQuote.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "UKivQuoteKey.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace {

// The order matters: the constructor pairs these by index with FOpen, FHigh, FLow, FClose,
// FTotVol, FMoney and FLock. Delete also relies on the count of seven to tell when only standard
// columns remain.
const char* const kStandardFields[] = {"O", "H", "L", "C", "V", "M", "K"};
// A pseudo field that is compared case-sensitively with ==. Outside the kPeriodTick1 path it sets
// FLastStep and never becomes a column.
const char* const kLastStepField = "LASTSTEP";

// Only the ASCII letters A to Z are folded; every other byte, UTF-8 included, compares unchanged.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Integer value of a text, 0 when it is not a whole decimal number that fits.
long long textToInt(std::string_view text)
{
    return platform::text::parseInteger(text).value_or(0);
}

// After platform::text::roundHalfEven, the result is clamped to the int range, so 3e10 becomes
// INT_MAX instead of wrapping.
int roundToInt(double value)
{
    const long long r = platform::text::roundHalfEven(value);
    if (r > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (r < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

// "%.8d": at least eight digits, zero-filled, with a leading "-" when negative.
std::string eightDigits(long long value)
{
    // Twenty digits are enough for the largest unsigned long long, plus one for the sign, so 24
    // bytes never overflow.
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    const bool negative = value < 0;
    // The value is negated in unsigned arithmetic, so LLONG_MIN does not overflow. For example,
    // -42 gives "-00000042": the sign comes on top of the eight digits.
    unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value)
                                    : static_cast<unsigned long long>(value);
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (end - p < 8)
        *--p = '0';
    if (negative)
        *--p = '-';
    return std::string(p, end);
}

// Two decimal digits at text[pos], 0 when absent or not digits.
int twoDigits(std::string_view text, size_t pos)
{
    // A text that is too short reads as 0. For example, a four-character time gives 0 for the two
    // digits at position 4.
    if (text.size() < pos + 2)
        return 0;
    const char a = text[pos], b = text[pos + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return 0;
    return (a - '0') * 10 + (b - '0');
}

// Days since 1970-01-01 of a valid "YYYYMMDD" text; false when the text is no date.
bool dateToDays(std::string_view text, long long& days)
{
    if (text.size() != 8)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    // stoi cannot throw here because all eight characters were checked as digits; year 0000 is
    // rejected below.
    const int y0 = std::stoi(std::string(text.substr(0, 4)));
    const unsigned m = static_cast<unsigned>(twoDigits(text, 4));
    const unsigned d = static_cast<unsigned>(twoDigits(text, 6));
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y0 < 1 || m < 1 || m > 12 || d < 1)
        return false;
    const bool leap = (y0 % 4 == 0 && y0 % 100 != 0) || y0 % 400 == 0;
    // February's 28 days get one more in leap years, so "20240229" passes and "20230229" fails.
    if (d > kDays[m - 1] + ((m == 2 && leap) ? 1u : 0u))
        return false;
    // Civil date to day number (proleptic Gregorian calendar).
    const int y = y0 - (m <= 2 ? 1 : 0);
    // y is never negative because y0 is at least 1, so the integer division gives the true era.
    // Trace for "19700101": y=1969, era=4, yoe=369, doy=306, doe=135080,
    // days=584388+135080-719468=0.
    const int era = y / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    days = static_cast<long long>(era) * 146097 + doe - 719468;
    return true;
}

// True when NewDate lies in a later week (weeks from Monday), month or year,
// by Period, than LastDate. Texts that are not dates never start a new period.
bool laterPeriod(int Period, std::string_view LastDate, std::string_view NewDate)
{
    long long lastDays = 0, newDays = 0;
    if (!dateToDays(LastDate, lastDays) || !dateToDays(NewDate, newDays))
        return false;
    switch (Period) {
    case kPeriodWeek: {
        // 1970-01-01 was a Thursday: (days + 3) mod 7 is 0 on Mondays.
        auto monday = [](long long days) { return days - (((days + 3) % 7) + 7) % 7; };
        return monday(newDays) > monday(lastDays);
    }
    case kPeriodMonth:
        // Comparing the YYYYMM prefixes as text is the same as comparing them as numbers, because
        // both texts passed dateToDays as eight digits.
        return NewDate.substr(0, 6) > LastDate.substr(0, 6);
    case kPeriodYear:
        return NewDate.substr(0, 4) > LastDate.substr(0, 4);
    default:
        return false;
    }
}

}  // namespace

// A case-insensitive strict order. When one text is a prefix of the other, the shorter sorts
// first. Bytes compare as unsigned, so characters above 127 sort after ASCII.
bool TNoCaseLess::operator()(std::string_view a, std::string_view b) const noexcept
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(lowerAscii(a[i]));
        const auto cb = static_cast<unsigned char>(lowerAscii(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

// Labels a minute bar by the end of its bucket. Trace for "09012345" with Step 5: h=9, m=1, x=542,
// rounded up to 545, giving "09050000". A time at 9:00 also lands in 9:05 and 9:05 lands in 9:10.
// A bad or out-of-range time counts as midnight, so Step 1 gives "00010000"; 23:59 gives
// "24000000".
std::string MinuteBarTime(std::string_view Time, int Step)
{
    const long long step = Step < 1 ? 1 : Step;
    long long t = textToInt(Time);
    if (t > 23999999 || t < 0)
        t = 0;
    const long long h = t / 1000000;
    const long long m = (t % 1000000) / 10000;
    long long x = h * 60 + m + 1;
    if (x % step > 0)
        x += step - (x % step);
    return eightDigits((x / 60) * 1000000 + (x % 60) * 10000);
}

// Only the HHMM digits are read. Each time becomes floor(minutes / step). For example, with Step
// 5, "09050000" is 109 and "09100000" is 110, so the result is 1. A negative result means NewTime
// falls in an earlier bucket.
int MinuteBucketDiff(std::string_view LastTime, std::string_view NewTime, int Step)
{
    const int step = Step < 1 ? 1 : Step;
    const int last = twoDigits(LastTime, 0) * 60 + twoDigits(LastTime, 2);
    const int next = twoDigits(NewTime, 0) * 60 + twoDigits(NewTime, 2);
    return next / step - last / step;
}

// ---------------------------------------------------------------------------
// TQuoteValue

TQuoteValue::TQuoteValue(TQuoteGroup* Group, int ID, int Period, int Step, std::string Key)
    : FID(ID), FKey(std::move(Key)), FPeriod(Period), FStep(Step), FGroup(Group)
{
    // Even an empty series gets its own date version, distinct from every other series.
    DatesChanged();
    if (Group) {
        // FMarket and FCode must be set before the loop below, because ColumnName builds the
        // column names from them.
        FMarket = Group->Market();
        FCode = Group->Code();
    }
    TValueListPtr* columns[] = {&FOpen, &FHigh, &FLow, &FClose, &FTotVol, &FMoney, &FLock};
    for (size_t i = 0; i < 7; ++i) {
        *columns[i] = std::make_shared<TValueList>(ColumnName(kStandardFields[i]));
        FValues.emplace(kStandardFields[i], *columns[i]);
    }
}

TQuoteValue::~TQuoteValue() = default;

TKivChartQuote* TQuoteValue::Quote() const
{
    return FGroup ? FGroup->Quote() : nullptr;
}

bool TQuoteValue::StoreLoading() const
{
    const TKivChartQuote* quote = Quote();
    return quote && quote->Loading();
}

// For example, market "A", code "B" and field "C" give "A.B.C".
std::string TQuoteValue::ColumnName(std::string_view Field) const
{
    std::string name = FMarket;
    name += '.';
    name += FCode;
    name += '.';
    name += Field;
    return name;
}

// Two TNoCaseLess tests, where neither side orders before the other, give case-insensitive
// equality, so "o" matches "O".
bool TQuoteValue::IsStandardField(std::string_view Field) const
{
    for (const char* f : kStandardFields)
        if (!TNoCaseLess()(Field, f) && !TNoCaseLess()(f, Field))
            return true;
    return false;
}

void TQuoteValue::EmptyStandardColumns()
{
    // Emptied in place: functions keep pointers to these columns.
    for (TValueList* column : {FOpen.get(), FHigh.get(), FLow.get(), FClose.get(), FTotVol.get(),
                               FMoney.get(), FLock.get()})
        column->ClearValues();
}

// Every change of the date lists must come through here, so a stored version that differs from
// FDatesVersion shows that the dates moved.
void TQuoteValue::DatesChanged()
{
    // One counter for every series: a number is never given twice.
    static std::atomic<std::uint64_t> versions{0};
    FDatesVersion = ++versions;
}

// Appends only a bar whose (date, time) is strictly later than the last one, comparing the texts.
// Returns 0 when the bar is refused, otherwise the new count. Text order matches time order only
// for equal-width digit strings.
int TQuoteValue::AddOHLC(const std::string& sDate, const std::string& sTime, double O, double H,
                         double L, double C, double V, double M, double K)
{
    if (!FDate.empty()) {
        const std::string& d = FDate.back();
        const std::string& t = FTime.back();
        if (!(sDate > d || (sDate == d && sTime > t)))
            return 0;
    }
    AppendBar(sDate, sTime, O, H, L, C, V, M, K);
    return Count();
}

// Prepends for older history with no order check. Unlike AppendBar, it leaves FLastDate and
// FLastTime untouched.
int TQuoteValue::AddHeadOHLC(const std::string& sDate, const std::string& sTime, double O,
                             double H, double L, double C, double V, double M, double K)
{
    FDate.push_front(sDate);
    FTime.push_front(sTime);
    DatesChanged();
    FOpen->InsertChartValue(0, O);
    FHigh->InsertChartValue(0, H);
    FLow->InsertChartValue(0, L);
    FClose->InsertChartValue(0, C);
    FTotVol->InsertChartValue(0, V);
    FMoney->InsertChartValue(0, M);
    FLock->InsertChartValue(0, FPeriod == kPeriodDay ? K : 0.0);
    return Count();
}

// Only the pairs up to the shorter span are used. For kPeriodTick1 all columns share the series
// date list. For other periods each column keeps its own date and time lists.
int TQuoteValue::AddValue(const std::string& sDate, const std::string& sTime,
                          std::span<const std::string> Fields, std::span<const double> Values)
{
    const size_t n = std::min(Fields.size(), Values.size());
    if (FPeriod == kPeriodTick1) {
        bool longer = false;
        for (size_t i = 0; i < n; ++i) {
            const TValueListPtr column = Add(Fields[i], nullptr);
            column->AddChartValue(Values[i]);
            // A row counts as new only when some column now holds more values than Count() reports
            // for the series.
            if (column->Count() > Count())
                longer = true;
        }
        // The date list follows its columns: one entry per row, appended
        // when the row is not older than the last dated row.
        if (longer) {
            const bool notEarlier = FDate.empty() || sDate > FDate.back() ||
                                    (sDate == FDate.back() && sTime >= FTime.back());
            if (notEarlier) {
                FDate.push_back(sDate);
                FTime.push_back(sTime);
                DatesChanged();
            }
        }
        return Count();
    }
    // Returns the count of the last column written, or 0 when every field was LASTSTEP or the
    // spans were empty.
    int result = 0;
    for (size_t i = 0; i < n; ++i) {
        if (Fields[i] == kLastStepField) {
            FLastStep = roundToInt(Values[i]);
            continue;
        }
        const TValueListPtr column = Add(Fields[i], nullptr);
        column->AddChartValue(Values[i]);
        column->Date().push_back(sDate);
        column->Time().push_back(sTime);
        result = column->Count();
    }
    return result;
}

// Overwrites only the last value of existing, non-empty columns and never creates one. Returns -1
// when nothing was written.
int TQuoteValue::UpdateValue(const std::string& /*sDate*/, const std::string& /*sTime*/,
                             std::span<const std::string> Fields, std::span<const double> Values)
{
    const size_t n = std::min(Fields.size(), Values.size());
    int result = -1;
    for (size_t i = 0; i < n; ++i) {
        if (Fields[i] == kLastStepField) {
            FLastStep = roundToInt(Values[i]);
            continue;
        }
        const TValueListPtr column = Find(Fields[i]);
        if (!column || column->Count() == 0)
            continue;
        column->SetItem(column->Count() - 1, Values[i]);
        result = column->Count();
    }
    return result;
}

void TQuoteValue::ChangeMaxCount()
{
    // The host handlers below may drop the last outside owner of this series; the local shared
    // pointer keeps it alive until the method returns.
    const TQuoteValuePtr self = weak_from_this().lock();
    FDate.clear();
    FTime.clear();
    DatesChanged();
    for (auto it = FValues.begin(); it != FValues.end();)
        it = IsStandardField(it->first) ? std::next(it) : FValues.erase(it);
    EmptyStandardColumns();
    FLastStep = 0;
    TKivChartQuote* quote = Quote();
    if (quote && quote->OnDelValue)
        quote->OnDelValue(this, FMarket, FCode, std::string(), FPeriod, FStep);
    // A copy, because a chart's QuoteSettingsChanged may call DelChart and change FChartList
    // during the loop.
    const std::vector<TQuoteChartLink*> charts = FChartList;
    for (TQuoteChartLink* chart : charts)
        chart->QuoteSettingsChanged();
    // Read again: OnDelValue or a chart may have detached the series from its group.
    quote = Quote();
    if (quote && quote->OnAddValue)
        quote->OnAddValue(this, FMarket, FCode, std::string(), FPeriod, FStep, FMaxCount);
}

// Unlike ChangeMaxCount, this also forgets the chart links and tells no one.
void TQuoteValue::Clear()
{
    FLastStep = 0;
    FDate.clear();
    FTime.clear();
    DatesChanged();
    FChartList.clear();
    for (auto it = FValues.begin(); it != FValues.end();)
        it = IsStandardField(it->first) ? std::next(it) : FValues.erase(it);
    EmptyStandardColumns();
}

// The only append path for bars, used by AddOHLC and by ApplyTick's new bars. It is the only one
// that moves FLastDate and FLastTime forward.
void TQuoteValue::AppendBar(const std::string& sDate, const std::string& sTime, double O,
                            double H, double L, double C, double V, double M, double K)
{
    FLastDate = sDate;
    FLastTime = sTime;
    FDate.push_back(sDate);
    FTime.push_back(sTime);
    DatesChanged();
    FOpen->AddChartValue(O);
    FHigh->AddChartValue(H);
    FLow->AddChartValue(L);
    FClose->AddChartValue(C);
    FTotVol->AddChartValue(V);
    FMoney->AddChartValue(M);
    // Only day bars carry the host's lock value.
    FLock->AddChartValue(FPeriod == kPeriodDay ? K : 0.0);
}

// Extends the last bar: high and low only widen, close takes P, and volume, money and lock are
// overwritten with the totals passed in. Open is kept. Returns the bar's index, or -1 with no
// bars.
int TQuoteValue::Update(const std::string& /*sDate*/, const std::string& /*sTime*/, double P,
                        double V, double M, double K)
{
    const int a = Count() - 1;
    if (a < 0)
        return -1;
    if (P > FHigh->GetValue(a))
        FHigh->SetItem(a, P);
    if (P < FLow->GetValue(a))
        FLow->SetItem(a, P);
    FClose->SetItem(a, P);
    FTotVol->SetItem(a, V);
    FMoney->SetItem(a, M);
    FLock->SetItem(a, K);
    if (FGroup)
        FGroup->MovePrices(P);
    return a;
}

int TQuoteValue::UpdatePrice(const std::string& sDate, const std::string& sTime, double P,
                             double V, double M, double K)
{
    if (FDate.empty() || !FGroup)
        return 0;
    // The pending increments are taken here, so a later tick of another series in the group does
    // not see them again.
    FGroup->MovePrices(P);
    FGroup->AccumulateTotals(V, M);
    double gapVolume = 0, gapMoney = 0;
    FGroup->TakeIncrements(gapVolume, gapMoney);
    return ApplyTick(sDate, sTime, P, V, M, K, gapVolume, gapMoney);
}

// Returns 1 when the tick opened a new bar, 0 otherwise. GapVolume and GapMoney are the day-total
// increments since the previous tick. Day bars take V and M as the day's totals; every other
// period adds the gaps to the bar it extends.
int TQuoteValue::ApplyTick(const std::string& sDate, const std::string& sTime, double P, double V,
                           double M, double K, double GapVolume, double GapMoney)
{
    const int a = Count() - 1;
    if (a < 0)
        return 0;
    int result = 0;
    // A new bar from a tick; history order still applies (no bar before the last).
    auto openBar = [&](const std::string& barTime, bool allowEqual) {
        const std::string& d = FDate.back();
        const std::string& t = FTime.back();
        // Later means a greater date, or the same date with a greater time; allowEqual also
        // accepts an equal time.
        const bool later = sDate > d || (sDate == d && (barTime > t || (allowEqual && barTime == t)));
        if (!later)
            return false;
        // A new bar starts flat at P, holding only this tick's volume and money increments.
        AppendBar(sDate, barTime, P, P, P, P, GapVolume, GapMoney, K);
        result = 1;
        return true;
    };
    switch (FPeriod) {
    case kPeriodDay:
        // Any different date opens a bar, but openBar still refuses a date that sorts earlier.
        if (FDate[static_cast<size_t>(a)] != sDate)
            openBar(sTime, false);
        else
            Update(sDate, sTime, P, V, M, K);
        break;
    case kPeriodWeek:
    case kPeriodMonth:
    case kPeriodYear:
        // A new week, month or year opens a bar. Anything else, including dates that do not parse,
        // adds to the current bar.
        if (laterPeriod(FPeriod, FDate[static_cast<size_t>(a)], sDate))
            openBar(sTime, false);
        else
            Update(sDate, sTime, P, FTotVol->GetValue(a) + GapVolume,
                   FMoney->GetValue(a) + GapMoney, K);
        break;
    case kPeriodMinute: {
        const std::string barTime = MinuteBarTime(sTime, FStep);
        if (FDate[static_cast<size_t>(a)] != sDate) {
            openBar(barTime, false);
        } else {
            // Comparing buckets rather than labels means a jump over several buckets opens a
            // single bar, with no empty bars in between.
            const int n = MinuteBucketDiff(FTime[static_cast<size_t>(a)], barTime, FStep);
            if (n < 0)
                return 0;  // older than the last bar: dropped, times unchanged
            if (n == 0)
                Update(sDate, barTime, P, FTotVol->GetValue(a) + GapVolume,
                       FMoney->GetValue(a) + GapMoney, K);
            else
                openBar(barTime, false);
        }
        break;
    }
    case kPeriodTick: {
        const int step = FStep < 1 ? 1 : FStep;
        // FLastStep counts the ticks in the current bar. Trace with Step 3: counts 0, 1 and 2 fill
        // one bar; at 3 the count resets to 0 and the next tick opens a new bar.
        int lastStep = FLastStep >= step ? 0 : FLastStep;
        if (lastStep == 0) {
            // Ticks may share a time; only a tick older than the last bar is
            // refused, and a refused tick is not counted.
            if (!openBar(sTime, true))
                return 0;
        } else {
            // The counter moves on only after an accepted tick, because a refused open returns
            // before this point.
            Update(sDate, sTime, P, FTotVol->GetValue(a) + GapVolume,
                   FMoney->GetValue(a) + GapMoney, K);
        }
        FLastStep = lastStep + 1;
        break;
    }
    default:
        break;
    }
    FLastDate = sDate;
    FLastTime = sTime;
    return result;
}

// The lookup takes a string_view, so no string is built; names match under the map's own key
// comparison.
TValueListPtr TQuoteValue::Find(std::string_view Field) const
{
    const auto it = FValues.find(Field);
    return it == FValues.end() ? nullptr : it->second;
}

// An existing column is returned as is and Func is not added to it, unlike Get. The host is not
// asked for a new column.
TValueListPtr TQuoteValue::Add(const std::string& Field, TColumnReader Func)
{
    if (TValueListPtr column = Find(Field))
        return column;
    auto column = std::make_shared<TValueList>(ColumnName(Field));
    if (Func)
        column->AddRef(Func);
    FValues.emplace(Field, column);
    return column;
}

// Registers Func as a reader in both cases. Only a column missing so far is requested from the
// host, through RequestValueAdd.
TValueListPtr TQuoteValue::Get(const std::string& Field, TColumnReader Func)
{
    if (TValueListPtr column = Find(Field)) {
        if (Func)
            column->AddRef(Func);
        return column;
    }
    const TQuoteValuePtr self = weak_from_this().lock();
    TValueListPtr column = Add(Field, Func);
    if (TKivChartQuote* quote = Quote())
        quote->RequestValueAdd(this, FKey, Field, 0);
    return column;
}

// Returns -1 for an unknown field, otherwise the readers left. When the last reader of an extra
// column leaves, the host is told first and then the column is deleted, which may delete the
// series itself.
int TQuoteValue::DelFunc(const std::string& Field, TColumnReader Func)
{
    const TValueListPtr column = Find(Field);
    if (!column)
        return -1;
    const int left = column->DelRef(Func);
    // The standard columns belong to the series and are never dropped.
    if (left > 0 || IsStandardField(Field))
        return left;
    const TQuoteValuePtr self = weak_from_this().lock();
    if (TKivChartQuote* quote = Quote())
        quote->RequestValueDel(this, FKey, Field);
    Delete(Field);
    return 0;
}

void TQuoteValue::Delete(const std::string& Field)
{
    const TQuoteValuePtr self = weak_from_this().lock();
    if (IsStandardField(Field))
        return;
    const auto it = FValues.find(Field);
    if (it == FValues.end())
        return;
    FValues.erase(it);
    // The standard columns are never erased, so a size of seven means no extra column is left.
    if (FValues.size() == std::size(kStandardFields) && FChartList.empty() && !StoreLoading())
        DeleteSelf();
}

// An empty field gives the series row count; an unknown field gives 0.
int TQuoteValue::DataCount(std::string_view Field) const
{
    if (Field.empty())
        return Count();
    const TValueListPtr column = Find(Field);
    return column ? column->Count() : 0;
}

// Null and duplicate charts are ignored. Returns the number of linked charts.
int TQuoteValue::AddChart(TQuoteChartLink* Chart)
{
    if (Chart && std::find(FChartList.begin(), FChartList.end(), Chart) == FChartList.end())
        FChartList.push_back(Chart);
    return static_cast<int>(FChartList.size());
}

// The self-deletion check runs even when Chart was not linked, so calling this on an already empty
// list can still drop the series.
int TQuoteValue::DelChart(TQuoteChartLink* Chart)
{
    const TQuoteValuePtr self = weak_from_this().lock();
    const auto it = std::find(FChartList.begin(), FChartList.end(), Chart);
    if (it != FChartList.end())
        FChartList.erase(it);
    if (FChartList.empty() && !StoreLoading())
        DeleteSelf();
    return static_cast<int>(FChartList.size());
}

void TQuoteValue::DeleteSelf()
{
    // FDeleting is set while the group is calling the host's delete handler, so a call back into
    // here during that handler does nothing.
    if (FGroup && !FDeleting)
        FGroup->Delete(this);
}

// After this the series is empty and has no group. Holders keep a valid object, but it no longer
// reaches the store.
void TQuoteValue::Detach()
{
    Clear();
    FGroup = nullptr;
}

// ---------------------------------------------------------------------------
// TQuoteGroup

TQuoteGroup::TQuoteGroup(TKivChartQuote* Quote, int ID, std::string Market, std::string Code)
    : FID(ID), FQuote(Quote), FLastDate(std::to_string(platform::todayYmd())), FMarket(std::move(Market)),
      FCode(std::move(Code))
{
}

// Series that outlive the group through outside shared pointers must not reach it, so their back
// pointers are cleared.
TQuoteGroup::~TQuoteGroup()
{
    for (const TQuoteValuePtr& value : FList)
        value->FGroup = nullptr;
}

TQuoteValuePtr TQuoteGroup::Add(int Period, int Step)
{
    if (TQuoteValuePtr value = Find(Period, Step))
        return value;
    // Only minute and tick series keep their step. For any other period a step of 5 is stored and
    // keyed as 0, so every step maps to the same series.
    const int step = (Period == kPeriodMinute || Period == kPeriodTick) ? Step : 0;
    std::string key = FMarket + "." + FCode + "." + std::to_string(Period) + "." +
                      std::to_string(step);
    const int id = FQuote ? FQuote->GetSerial() : 0;
    TQuoteValuePtr value(new TQuoteValue(this, id, Period, step, std::move(key)));
    FList.push_back(value);
    return value;
}

TQuoteValuePtr TQuoteGroup::Find(int Period, int Step) const
{
    const int step = (Period == kPeriodMinute || Period == kPeriodTick) ? Step : 0;
    for (const TQuoteValuePtr& value : FList)
        if (value->Period() == Period && value->Step() == step)
            return value;
    return nullptr;
}

// Only the period and step in the key are used; the market and code in it are not checked against
// this group.
TQuoteValuePtr TQuoteGroup::Find(const std::string& Key) const
{
    std::string market, code;
    int period = 0, step = 0;
    if (!SplitSeriesKey(Key, market, code, period, step))
        return nullptr;
    return Find(period, step);
}

// Locks the group and series first, because the host's OnDelValue may drop their last outside
// owners.
void TQuoteGroup::Delete(TQuoteValue* Value)
{
    if (!Value || Value->FDeleting)
        return;
    const TQuoteGroupPtr self = weak_from_this().lock();
    const TQuoteValuePtr keepValue = Value->weak_from_this().lock();
    Value->FDeleting = true;
    if (FQuote)
        FQuote->RequestValueDel(Value, Value->Key(), std::string());
    Value->FDeleting = false;
    // The host's handler may have changed the group: look the series up again.
    // A series that is not a member changes nothing.
    const auto it = std::find_if(FList.begin(), FList.end(),
                                 [Value](const TQuoteValuePtr& v) { return v.get() == Value; });
    if (it == FList.end())
        return;
    // Deleting the last series deletes the whole group through the store, which detaches this
    // series as well. A group with no store instead keeps running below and ends up empty.
    if (FList.size() == 1 && FQuote) {
        FQuote->Delete(this);
        return;
    }
    FList.erase(it);
    Value->Detach();
}

void TQuoteGroup::Clear()
{
    // Each series is popped before Detach, and the local copy keeps it alive until it is fully
    // detached.
    while (!FList.empty()) {
        const TQuoteValuePtr value = FList.back();
        FList.pop_back();
        value->Detach();
    }
}

void TQuoteGroup::Detach()
{
    Clear();
    FQuote = nullptr;
}

// Widens the group's high and low and sets its close from each price passed in.
void TQuoteGroup::MovePrices(double P)
{
    if (P > FHighPrice)
        FHighPrice = P;
    if (P < FLowPrice)
        FLowPrice = P;
    FClosePrice = P;
}

namespace {

// Moves a cumulative day total to Value. A rise is the last increment (the
// price board's gap) and adds to what the bars have not yet received; a fall
// is a new session, whose total so far is the increment.
void accumulateTotal(double& total, double& gap, double& pending, double Value)
{
    // Examples: total 1000 rising to 1200 gives a gap of 200, added to pending. A fall to 300
    // starts a new session, so pending becomes 300. The first report (total 0) only sets the
    // baseline, and an equal or zero value adds nothing.
    if (total > 0 && Value > total) {
        gap = Value - total;
        pending += gap;
    } else if (Value > 0 && Value < total) {
        pending = Value;
    }
    total = Value;
}

}  // namespace

void TQuoteGroup::AccumulateTotals(double V, double M)
{
    accumulateTotal(FTodayVolume, FGapVolume, FPendingVolume, V);
    accumulateTotal(FTodayMoney, FGapMoney, FPendingMoney, M);
}

// Hands out the increments and zeroes them, so each one reaches the bars once.
void TQuoteGroup::TakeIncrements(double& Volume, double& Money)
{
    Volume = FPendingVolume;
    Money = FPendingMoney;
    FPendingVolume = 0;
    FPendingMoney = 0;
}

// Returns false only when the group has no series. The group's last date and time move even then.
bool TQuoteGroup::UpdatePrice(const std::string& sDate, const std::string& sTime, double P,
                              double V, double M, double K)
{
    FLastDate = sDate;
    FLastTime = sTime;
    if (FList.empty())
        return false;
    // A tick reaches the group's prices and totals once, and only when some
    // series has bars to apply it to.
    const bool anyBars = std::any_of(FList.begin(), FList.end(),
                                     [](const TQuoteValuePtr& v) { return v->Count() > 0; });
    if (!anyBars)
        return true;
    MovePrices(P);
    AccumulateTotals(V, M);
    double gapVolume = 0, gapMoney = 0;
    TakeIncrements(gapVolume, gapMoney);
    // Every series gets the same increments, taken once for the whole tick.
    for (const TQuoteValuePtr& value : FList)
        value->ApplyTick(sDate, sTime, P, V, M, K, gapVolume, gapMoney);
    return true;
}

bool TQuoteGroup::SetValue(int ValueKind, double Value)
{
    switch (ValueKind) {
    case kQuoteBase: FBase = roundToInt(Value); return true;
    case kQuoteBaseLen: FBaseLen = roundToInt(Value); return true;
    case kQuoteFloat: FFloat = roundToInt(Value); return true;
    // The time is kept as eight-digit text; for example, 93000 becomes "00093000".
    case kQuoteLastTime: FLastTime = eightDigits(roundToInt(Value)); return true;
    case kQuoteRate: FRate = Value; return true;
    case kQuotePrePrice: FPrePrice = Value; return true;
    case kQuoteDiffPrice: FDiffPrice = Value; return true;
    case kQuoteOpenPrice: FOpenPrice = Value; return true;
    case kQuoteHighPrice: FHighPrice = Value; return true;
    case kQuoteLowPrice: FLowPrice = Value; return true;
    case kQuoteClosePrice: FClosePrice = Value; return true;
    case kQuoteSellPrice: FSellPrice = Value; return true;
    case kQuoteBuyPrice: FBuyPrice = Value; return true;
    case kQuoteTodayVolume:
        // A price-board total also goes through accumulateTotal, so its rise becomes a pending
        // increment for the next tick's bars.
        accumulateTotal(FTodayVolume, FGapVolume, FPendingVolume, Value);
        return true;
    case kQuoteTodayMoney:
        accumulateTotal(FTodayMoney, FGapMoney, FPendingMoney, Value);
        return true;
    case kQuotePreVolume: FPreVolume = Value; return true;
    case kQuotePreMiYak: FPreMiYak = Value; return true;
    case kQuoteMiYak: FMiYak = Value; return true;
    case kQuotePer: FPer = Value; return true;
    case kQuotePbr: FPbr = Value; return true;
    case kQuoteRoe: FRoe = Value; return true;
    case kQuoteK200: FK200 = Value; return true;
    case kQuoteBasis: FBasis = Value; return true;
    case kQuoteTraderDayType: FTraderDayType = roundToInt(Value); return true;
    case kQuoteTraderVol1: FTraderVol1 = Value; return true;
    case kQuoteTraderVol2: FTraderVol2 = Value; return true;
    case kQuoteTraderVol3: FTraderVol3 = Value; return true;
    case kQuoteTraderMon1: FTraderMon1 = Value; return true;
    case kQuoteTraderMon2: FTraderMon2 = Value; return true;
    case kQuoteTraderMon3: FTraderMon3 = Value; return true;
    default: return false;
    }
}

// kQuoteBase and kQuoteBaseLen can be set but not read here; they fall to the default and return
// false.
bool TQuoteGroup::GetValue(int ValueKind, double& Value) const
{
    switch (ValueKind) {
    case kQuoteFloat: Value = FFloat; return true;
    // The stored text is parsed back; text that is not a number reads as 0.
    case kQuoteLastTime: Value = static_cast<double>(textToInt(FLastTime)); return true;
    case kQuoteRate: Value = FRate; return true;
    case kQuotePrePrice: Value = FPrePrice; return true;
    case kQuoteDiffPrice: Value = FDiffPrice; return true;
    case kQuoteOpenPrice: Value = FOpenPrice; return true;
    case kQuoteHighPrice: Value = FHighPrice; return true;
    case kQuoteLowPrice: Value = FLowPrice; return true;
    case kQuoteClosePrice: Value = FClosePrice; return true;
    case kQuoteSellPrice: Value = FSellPrice; return true;
    case kQuoteBuyPrice: Value = FBuyPrice; return true;
    case kQuoteTodayVolume: Value = FTodayVolume; return true;
    case kQuoteTodayMoney: Value = FTodayMoney; return true;
    case kQuotePreVolume: Value = FPreVolume; return true;
    case kQuotePreMiYak: Value = FPreMiYak; return true;
    case kQuoteMiYak: Value = FMiYak; return true;
    case kQuotePer: Value = FPer; return true;
    case kQuotePbr: Value = FPbr; return true;
    case kQuoteRoe: Value = FRoe; return true;
    case kQuoteK200: Value = FK200; return true;
    case kQuoteBasis: Value = FBasis; return true;
    case kQuoteTraderDayType: Value = FTraderDayType; return true;
    case kQuoteTraderVol1: Value = FTraderVol1; return true;
    case kQuoteTraderVol2: Value = FTraderVol2; return true;
    case kQuoteTraderVol3: Value = FTraderVol3; return true;
    case kQuoteTraderMon1: Value = FTraderMon1; return true;
    case kQuoteTraderMon2: Value = FTraderMon2; return true;
    case kQuoteTraderMon3: Value = FTraderMon3; return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// TKivChartQuote

TKivChartQuote::TKivChartQuote() = default;

TKivChartQuote::~TKivChartQuote()
{
    // Clear detaches every group, so groups and series still held elsewhere no longer point at
    // this store.
    Clear();
}

// MaxCount is applied to an existing series too. Created becomes true only when a new series was
// made.
TQuoteValuePtr TKivChartQuote::AddSeries(const std::string& Market, const std::string& Code,
                                         int Period, int Step, int MaxCount, bool& Created)
{
    Created = false;
    const std::string groupKey = Market + "." + Code;
    TQuoteGroupPtr group;
    if (const auto it = FList.find(groupKey); it != FList.end()) {
        group = it->second;
    } else {
        group.reset(new TQuoteGroup(this, GetSerial(), Market, Code));
        FList.emplace(groupKey, group);
        if (OnAddGroup)
            OnAddGroup(group.get(), Market, Code);
        // The host's handler may have removed the group again.
        if (group->Quote() != this)
            return nullptr;
    }
    TQuoteValuePtr value = group->Find(Period, Step);
    if (!value) {
        value = group->Add(Period, Step);
        Created = true;
    }
    value->SetMaxCount(MaxCount);
    return value;
}

TQuoteValuePtr TKivChartQuote::Add(const std::string& Market, const std::string& Code, int Period,
                                   int Step, int MaxCount)
{
    bool created = false;
    TQuoteValuePtr value = AddSeries(Market, Code, Period, Step, MaxCount, created);
    // The host is asked only for a new series and not while loading. State 1 marks the series as
    // requested; AllValueReset requests only series still at 0.
    if (value && created && !FLoading && OnAddValue) {
        value->SetState(1);
        OnAddValue(value.get(), Market, Code, std::string(), Period, Step, MaxCount);
    }
    return value;
}

TQuoteValuePtr TKivChartQuote::Add(const std::string& Key)
{
    std::string market, code;
    int period = 0, step = 0;
    if (!SplitSeriesKey(Key, market, code, period, step))
        return nullptr;
    return Add(market, code, period, step, 0);
}

// Skips only OnAddValue; a group created here still fires OnAddGroup.
TQuoteValuePtr TKivChartQuote::AddNoEvent(const std::string& Market, const std::string& Code,
                                          int Period, int Step, int MaxCount)
{
    bool created = false;
    return AddSeries(Market, Code, Period, Step, MaxCount, created);
}

TQuoteGroupPtr TKivChartQuote::FindGroup(const std::string& Market, const std::string& Code) const
{
    const auto it = FList.find(Market + "." + Code);
    return it == FList.end() ? nullptr : it->second;
}

TQuoteGroupPtr TKivChartQuote::FindGroup(const std::string& Key) const
{
    std::string market, code;
    int period = 0, step = 0;
    if (!SplitSeriesKey(Key, market, code, period, step))
        return nullptr;
    return FindGroup(market, code);
}

// A linear scan over all groups. Groups and series take their IDs from the same GetSerial counter.
TQuoteGroupPtr TKivChartQuote::FindGroup(int ID) const
{
    for (const auto& [key, group] : FList)
        if (group->ID() == ID)
            return group;
    return nullptr;
}

TQuoteValuePtr TKivChartQuote::FindValue(const std::string& Market, const std::string& Code,
                                         int Period, int Step) const
{
    const TQuoteGroupPtr group = FindGroup(Market, Code);
    return group ? group->Find(Period, Step) : nullptr;
}

TQuoteValuePtr TKivChartQuote::FindValue(const std::string& Key) const
{
    std::string market, code;
    int period = 0, step = 0;
    if (!SplitSeriesKey(Key, market, code, period, step))
        return nullptr;
    return FindValue(market, code, period, step);
}

// Visits each group's series in order and returns the first with that ID, or nullptr.
TQuoteValuePtr TKivChartQuote::FindValue(int ID) const
{
    for (const auto& [key, group] : FList)
        for (int i = 0; i < group->Count(); ++i)
            if (group->Items(i)->ID() == ID)
                return group->Items(i);
    return nullptr;
}

TValueListPtr TKivChartQuote::FindValueList(const std::string& Key, const std::string& Field) const
{
    const TQuoteValuePtr value = FindValue(Key);
    return value ? value->Find(Field) : nullptr;
}

int TKivChartQuote::DataCount(const std::string& Key) const
{
    const TQuoteValuePtr value = FindValue(Key);
    return value ? value->Count() : 0;
}

// With fields, returns the largest count among them; missing fields count as 0.
int TKivChartQuote::DataCount(const std::string& Key, std::span<const std::string> Fields) const
{
    const TQuoteValuePtr value = FindValue(Key);
    if (!value)
        return 0;
    if (Fields.empty())
        return value->Count();
    int result = 0;
    for (const std::string& field : Fields)
        result = std::max(result, value->Find(field) ? value->Find(field)->Count() : 0);
    return result;
}

// Each entry is split into a series key and a field. Entries that do not split or name no column
// are skipped, and the largest column count wins.
int TKivChartQuote::DataCount(const std::vector<std::string>& QuoteList) const
{
    int result = 0;
    for (const std::string& entry : QuoteList) {
        std::string seriesKey, field;
        if (!SplitFieldKey(entry, seriesKey, field))
            continue;
        if (const TValueListPtr column = FindValueList(seriesKey, field))
            result = std::max(result, column->Count());
    }
    return result;
}

void TKivChartQuote::Delete(TQuoteGroup* Group)
{
    // Only groups of this store are deleted. FDeleting stops a second delete coming from inside
    // OnDelGroup.
    if (!Group || Group->Quote() != this || Group->FDeleting)
        return;
    // Keeps the group alive after its map entry, possibly its last owner, is erased.
    const TQuoteGroupPtr keep = Group->weak_from_this().lock();
    Group->FDeleting = true;
    if (OnDelGroup)
        OnDelGroup(Group, Group->Market(), Group->Code());
    // The search is by pointer, since the handler may have changed the map.
    for (auto it = FList.begin(); it != FList.end(); ++it) {
        if (it->second.get() == Group) {
            FList.erase(it);
            break;
        }
    }
    Group->Detach();
    Group->FDeleting = false;
}

// Groups and series are copied first, because each Delete can erase entries. Each one is then
// checked again, because an earlier delete may have detached it.
void TKivChartQuote::AllValueReset()
{
    // Series that no chart kept are dropped, last group and last series first.
    std::vector<TQuoteGroupPtr> groups;
    for (const auto& [key, group] : FList)
        groups.push_back(group);
    for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
        std::vector<TQuoteValuePtr> values;
        for (int i = 0; i < (*g)->Count(); ++i)
            values.push_back((*g)->Items(i));
        for (auto v = values.rbegin(); v != values.rend(); ++v)
            if ((*v)->Group() == g->get() && (*g)->Quote() == this && (*v)->ChartList().empty())
                (*g)->Delete(v->get());
    }
    if (!OnAddValue)
        return;
    // The rest are requested once, groups in key order, series in creation order.
    groups.clear();
    for (const auto& [key, group] : FList)
        groups.push_back(group);
    for (const TQuoteGroupPtr& group : groups) {
        std::vector<TQuoteValuePtr> values;
        for (int i = 0; i < group->Count(); ++i)
            values.push_back(group->Items(i));
        for (const TQuoteValuePtr& value : values) {
            // OnAddValue is checked again on each pass, since a previous handler call may have
            // cleared it.
            if (value->Group() != group.get() || group->Quote() != this || value->State() != 0 ||
                !OnAddValue)
                continue;
            value->SetState(1);
            OnAddValue(value.get(), group->Market(), group->Code(), std::string(), value->Period(),
                       value->Step(), value->MaxCount());
        }
    }
}

// The key must parse. The max count is set even while loading or with no handler. Unlike the
// overload below, this does not check State.
void TKivChartQuote::RequestValueAdd(TQuoteValue* Value, const std::string& Key,
                                     const std::string& Field, int MaxCount)
{
    std::string market, code;
    int period = 0, step = 0;
    if (!Value || !SplitSeriesKey(Key, market, code, period, step))
        return;
    Value->SetMaxCount(MaxCount);
    if (FLoading || !OnAddValue)
        return;
    Value->SetState(1);
    OnAddValue(Value, market, code, Field, period, step, MaxCount);
}

void TKivChartQuote::RequestValueAdd(TQuoteValue* Value, const std::string& Market,
                                     const std::string& Code, const std::string& Field, int Period,
                                     int Step, int MaxCount)
{
    // Only a series still at State 0 is requested, so a repeat call asks the host nothing.
    if (!Value || Value->State() != 0 || !OnAddValue)
        return;
    Value->SetState(1);
    OnAddValue(Value, Market, Code, Field, Period, Step, MaxCount);
}

void TKivChartQuote::RequestValueDel(TQuoteValue* Value, const std::string& Key,
                                     const std::string& Field)
{
    std::string market, code;
    int period = 0, step = 0;
    // Nothing is sent when the key does not parse or no handler is set; a null Value is passed
    // through as is.
    if (!SplitSeriesKey(Key, market, code, period, step) || !OnDelValue)
        return;
    OnDelValue(Value, market, code, Field, period, step);
}

void TKivChartQuote::RequestGroupDel(TQuoteGroup* Group, const std::string& Market,
                                     const std::string& Code)
{
    if (OnDelGroup)
        OnDelGroup(Group, Market, Code);
}

void TKivChartQuote::Clear()
{
    // Moving the map out first means any lookups made during Detach see an empty store. clear()
    // then makes the moved-from map certainly empty.
    auto groups = std::move(FList);
    FList.clear();
    for (auto& [key, group] : groups)
        group->Detach();
}
