#pragma once
// The grid of chart cells of one embedded form: a fixed set of cells (each a
// cell form with its chart) laid out in columns and rows inside the form's
// chart panel, one of them active. The grid changes the code or period of
// the active cell or, when sharing is on, of every visible cell, sends each
// new series' history request once, redraws the cells bound to a series when
// data arrives, writes and reads layout files and keeps the default chart
// settings that cells are reset to. While changed cells wait for their data
// the grid is locked (at most 5 seconds).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QRect>

#include "UKivChartQuote.h"
#include "platform/file.h"

class QTimer;
class QWidget;
class TKivChart;
class TKivChartSetup;
class TChartSetupProp;
class TChartFormMgr;
class TfrmChart;
class TfrmMain;
class IHostToolbar;
namespace pugi {
class xml_document;
}

using TOnLock = std::function<void(TChartFormMgr* Sender, bool Locked)>;
class TChartFormItem;
using TOnActiveChartForm = std::function<void(TChartFormItem* Sender, int Col, int Row)>;

// Share types.
enum : int { kShareNone = 0, kShareCode = 4, kSharePeriod = 5 };

class TChartFormItem {
public:
    TChartFormItem(TChartFormMgr* Owner, int Index);
    ~TChartFormItem();
    TChartFormItem(const TChartFormItem&) = delete;
    TChartFormItem& operator=(const TChartFormItem&) = delete;

    int Index() const { return FIndex; }
    int Serial = 0;
    int Col = 0;
    int Row = 0;
    TChartFormMgr* ChartMgr() const { return FOwner; }
    TKivChart* Chart() const { return FChart; }
    TfrmChart* ChartForm() const { return FChartForm; }
    bool Active() const { return FActive; }
    void SetActive(bool Value);
    // The cell's per-period settings from the grid's defaults, then a redraw.
    void LoadDefault();

private:
    TChartFormMgr* FOwner;
    int FIndex;
    bool FActive = false;
    TfrmChart* FChartForm = nullptr;
    TKivChart* FChart = nullptr;
};

class TChartFormMgr {
public:
    // View: the chart panel that holds the cell forms. The grid's companions
    // (quote store, catalogue, form) are set before Initialize.
    explicit TChartFormMgr(QWidget* View);
    ~TChartFormMgr();
    TChartFormMgr(const TChartFormMgr&) = delete;
    TChartFormMgr& operator=(const TChartFormMgr&) = delete;

    // Companions.
    TKivChartQuote* Quote() const { return FQuote; }
    void SetQuote(TKivChartQuote* Value) { FQuote = Value; }
    TKivChartSetup* Setup() const { return FSetup; }
    void SetSetup(TKivChartSetup* Value);
    TfrmMain* frmMain() const { return FfrmMain; }
    void SetfrmMain(TfrmMain* Value) { FfrmMain = Value; }
    IHostToolbar* Toolbar() const { return FToolbar; }
    void SetToolbar(IHostToolbar* Value) { FToolbar = Value; }
    QWidget* View() const { return FView; }
    std::int32_t ParentHandle = 0;
    std::string Path;
    TOnLock OnLock;
    TOnActiveChartForm OnActiveChartForm;

    // Size and placement.
    int MaxCount() const { return FMaxCount; }
    // The most cells a grid may have: MaxCount, or the number Initialize
    // makes when none was set.
    int MostCells() const;
    void SetMaxCount(int Value);   // values below 1 are ignored
    int CellCount() const { return FCellCount; }
    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TChartFormItem* Items(int Index) const;
    QRect ViewRect;   // left, top, then width and height in right and bottom
    bool Maxized = false;
    int ShareType = kShareNone;

    void Initialize();
    bool ChangeGridCount(int aColCount, int aRowCount);
    void ChangeGrid();

    TChartFormItem* ActiveItem() const { return FActiveItem; }
    void SetActiveItem(TChartFormItem* Value);

    // Code and period changes.
    void ChangeCode(int iType, int iPeriod, int iStep);
    void ChangeCode(int iType, int iFloat, const std::string& sMarket, const std::string& sCode,
                    const std::string& sCodeName, const std::string& sSubCode, const std::string& sGroupCode);
    void ChangeCode(int iType, int iPeriod, int iStep, int iFloat, int iMaxCount, const std::string& sMarket,
                    const std::string& sCode, const std::string& sCodeName, const std::string& sSubCode,
                    const std::string& sGroupCode);
    void ShareChangeCode();
    void ShareChangePeriod();

    // Data arrived.
    int ChartUpdate(TQuoteValue* Value, const std::vector<std::string>& Fields);
    void ChartLastUpdate(TQuoteValue* Value, const std::vector<std::string>& Fields);
    void ChartLastUpdate(TQuoteGroup* Group);

    void ChangeMaxCount(int iMaxCount);
    void ChangeViewCount(int iViewCount);

    // Layout files. Save replaces the file only with a whole new layout; on
    // failure the old file stays and the result says why.
    platform::file::Saved Save(const std::string& sFile);
    // Save for a trader who asked for it: a failure is told in a message.
    bool SaveForTrader(const std::string& sFile);
    // Reads a layout file and checks that it is one: whole XML whose root
    // holds the grid's ChartMgr element. False, with the reason in the
    // trader's words, when it is not.
    static bool ReadLayout(const std::string& sFile, pugi::xml_document& Xml, std::string& Reason);
    // Whether a layout's grid can be laid out here; false, with the reason
    // in the trader's words, when a count is below 1 or the cells are more
    // than MostCells().
    bool GridFits(const pugi::xml_document& Xml, std::string& Reason) const;
    // Loads a layout file, read and checked first: a file that is not a
    // layout, or whose grid has no cell or more than MostCells(), changes
    // nothing at all, drawings included (false, with the reason when asked
    // for).
    bool Load(const std::string& sFile, std::string* Reason = nullptr);
    // The same for a layout the trader named: one that cannot be read is
    // named in a message.
    bool LoadNamed(const std::string& sFile);
    void LoadDefault(const std::string& sFile);
    TChartSetupProp& DefaultProp() { return *FDefaultProp; }

    void ClearDraw();
    void UpdateProp();
    bool Alarm() const { return FAlarm; }
    void SetAlarm(bool Value);
    bool LeftLable() const;
    bool RightLable() const;
    void SetLeftLable(bool Value);
    void SetRightLable(bool Value);

    bool Locked() const { return FLocked; }
    void BeginLock();
    void EndLock();
    // The 5-second safety release (what the lock timer runs).
    void LockTimerTick();

    // Title colours of the active and the other cells.
    static constexpr int kActiveTitle = 0x3B3E4D;   // RGB (59, 62, 77)
    static constexpr int kInactiveTitle = 0x98A0A7; // RGB (152, 160, 167)

private:
    void ChangeCellCode(TChartFormItem* Item, int iType, int iPeriod, int iStep, int iFloat,
                        const std::string& sMarket, const std::string& sCode, const std::string& sCodeName,
                        const std::string& sSubCode, const std::string& sGroupCode);
    // The chart takes the series, then is rebuilt and redrawn when it holds bars.
    static void TakeSeries(TKivChart* Chart, const TQuoteValuePtr& Value);
    static void Redraw(TKivChart* Chart);
    void FireActive();
    bool AnyVisibleChanged() const;

    QWidget* FView;
    TKivChartQuote* FQuote = nullptr;
    TKivChartSetup* FSetup = nullptr;
    TfrmMain* FfrmMain = nullptr;
    IHostToolbar* FToolbar = nullptr;
    bool FAlarm = false;
    bool FLocked = false;
    QTimer* FLockTimer = nullptr;
    int FMaxCount = 0;
    int FCellCount = 0;
    int FColCount = 0;
    int FRowCount = 0;
    TChartFormItem* FActiveItem = nullptr;
    std::unique_ptr<TChartSetupProp> FDefaultProp;
    std::vector<std::unique_ptr<TChartFormItem>> FItems;
};
