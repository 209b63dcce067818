/*
 * Builds the host's main form: a toolbar, a price strip, a side panel and a chart grid laid out
 * inside pan_Form, sharing the quote store and setup store the form owns. The constructor makes
 * the stores, the data module and the grid manager, then CreatePanels makes and wires the child
 * forms; FormShow runs once, starts the grid and queues LoadLayout, which reads the auto-saved
 * layout, else the default one. The quote store's add and delete callbacks and each change of
 * active cell become dot-separated notices sent to the parent handle held by the grid manager. The
 * destructor saves the auto layout, clears callbacks, then frees the data module and the grid.
 */
#include "UMain.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QVBoxLayout>

#include <filesystem>

#include "DMain.h"
#include "HostCommon.h"
#include "HostWidgets.h"
#include "UChart.h"
#include "UChartFormMgr.h"
#include "UChartLib.h"
#include "UKivChart.h"
#include "UKivChartQuote.h"
#include "UKivChartSetup.h"
#include "UHostDialogs.h"
#include "UPrice.h"
#include "UProp.h"
#include "UTool.h"
#include "platform/file.h"
#include "platform/fs.h"
#include "platform/qt.h"
#include "platform/ui.h"

namespace {

// A named frame that paints its own background, used for each region of the form.
QFrame* Panel(QWidget* parent, const char* name)
{
    auto* p = new QFrame(parent);
    p->setObjectName(name);
    p->setAutoFillBackground(true);
    return p;
}

}  // namespace

TfrmMain::TfrmMain(QWidget* Parent) : QWidget(Parent)
{
    setObjectName("frmMain");
    setWindowTitle(QStringLiteral("전문가용멀티라벤코차트"));
    // The colour goes on the palette and autoFillBackground paints it; the panels below are child
    // widgets and take this palette through Qt's palette propagation.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(70, 73, 88));
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);

    // Both stores exist before the grid manager and the child forms, which are handed raw pointers
    // to them.
    FQuote = std::make_unique<TKivChartQuote>();
    FSetup = std::make_unique<TKivChartSetup>();
    // Each quote callback forwards to a Quote* method below, which turns the subscription change
    // into a notice for the host.
    FQuote->OnAddGroup = [this](TQuoteGroup* g, const std::string& m, const std::string& c) { QuoteAddGroup(g, m, c); };
    FQuote->OnDelGroup = [this](TQuoteGroup* g, const std::string& m, const std::string& c) { QuoteDelGroup(g, m, c); };
    FQuote->OnAddValue = [this](TQuoteValue* v, const std::string& m, const std::string& c, const std::string& fld,
                                int p, int s, int mc) { QuoteAddValue(v, m, c, fld, p, s, mc); };
    FQuote->OnDelValue = [this](TQuoteValue* v, const std::string& m, const std::string& c, const std::string& fld,
                                int p, int s) { QuoteDelValue(v, m, c, fld, p, s); };

    // The outer panel holds the toolbar and price strip on top, the left
    // panel and the grid below them.
    pan_Form = Panel(this, "pan_Form");
    pan_Tool = Panel(pan_Form, "pan_Tool");
    pan_Price = Panel(pan_Form, "pan_Price");
    pan_Prop = Panel(pan_Form, "pan_Prop");
    pan_Chart = Panel(pan_Form, "pan_Chart");
    // These fixed sizes are what ChangeAttr toggles against 0 to hide or show a region; the side
    // panel starts at kPropStoredWidth but is restored at kPropWidth.
    pan_Tool->setFixedHeight(kToolHeight);
    pan_Price->setFixedHeight(kPriceHeight);
    pan_Prop->setFixedWidth(kPropStoredWidth);
    auto* column = new QVBoxLayout(pan_Form);
    column->setContentsMargins(0, 0, 0, 0);
    // With no size constraint, pan_Form keeps the geometry SizeForm gives it instead of being
    // sized from its children.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setSpacing(0);
    column->addWidget(pan_Tool);
    column->addWidget(pan_Price);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(pan_Prop);
    row->addWidget(pan_Chart, 1);
    column->addLayout(row, 1);
    // The filter catches resizes of the grid panel, which ChartPanelResize turns into a new grid
    // rectangle.
    pan_Chart->installEventFilter(this);

    // 1. The data module fixes the data folder.
    FdmMain = std::make_unique<TdmMain>(this);
    // 5. The grid with the library's cell limit (values below 1 leave its own).
    FChartMgr = std::make_unique<TChartFormMgr>(pan_Chart);
    // The grid manager is parented to pan_Chart and gets its limit, the data module's path, its
    // callbacks and both stores here, before FormShow calls Initialize.
    FChartMgr->SetMaxCount(ChartLib().MaxChartCount);
    FChartMgr->Path = FdmMain->Path();
    // Lock changes are accepted and ignored.
    FChartMgr->OnLock = [](TChartFormMgr*, bool) {};
    FChartMgr->OnActiveChartForm = [this](TChartFormItem* item, int col, int r) { OnActiveChartForm(item, col, r); };
    FChartMgr->SetQuote(FQuote.get());
    FChartMgr->SetSetup(FSetup.get());
    FChartMgr->SetfrmMain(this);
    // CreatePanels runs last because SetTool hands the toolbar to FChartMgr, which must already
    // exist.
    CreatePanels();
}

void TfrmMain::CreatePanels()
{
    // Puts one child into a panel with no margins so it fills the panel.
    auto fill = [](QFrame* Panel, QWidget* Child) {
        auto* box = new QVBoxLayout(Panel);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(Child);
    };
    FfrmTool = new TfrmTool(this, pan_Tool);
    fill(pan_Tool, FfrmTool);
    SetTool(FfrmTool);
    FfrmPrice = new TfrmPrice(pan_Price);
    FfrmPrice->SetQuote(FQuote.get());
    // The price grid's context menu is the data module's setup menu.
    FfrmPrice->grd_Price->PopupMenu = FdmMain->pm_Setup();
    fill(pan_Price, FfrmPrice);
    SetPrice(FfrmPrice);
    FfrmProp = new TfrmProp(pan_Prop);
    FfrmProp->SetSetup(FSetup.get());
    FfrmProp->SetfrmMain(this);
    // Choosing an item in the side panel adds that indicator to the active cell's chart; with no
    // item, no active cell or no chart nothing happens.
    FfrmProp->OnSelectItem = [this](QObject*, int, const std::string&, TSetupChartItem* SetupItem) {
        TChartFormItem* item = FChartMgr->ActiveItem();
        if (SetupItem && item && item->Chart())
            item->Chart()->Add(*SetupItem);
    };
    fill(pan_Prop, FfrmProp);
    // List changes reach the side panel only while FfrmProp is set; the destructor clears both the
    // callback and the pointer.
    FLists.OnChanged = [this](int Type) {
        if (FfrmProp)
            FfrmProp->ListsChanged(Type);
    };
    // FOwnDialogs keeps the dialogs alive as long as the form; EndMode ends a chart's mode through
    // whatever toolbar FTool holds at that moment.
    auto dialogs = std::make_unique<THostDialogs>(this);
    dialogs->EndMode = [this](TKivChart* Chart) { EndChartMode(FTool, Chart); };
    FOwnDialogs = std::move(dialogs);
    SetDialogs(FOwnDialogs.get());
    THostDialogs::InstallSetupStrategyDialog();
}

TfrmMain::~TfrmMain()
{
    // The auto-save layout, then the parts in their order; the grid goes
    // before the store its charts read.
    if (FShown && !FKeepAutoFile) {
        // The auto layout is written only after FormShow ran and while no unreadable auto file had
        // to be kept in place, so a file that could not be moved aside is not overwritten; a
        // failed save is only logged.
        const std::string file = FdmMain->Path() + ChartLib().AutoFileName;
        if (const platform::file::Saved saved = FChartMgr->Save(file); !saved)
            zelhost::LogFailedSave(file, saved.error);
    }
    // Pointers and callbacks into the child forms are cleared first, before the data module and
    // the grid are freed.
    FTool = nullptr;
    FPrice = nullptr;
    FLists.OnChanged = nullptr;
    FfrmProp = nullptr;
    FChartMgr->SetToolbar(nullptr);
    // The host frees its subscriptions itself when it frees the form: the
    // series that leave with the cells are not reported.
    FQuote->OnAddGroup = nullptr;
    FQuote->OnDelGroup = nullptr;
    FQuote->OnAddValue = nullptr;
    FQuote->OnDelValue = nullptr;
    FdmMain.reset();
    FChartMgr.reset();
}

std::int32_t TfrmMain::Handle()
{
    return platform::qt::handleOf(this);
}

// The toolbar is held both here and by the grid manager, so both are set together.
void TfrmMain::SetTool(IHostToolbar* Value)
{
    FTool = Value;
    FChartMgr->SetToolbar(Value);
}

void TfrmMain::FormShow()
{
    // Later shows return at once; ParentHandle is copied before Initialize so notices built from
    // it carry the host's handle.
    if (FShown)
        return;
    FShown = true;
    FChartMgr->ParentHandle = FParentHandle;
    FChartMgr->Initialize();
    if (FChartMgr->ActiveItem() && FTool)
        FTool->InitializeQuickButtons(FChartMgr->ActiveItem()->Chart());
    // The start message: the layouts are read when the host's loop next runs.
    QMetaObject::invokeMethod(this, [this] { LoadLayout(); }, Qt::QueuedConnection);
    // KospiCode is read at indexes 0 to 3 into the quote store's four codes, so it has to hold at
    // least four entries.
    const auto& codes = ChartLib().KospiCode;
    FQuote->CodeKospi = codes[0];
    FQuote->CodeFut = codes[1];
    FQuote->CodeCall = codes[2];
    FQuote->CodePut = codes[3];
}

// Order: the auto file when it exists; when it is absent or unreadable, the default file; then,
// whenever the default file exists, LoadDefault and the data module's AutoLoad. With neither file
// nothing is read and the toolbar's cell count is not updated.
void TfrmMain::LoadLayout()
{
    const std::string folder = FdmMain->Path();
    const std::string defaultFile = folder + ChartLib().DefaultFileName;
    const std::string autoFile = folder + ChartLib().AutoFileName;
    std::string reason, notice;
    bool loaded = false;
    if (zelhost::FileExists(autoFile)) {
        loaded = FChartMgr->Load(autoFile, &reason);
        if (!loaded)
            notice = SetAsideAutoLayout(autoFile, reason);
    }
    // The warning is queued rather than shown here, so the message box opens after this load has
    // finished.
    if (!notice.empty())
        QMetaObject::invokeMethod(
            this,
            [this, notice] {
                platform::ui::messageBox({Handle(), "알림", notice, platform::ui::MbButtons::Ok,
                                          platform::ui::MbIcon::Warning});
            },
            Qt::QueuedConnection);
    if (!loaded) {
        if (!zelhost::FileExists(defaultFile))
            return;
        if (!FChartMgr->Load(defaultFile, &reason))
            zelhost::LogFileLine("LAYOUT NOT READ >> " + defaultFile + ": " + reason);
    }
    if (zelhost::FileExists(defaultFile)) {
        FChartMgr->LoadDefault(defaultFile);
        FdmMain->AutoLoad();
    }
    // The grid label shows the loaded layout's size.
    if (FTool)
        FTool->ChangeCellCount();
}

// Moves an unreadable auto layout aside and returns the warning text; when the move fails,
// FKeepAutoFile stops the destructor from saving over that file.
std::string TfrmMain::SetAsideAutoLayout(const std::string& File, const std::string& Reason)
{
    std::error_code ec;
    const std::filesystem::path aside = platform::fs::setAside(std::filesystem::u8path(File), ec);
    if (ec) {
        FKeepAutoFile = true;
        const std::string cause = platform::file::causeText(ec);
        zelhost::LogFileLine("AUTO LAYOUT NOT READ >> " + File + ": " + Reason + "; not set aside: " + cause);
        return "자동 저장된 화면 설정을 읽을 수 없습니다: " + Reason + "\r" + File +
               "\r파일을 옮기지 못해 (" + cause + ") 이번에는 화면 설정을 저장하지 않습니다.";
    }
    zelhost::LogFileLine("AUTO LAYOUT NOT READ >> " + File + ": " + Reason + "; set aside as " + aside.string());
    return "자동 저장된 화면 설정을 읽을 수 없어 따로 보관했습니다: " + Reason + "\r보관한 파일: " +
           aside.string() + "\r기본 화면 설정으로 시작합니다.";
}

void TfrmMain::SizeForm(int iTop, int iLeft, int iWidth, int iHeight)
{
    // With FAutoSize the form grows to pan_Form's right and bottom edges: top 10, left 20, 800 by
    // 600 gives an 820 by 610 form.
    pan_Form->setGeometry(iLeft, iTop, iWidth, iHeight);
    if (FAutoSize)
        resize(iLeft + iWidth, iTop + iHeight);
}

// In group 0, keys 0, 1 and 2 toggle the side panel, toolbar and price strip between size 0 and
// their shown size; other groups and keys change nothing, and the result is 0 in every case.
int TfrmMain::ChangeAttr(int iGroup, int iKey, double)
{
    if (iGroup != 0)
        return 0;
    switch (iKey) {
    case 0:
        pan_Prop->setFixedWidth(pan_Prop->maximumWidth() == 0 ? kPropWidth : 0);
        break;
    case 1:
        pan_Tool->setFixedHeight(pan_Tool->maximumHeight() == 0 ? kToolHeight : 0);
        break;
    case 2:
        pan_Price->setFixedHeight(pan_Price->maximumHeight() == 0 ? kPriceHeight : 0);
        break;
    default:
        break;
    }
    return 0;
}

void TfrmMain::ChangeStrategy(TChartType, int, int, const std::string&) {}

bool TfrmMain::eventFilter(QObject* Watched, QEvent* Event)
{
    // Every event is passed on; only a resize of the chart panel adds work.
    if (Watched == pan_Chart && Event->type() == QEvent::Resize)
        ChartPanelResize();
    return QWidget::eventFilter(Watched, Event);
}

void TfrmMain::ChartPanelResize()
{
    // The grid takes the panel's contents rectangle, then ChangeGrid lays its cells out for it.
    const QRect r = pan_Chart->contentsRect();
    FChartMgr->ViewRect = QRect(r.left(), r.top(), r.width(), r.height());
    FChartMgr->ChangeGrid();
}

void TfrmMain::OnActiveChartForm(TChartFormItem* Sender, int, int)
{
    // A cell with no chart sends nothing; otherwise the toolbar, the price strip and the host are
    // told about the newly active chart.
    TKivChart* chart = Sender ? Sender->Chart() : nullptr;
    if (chart == nullptr)
        return;
    if (FTool) {
        FTool->ChangeActiveChart(chart);
        FTool->ChangeChart(chart);
    }
    // The zoom track holds the cell's view count once the chart has drawn
    // bars; before its bars arrive the cell's settings hold it.
    TChartBar& bar = chart->ChartBar();
    const bool drawn = chart->QuoteValue() && chart->QuoteValue()->Count() > 0;
    // The zoom track's position is used only when the bar has controls and the chart already holds
    // bars; otherwise the cell's settings give the count.
    const int viewCount = bar.HasControls() && drawn ? bar.Track().Position : chart->Prop().ViewCount();
    // Without a quote value the placeholder is sent; with one the text joins market, code, period,
    // step, name, total count and sub-code with dots, such as "M.C.2.1.N.300.S".
    std::string text = "......";
    if (const TQuoteValuePtr& value = chart->QuoteValue()) {
        // The count is the cell's total count, the bars it asks for: known
        // before its bars arrive, and unchanged when a new bar of today
        // lengthens its series.
        const TChartSetupProp& p = chart->Prop();
        text = p.Market + "." + p.Code + "." + std::to_string(p.Period) + "." + std::to_string(p.Step) + "." +
               p.CodeName + "." + std::to_string(p.MaxCount()) + "." + p.SubCode;
        if (FPrice && value->Group())
            FPrice->Update(value->Group());
    }
    const std::int32_t target = FChartMgr->ParentHandle;
    zelhost::SendNotice(target, zelhost::CHN_ACTIVE_CHART, text);
    zelhost::PostViewCount(target, viewCount);
}

void TfrmMain::QuoteAddGroup(TQuoteGroup* Sender, const std::string& Market, const std::string& Code)
{
    // Group notices use the same seven-field layout with period, step and count as 0; a null group
    // sends an empty name and sub-code.
    const std::string name = Sender ? Sender->CodeName() : std::string();
    const std::string sub = Sender ? Sender->SubCode() : std::string();
    zelhost::SendNotice(FChartMgr->ParentHandle, zelhost::CHN_GROUP_ADD,
                        Market + "." + Code + ".0.0." + name + ".0." + sub);
}

void TfrmMain::QuoteDelGroup(TQuoteGroup* Sender, const std::string& Market, const std::string& Code)
{
    const std::string name = Sender ? Sender->CodeName() : std::string();
    const std::string sub = Sender ? Sender->SubCode() : std::string();
    zelhost::SendNotice(FChartMgr->ParentHandle, zelhost::CHN_GROUP_DELETE,
                        Market + "." + Code + ".0.0." + name + ".0." + sub);
}

void TfrmMain::QuoteAddValue(TQuoteValue* Sender, const std::string& Market, const std::string& Code,
                             const std::string& Field, int Period, int Step, int MaxCount)
{
    // Value notices carry period, step, field and count; the count comes from the caller on add.
    const std::string sub = Sender && Sender->Group() ? Sender->Group()->SubCode() : std::string();
    zelhost::SendNotice(FChartMgr->ParentHandle, zelhost::CHN_VALUE_ADD,
                        Market + "." + Code + "." + std::to_string(Period) + "." + std::to_string(Step) + "." +
                            Field + "." + std::to_string(MaxCount) + "." + sub);
}

void TfrmMain::QuoteDelValue(TQuoteValue* Sender, const std::string& Market, const std::string& Code,
                             const std::string& Field, int Period, int Step)
{
    const std::string sub = Sender && Sender->Group() ? Sender->Group()->SubCode() : std::string();
    // On delete the count comes from the value itself, or 0 when there is no value.
    const int maxCount = Sender ? Sender->MaxCount() : 0;
    zelhost::SendNotice(FChartMgr->ParentHandle, zelhost::CHN_VALUE_DELETE,
                        Market + "." + Code + "." + std::to_string(Period) + "." + std::to_string(Step) + "." +
                            Field + "." + std::to_string(maxCount) + "." + sub);
}
