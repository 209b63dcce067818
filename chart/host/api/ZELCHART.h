/*
 * ZELCHART.h: the exported C interface of the chart library libZELCHART.so.
 *
 * A host program loads the library at run time (dlopen by absolute path),
 * binds the 30 functions below by their exact names (dlsym) and calls them on
 * its GUI thread only. The library speaks back through one window message,
 * ZC_WM_CHART_NOTIFY, sent to the window handle given as hWnd to LoadForm.
 *
 * Types at the boundary:
 *   Integer  = int32_t (zc_int)
 *   Double   = double
 *   Boolean  = one byte, 1 true, 0 false (zc_bool)
 *   text     = const char*, zero-terminated CP949; a null pointer reads as
 *              empty text. The library copies what it keeps before returning.
 *   array    = two arguments: the address of the first element, then the
 *              highest index (count - 1).
 *   handles  = integer window handles of the platform layer (never pointers):
 *              hParent is the host widget that receives the chart form,
 *              hWnd the host window that receives the notices, and the form
 *              handle (pForm) is what LoadForm returned.
 *
 * Every function has the C calling convention; no function throws, and
 * nothing the library allocates is handed to the host.
 */
#ifndef ZELCHART_H
#define ZELCHART_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t zc_int;
typedef uint8_t zc_bool;

#if defined(ZELCHART_BUILDING)
#define ZC_EXPORT __attribute__((visibility("default")))
#else
#define ZC_EXPORT
#endif

/* The notice message and its codes (wParam). For every code but
 * ZC_CHN_VIEW_COUNT the message is sent and lParam is the address of a
 * zero-filled 100-byte buffer holding a zero-terminated CP949 text, valid
 * only while the message is handled. ZC_CHN_VIEW_COUNT is posted and lParam
 * is the visible bar count itself. */
#define ZC_WM_CHART_NOTIFY 2125 /* WM_USER + 1101 */
#define ZC_NOTIFY_BUFFER_SIZE 100
#define ZC_CHN_GROUP_ADD 1
#define ZC_CHN_GROUP_DELETE 2
#define ZC_CHN_VALUE_ADD 3
#define ZC_CHN_VALUE_DELETE 4
#define ZC_CHN_ACTIVE_CHART 6
#define ZC_CHN_VIEW_COUNT 10
#define ZC_CHN_INTEREST_SELECT 12
#define ZC_CHN_SEARCH_SELECT 14

/* A host that only binds by name may define ZELCHART_TYPES_ONLY to leave the
 * prototypes out and keep these names free in its own code. */
#ifndef ZELCHART_TYPES_ONLY

/* ---- Configuration (call before LoadForm) ---- */
ZC_EXPORT zc_bool SetSubPath(const char* lpPath);
ZC_EXPORT zc_bool SetMaxChart(zc_int iCount);
ZC_EXPORT zc_bool SetFileSave(const char* lpMain, const char* lpDefault, const char* lpAuto,
                              const char* lpSaveExt, const char* lpDefaultExt);
ZC_EXPORT zc_bool SetPropOpt(zc_int iType, zc_int iOpt);
ZC_EXPORT void SetMarketCode(const char* lpMarket, const char* lpCode, const char* lpNewCode);

/* ---- Forms ---- */
ZC_EXPORT zc_int LoadForm(zc_int hParent, zc_int hWnd, const char* lpSetup);
ZC_EXPORT zc_int FreeForm(zc_int pForm);
ZC_EXPORT zc_int SizeForm(zc_int pForm, zc_int iTop, zc_int iLeft, zc_int iWidth, zc_int iHeight);
ZC_EXPORT zc_int Save(zc_int pForm, const char* lpFile);
ZC_EXPORT zc_int Load(zc_int pForm, const char* lpFile);
ZC_EXPORT zc_int ChangeMaxCount(zc_int pForm, zc_int iMaxCount);
ZC_EXPORT zc_int ChangeViewCount(zc_int pForm, zc_int iViewCount);
ZC_EXPORT zc_int ChangeCode(zc_int pForm, zc_int iType, const char* lpMarket, const char* lpCode,
                            zc_int iPeriod, zc_int iStep, zc_int iFloat, zc_int iMaxCount,
                            const char* lpCodeName, const char* lpSubCode);
ZC_EXPORT zc_int ChangeAttr(zc_int pForm, zc_int iGroup, zc_int iKey, double dValue);

/* ---- Data ---- */
ZC_EXPORT zc_int AddOHLC(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iPeriod,
                         zc_int iStep, zc_int iDate, zc_int iTime, double dOpen, double dHigh,
                         double dLow, double dClose, double dVolume, double dMoney, double dLock);
ZC_EXPORT zc_int AddHeadOHLC(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iPeriod,
                             zc_int iStep, zc_int iDate, zc_int iTime, double dOpen, double dHigh,
                             double dLow, double dClose, double dVolume, double dMoney, double dLock);
ZC_EXPORT zc_int RealOHLC(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iPeriod,
                          zc_int iStep, zc_int iDate, zc_int iTime, double dOpen, double dHigh,
                          double dLow, double dClose, double dVolume, double dMoney, double dLock);
ZC_EXPORT zc_int AddValue(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iPeriod,
                          zc_int iStep, const char* lpField, zc_int iDate, zc_int iTime, double dValue);
ZC_EXPORT zc_int RealValue(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iPeriod,
                           zc_int iStep, const char* lpField, zc_int iDate, zc_int iTime, double dValue);
ZC_EXPORT zc_int UpdateBatch(zc_int pForm);
ZC_EXPORT zc_int UpdateChart(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iPeriod,
                             zc_int iStep, const char* lpField);
ZC_EXPORT zc_int UpdateChartLast(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iPeriod,
                                 zc_int iStep, const char* lpField);
ZC_EXPORT zc_bool UpdateGroupValue(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iDate,
                                   zc_int iTime, double dPrice, double dVolume, double dMoney,
                                   double dExPrice);
ZC_EXPORT zc_int GetMaxCount(zc_int pForm);
ZC_EXPORT zc_bool SetGroupValue(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iCount,
                                const zc_int* aKeys, zc_int aKeysHigh, const double* aValues,
                                zc_int aValuesHigh);
ZC_EXPORT zc_bool GetGroupValue(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iCount,
                                const zc_int* aKeys, zc_int aKeysHigh, double* aValues,
                                zc_int aValuesHigh);
ZC_EXPORT zc_int SetDigitNum(zc_int pForm, const char* lpMarket, const char* lpCode, zc_int iFloat);

/* ---- Left panel lists (iType 2: interest page, 3: code-search page) ---- */
ZC_EXPORT zc_int ClearGroup(zc_int pForm, zc_int iType, const char* lpGroupName);
ZC_EXPORT zc_int AddGroupName(zc_int pForm, zc_int iType, const char* lpGroupName);
ZC_EXPORT zc_int AddGroupList(zc_int pForm, zc_int iType, zc_int iFloat, zc_int iTime,
                              const char* lpGroupName, const char* lpMarket, const char* lpCode,
                              const char* lpCodeName, const char* lpSubCode);

#endif /* ZELCHART_TYPES_ONLY */

/* Pointer types for binding by name: ZC_<name>_fn is the type of the export
 * <name>, e.g. (ZC_LoadForm_fn)dlsym(lib, "LoadForm"). */
typedef zc_bool (*ZC_SetSubPath_fn)(const char*);
typedef zc_bool (*ZC_SetMaxChart_fn)(zc_int);
typedef zc_bool (*ZC_SetFileSave_fn)(const char*, const char*, const char*, const char*, const char*);
typedef zc_bool (*ZC_SetPropOpt_fn)(zc_int, zc_int);
typedef void (*ZC_SetMarketCode_fn)(const char*, const char*, const char*);
typedef zc_int (*ZC_LoadForm_fn)(zc_int, zc_int, const char*);
typedef zc_int (*ZC_FreeForm_fn)(zc_int);
typedef zc_int (*ZC_SizeForm_fn)(zc_int, zc_int, zc_int, zc_int, zc_int);
typedef zc_int (*ZC_Save_fn)(zc_int, const char*);
typedef zc_int (*ZC_Load_fn)(zc_int, const char*);
typedef zc_int (*ZC_ChangeMaxCount_fn)(zc_int, zc_int);
typedef zc_int (*ZC_ChangeViewCount_fn)(zc_int, zc_int);
typedef zc_int (*ZC_ChangeCode_fn)(zc_int, zc_int, const char*, const char*, zc_int, zc_int, zc_int,
                                   zc_int, const char*, const char*);
typedef zc_int (*ZC_ChangeAttr_fn)(zc_int, zc_int, zc_int, double);
typedef zc_int (*ZC_AddOHLC_fn)(zc_int, const char*, const char*, zc_int, zc_int, zc_int, zc_int, double,
                                double, double, double, double, double, double);
typedef ZC_AddOHLC_fn ZC_AddHeadOHLC_fn;
typedef ZC_AddOHLC_fn ZC_RealOHLC_fn;
typedef zc_int (*ZC_AddValue_fn)(zc_int, const char*, const char*, zc_int, zc_int, const char*, zc_int,
                                 zc_int, double);
typedef ZC_AddValue_fn ZC_RealValue_fn;
typedef zc_int (*ZC_UpdateBatch_fn)(zc_int);
typedef zc_int (*ZC_UpdateChart_fn)(zc_int, const char*, const char*, zc_int, zc_int, const char*);
typedef ZC_UpdateChart_fn ZC_UpdateChartLast_fn;
typedef zc_bool (*ZC_UpdateGroupValue_fn)(zc_int, const char*, const char*, zc_int, zc_int, double, double,
                                          double, double);
typedef zc_int (*ZC_GetMaxCount_fn)(zc_int);
typedef zc_bool (*ZC_SetGroupValue_fn)(zc_int, const char*, const char*, zc_int, const zc_int*, zc_int,
                                       const double*, zc_int);
typedef zc_bool (*ZC_GetGroupValue_fn)(zc_int, const char*, const char*, zc_int, const zc_int*, zc_int,
                                       double*, zc_int);
typedef zc_int (*ZC_SetDigitNum_fn)(zc_int, const char*, const char*, zc_int);
typedef zc_int (*ZC_ClearGroup_fn)(zc_int, zc_int, const char*);
typedef zc_int (*ZC_AddGroupName_fn)(zc_int, zc_int, const char*);
typedef zc_int (*ZC_AddGroupList_fn)(zc_int, zc_int, zc_int, zc_int, const char*, const char*, const char*,
                                     const char*, const char*);

/* The 30 export names, for binding loops: ZC_EXPORT_NAMES(X) expands
 * X(SetSubPath) X(SetMaxChart) ... in this order. */
#define ZC_EXPORT_NAMES(X)                                                                       \
  X(SetSubPath) X(SetMaxChart) X(SetFileSave) X(SetPropOpt) X(SetMarketCode) X(LoadForm)        \
  X(FreeForm) X(SizeForm) X(Save) X(Load) X(ChangeMaxCount) X(ChangeViewCount) X(ChangeCode)    \
  X(ChangeAttr) X(AddOHLC) X(AddHeadOHLC) X(RealOHLC) X(AddValue) X(RealValue) X(UpdateBatch)   \
  X(UpdateChart) X(UpdateChartLast) X(UpdateGroupValue) X(GetMaxCount) X(SetGroupValue)         \
  X(GetGroupValue) X(SetDigitNum) X(ClearGroup) X(AddGroupName) X(AddGroupList)

#ifdef __cplusplus
}
#endif

#endif /* ZELCHART_H */
