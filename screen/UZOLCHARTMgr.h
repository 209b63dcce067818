#pragma once
// The chart-library loader: loads libZELCHART.so from the program's folder,
// binds its exports by name, configures the library, embeds its form and
// forwards every data call. Texts go to the library as zero-terminated code
// page 949 for the duration of the call only.
//
// After a failed Initialize (no library, or a required export missing) every
// wrapper answers its unbound value, so a library that could not be set up
// never gets a form; FreeForm is called only for a form LoadForm returned.

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/lib.h"
#include "platform/window.h"
#include "ZELCHART_bind.h"

// The exports the loader binds by name, each once; the library's
// SetMarketCode and UpdateBatch are not used.
#define KIV_CHART_BINDINGS(X)                                                                                          \
    X(SetSubPath) X(SetMaxChart) X(SetFileSave) X(SetPropOpt) X(LoadForm) X(FreeForm) X(SizeForm) X(Save) X(Load)      \
    X(ChangeCode) X(ChangeAttr) X(ChangeMaxCount) X(ChangeViewCount) X(AddOHLC) X(AddHeadOHLC) X(RealOHLC)           \
    X(AddValue) X(RealValue) X(UpdateChart) X(UpdateChartLast) X(GetMaxCount) X(SetGroupValue) X(GetGroupValue)      \
    X(UpdateGroupValue) X(SetDigitNum) X(ClearGroup) X(AddGroupName) X(AddGroupList)

class TPlexChartMgr : public QObject {
public:
    explicit TPlexChartMgr(QObject* AOwner);
    ~TPlexChartMgr() override;

    // Folder of the library; the program's folder when empty.
    std::string Path() const { return FPath; }
    void SetPath(const std::string& value) { FPath = value; }
    int MaxChart() const { return FMaxChart; }

    // Loads and configures the library; false when it is absent or lacks a
    // required export (the wrappers then answer their unbound values).
    bool Initialize();
    // The same with the exports taken from `lookup` (a table in tests, or
    // the loaded library); nullptr for an absent export.
    bool InitializeWith(const std::function<void*(const char*)>& lookup);
    // FreeForm of the loaded form, then the library is let go.
    void UnInitialize();
    bool Ready() const { return FReady; }
    std::int32_t Form() const { return FpForm; }

    int LoadForm(platform::Handle hParent, platform::Handle hWnd, const std::string& sSetup);
    int SizeForm(int iTop, int iLeft, int iWidth, int iHeight);

    int Save(const std::string& sFile);
    int Load(const std::string& sFile);
    int ChangeCode(int iType, const std::string& sMarket, const std::string& sCode, int iPeriod, int iStep,
                   int iFloat, int iMaxCount, const std::string& sCodeName, const std::string& sSubCode);
    int ChangeAttr(int iGroup, int iKey, double dValue);
    int ChangeMaxCount(int iMaxCount);
    int ChangeViewCount(int iViewCount);
    int AddOHLC(const std::string& sMarket, const std::string& sCode, int iPeriod, int iStep, int iDate, int iTime,
                double dOpen, double dHigh, double dLow, double dClose, double dVolume, double dMoney, double dLock);
    int AddValue(const std::string& sMarket, const std::string& sCode, int iPeriod, int iStep,
                 const std::string& sField, int iDate, int iTime, double dValue);
    int UpdateChart(const std::string& sMarket, const std::string& sCode, int iPeriod, int iStep,
                    const std::string& sField);
    int UpdateChartLast(const std::string& sMarket, const std::string& sCode, int iPeriod, int iStep,
                        const std::string& sField);
    // The first iCount pairs of the two arrays become price-board values.
    int SetGroupValue(int iCount, const std::string& sMarket, const std::string& sCode,
                      const std::vector<std::int32_t>& aKeys, const std::vector<double>& aValues);
    int UpdateGroupValue(const std::string& sMarket, const std::string& sCode, int iDate, int iTime, double dPrice,
                         double dVolume, double dMoney, double dExPrice);
    int ClearGroup(int iType, const std::string& sGroupName);
    int AddGroupName(int iType, const std::string& sGroupName);
    int AddGroupList(int iType, int iFloat, int iTime, const std::string& sGroupName, const std::string& sMarket,
                     const std::string& sCode, const std::string& sCodeName, const std::string& sSubCode);

private:
    void Clear();
    template <class F>
    F* Bound(F* f) const { return FReady ? f : nullptr; }

    std::string FPath;
    platform::lib::Library FLibrary;
    bool FLoaded = false;
    bool FReady = false;
    std::int32_t FpForm = 0;
    int FMaxChart = 4;

    // One pointer per bound export, F<name>; null while unbound.
#define KIV_CHART_POINTER(name) ZC_##name##_fn F##name = nullptr;
    KIV_CHART_BINDINGS(KIV_CHART_POINTER)
#undef KIV_CHART_POINTER
};
