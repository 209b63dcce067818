#pragma once
// The chart form that the exported interface embeds into a host window: it
// owns the quote store, the catalogue, the data module and the grid of chart
// cells, hosts the toolbar, left panel and price strip beside them, turns
// the store's data requests into notices to the host, tells the host which
// cell is active, loads the saved layout once the host's loop runs after the
// first show, and saves the layout when it goes.
#include <cstdint>
#include <memory>
#include <string>

#include <QWidget>

#include "UHostPanels.h"
#include "UKivChartDef.h"

class QFrame;
class TKivChartQuote;
class TKivChartSetup;
class TChartFormMgr;
class TChartFormItem;
class TdmMain;
class TQuoteGroup;
class TQuoteValue;
class TfrmTool;
class TfrmPrice;
class TfrmProp;

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    // Creation (the data module, the grid with the library's cell limit and
    // the panels); Parent is the host widget the form is embedded into.
    explicit TfrmMain(QWidget* Parent = nullptr);
    // Saves the auto-save layout, then frees its parts.
    ~TfrmMain() override;

    // The form's integer window handle.
    std::int32_t Handle();
    std::int32_t ParentHandle() const { return FParentHandle; }
    void SetParentHandle(std::int32_t Value) { FParentHandle = Value; }

    // The first show: the grid gets its cells, the start message is posted.
    void FormShow();
    // The start message: layout, default settings and main settings. An
    // auto-saved layout that cannot be read is set aside and the start goes
    // on as without one; the trader hears of it once the screen is up.
    void LoadLayout();
    // The form follows its outer panel (SizeForm sets the panel's bounds).
    void SetAutoSize(bool Value) { FAutoSize = Value; }
    void SizeForm(int iTop, int iLeft, int iWidth, int iHeight);
    int ChangeAttr(int iGroup, int iKey, double dValue);
    void ChangeStrategy(TChartType ctType, int iState, int iMode, const std::string& sStrategy);
    // The grid's active cell was set or refreshed: notices to the host.
    void OnActiveChartForm(TChartFormItem* Sender, int Col, int Row);

    TKivChartQuote& Quote() { return *FQuote; }
    TKivChartSetup& Setup() { return *FSetup; }
    TChartFormMgr& ChartMgr() { return *FChartMgr; }
    TdmMain* dmMain() const { return FdmMain.get(); }
    THostLists& Lists() { return FLists; }

    // The companions built beside the form.
    IHostToolbar* Tool() const { return FTool; }
    void SetTool(IHostToolbar* Value);
    IHostPriceStrip* Price() const { return FPrice; }
    void SetPrice(IHostPriceStrip* Value) { FPrice = Value; }
    IHostDialogs* Dialogs() const { return FDialogs; }
    // The panels the form made for itself.
    TfrmTool* frmTool() const { return FfrmTool; }
    TfrmPrice* frmPrice() const { return FfrmPrice; }
    TfrmProp* frmProp() const { return FfrmProp; }
    void SetDialogs(IHostDialogs* Value) { FDialogs = Value; }

    QFrame* pan_Form = nullptr;
    QFrame* pan_Prop = nullptr;
    QFrame* pan_Tool = nullptr;
    QFrame* pan_Price = nullptr;
    QFrame* pan_Chart = nullptr;

    // Panel sizes.
    static constexpr int kPropWidth = 160;
    static constexpr int kPropStoredWidth = 169;
    static constexpr int kToolHeight = 23;
    static constexpr int kToolLoadedHeight = 27;
    static constexpr int kPriceHeight = 39;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void QuoteAddGroup(TQuoteGroup* Sender, const std::string& Market, const std::string& Code);
    void QuoteDelGroup(TQuoteGroup* Sender, const std::string& Market, const std::string& Code);
    void QuoteAddValue(TQuoteValue* Sender, const std::string& Market, const std::string& Code,
                       const std::string& Field, int Period, int Step, int MaxCount);
    void QuoteDelValue(TQuoteValue* Sender, const std::string& Market, const std::string& Code,
                       const std::string& Field, int Period, int Step);
    void ChartPanelResize();
    // The toolbar, price strip, left panel and setup dialogs in their panels.
    void CreatePanels();
    // Sets the unreadable auto-saved layout aside; the trader's message.
    std::string SetAsideAutoLayout(const std::string& File, const std::string& Reason);

    std::unique_ptr<TKivChartQuote> FQuote;
    std::unique_ptr<TKivChartSetup> FSetup;
    std::unique_ptr<TdmMain> FdmMain;
    std::unique_ptr<TChartFormMgr> FChartMgr;
    std::int32_t FParentHandle = 0;
    bool FAutoSize = false;
    bool FShown = false;
    // An unreadable auto-saved layout that could not be set aside: the
    // closing save leaves it as it is.
    bool FKeepAutoFile = false;
    IHostToolbar* FTool = nullptr;
    IHostPriceStrip* FPrice = nullptr;
    IHostDialogs* FDialogs = nullptr;
    TfrmTool* FfrmTool = nullptr;
    TfrmPrice* FfrmPrice = nullptr;
    TfrmProp* FfrmProp = nullptr;
    std::unique_ptr<IHostDialogs> FOwnDialogs;
    THostLists FLists;
};
