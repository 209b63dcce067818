/*
 * Wires one chart cell: the constructor sets up the kit chart's axes and makes the settings and
 * companion objects, and the other methods route host calls to them. SetQuoteValue binds a quote
 * series and passes it to the settings, the factory and every function. Add, AutoStrategy and
 * Delete change the strategies through the group, checking each class with CheckStrategy first and
 * reporting each change through the On callbacks. ChartUpdate reruns everything after history
 * arrives and sizes the zoom and scroll models from the bar count; ChartLastUpdate runs after a
 * tick and follows the newest bar only when the view already sat at the right end.
 */
#include "UKivChart.h"

#include <algorithm>

#include "UKivChartItem.h"
#include "UKivChartSetup.h"
#include "UKivChartPen.h"
#include "UKivChartSetupBand.h"
#include "UKivDrawShapeTool.h"
#include "UKivChartUtil.h"
#include "UKivSetupItem.h"
#include "platform/clock.h"

TKivChart::TKivChart(QWidget* AOwner) : kit::Chart(AOwner)
{
    setMargins(55, 0, 55, 0);
    setColor(0xFFFFFF);
    kit::Axis& bottom = bottomAxis();
    bottom.setMinMax(0, 0);
    bottom.axisPen.width = 1;
    bottom.gridPen = kit::Pen{0x800080, 1, kit::PenStyle::Dot};
    // 20 pixels of room after the last bar; SetRightMargin changes this same offset later.
    bottom.setMaximumOffset(20);
    bottom.setMinimumOffset(0);
    leftAxis().axisPen.width = 1;
    rightAxis().axisPen.width = 1;
    // A cell's chart shows no legend and no title of its own.
    legend().setVisible(false);
    title().setVisible(false);

    // The settings come first, and the group exists before the drawing hooks are given it.
    FProp = std::make_unique<TChartSetupProp>(this);
    FProp->CloseButton = TChartDraw::CloseBitmap();
    FChartSignal = std::make_unique<TChartSignal>(this);
    FChartDraw = std::make_unique<TChartDraw>(this);
    FChartFactory = std::make_unique<TChartFactory>(this);
    FChartGroup = std::make_unique<TChartGroup>(this);
    FChartBar = std::make_unique<TChartBar>(this);
    FChartDraw->SetChartGroup(FChartGroup.get());
    // The mouse modes bind the chart's mouse and the factory's legend,
    // menu and separator events.
    FChartCursor = std::make_unique<TChartCursor>(this);
    FChartCursor->Initialize();
}

TKivChart::~TKivChart()
{
    // Unbinding comes before the pointer is released, so the series holds no link to this chart
    // once its last owner lets go.
    if (FQuoteValue)
        FQuoteValue->DelChart(this);
    FQuoteValue.reset();
    // The panes go before the kit chart so that their series and axes leave it in order.
    FChartCursor.reset();
    FChartBar.reset();
    FChartGroup.reset();
    FChartFactory.reset();
    FChartDraw.reset();
    FChartSignal.reset();
    FProp.reset();
}

void TKivChart::SetQuote(TKivChartQuote* Value)
{
    FQuote = Value;
    FChartFactory->SetQuote(Value);
}

void TKivChart::SetSetup(TKivChartSetup* Value)
{
    FSetup = Value;
    FProp->SetSetup(Value);
    FChartGroup->SetSetup(Value);
    FChartFactory->SetSetup(Value);
}

void TKivChart::SetQuoteValue(TQuoteValuePtr Value)
{
    // The old series is unbound before the new one is bound, so passing the series already bound
    // leaves it bound once.
    if (FQuoteValue)
        FQuoteValue->DelChart(this);
    if (Value) {
        Value->AddChart(this);
        FProp->SetKey(Value->Key());
        FProp->Period = Value->Period();
        FProp->Step = Value->Step();
        if (Value->Group())
            FProp->CodeName = Value->Group()->CodeName();
        FProp->Changed = true;
    } else {
        FProp->SetKey("");
    }
    FQuoteValue = Value;
    FChartFactory->SetQuoteValue(Value);
    for (TSubChartItem* sub : FChartGroup->SubItems())
        if (sub->Func())
            sub->Func()->SetQuoteValue(Value);
    // The cross-hair and the listeners move to the new series' bars, also when Value is nullptr.
    DataShown();
}

void TKivChart::DataShown()
{
    if (FChartCursor)
        FChartCursor->DataChanged();
    if (OnChangeData)
        OnChangeData(this);
}

int TKivChart::Load(pugi::xml_node aNode)
{
    FProp->Load(aNode);
    return 0;
}

void TKivChart::Save(pugi::xml_node aNode) const
{
    FProp->Save(aNode);
}

bool TKivChart::Accepts(TFunctionClass aClass)
{
    std::string refusal;
    // A refusal with an empty text refuses silently; only a non-empty text reaches
    // OnRefuseStrategy.
    if (CheckStrategy(aClass, FQuoteValue.get(), FProp->Period, FProp->Step, &refusal))
        return true;
    if (!refusal.empty() && OnRefuseStrategy)
        OnRefuseStrategy(this, refusal);
    return false;
}

TSubChartItem* TKivChart::Add(const TSetupChartItem& Item)
{
    if (!Accepts(Item.FuncClass))
        return nullptr;
    TSubChartItem* sub = FChartGroup->AddChart(Item);
    if (sub == nullptr)
        return nullptr;
    // The mode reported is that of the group's copy when there is one, else the item's.
    if (OnAddStrategy)
        OnAddStrategy(this, Item.ChartType, Item.Strategy, sub->SetupItem() ? sub->SetupItem()->Mode() : Item.Mode());
    return sub;
}

TSubChartItem* TKivChart::Add(TChartType ChartType, const std::string& Strategy, int Mode)
{
    if (FSetup == nullptr)
        return nullptr;
    // Strategies are looked up in the catalogue group of the chart's current period; only ctChart
    // and ctSignal are searched, so any other type yields nullptr.
    TSetupChartGroup* group = FSetup->GetSetupGroup(FProp->Period);
    if (group == nullptr)
        return nullptr;
    TSetupChartItem* entry = nullptr;
    if (ChartType == ctChart)
        entry = group->ChartSetup().Find(Strategy, -1);
    else if (ChartType == ctSignal)
        entry = group->SignalSetup().Find(Strategy, -1);
    if (entry == nullptr)
        return nullptr;
    // An entry without a class is added unchecked.
    if (entry->FuncClass && !Accepts(entry->FuncClass))
        return nullptr;
    TSubChartItem* sub = FChartGroup->AddChart(*entry);
    if (sub == nullptr)
        return nullptr;
    // The mode goes to the band's copy; the catalogue entry stays as registered.
    TSetupChartItem* copy = sub->SetupItem();
    // A Mode of 0 or below, such as the -1 from AutoStrategy, keeps the registered mode. A
    // positive mode recomputes the function with Reset and rescales its pane with FindYMinMax.
    if (Mode > 0 && copy) {
        copy->SetMode(Mode);
        sub->Reset();
        if (sub->ChartItem())
            sub->ChartItem()->FindYMinMax();
    }
    if (OnAddStrategy)
        OnAddStrategy(this, ChartType, entry->Strategy, copy ? copy->Mode() : entry->Mode());
    return sub;
}

int TKivChart::AutoStrategy(TChartType ChartType, const std::string& Strategy, bool bFree)
{
    // Returns -1 when the strategy was removed or could not be added, 0 when it was added or
    // wrapped back to mode 0, else the new mode.
    TSubChartItem* sub = FChartGroup->Find(ChartType, Strategy);
    if (sub == nullptr)
        return Add(ChartType, Strategy, -1) ? 0 : -1;
    TSetupChartItem* entry = sub->SetupItem();
    if (entry == nullptr) {
        FChartGroup->DeleteSubItem(sub);
        return -1;
    }
    const int n = entry->ModeCount();
    // Example: with 3 modes and mode 2 reached, bFree removes the strategy; otherwise the mode
    // wraps to 0. With no modes (n = 0) it steps the mode like any other.
    if (n > 0 && entry->Mode() >= n - 1) {
        if (bFree) {
            FChartGroup->DeleteSubItem(sub);
            return -1;
        }
        entry->SetMode(0);
        sub->Reset();
        if (sub->ChartItem())
            sub->ChartItem()->FindYMinMax();
        return 0;
    }
    const int old = entry->Mode();
    entry->SetMode(old + 1);
    // When SetMode does not raise the mode, the cycle ends by removing the strategy.
    if (entry->Mode() > old) {
        sub->Reset();
        if (sub->ChartItem())
            sub->ChartItem()->FindYMinMax();
        return entry->Mode();
    }
    FChartGroup->DeleteSubItem(sub);
    return -1;
}

void TKivChart::Delete(TSubChartItem* Item)
{
    if (Item == nullptr)
        return;
    // Type and strategy are read before DeleteSubItem so the callback gets them whatever the
    // deletion does to Item; without a setup item ctChart is reported.
    const TChartType type = Item->SetupItem() ? Item->SetupItem()->ChartType : ctChart;
    const std::string strategy = Item->Strategy;
    FChartGroup->DeleteSubItem(Item);
    if (OnDelStrategy)
        OnDelStrategy(this, type, strategy, 0);
}

void TKivChart::Delete(const TSetupChartItem& Item)
{
    if (TSubChartItem* sub = FChartGroup->SubItemOf(&Item))
        Delete(sub);
}

void TKivChart::Delete(TChartType ChartType, const std::string& Strategy)
{
    // The removal is reported to OnDelStrategy after DeleteSubItem returns, whether or not a
    // matching sub-item existed.
    FChartGroup->DeleteSubItem(ChartType, Strategy);
    if (OnDelStrategy)
        OnDelStrategy(this, ChartType, Strategy, 0);
}

void TKivChart::Reset()
{
    // The user's drawings stay where they are: each is kept in the values of
    // its pane's axis, and takes the axis of the new pane of the same band.
    TDrawShapeTool* draw = FChartCursor ? FChartCursor->DrawTool() : nullptr;
    // Each drawing is paired with the band of the pane whose right axis it uses; drawings on no
    // pane's axis are not paired and are not reattached.
    std::vector<std::pair<TDrawShape*, const TChartSetupBand*>> kept;
    if (draw) {
        for (int i = 0; i < draw->Count(); ++i)
            for (int p = 0; p < FChartGroup->Count(); ++p)
                if (TChartItem* pane = FChartGroup->Items(p); pane->RightAxis() == draw->Lines(i)->VertAxis)
                    kept.emplace_back(draw->Lines(i), pane->SetupBand());
        // The draw tool is held across Clear and Reset and released only after the drawings are
        // reattached.
        draw->Hold();
    }
    FChartGroup->Clear();
    FChartGroup->Reset();
    if (draw) {
        for (const auto& [shape, band] : kept)
            for (int p = 0; p < FChartGroup->Count(); ++p)
                if (TChartItem* pane = FChartGroup->Items(p); band && pane->SetupBand() == band)
                    draw->Reattach(shape, pane->RightAxis());
        draw->Release();
    }
}

void TKivChart::ResetField()
{
    for (TSubChartItem* sub : FChartGroup->SubItems()) {
        // Only functions with a non-empty QuoteList are recomputed, and each one writes a line to
        // the log viewer.
        if (sub->Func() && !sub->Func()->QuoteList().empty()) {
            sub->Reset();
            SendToLogViewer("RESET FILED !!");
        }
    }
}

void TKivChart::UpdateToday()
{
    // Today is the date of the last bar; with no series or no bars it is the platform's date of
    // today.
    if (FQuoteValue && FQuoteValue->Count() > 0)
        FProp->Today = FQuoteValue->Date()[static_cast<std::size_t>(FQuoteValue->Count() - 1)];
    else
        FProp->Today = std::to_string(platform::todayYmd());
}

void TKivChart::ChartUpdate(const std::string& Key, const std::vector<std::string>& Fields)
{
    // The scroll timer stops first, so a running scroll does not move the view while it is
    // rebuilt; nothing else happens before the controls and the current settings item exist.
    FChartBar->Stop();
    if (!FQuoteValue || !FChartBar->HasControls() || FProp->CurrentProp() == nullptr)
        return;
    UpdateToday();
    if (Fields.empty()) {
        const int V = FProp->CurrentProp()->ViewCount();
        const int n = FQuote ? FQuote->DataCount(Key) : FQuoteValue->DataCount();
        if (n <= 0) {
            DataShown();
            return;
        }
        kit::Axis& bottom = bottomAxis();
        // The order keeps minimum at or below maximum at each step: when n exceeds the old minimum
        // the maximum goes first, else the minimum drops to 0 first.
        if (n > bottom.minimum()) {
            bottom.setMaximum(n);
            bottom.setMinimum(0);
        } else {
            bottom.setMinimum(0);
            bottom.setMaximum(n);
        }
        TChartBar::TTrack& track = FChartBar->Track();
        // The zoom cannot go below 20 bars, or 1 when there are fewer than 20.
        track.Min = n >= 20 ? 20 : 1;
        if (V < n) {
            track.Max = n;
            track.Frequency = n;
            FChartBar->SetTrackPosition(V);
        } else {
            // Showing every bar sets Tag 1 while the position changes, so OnTrackChange calls
            // ChangeViewCount and the stored view count stays.
            track.Tag = 1;
            track.Max = n;
            track.Frequency = n;
            FChartBar->SetTrackPosition(n);
            track.Tag = 0;
        }
        TChartBar::TScroll& scroll = FChartBar->Scroll();
        scroll.Min = 1;
        scroll.Max = n;
        // The page is the track position after SetTrackPosition and its clamping; the view starts
        // at the right end, so n 500 with a view of 200 gives Position 300.
        scroll.PageSize = track.Position;
        scroll.Position = scroll.Max - scroll.PageSize;
        FChartGroup->ReExecute(Key, Fields);
        FChartBar->ChangeTrack();
        FChartGroup->FindYMinMax();
        FProp->Changed = false;
        DataShown();
    } else {
        // For extra fields only those fields are rerun and rescaled; the axis, zoom and scroll
        // stay, and DataShown is not called.
        FChartGroup->ReExecute(Key, Fields);
        FChartGroup->FindYMinMax(Key, Fields);
        FProp->Changed = false;
    }
}

void TKivChart::ChartLastUpdate(const std::string& Key, const std::vector<std::string>& Fields)
{
    if (!FQuoteValue)
        return;
    FProp->CandleSkip = false;
    // LastUpdate's result tells whether a new bar was added; only then do the zoom and scroll
    // models grow.
    const bool added = FChartGroup->LastUpdate(Key, Fields);
    if (added && Fields.empty()) {
        const int n = FQuoteValue->Count();
        TChartBar::TTrack& track = FChartBar->Track();
        TChartBar::TScroll& scroll = FChartBar->Scroll();
        if (n >= track.Max) {
            track.Max = n;
            track.Frequency = n;
            // The view follows a new bar only when it was at the right end: Max 500, PageSize 200,
            // Position 300 and n 501 give Position 301 and an axis of 300.5 to 501. Otherwise only
            // Max grows and the view stays put.
            if (scroll.Max - scroll.PageSize == scroll.Position) {
                scroll.Max = n;
                scroll.Position = scroll.Max - scroll.PageSize;
                bottomAxis().setMinMax(n - scroll.PageSize - 0.5, n);
                FChartBar->ChangeTrack();
            } else {
                scroll.Max = n;
            }
        }
        UpdateToday();
    }
    // The panes rescale after every tick, whether or not a bar was added.
    FChartGroup->FindYMinMax();
}

void TKivChart::QuoteSettingsChanged()
{
    FProp->Changed = true;
}

void TKivChart::SetRightMargin(int Pixels)
{
    bottomAxis().setMaximumOffset(Pixels);
}

void TKivChart::SetTimeGrid(Qt::PenStyle Style, int Color, bool Visible)
{
    kit::Axis& bottom = bottomAxis();
    bottom.gridPen.style = QtPenToKitPen(Style);
    bottom.gridPen.color = static_cast<kit::Color>(Color);
    bottom.gridVisible = Visible;
    // The grid is repainted at once; the other setters here leave painting to the kit.
    repaintChart();
}

void TKivChart::SetBackColor(int Color)
{
    setColor(static_cast<kit::Color>(Color));
}

void TKivChart::SetSideMargins(int Left, int Right)
{
    const QMargins m = margins();
    setMargins(Left, m.top(), Right, m.bottom());
}

void TKivChart::ChangeView(int TotalCount, int ViewCount)
{
    if (OnChangeView)
        OnChangeView(this, TotalCount, ViewCount);
}

void TKivChart::resizeEvent(QResizeEvent* e)
{
    // The drawing hooks learn the new size before the kit chart lays itself out.
    FChartDraw->ChangeSize();
    kit::Chart::resizeEvent(e);
}
