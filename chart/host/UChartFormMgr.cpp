/*
 * Keeps a fixed pool of chart cells, each a TChartFormItem that owns one TfrmChart on the
 * manager's view, and lays out the first FCellCount of them as a grid of FColCount by FRowCount;
 * cells past the grid remain but are hidden and empty. One cell is active at a time:
 * TChartFormItem::SetActive and SetActiveItem together mark it, colour its title and tell
 * OnActiveChartForm. Code and period changes pass from the ChangeCode overloads into
 * ChangeCellCode, which finds or creates the series in FQuote for the active cell or, when
 * ShareType allows, for every shown cell. While cells wait for data the manager is locked through
 * OnLock, until ChartUpdate finds no shown chart still marked Changed or a 5-second timer runs
 * out. Layouts are saved to and loaded from XML files that hold the grid size and one node per
 * shown cell.
 */
#include "UChartFormMgr.h"

#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <filesystem>

#include <pugixml.hpp>

#include "HostCommon.h"
#include "UChart.h"
#include "UHostPanels.h"
#include "UKivChart.h"
#include "UKivChartSetup.h"
#include "UKivChartUtil.h"
#include "UMain.h"
#include "platform/ui.h"

// ---- TChartFormItem ---------------------------------------------------------

TChartFormItem::TChartFormItem(TChartFormMgr* Owner, int Index) : FOwner(Owner), FIndex(Index)
{
    // The form is made on the manager's view and gets its quote source and setup before its
    // chart's Changed mark is cleared, so a new cell does not count as waiting for data.
    FChartForm = new TfrmChart(Owner->View());
    FChartForm->SetChartFormItem(this);
    FChart = FChartForm->Chart();
    FChart->SetQuote(Owner->Quote());
    FChart->SetSetup(Owner->Setup());
    FChartForm->SetfrmMain(Owner->frmMain());
    FChart->Prop().Changed = false;
    FChartForm->show();
}

TChartFormItem::~TChartFormItem()
{
    // Closing only hides the form, because it does not delete itself on close, so it is deleted
    // here.
    FChartForm->close();
    delete FChartForm;
}

void TChartFormItem::SetActive(bool Value)
{
    // The equality guard ends the recursion: activating this cell deactivates every other one, and
    // SetActiveItem's own SetActive(true) call finds FActive already set.
    if (Value == FActive)
        return;
    FActive = Value;
    if (!Value) {
        FChartForm->SetBottomVisible(false);
        FChartForm->SetTitleColor(TChartFormMgr::kInactiveTitle);
        return;
    }
    // FActive is set before SetActiveItem runs, so the manager sees this cell as active and does
    // not activate it again; afterwards every other cell is switched off.
    FChartForm->SetBottomVisible(true);
    FOwner->SetActiveItem(this);
    FChartForm->SetTitleColor(TChartFormMgr::kActiveTitle);
    for (int i = 0; i < FOwner->Count(); ++i)
        if (TChartFormItem* other = FOwner->Items(i); other != this)
            other->SetActive(false);
}

void TChartFormItem::LoadDefault()
{
    TChartSetupProp& def = FOwner->DefaultProp();
    // Only the first seven setup items are copied from the manager's defaults, each into the
    // chart's item of the same index, before the chart resets and recomputes its value range.
    for (int i = 0; i < 7; ++i)
        if (TChartSetupPropItem* item = FChart->Prop().Items(i))
            item->Assign(*def.Items(i));
    FChart->Reset();
    FChart->ChartGroup().FindYMinMax();
}

// ---- TChartFormMgr ----------------------------------------------------------

TChartFormMgr::TChartFormMgr(QWidget* View) : FView(View)
{
    // The lock timer has no parent and is deleted in the destructor. Because it is single-shot, it
    // times out at most once per BeginLock.
    FLockTimer = new QTimer;
    FLockTimer->setSingleShot(true);
    QObject::connect(FLockTimer, &QTimer::timeout, [this] { LockTimerTick(); });
    FDefaultProp = std::make_unique<TChartSetupProp>();
}

TChartFormMgr::~TChartFormMgr()
{
    // The timer is stopped and deleted first, so LockTimerTick cannot run during teardown.
    FLockTimer->stop();
    delete FLockTimer;
    FActiveItem = nullptr;
    // Later cells first, so that nothing points at a freed cell.
    while (!FItems.empty())
        FItems.pop_back();
}

void TChartFormMgr::SetSetup(TKivChartSetup* Value)
{
    FSetup = Value;
    FDefaultProp->SetSetup(Value);
}

void TChartFormMgr::SetMaxCount(int Value)
{
    // Counts below 1 are ignored.
    if (Value >= 1)
        FMaxCount = Value;
}

TChartFormItem* TChartFormMgr::Items(int Index) const
{
    // An index out of range gives nullptr instead of failing.
    return Index >= 0 && Index < Count() ? FItems[static_cast<std::size_t>(Index)].get() : nullptr;
}

int TChartFormMgr::MostCells() const
{
    // Cells made when no limit was set.
    return FMaxCount >= 1 ? FMaxCount : 5;
}

void TChartFormMgr::Initialize()
{
    // Cells are made once, up to the limit or 5, and every later grid size reuses them; the grid
    // then starts as a single cell.
    FMaxCount = MostCells();
    while (Count() < FMaxCount)
        FItems.push_back(std::make_unique<TChartFormItem>(this, Count()));
    ChangeGridCount(1, 1);
}

void TChartFormMgr::TakeSeries(TKivChart* Chart, const TQuoteValuePtr& Value)
{
    // The chart takes the series even when it is null or empty, but it is redrawn only when the
    // series has bars.
    Chart->SetQuoteValue(Value);
    if (Value && Value->Count() > 0)
        Redraw(Chart);
}

void TChartFormMgr::Redraw(TKivChart* Chart)
{
    Chart->Reset();
    if (Chart->QuoteValue())
        Chart->ChartUpdate(Chart->QuoteValue()->Key(), {});
}

bool TChartFormMgr::ChangeGridCount(int aColCount, int aRowCount)
{
    // The limit is checked before anything else. With a limit of 5, a 2-by-3 grid (6 cells) shows
    // the notice and returns false, while a grid of the current size or one with a count below 1
    // returns true and changes nothing.
    if (FMaxCount < aColCount * aRowCount) {
        platform::ui::MbRequest box;
        box.caption = "알림";
        box.text = "차트의 수를 " + std::to_string(FMaxCount) + "개 이하로 선택주십시오.";
        box.icon = platform::ui::MbIcon::Information;
        platform::ui::messageBox(box);
        return false;
    }
    if ((aColCount == FColCount && aRowCount == FRowCount) || aColCount < 1 || aRowCount < 1)
        return true;
    FColCount = aColCount;
    FRowCount = aRowCount;
    FCellCount = aColCount * aRowCount;
    // Cells past the new grid lose their series and drawing and are hidden; cells inside it are
    // shown.
    for (int i = Count() - 1; i >= 0; --i) {
        TChartFormItem* item = Items(i);
        if (i < FCellCount) {
            item->ChartForm()->show();
        } else {
            item->Chart()->SetQuoteValue(nullptr);
            item->Chart()->ChartGroup().Clear();
            item->ChartForm()->hide();
        }
    }
    // Cells are numbered row by row: with 3 columns, cell 4 is column 1 of row 1.
    for (int i = 0; i < FCellCount && i < Count(); ++i) {
        TChartFormItem* item = Items(i);
        item->Col = i % FColCount;
        item->Row = i / FColCount;
        item->Serial = i;
    }
    ChangeGrid();
    // Empty cells show the active cell's series with the default settings.
    TQuoteValuePtr active = FActiveItem ? FActiveItem->Chart()->QuoteValue() : nullptr;
    if (active) {
        for (int i = 0; i < FCellCount && i < Count(); ++i) {
            TChartFormItem* item = Items(i);
            if (item->Chart()->QuoteValue())
                continue;
            item->Chart()->Prop().Assign(*FDefaultProp);
            item->Chart()->SetQuoteValue(active);
            Redraw(item->Chart());
            item->ChartForm()->ChangeCode();
        }
    }
    for (int i = 0; i < FCellCount && i < Count(); ++i)
        Items(i)->ChartForm()->ChangeCode();
    // Cell 0 becomes active after every change of size, and its title shows only when the grid has
    // more than one cell.
    if (FCellCount > 0 && Count() > 0) {
        Items(0)->SetActive(true);
        Items(0)->ChartForm()->SetTitleVisible(FCellCount != 1);
    }
    return true;
}

void TChartFormMgr::ChangeGrid()
{
    if (FColCount < 1 || FRowCount < 1)
        return;
    // When maximised, the active cell covers ViewRect and the others move to x -5000, keeping
    // their y, so they leave the view without being hidden. A later ChangeGrid while not maximised
    // puts them back in place.
    if (Maxized && FActiveItem) {
        FActiveItem->ChartForm()->setGeometry(ViewRect.left(), ViewRect.top(), ViewRect.width(), ViewRect.height());
        for (int i = 0; i < FCellCount && i < Count(); ++i)
            if (Items(i) != FActiveItem)
                Items(i)->ChartForm()->move(-5000, Items(i)->ChartForm()->y());
        FActiveItem->ChartForm()->raise();
        return;
    }
    // Each cell is one share of the view plus one pixel each way: a 1000-by-600 view in 3 by 2
    // gives cells of 334 by 301 placed at steps of 333 and 300, so neighbours overlap by a pixel.
    const int w = ViewRect.width() / FColCount;
    const int h = ViewRect.height() / FRowCount;
    for (int i = 0; i < FCellCount && i < Count(); ++i) {
        TChartFormItem* item = Items(i);
        item->ChartForm()->setGeometry(w * item->Col, h * item->Row, w + 1, h + 1);
    }
}

void TChartFormMgr::SetActiveItem(TChartFormItem* Value)
{
    // A null item and the cell that is already active are both ignored.
    if (Value == nullptr || Value == FActiveItem)
        return;
    TChartFormItem* previous = FActiveItem;
    // A cell counts as empty when its settings hold no key; it then copies the previous cell's
    // settings as well as its series.
    if (previous && Value->Chart()->Prop().Key().empty() && previous->Chart()->QuoteValue()) {
        // An empty cell that is clicked shows the previous cell's code and settings.
        TQuoteValuePtr series = previous->Chart()->QuoteValue();
        Value->Chart()->Prop().Assign(previous->Chart()->Prop());
        Value->Chart()->SetQuoteValue(series);
        Redraw(Value->Chart());
        Value->ChartForm()->ChangeCode();
    }
    FActiveItem = Value;
    if (!Value->Active())
        Value->SetActive(true);
    // OnActiveChartForm fires only when another cell was active before, so the first activation
    // stays silent.
    if (previous && OnActiveChartForm)
        OnActiveChartForm(Value, Value->Col, Value->Row);
}

void TChartFormMgr::FireActive()
{
    if (FActiveItem && OnActiveChartForm)
        OnActiveChartForm(FActiveItem, FActiveItem->Col, FActiveItem->Row);
}

bool TChartFormMgr::AnyVisibleChanged() const
{
    // A shown chart still marked Changed is one that waits for its data; hidden cells are not
    // counted.
    for (int i = 0; i < FCellCount && i < Count(); ++i)
        if (Items(i)->Chart()->Prop().Changed)
            return true;
    return false;
}

// ---- Code changes -------------------------------------------------------------

void TChartFormMgr::ChangeCode(int iType, int iPeriod, int iStep)
{
    if (FActiveItem == nullptr)
        return;
    TKivChart* chart = FActiveItem->Chart();
    const TChartSetupProp& p = chart->Prop();
    // The decimal digits come from the shown series' group, or 2 when there is none. The code
    // fields are the active cell's own; only the type, period and step are new.
    int digits = 2;
    if (chart->QuoteValue() && chart->QuoteValue()->Group())
        digits = chart->QuoteValue()->Group()->Float();
    const std::string market = p.Market, code = p.Code, name = p.CodeName, sub = p.SubCode, group = p.GroupCode;
    ChangeCode(iType, iPeriod, iStep, digits, p.MaxCount(), market, code, name, sub, group);
    FireActive();
}

void TChartFormMgr::ChangeCode(int iType, int iFloat, const std::string& sMarket, const std::string& sCode,
                               const std::string& sCodeName, const std::string& sSubCode,
                               const std::string& sGroupCode)
{
    if (FActiveItem == nullptr)
        return;
    TChartSetupProp& p = FActiveItem->Chart()->Prop();
    // The period and step are read before the new code is stored, so the change keeps the active
    // cell's period. FireActive runs before the series is looked up, with the new code already in
    // the settings.
    const int maxCount = p.MaxCount();
    const int period = p.Period;
    const int step = p.Step;
    p.Market = sMarket;
    p.Code = sCode;
    p.CodeName = sCodeName;
    p.SubCode = sSubCode;
    p.GroupCode = sGroupCode;
    FireActive();
    ChangeCode(iType, period, step, iFloat, maxCount, sMarket, sCode, sCodeName, sSubCode, sGroupCode);
}

void TChartFormMgr::ChangeCode(int iType, int iPeriod, int iStep, int iFloat, int, const std::string& sMarket,
                               const std::string& sCode, const std::string& sCodeName, const std::string& sSubCode,
                               const std::string& sGroupCode)
{
    ClearDraw();
    // Both values count as changed when the active cell has no series. The step is compared only
    // for minute and tick periods; other periods compare it against 0, so a daily series matches
    // whatever step is asked for.
    bool codeChanged = true, periodChanged = true;
    if (FActiveItem) {
        if (const TQuoteValuePtr& value = FActiveItem->Chart()->QuoteValue(); value && value->Group()) {
            codeChanged = value->Group()->Market() != sMarket || value->Group()->Code() != sCode;
            periodChanged = value->Period() != iPeriod ||
                            value->Step() != ((iPeriod == kPeriodMinute || iPeriod == kPeriodTick) ? iStep : 0);
        }
    }
    BeginLock();
    // Sharing applies to every shown cell. kShareCode with the period unchanged passes type 1:
    // each cell keeps its own period and step and takes the new code. kSharePeriod with the code
    // unchanged passes type 2: each cell keeps its own code and takes the new period. Otherwise
    // only the active cell changes, with the caller's type.
    const bool shared = (ShareType == kShareCode && !periodChanged) || (ShareType == kSharePeriod && !codeChanged);
    if (shared) {
        const int type = ShareType == kShareCode ? 1 : 2;
        for (int i = 0; i < FCellCount && i < Count(); ++i)
            ChangeCellCode(Items(i), type, iPeriod, iStep, iFloat, sMarket, sCode, sCodeName, sSubCode, sGroupCode);
        // The lock begun above ends at once when no shown cell is left waiting for data.
        if (!AnyVisibleChanged())
            EndLock();
    } else if (FActiveItem) {
        ChangeCellCode(FActiveItem, iType, iPeriod, iStep, iFloat, sMarket, sCode, sCodeName, sSubCode, sGroupCode);
        if (!FActiveItem->Chart()->Prop().Changed)
            EndLock();
    }
}

void TChartFormMgr::ChangeCellCode(TChartFormItem* Item, int iType, int iPeriod, int iStep, int iFloat,
                                   const std::string& sMarket, const std::string& sCode,
                                   const std::string& sCodeName, const std::string& sSubCode,
                                   const std::string& sGroupCode)
{
    TKivChart* chart = Item->Chart();
    TChartSetupPropItem* periodItem = chart->Prop().GetProp(iPeriod);
    // The bar count comes from the setup item for the requested period, or from the settings' own
    // count when there is no such item.
    const int maxCount = periodItem ? periodItem->MaxCount : chart->Prop().MaxCount();
    const TQuoteValuePtr current = chart->QuoteValue();
    std::string market = sMarket, code = sCode, name = sCodeName, sub = sSubCode, group = sGroupCode;
    int period = iPeriod, step = iStep;
    TQuoteValuePtr target;
    // Type 1 keeps the cell's period and step, type 2 keeps the cell's code and its names, and
    // type 3 takes both from the call; any other type changes nothing. Without a current series,
    // types 1 and 2 find no target and fall through with the caller's values.
    switch (iType) {
    case 1:
        if (current) {
            period = current->Period();
            step = current->Step();
            target = FQuote->FindValue(market, code, period, step);
        }
        break;
    case 2:
        if (current && current->Group()) {
            TQuoteGroup* g = current->Group();
            market = g->Market();
            code = g->Code();
            name = g->CodeName();
            sub = g->SubCode();
            group = g->GroupCode();
            target = FQuote->FindValue(market, code, iPeriod, iStep);
        }
        break;
    case 3:
        target = FQuote->FindValue(market, code, iPeriod, iStep);
        break;
    default:
        return;
    }
    if (target) {
        // The chart takes the target also when it shows nothing yet.
        if (!current || current->ID() != target->ID())
            TakeSeries(chart, target);
        Item->ChartForm()->ChangeCode();
        return;
    }
    // Reached mostly when the cell had no series; types 1 and 2 then look up the caller's code,
    // period and step here.
    if (TQuoteValuePtr again = FQuote->FindValue(market, code, period, step)) {
        TakeSeries(chart, again);
        Item->ChartForm()->ChangeCode();
        return;
    }
    // Without a code or a positive period nothing can be requested, and the chart stops counting
    // as waiting.
    if (market.empty() || code.empty() || period < 1) {
        chart->Prop().Changed = false;
        return;
    }
    // A new series is made without an event and is given the resolved names, the decimal digits
    // and the bar count. When it cannot be made, or has no group, the chart is emptied.
    TQuoteValuePtr created = FQuote->AddNoEvent(market, code, period, step, maxCount);
    if (!created || !created->Group()) {
        chart->SetQuoteValue(nullptr);
        chart->ChartGroup().Clear();
        return;
    }
    TQuoteGroup* g = created->Group();
    g->SetCodeName(name);
    g->SetSubCode(sub);
    g->SetGroupCode(group);
    g->SetValue(kQuoteFloat, iFloat);
    created->SetMaxCount(maxCount);
    chart->SetQuoteValue(created);
    Item->ChartForm()->ChangeCode();
    // Data is requested only while the new series is in state 0; the chart is not redrawn here.
    if (created->State() == 0)
        FQuote->RequestValueAdd(created.get(), market, code, std::string(), period, created->Step(), maxCount);
}

void TChartFormMgr::ShareChangeCode()
{
    // Nothing is shared with a single cell or without an active series. The active cell's own code
    // is passed again with kShareCode as the type, and the other cells follow it as ShareType
    // allows.
    if (FCellCount <= 1 || !FActiveItem || !FActiveItem->Chart()->QuoteValue())
        return;
    const TQuoteValuePtr value = FActiveItem->Chart()->QuoteValue();
    TQuoteGroup* g = value->Group();
    if (g == nullptr)
        return;
    ChangeCode(kShareCode, g->Float(), g->Market(), g->Code(), g->CodeName(), g->SubCode(), g->GroupCode());
}

void TChartFormMgr::ShareChangePeriod()
{
    // Passes the active series' own period and step again, so the other shown cells follow as
    // ShareType allows.
    if (FCellCount < 2 || !FActiveItem || !FActiveItem->Chart()->QuoteValue())
        return;
    const TQuoteValuePtr value = FActiveItem->Chart()->QuoteValue();
    ChangeCode(kSharePeriod, value->Period(), value->Step());
}

// ---- Data -------------------------------------------------------------------------

int TChartFormMgr::ChartUpdate(TQuoteValue* Value, const std::vector<std::string>& Fields)
{
    if (Value == nullptr)
        return 0;
    const std::string key = Value->Key();
    // When fields are named, every shown chart is given the key and those fields. ChartUpdate
    // always returns 0.
    if (!Fields.empty()) {
        for (int i = 0; i < FCellCount && i < Count(); ++i)
            Items(i)->Chart()->ChartUpdate(key, Fields);
        return 0;
    }
    bool activeRedrawn = false;
    // A full update redraws each shown chart whose settings hold this key, clears its waiting mark
    // and refreshes its title and bars. The lock ends once no shown chart waits, and
    // OnActiveChartForm fires again when the active chart was among those redrawn.
    for (int i = 0; i < FCellCount && i < Count(); ++i) {
        TKivChart* chart = Items(i)->Chart();
        if (chart->Prop().Key() != key)
            continue;
        chart->Reset();
        chart->ChartUpdate(key, {});
        chart->Prop().Changed = false;
        Items(i)->ChartForm()->ChangeCode();
        Items(i)->ChartForm()->SyncBar();
        if (Items(i) == FActiveItem)
            activeRedrawn = true;
    }
    if (!AnyVisibleChanged())
        EndLock();
    if (activeRedrawn)
        FireActive();
    return 0;
}

void TChartFormMgr::ChartLastUpdate(TQuoteValue* Value, const std::vector<std::string>& Fields)
{
    if (Value == nullptr)
        return;
    const std::string key = Value->Key();
    // Every cell is visited, shown or hidden: with fields, each chart gets the call and a repaint;
    // without them, only charts on this key get the call.
    for (int i = 0; i < Count(); ++i) {
        TKivChart* chart = Items(i)->Chart();
        if (!Fields.empty() || chart->Prop().Key() == key) {
            chart->ChartLastUpdate(key, Fields);
            // The last bar's update marks what it changed (its columns, or
            // the whole frame when a range moved); other fields redraw all.
            if (!Fields.empty())
                chart->repaintChart();
        }
    }
}

void TChartFormMgr::ChartLastUpdate(TQuoteGroup* Group)
{
    if (Group == nullptr)
        return;
    for (int s = 0; s < Group->Count(); ++s) {
        const TQuoteValuePtr value = Group->Items(s);
        for (int i = 0; i < Count(); ++i) {
            TKivChart* chart = Items(i)->Chart();
            // Charts still marked Changed are skipped, so only charts that are not waiting for
            // data take the group's ticks.
            if (!chart->Prop().Changed && chart->Prop().Key() == value->Key())
                chart->ChartLastUpdate(value->Key(), {}); // marks what the tick changed

        }
    }
}

void TChartFormMgr::ChangeMaxCount(int iMaxCount)
{
    if (FActiveItem == nullptr)
        return;
    const TChartSetupProp& a = FActiveItem->Chart()->Prop();
    // Every shown cell on the same code, period and step takes the new count and is marked as
    // waiting; the series itself is resized once, after the loop.
    const std::string market = a.Market, code = a.Code;
    const int period = a.Period, step = a.Step;
    for (int i = 0; i < FCellCount && i < Count(); ++i) {
        TChartSetupProp& p = Items(i)->Chart()->Prop();
        if (p.Market == market && p.Code == code && p.Period == period && p.Step == step) {
            if (TChartSetupPropItem* item = p.GetProp(period))
                item->MaxCount = iMaxCount;
            p.Changed = true;
        }
    }
    if (TQuoteValuePtr value = FQuote->FindValue(market, code, period, step)) {
        value->SetMaxCount(iMaxCount);
        value->ChangeMaxCount();
    }
}

void TChartFormMgr::ChangeViewCount(int iViewCount)
{
    if (FActiveItem == nullptr)
        return;
    // Sets the active cell's track bar, which the cell handed to its chart bar.
    if (QSlider* track = FActiveItem->ChartForm()->TrackBar())
        track->setValue(iViewCount);
}

// ---- Layout files -------------------------------------------------------------------

platform::file::Saved TChartFormMgr::Save(const std::string& sFile)
{
    // The layout stores the grid size as ColCount and RowCount on root/ChartMgr, and each shown
    // cell under a node named by its column and row, such as "Chart1X0" for column 1 of row 0.
    pugi::xml_document xml;
    pugi::xml_node root = xml.append_child("root");
    pugi::xml_node mgr = root.append_child("ChartMgr");
    mgr.append_attribute("ColCount") = std::to_string(FColCount).c_str();
    mgr.append_attribute("RowCount") = std::to_string(FRowCount).c_str();
    for (int i = 0; i < FCellCount && i < Count(); ++i) {
        TChartFormItem* item = Items(i);
        const std::string name = "Chart" + std::to_string(item->Col) + "X" + std::to_string(item->Row);
        item->Chart()->Save(root.append_child(name.c_str()));
    }
    return zelhost::SaveXmlFile(sFile, xml);
}

bool TChartFormMgr::SaveForTrader(const std::string& sFile)
{
    const platform::file::Saved saved = Save(sFile);
    if (!saved)
        zelhost::ShowFailedSave(sFile, saved.error);
    return static_cast<bool>(saved);
}

bool TChartFormMgr::ReadLayout(const std::string& sFile, pugi::xml_document& Xml, std::string& Reason)
{
    // A file that reads but lacks root/ChartMgr is refused with its own reason.
    if (!zelhost::ReadXmlFile(sFile, Xml, Reason))
        return false;
    if (!Xml.child("root").child("ChartMgr")) {
        Reason = "화면 설정 파일이 아닙니다 (ChartMgr 항목이 없습니다)";
        return false;
    }
    return true;
}

bool TChartFormMgr::GridFits(const pugi::xml_document& Xml, std::string& Reason) const
{
    // A count the file leaves out counts as 1; one it gives must be 1 or
    // more, and the grid no larger than the cells made.
    const pugi::xml_node mgr = Xml.child("root").child("ChartMgr");
    // Counts are read as long long, with 0 for text that is not a number, so such a count is
    // refused as below 1. The per-side checks run before the product, so the product is formed
    // only from values no larger than the limit: with a limit of 5, 2 by 2 passes and 2 by 3
    // fails.
    const auto count = [&](const char* name) {
        const pugi::xml_attribute value = mgr.attribute(name);
        return value ? value.as_llong(0) : 1LL;
    };
    const long long cols = count("ColCount"), rows = count("RowCount");
    const std::string grid = " (가로 " + std::to_string(cols) + "개, 세로 " + std::to_string(rows) + "개)";
    if (cols < 1 || rows < 1) {
        Reason = "차트 배열에 차트가 없습니다" + grid;
        return false;
    }
    const int most = MostCells();
    if (cols > most || rows > most || cols * rows > most) {
        Reason = "차트 배열의 차트가 이 화면에 열 수 있는 " + std::to_string(most) + "개보다 많습니다" + grid;
        return false;
    }
    return true;
}

bool TChartFormMgr::LoadNamed(const std::string& sFile)
{
    std::string reason;
    if (Load(sFile, &reason))
        return true;
    platform::ui::MbRequest box;
    box.caption = "알림";
    // The message gives the reason and the file and says that the screen stays as it was.
    box.text = "화면 설정을 불러올 수 없습니다: " + reason + "\r" + sFile + "\r화면은 그대로 둡니다.";
    box.icon = platform::ui::MbIcon::Warning;
    platform::ui::messageBox(box);
    return false;
}

bool TChartFormMgr::Load(const std::string& sFile, std::string* Reason)
{
    // Nothing changes before the file has been read and found a layout.
    pugi::xml_document xml;
    std::string reason;
    // Both checks run before anything changes, so a refused file leaves the grid, its series and
    // its drawings as they were.
    if (!ReadLayout(sFile, xml, reason) || !GridFits(xml, reason)) {
        if (Reason)
            *Reason = reason;
        return false;
    }
    ClearDraw();
    // A manager whose cells were never made gets them here.
    if (FCellCount == 0)
        Initialize();
    // Loading always ends a maximised state; the title buttons are reset to match further down.
    Maxized = false;
    pugi::xml_node root = xml.child("root");
    pugi::xml_node mgr = root.child("ChartMgr");
    // A missing or unreadable count reads as 0 and is raised to 1 below, just as GridFits counted
    // it.
    int cols = mgr.attribute("ColCount").as_int(0);
    int rows = mgr.attribute("RowCount").as_int(0);
    // FQuote is told a load is running until every cell has taken its series.
    FQuote->SetLoading(true);
    for (int i = 0; i < FCellCount && i < Count(); ++i) {
        // Shown cells are emptied first, so ChangeGridCount finds no active series to spread into
        // empty cells.
        Items(i)->Chart()->SetQuoteValue(nullptr);
        Items(i)->Chart()->ChartGroup().Clear();
    }
    for (int i = 0; i < FCellCount && i < Count(); ++i)
        Items(i)->ChartForm()->update();
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    ChangeGridCount(cols, rows);
    // The grid is laid out again even when its size did not change, so that no
    // cell stays where a maximised cell had put it.
    ChangeGrid();
    // Every cell shows the maximise button again, matching the cleared Maxized flag.
    for (int i = 0; i < Count(); ++i) {
        Items(i)->ChartForm()->MaxButton()->show();
        Items(i)->ChartForm()->MinButton()->hide();
    }
    bool waiting = false;
    for (int i = 0; i < FCellCount && i < Count(); ++i) {
        TChartFormItem* item = Items(i);
        TKivChart* chart = item->Chart();
        const std::string name = "Chart" + std::to_string(item->Col) + "X" + std::to_string(item->Row);
        chart->Load(root.child(name.c_str()));
        TChartSetupProp& p = chart->Prop();
        const std::string market = p.Market, code = p.Code, codeName = p.CodeName, sub = p.SubCode,
                          group = p.GroupCode;
        const int period = p.Period, step = p.Step, maxCount = p.MaxCount();
        // A cell whose node holds no code or no period stays empty.
        if (market.empty() || code.empty() || period < 1)
            continue;
        // An existing series is reused; otherwise one is added with the cell's bar count.
        TQuoteValuePtr value = FQuote->FindValue(market, code, period, step);
        if (!value)
            value = FQuote->Add(market, code, period, step, maxCount);
        if (value && value->Group()) {
            TQuoteGroup* g = value->Group();
            // One code gets a fixed name instead of the saved one.
            g->SetCodeName(code == "K2FA0200" ? std::string("연결선물") : codeName);
            g->SetSubCode(sub);
            g->SetGroupCode(group);
            chart->SetQuoteValue(value);
            item->ChartForm()->ChangeCode();
            p.SetKey(value->Key());
            // The cell counts as waiting until its series reports a state above 0; a series that
            // already has data is drawn now.
            p.Changed = true;
            if (value->State() > 0) {
                Redraw(chart);
                p.Changed = false;
            }
        } else {
            // A series without a group leaves the cell empty and writes a line to the log viewer.
            SendToLogViewer("이빨이 빠진다 ㅠㅜ");
        }
        if (p.Changed)
            waiting = true;
        // Each loaded cell takes the manager's alarm setting, whatever the file held.
        p.SignalSound = FAlarm;
    }
    FireActive();
    FQuote->SetLoading(false);
    // After loading ends, every series is reset and every shown chart resets its fields; the lock
    // begins only when some cell still waits.
    FQuote->AllValueReset();
    for (int i = 0; i < FCellCount && i < Count(); ++i)
        Items(i)->Chart()->ResetField();
    if (waiting)
        BeginLock();
    return true;
}

void TChartFormMgr::LoadDefault(const std::string& sFile)
{
    pugi::xml_document xml;
    if (!zelhost::LoadXmlFile(sFile, xml))
        return;
    // Only the first cell's node, Chart0X0, feeds the default settings; an unreadable file leaves
    // them as they were.
    if (pugi::xml_node node = xml.child("root").child("Chart0X0"))
        FDefaultProp->Load(node);
}

void TChartFormMgr::ClearDraw()
{
    // The drawing modes end; the active chart, which the data view window
    // follows, keeps following the mouse for it while the window shows.
    for (int i = 0; i < FCellCount && i < Count(); ++i) {
        // Drawing cursors are deleted and chart modes ended only on shown cells; the toolbar's
        // draw buttons are then released.
        TKivChart* chart = Items(i)->Chart();
        chart->ChartCursor().DeleteAll();
        EndChartMode(FToolbar, chart);
    }
    if (FToolbar)
        FToolbar->ReleaseDrawButtons();
}

void TChartFormMgr::UpdateProp()
{
    // Settings are re-applied on every cell, shown or hidden, just as the margin flags are written
    // to all of them.
    for (int i = 0; i < Count(); ++i)
        Items(i)->Chart()->Prop().UpdateProp();
}

void TChartFormMgr::SetAlarm(bool Value)
{
    FAlarm = Value;
    // Only shown cells take the alarm here; Load gives it to each cell it fills.
    for (int i = 0; i < FCellCount && i < Count(); ++i)
        Items(i)->Chart()->Prop().SignalSound = Value;
}

bool TChartFormMgr::LeftLable() const
{
    // The first cell stands for all of them, since the setters write every cell alike.
    return Count() > 0 && Items(0)->Chart()->Prop().LeftLable;
}

bool TChartFormMgr::RightLable() const
{
    return Count() > 0 && Items(0)->Chart()->Prop().RightLable;
}

void TChartFormMgr::SetLeftLable(bool Value)
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->Chart()->Prop().LeftLable = Value;
}

void TChartFormMgr::SetRightLable(bool Value)
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->Chart()->Prop().RightLable = Value;
}

void TChartFormMgr::BeginLock()
{
    // Each call restarts the 5-second timer, so unless EndLock comes first, the lock lasts at most
    // 5 seconds after the last BeginLock.
    FLocked = true;
    FLockTimer->start(5000);
    if (OnLock)
        OnLock(this, true);
}

void TChartFormMgr::EndLock()
{
    FLocked = false;
    FLockTimer->stop();
    if (OnLock)
        OnLock(this, false);
}

void TChartFormMgr::LockTimerTick()
{
    // When the timer runs out with the lock still held, the lock is dropped as EndLock would drop
    // it, without waiting further for data.
    FLockTimer->stop();
    if (!FLocked)
        return;
    FLocked = false;
    if (OnLock)
        OnLock(this, false);
}
