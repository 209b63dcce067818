// The exported C interface of libZELCHART.so. Every export converts its text
// arguments from CP949 at entry, looks up the form by its handle, and never
// lets an exception reach the caller.
#include "ZELCHART.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "DMain.h"
#include "HostCommon.h"
#include "UChartFormMgr.h"
#include "UChartLib.h"
#include "UKivChart.h"
#include "UKivChartQuote.h"
#include "UKivChartUtil.h"
#include "UMain.h"
#include "platform/logview.h"
#include "platform/text.h"

using namespace zelhost;

namespace {

// Runs the body of an export: an error that escapes it is traced with the
// export's name and answered with the export's failure result, so that no
// error reaches the host and none goes unseen.
template <class R, class F>
R Guard(const char* Export, R Failure, F&& Body)
{
    // This text is used when the thrown object is not a std::exception, so the trace still names
    // the export.
    std::string what = "unknown error";
    try {
        // A normal return passes the body's result straight through; Failure is used only after a
        // throw.
        return Body();
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    // The trace sits in its own try because building or sending the message can throw too, and
    // nothing may escape to the host.
    try {
        SendToLogViewer(std::string(Export) + " FAILED >> " + what);
    } catch (...) {
    }
    return Failure;
}

// The series of an export: the form's store, the key of market, code,
// period and step; null when the form or the series does not exist.
// Strict: a null or empty market or code finds nothing.
TQuoteValuePtr FindSeries(TfrmMain* Form, const std::string& Market, const std::string& Code, int Period, int Step)
{
    if (Form == nullptr || Market.empty() || Code.empty())
        return nullptr;
    return Form->Quote().FindValue(MakeQuoteKey(Market, Code, Period, Step));
}

// Breaks the field argument at each '.' into the list of names that the chart manager's update
// calls take.
std::vector<std::string> SplitFields(const std::string& Field)
{
    std::vector<std::string> fields;
    SplitToList('.', Field, fields);
    return fields;
}

// Counts the pairs that may be read: the smallest of the host's count and the two array lengths
// (high index + 1), or 0 when either array is null. For example, iCount 5, KeysHigh 3 and
// ValuesHigh 9 give 4.
int PairCount(zc_int iCount, zc_int KeysHigh, zc_int ValuesHigh, const void* Keys, const void* Values)
{
    if (Keys == nullptr || Values == nullptr)
        return 0;
    // Each high index is widened to long long before 1 is added, so the top value of its type does
    // not wrap; a high of -1 gives length 0.
    const long long n = std::min<long long>({iCount, static_cast<long long>(KeysHigh) + 1,
                                             static_cast<long long>(ValuesHigh) + 1});
    // A negative iCount, or a high index below -1, gives 0 instead of a negative count.
    return n < 0 ? 0 : static_cast<int>(n);
}

// Shared body of AddOHLC and AddHeadOHLC: Head chooses the series' AddHeadOHLC, otherwise its
// AddOHLC is used; the result is -1 when the form or the series is not found, else the series
// call's result.
zc_int AddBar(bool Head, zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iPeriod, zc_int iStep,
              zc_int iDate, zc_int iTime, double dOpen, double dHigh, double dLow, double dClose, double dVolume,
              double dMoney, double dLock)
{
    TQuoteValuePtr value = FindSeries(FindMainForm(pForm), FromHost(lpMarket), FromHost(lpCode), iPeriod, iStep);
    if (!value)
        return -1;
    // The date is passed as its decimal text with no padding, and the time goes through TimeText.
    const std::string date = std::to_string(iDate), time = TimeText(iTime);
    return Head ? value->AddHeadOHLC(date, time, dOpen, dHigh, dLow, dClose, dVolume, dMoney, dLock)
                : value->AddOHLC(date, time, dOpen, dHigh, dLow, dClose, dVolume, dMoney, dLock);
}

// Shared body of AddValue and RealValue: it writes one value into one named field at a date and
// time, with Real choosing UpdateValue and otherwise AddValue.
zc_int ColumnValue(bool Real, zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iPeriod,
                   zc_int iStep, const char* lpField, zc_int iDate, zc_int iTime, double dValue)
{
    TfrmMain* form = FindMainForm(pForm);
    if (form == nullptr)
        return -1;
    // Unlike FindSeries, this lookup does not refuse an empty market or code; the key is built and
    // searched as given.
    TQuoteValuePtr value =
        form->Quote().FindValue(MakeQuoteKey(FromHost(lpMarket), FromHost(lpCode), iPeriod, iStep));
    if (!value)
        return -1;
    // One-element arrays let the single field and value go through the array-taking series calls.
    const std::string fields[] = {FromHost(lpField)};
    const double values[] = {dValue};
    const std::string date = std::to_string(iDate), time = TimeText(iTime);
    return Real ? value->UpdateValue(date, time, fields, values) : value->AddValue(date, time, fields, values);
}

// A per-form export whose result is -1 when the handle names no form.
template <class F>
zc_int OnForm(const char* Export, zc_int pForm, F&& Body)
{
    // A missing form gives -1 without running Body; otherwise Body's result is cast to zc_int, and
    // a throw from Body is traced under Export and also gives -1.
    return Guard<zc_int>(Export, -1, [&] {
        TfrmMain* form = FindMainForm(pForm);
        return form ? static_cast<zc_int>(Body(*form)) : zc_int{-1};
    });
}

// Returns the chart of the manager's active item, or null when no item is active; Form must not be
// null.
TKivChart* ActiveChart(TfrmMain* Form)
{
    TChartFormItem* item = Form->ChartMgr().ActiveItem();
    return item ? item->Chart() : nullptr;
}

// The quote group of a market and code in a form's store; none without a form.
TQuoteGroupPtr FindFormGroup(TfrmMain* form, const char* lpMarket, const char* lpCode)
{
    return form ? form->Quote().FindGroup(FromHost(lpMarket), FromHost(lpCode)) : TQuoteGroupPtr();
}

}  // namespace

extern "C" {

// ---- Configuration ----------------------------------------------------------------

zc_bool SetSubPath(const char* lpPath)
{
    // SubPath is stored before the folder is tried, so it keeps the new value even when the call
    // returns 0.
    return Guard<zc_bool>("SetSubPath", 0, [&] {
        ChartLib().SubPath = FromHost(lpPath);
        // The folder is made now, so that a sub-folder the forms could not
        // keep their files in is reported here rather than lost later.
        std::string folder;
        if (!TdmMain::MakeDataFolder(ChartLib().SubPath, folder)) {
            // MakeDataFolder fills folder with the path it tried, and the trace shows it.
            SendToLogViewer("SetSubPath FAILED >> no folder can be made at " + folder);
            return zc_bool{0};
        }
        return zc_bool{1};
    });
}

zc_bool SetMaxChart(zc_int iCount)
{
    // The count is stored as given with no range check, and the result is 1 in every case.
    ChartLib().MaxChartCount = iCount;
    return 1;
}

zc_bool SetFileSave(const char* lpMain, const char* lpDefault, const char* lpAuto, const char* lpSaveExt,
                    const char* lpDefaultExt)
{
    return Guard<zc_bool>("SetFileSave", 0, [&] {
        TChartLibState& lib = ChartLib();
        // An empty name would leave the files without a name: that one keeps
        // the name it had, and the call reports the failure.
        std::string refused;
        // Each name is checked and stored separately, so good names are taken even when another is
        // refused; refused lists every empty argument, for example "lpAuto, lpSaveExt".
        auto take = [&refused](std::string& Name, const char* Given, const char* Argument) {
            std::string value = FromHost(Given);
            if (value.empty())
                refused += refused.empty() ? Argument : std::string(", ") + Argument;
            else
                Name = std::move(value);
        };
        take(lib.MainFileName, lpMain, "lpMain");
        take(lib.DefaultFileName, lpDefault, "lpDefault");
        take(lib.AutoFileName, lpAuto, "lpAuto");
        take(lib.SaveExt, lpSaveExt, "lpSaveExt");
        take(lib.DefaultExt, lpDefaultExt, "lpDefaultExt");
        if (!refused.empty()) {
            SendToLogViewer("SetFileSave FAILED >> empty name: " + refused);
            return zc_bool{0};
        }
        return zc_bool{1};
    });
}

zc_bool SetPropOpt(zc_int iType, zc_int iOpt)
{
    // Only iType 0 to 99 is stored; any other value changes nothing, and the result is 1 either
    // way.
    if (iType >= 0 && iType < 100)
        ChartLib().PropOpt[static_cast<std::size_t>(iType)] = iOpt;
    return 1;
}

void SetMarketCode(const char* lpMarket, const char* lpCode, const char* lpNewCode)
{
    Guard<int>("SetMarketCode", 0, [&] {
        // Both sides are compared after trimming, so " 2" and "001 " still match; any other market
        // or code leaves KospiCode unchanged.
        if (FromHostTrimmed(lpMarket) == "2" && FromHostTrimmed(lpCode) == "001")
            ChartLib().KospiCode[0] = FromHostTrimmed(lpNewCode);
        return 0;
    });
}

// ---- Forms ------------------------------------------------------------------------------

zc_int LoadForm(zc_int hParent, zc_int hWnd, const char*)
{
    // The third argument is ignored; the result is CreateMainForm's handle, or 0 when it throws.
    return Guard<zc_int>("LoadForm", 0, [&] { return CreateMainForm(hParent, hWnd); });
}

zc_int FreeForm(zc_int pForm)
{
    return Guard<zc_int>("FreeForm", 0, [&] {
        // The result is 0 whether or not freeing succeeds; a failure shows only in the trace.
        FreeMainForm(pForm);
        return zc_int{0};
    });
}

zc_int SizeForm(zc_int pForm, zc_int iTop, zc_int iLeft, zc_int iWidth, zc_int iHeight)
{
    return Guard<zc_int>("SizeForm", 0, [&] {
        // An unknown handle is skipped without a trace, and the result is 0 in every case.
        if (TfrmMain* form = FindMainForm(pForm))
            form->SizeForm(iTop, iLeft, iWidth, iHeight);
        return zc_int{0};
    });
}

zc_int Save(zc_int pForm, const char* lpFile)
{
    return Guard<zc_int>("Save", -1, [&] {
        if (TfrmMain* form = FindMainForm(pForm))
            form->ChartMgr().SaveForTrader(FromHost(lpFile));
        return zc_int{-1};
    });
}

zc_int Load(zc_int pForm, const char* lpFile)
{
    return Guard<zc_int>("Load", -1, [&] {
        if (TfrmMain* form = FindMainForm(pForm))
            form->ChartMgr().LoadNamed(FromHost(lpFile));
        return zc_int{-1};
    });
}

zc_int ChangeMaxCount(zc_int pForm, zc_int iMaxCount)
{
    return OnForm("ChangeMaxCount", pForm, [&](TfrmMain& form) {
        form.ChartMgr().ChangeMaxCount(iMaxCount);
        return 0;
    });
}

zc_int ChangeViewCount(zc_int pForm, zc_int iViewCount)
{
    return OnForm("ChangeViewCount", pForm, [&](TfrmMain& form) {
        form.ChartMgr().ChangeViewCount(iViewCount);
        return 0;
    });
}

zc_int ChangeCode(zc_int pForm, zc_int iType, const char* lpMarket, const char* lpCode, zc_int iPeriod,
                  zc_int iStep, zc_int iFloat, zc_int iMaxCount, const char* lpCodeName, const char* lpSubCode)
{
    return OnForm("ChangeCode", pForm, [&](TfrmMain& form) {
        // The manager takes period, step, float and max count before the texts, and its last text
        // is given empty here.
        form.ChartMgr().ChangeCode(iType, iPeriod, iStep, iFloat, iMaxCount, FromHost(lpMarket), FromHost(lpCode),
                                   FromHost(lpCodeName), FromHost(lpSubCode), std::string());
        return 0;
    });
}

zc_int ChangeAttr(zc_int pForm, zc_int iGroup, zc_int iKey, double dValue)
{
    // Unlike the other form exports here, this one returns the form's own ChangeAttr result
    // instead of a fixed 0.
    return OnForm("ChangeAttr", pForm, [&](TfrmMain& form) { return form.ChangeAttr(iGroup, iKey, dValue); });
}

// ---- Data ------------------------------------------------------------------------------

zc_int AddOHLC(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iPeriod, zc_int iStep, zc_int iDate,
               zc_int iTime, double dOpen, double dHigh, double dLow, double dClose, double dVolume, double dMoney,
               double dLock)
{
    return Guard<zc_int>("AddOHLC", -1, [&] {
        return AddBar(false, pForm, lpMarket, lpCode, iPeriod, iStep, iDate, iTime, dOpen, dHigh, dLow, dClose,
                      dVolume, dMoney, dLock);
    });
}

zc_int AddHeadOHLC(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iPeriod, zc_int iStep,
                   zc_int iDate, zc_int iTime, double dOpen, double dHigh, double dLow, double dClose, double dVolume,
                   double dMoney, double dLock)
{
    return Guard<zc_int>("AddHeadOHLC", -1, [&] {
        return AddBar(true, pForm, lpMarket, lpCode, iPeriod, iStep, iDate, iTime, dOpen, dHigh, dLow, dClose,
                      dVolume, dMoney, dLock);
    });
}

zc_int RealOHLC(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iPeriod, zc_int iStep, zc_int iDate,
                zc_int iTime, double dOpen, double dHigh, double dLow, double dClose, double dVolume, double dMoney,
                double)
{
    return Guard<zc_int>("RealOHLC", -1, [&] {
        TQuoteValuePtr value =
            FindSeries(FindMainForm(pForm), FromHost(lpMarket), FromHost(lpCode), iPeriod, iStep);
        if (!value)
            return zc_int{-1};
        std::string date = std::to_string(iDate);
        // An iDate of 0, whose text is "0", is replaced by the series' last date.
        if (date == "0")
            date = value->LastDate();
        // Open, high and low go to the series' group; only close, volume and money reach
        // UpdatePrice, whose last argument is 0.
        if (TQuoteGroup* group = value->Group()) {
            group->SetOpenPrice(dOpen);
            group->SetHighPrice(dHigh);
            group->SetLowPrice(dLow);
        }
        return static_cast<zc_int>(value->UpdatePrice(date, TimeText(iTime), dClose, dVolume, dMoney, 0));
    });
}

zc_int AddValue(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iPeriod, zc_int iStep,
                const char* lpField, zc_int iDate, zc_int iTime, double dValue)
{
    return Guard<zc_int>("AddValue", -1, [&] {
        return ColumnValue(false, pForm, lpMarket, lpCode, iPeriod, iStep, lpField, iDate, iTime, dValue);
    });
}

zc_int RealValue(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iPeriod, zc_int iStep,
                 const char* lpField, zc_int iDate, zc_int iTime, double dValue)
{
    return Guard<zc_int>("RealValue", -1, [&] {
        return ColumnValue(true, pForm, lpMarket, lpCode, iPeriod, iStep, lpField, iDate, iTime, dValue);
    });
}

zc_int UpdateBatch(zc_int pForm)
{
    (void)FindMainForm(pForm);
    return -1;
}

zc_int UpdateChart(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iPeriod, zc_int iStep,
                   const char* lpField)
{
    return Guard<zc_int>("UpdateChart", -1, [&] {
        TfrmMain* form = FindMainForm(pForm);
        if (form == nullptr)
            return zc_int{-1};
        const std::string market = FromHost(lpMarket), code = FromHost(lpCode);
        TQuoteValuePtr value = FindSeries(form, market, code, iPeriod, iStep);
        if (!value) {
            // A missing series is traced as market/code/period/step, for example "1/ABC/2/1".
            SendToLogViewer("Not Found Value !! >>" + market + "/" + code + "/" + std::to_string(iPeriod) + "/" +
                            std::to_string(iStep));
            return zc_int{-1};
        }
        const std::string field = FromHost(lpField);
        if (field.empty()) {
            TKivChart* active = ActiveChart(form);
            // Changed is read before ChartUpdate runs; only when it was set does the tool get the
            // chart that is active after the update.
            const bool pending = active && active->Prop().Changed;
            // An empty field list is passed when no field is named.
            form->ChartMgr().ChartUpdate(value.get(), {});
            if (pending && form->Tool())
                if (TKivChart* now = ActiveChart(form))
                    form->Tool()->ChangeChart(now);
            return zc_int{-1};
        }
        form->ChartMgr().ChartUpdate(value.get(), SplitFields(field));
        // atoi reads the leading digits, so a market of "01" gives 1 and is compared with the
        // price panel's market as "1"; any other market, or text that is not a number (which gives
        // 0), never refreshes the panel.
        const int m = std::atoi(market.c_str());
        if ((m == 1 || m == 2 || m == 3) && form->Price() && form->Price()->Market() == std::to_string(m) &&
            form->Price()->Code() == code)
            form->Price()->UpdateTrader();
        return zc_int{0};
    });
}

zc_int UpdateChartLast(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iPeriod, zc_int iStep,
                       const char* lpField)
{
    return Guard<zc_int>("UpdateChartLast", -1, [&] {
        TfrmMain* form = FindMainForm(pForm);
        // FindSeries gives null for a null form, so form is used below only after a series has
        // been found.
        TQuoteValuePtr value = FindSeries(form, FromHost(lpMarket), FromHost(lpCode), iPeriod, iStep);
        if (!value)
            return zc_int{-1};
        const std::string field = FromHost(lpField);
        // An empty field becomes an empty list instead of being passed through SplitFields.
        form->ChartMgr().ChartLastUpdate(value.get(), field.empty() ? std::vector<std::string>{} : SplitFields(field));
        return zc_int{0};
    });
}

zc_bool UpdateGroupValue(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iDate, zc_int iTime,
                         double dPrice, double dVolume, double dMoney, double dExPrice)
{
    return Guard<zc_bool>("UpdateGroupValue", 0, [&] {
        TfrmMain* form = FindMainForm(pForm);
        // FindFormGroup gives no group for a null form, so form is used below only when a group
        // exists.
        TQuoteGroupPtr group = FindFormGroup(form, lpMarket, lpCode);
        if (!group)
            return zc_bool{0};
        group->UpdatePrice(std::to_string(iDate), TimeText(iTime), dPrice, dVolume, dMoney, dExPrice);
        // After the group's prices change, the charts are refreshed through the group overload of
        // ChartLastUpdate.
        form->ChartMgr().ChartLastUpdate(group.get());
        return zc_bool{1};
    });
}

zc_int GetMaxCount(zc_int pForm)
{
    (void)FindMainForm(pForm);
    return 400;
}

zc_bool SetGroupValue(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iCount, const zc_int* aKeys,
                      zc_int aKeysHigh, const double* aValues, zc_int aValuesHigh)
{
    return Guard<zc_bool>("SetGroupValue", 0, [&] {
        TfrmMain* form = FindMainForm(pForm);
        TQuoteGroupPtr group = FindFormGroup(form, lpMarket, lpCode);
        if (!group)
            return zc_bool{0};
        const int n = PairCount(iCount, aKeysHigh, aValuesHigh, aKeys, aValues);
        // Only the first n pairs, as limited by PairCount, are copied and applied.
        const std::vector<zc_int> keys(aKeys, aKeys + n);
        const std::vector<double> values(aValues, aValues + n);
        bool trader = false;
        for (int i = 0; i < n; ++i) {
            group->SetValue(keys[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(i)]);
            // Records whether any key is kQuoteTraderDayType, which also calls UpdateTrader on the
            // price panel below.
            trader = trader || keys[static_cast<std::size_t>(i)] == kQuoteTraderDayType;
        }
        TKivChart* active = ActiveChart(form);
        // The price panel is refreshed only when the active chart's series belongs to this very
        // group, compared by pointer.
        if (active && active->QuoteValue() && active->QuoteValue()->Group() == group.get() && form->Price()) {
            form->Price()->Update(group.get());
            if (trader)
                form->Price()->UpdateTrader();
        }
        return zc_bool{1};
    });
}

zc_bool GetGroupValue(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iCount, const zc_int* aKeys,
                      zc_int aKeysHigh, double* aValues, zc_int aValuesHigh)
{
    return Guard<zc_bool>("GetGroupValue", 0, [&] {
        TfrmMain* form = FindMainForm(pForm);
        TQuoteGroupPtr group = FindFormGroup(form, lpMarket, lpCode);
        if (!group)
            return zc_bool{0};
        const int n = PairCount(iCount, aKeysHigh, aValuesHigh, aKeys, aValues);
        for (int i = 0; i < n; ++i)
            group->GetValue(aKeys[i], aValues[i]);
        return zc_bool{1};
    });
}

zc_int SetDigitNum(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iFloat)
{
    return Guard<zc_int>("SetDigitNum", 0, [&] {
        // The decimal count is stored in the group under kQuoteFloat; an unknown form or group is
        // skipped, and the result is 0 either way.
        if (TQuoteGroupPtr group = FindFormGroup(FindMainForm(pForm), lpMarket, lpCode))
            group->SetValue(kQuoteFloat, iFloat);
        return zc_int{0};
    });
}

// ---- Left panel lists -------------------------------------------------------------------

zc_int ClearGroup(zc_int pForm, zc_int iType, const char*)
{
    return Guard<zc_int>("ClearGroup", 0, [&] {
        if (TfrmMain* form = FindMainForm(pForm))
            form->Lists().Clear(iType);
        return zc_int{0};
    });
}

zc_int AddGroupName(zc_int pForm, zc_int iType, const char* lpGroupName)
{
    return Guard<zc_int>("AddGroupName", 0, [&] {
        TfrmMain* form = FindMainForm(pForm);
        // Only types 2 and 3 have lists here: 2 adds to InterestGroups and 3 to SearchGroups,
        // while any other type returns 0 with nothing changed.
        if (form == nullptr || (iType != 2 && iType != 3))
            return zc_int{0};
        THostLists& lists = form->Lists();
        (iType == 2 ? lists.InterestGroups : lists.SearchGroups).push_back(FromHostTrimmed(lpGroupName));
        // OnChanged is optional, so it is called only when set, and it gets the list type.
        if (lists.OnChanged)
            lists.OnChanged(iType);
        return zc_int{0};
    });
}

zc_int AddGroupList(zc_int pForm, zc_int iType, zc_int iFloat, zc_int iTime, const char*, const char* lpMarket,
                    const char* lpCode, const char* lpCodeName, const char*)
{
    return Guard<zc_int>("AddGroupList", 0, [&] {
        TfrmMain* form = FindMainForm(pForm);
        if (form == nullptr || (iType != 2 && iType != 3))
            return zc_int{0};
        THostLists& lists = form->Lists();
        std::string code = FromHost(lpCode);
        if (iType == 2) {
            // For type 2 the code is converted again from the raw bytes, limited to the prefix
            // that cp949Boundary(raw, 255) marks.
            if (lpCode != nullptr) {
                const std::string_view raw(lpCode);
                code = platform::text::cp949ToUtf8(raw.substr(0, platform::text::cp949Boundary(raw, 255)));
            }
            // Rows are "code=name" text, and FloatList and MarketList grow to cover the new row's
            // index; the third row, for example, has r 2 and needs size 3.
            lists.InterestRows.push_back(code + "=" + FromHost(lpCodeName));
            const std::size_t r = lists.InterestRows.size() - 1;
            if (lists.FloatList.size() <= r)
                lists.FloatList.resize(r + 1);
            if (lists.MarketList.size() <= r)
                lists.MarketList.resize(r + 1);
            lists.FloatList[r] = iFloat;
            lists.MarketList[r] = FromHost(lpMarket);
            if (lists.OnChanged)
                lists.OnChanged(iType);
        } else {
            // Type 3 rows go through AddSearchRow, with the time converted to display text.
            lists.AddSearchRow(code, FromHost(lpCodeName), FormatTimeText(TimeText(iTime)));
        }
        return zc_int{0};
    });
}

}  // extern "C"

namespace {

// The library's traces go to the log-viewer window "KivLogView" (nothing
// happens while there is none).
class TLogViewWindowSender final : public ILogViewerSender {
public:
    void Send(std::string_view Cp949Text) override { platform::logview::sendCp949("KivLogView", Cp949Text); }
};

TLogViewWindowSender& LogViewSender()
{
    // Never destroyed: a trace sent while the library ends still finds it.
    static auto* sender = new TLogViewWindowSender;
    return *sender;
}

}  // namespace

// The library's start: traces reach the log viewer from the first export on.
__attribute__((constructor)) static void ZelChartLoad()
{
    SetLogViewerSender(&LogViewSender());
}

// The library's end: every form still listed is freed while the application
// object exists (each saves its auto-save layout), and the hooks into the
// application go, so nothing reaches this library's code after it is unloaded.
__attribute__((destructor)) static void ZelChartUnload()
{
    ChartLibraryDetach();
    // The sender is cleared only when it is still this library's own, so a sender set after load
    // is left in place.
    if (GetLogViewerSender() == &LogViewSender())
        SetLogViewerSender(nullptr);
}
