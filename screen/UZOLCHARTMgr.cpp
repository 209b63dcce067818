/*
 * Wraps the chart library behind TPlexChartMgr: Initialize opens it from the program folder and
 * hands a symbol lookup to InitializeWith, which binds every export named in KIV_CHART_BINDINGS,
 * checks the six required ones and applies the fixed settings. LoadForm stores the form number
 * that later calls pass as their first argument; UnInitialize frees that form, clears the pointers
 * and closes the library. Every wrapper goes through Bound, so before a successful setup, or after
 * teardown, it answers -1 (0 for SizeForm and SetGroupValue) without calling into the library.
 * Each text goes as its own converted temporary, alive until that call returns.
 */
#include "UZOLCHARTMgr.h"

#include "UKivComponent.h"
#include "platform/fs.h"
#include "platform/text.h"

namespace {

// Zero-terminated code page 949 text of a UTF-8 string, alive for the call.
std::string Ansi(const std::string& text) { return platform::text::utf8ToCp949(text); }

} // namespace

TPlexChartMgr::TPlexChartMgr(QObject* AOwner) : QObject(AOwner) {}

// Destruction tears down like UnInitialize, so a loaded form is freed and the library closed
// without an explicit call.
TPlexChartMgr::~TPlexChartMgr() { UnInitialize(); }

void TPlexChartMgr::Clear()
{
    // Resetting FReady makes every wrapper answer its unbound value until InitializeWith succeeds
    // again.
    FReady = false;
// Expands to one assignment per name in KIV_CHART_BINDINGS, for example FLoadForm = nullptr;
#define KIV_CHART_UNBIND(name) F##name = nullptr;
    KIV_CHART_BINDINGS(KIV_CHART_UNBIND)
#undef KIV_CHART_UNBIND
}

bool TPlexChartMgr::Initialize()
{
    // The library is always taken from the program's folder by absolute
    // path ("ZELCHART.dll" is libZELCHART.so there).
    if (FPath.empty())
        FPath = platform::fs::exeDir().string();
    // A repeated Initialize first frees the earlier form and closes the earlier library.
    UnInitialize();
    platform::lib::Library library = platform::lib::Library::openFromExeDir("ZELCHART.dll");
    // On failure nothing is bound and FLoaded stays false, so UnInitialize has nothing to close.
    if (!library) {
        SendToLogViewer("ZELCHART LOAD FAIL >> " + FPath + " " + library.errorText());
        return false;
    }
    FLibrary = std::move(library);
    // FLoaded marks that UnInitialize must close FLibrary; InitializeWith called on its own, as
    // with a test table, never sets it.
    FLoaded = true;
    // The lambda reads FLibrary, so it is valid only while the library stays open; InitializeWith
    // uses it only while binding.
    return InitializeWith([this](const char* name) { return FLibrary.rawSymbol(name); });
}

bool TPlexChartMgr::InitializeWith(const std::function<void*(const char*)>& lookup)
{
    // Starts from no bindings and no form, so a lookup that fails part-way cannot leave pointers
    // from an earlier binding.
    Clear();
    FpForm = 0;
// Each name, for example "LoadForm", is looked up and cast to its ZC_LoadForm_fn type; a null
// result leaves that pointer null.
#define KIV_CHART_BIND(name) F##name = reinterpret_cast<ZC_##name##_fn>(lookup(#name));
    KIV_CHART_BINDINGS(KIV_CHART_BIND)
#undef KIV_CHART_BIND
    if (!FSetMaxChart || !FLoadForm || !FFreeForm || !FSizeForm || !FAddGroupName || !FAddGroupList) {
        SendToLogViewer("ZELCHART EXPORT MISSING");
        Clear();
        return false;
    }
    FReady = true;
    // FMaxChart is 4 as initialised; the class offers no setter for it.
    FSetMaxChart(FMaxChart);
    // The library of this system always has the three below; a library
    // without one is still used, without that setting.
    if (FSetPropOpt)
        FSetPropOpt(2, 0); // no interest page in the left panel
    if (FSetFileSave)
        FSetFileSave(Ansi("ZOLCHART.XML").c_str(), Ansi("기본설정_V2.XML").c_str(), Ansi("자동저장_V2.XML").c_str(),
                     "XMS", "DMS");
    if (FSetSubPath)
        FSetSubPath("INF");
    return true;
}

void TPlexChartMgr::UnInitialize()
{
    // The form is freed only when a binding is live and LoadForm returned a positive number; zero
    // or negative means no form.
    if (FReady && FFreeForm && FpForm > 0)
        FFreeForm(FpForm);
    FpForm = 0;
    Clear();
    // The library is closed last, once Clear has nulled every pointer into it.
    if (FLoaded) {
        FLibrary.close();
        FLoaded = false;
    }
}

int TPlexChartMgr::LoadForm(platform::Handle hParent, platform::Handle hWnd, const std::string& sSetup)
{
    if (!Bound(FLoadForm))
        return -1;
    // FpForm keeps the library's answer even when it is zero or negative; later wrappers pass it
    // along, but UnInitialize will not free it.
    FpForm = FLoadForm(hParent, hWnd, Ansi(sSetup).c_str());
    return FpForm;
}

int TPlexChartMgr::SizeForm(int iTop, int iLeft, int iWidth, int iHeight)
{
    // Resizing is skipped without a positive form; the result is 0 whether or not it ran.
    if (Bound(FSizeForm) && FpForm > 0)
        FSizeForm(FpForm, iTop, iLeft, iWidth, iHeight);
    return 0;
}

int TPlexChartMgr::Save(const std::string& sFile)
{
    return Bound(FSave) ? FSave(FpForm, Ansi(sFile).c_str()) : -1;
}

int TPlexChartMgr::Load(const std::string& sFile)
{
    if (Bound(FLoad))
        FLoad(FpForm, Ansi(sFile).c_str());
    return -1;
}

int TPlexChartMgr::ChangeCode(int iType, const std::string& sMarket, const std::string& sCode, int iPeriod,
                              int iStep, int iFloat, int iMaxCount, const std::string& sCodeName,
                              const std::string& sSubCode)
{
    if (!Bound(FChangeCode))
        return -1;
    return FChangeCode(FpForm, iType, Ansi(sMarket).c_str(), Ansi(sCode).c_str(), iPeriod, iStep, iFloat, iMaxCount,
                       Ansi(sCodeName).c_str(), Ansi(sSubCode).c_str());
}

int TPlexChartMgr::ChangeAttr(int iGroup, int iKey, double dValue)
{
    return Bound(FChangeAttr) ? FChangeAttr(FpForm, iGroup, iKey, dValue) : -1;
}

int TPlexChartMgr::ChangeMaxCount(int iMaxCount)
{
    return Bound(FChangeMaxCount) ? FChangeMaxCount(FpForm, iMaxCount) : -1;
}

int TPlexChartMgr::ChangeViewCount(int iViewCount)
{
    return Bound(FChangeViewCount) ? FChangeViewCount(FpForm, iViewCount) : -1;
}

int TPlexChartMgr::AddOHLC(const std::string& sMarket, const std::string& sCode, int iPeriod, int iStep, int iDate,
                           int iTime, double dOpen, double dHigh, double dLow, double dClose, double dVolume,
                           double dMoney, double dLock)
{
    if (!Bound(FAddOHLC))
        return -1;
    return FAddOHLC(FpForm, Ansi(sMarket).c_str(), Ansi(sCode).c_str(), iPeriod, iStep, iDate, iTime, dOpen, dHigh,
                    dLow, dClose, dVolume, dMoney, dLock);
}

int TPlexChartMgr::AddValue(const std::string& sMarket, const std::string& sCode, int iPeriod, int iStep,
                            const std::string& sField, int iDate, int iTime, double dValue)
{
    if (!Bound(FAddValue))
        return -1;
    return FAddValue(FpForm, Ansi(sMarket).c_str(), Ansi(sCode).c_str(), iPeriod, iStep, Ansi(sField).c_str(), iDate,
                     iTime, dValue);
}

int TPlexChartMgr::UpdateChart(const std::string& sMarket, const std::string& sCode, int iPeriod, int iStep,
                               const std::string& sField)
{
    if (!Bound(FUpdateChart))
        return -1;
    return FUpdateChart(FpForm, Ansi(sMarket).c_str(), Ansi(sCode).c_str(), iPeriod, iStep, Ansi(sField).c_str());
}

int TPlexChartMgr::UpdateChartLast(const std::string& sMarket, const std::string& sCode, int iPeriod, int iStep,
                                   const std::string& sField)
{
    if (!Bound(FUpdateChartLast))
        return -1;
    return FUpdateChartLast(FpForm, Ansi(sMarket).c_str(), Ansi(sCode).c_str(), iPeriod, iStep,
                            Ansi(sField).c_str());
}

int TPlexChartMgr::SetGroupValue(int iCount, const std::string& sMarket, const std::string& sCode,
                                 const std::vector<std::int32_t>& aKeys, const std::vector<double>& aValues)
{
    // An empty array would give a highest index of -1, so the call is skipped with 0; for example
    // three keys go as (aKeys.data(), 2).
    if (!Bound(FSetGroupValue) || aKeys.empty() || aValues.empty())
        return 0;
    // The export takes each array as (first element, highest index), the
    // count first: the library reads iCount pairs.
    return FSetGroupValue(FpForm, Ansi(sMarket).c_str(), Ansi(sCode).c_str(), iCount, aKeys.data(),
                          static_cast<zc_int>(aKeys.size()) - 1, aValues.data(),
                          static_cast<zc_int>(aValues.size()) - 1);
}

int TPlexChartMgr::UpdateGroupValue(const std::string& sMarket, const std::string& sCode, int iDate, int iTime,
                                    double dPrice, double dVolume, double dMoney, double dExPrice)
{
    if (!Bound(FUpdateGroupValue))
        return -1;
    return FUpdateGroupValue(FpForm, Ansi(sMarket).c_str(), Ansi(sCode).c_str(), iDate, iTime, dPrice, dVolume,
                             dMoney, dExPrice);
}

int TPlexChartMgr::ClearGroup(int iType, const std::string& sGroupName)
{
    return Bound(FClearGroup) ? FClearGroup(FpForm, iType, Ansi(sGroupName).c_str()) : -1;
}

// AddGroupName and AddGroupList are required exports, yet they still go through Bound, which
// refuses only before a successful setup or after teardown.
int TPlexChartMgr::AddGroupName(int iType, const std::string& sGroupName)
{
    return Bound(FAddGroupName) ? FAddGroupName(FpForm, iType, Ansi(sGroupName).c_str()) : -1;
}

int TPlexChartMgr::AddGroupList(int iType, int iFloat, int iTime, const std::string& sGroupName,
                                const std::string& sMarket, const std::string& sCode, const std::string& sCodeName,
                                const std::string& sSubCode)
{
    if (!Bound(FAddGroupList))
        return -1;
    return FAddGroupList(FpForm, iType, iFloat, iTime, Ansi(sGroupName).c_str(), Ansi(sMarket).c_str(),
                         Ansi(sCode).c_str(), Ansi(sCodeName).c_str(), Ansi(sSubCode).c_str());
}
