/*
 * Keeps the chart's panes as an owned list of TChartItem, each bound to one band of the settings'
 * current period, and keeps that list, the bands' CandlePos and VolumePos and the chart's series
 * order in step. Indicators enter through AddChart, one entry at a time and reusing an existing
 * price or volume pane, or through Reset, a full rebuild from the bands; both hand each band entry
 * to the chart's factory. Removal runs through DeleteSubItem and DeleteItem, which also free the
 * band of a pane that goes. ReExecute, LastUpdate and the keyed FindYMinMax pick the functions
 * affected by a data key and fields by matching against each function's QuoteList. ChangeMA fills
 * the moving-average lists from the indicators and UpdateMA writes them back, both sharing
 * FListItems.
 */
#include "UKivChartGroup.h"

#include <algorithm>

#include <QString>

#include "UKivChart.h"
#include "UKivChartSetup.h"
#include "UKivChartSetupBand.h"
#include "UKivChartSetupProp.h"
#include "UKivFuncOutput.h"

namespace {

// Compares through QString, so letters outside ASCII are also matched without regard to case.
bool SameNoCase(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

} // namespace

TChartGroup::TChartGroup(TKivChart* AChart) : FChart(AChart) {}

TChartGroup::~TChartGroup()
{
    // Only the panes are freed; the bands they were bound to stay in the settings.
    Clear();
}

TChartItem* TChartGroup::Items(int i) const
{
    return i >= 0 && i < Count() ? FItems[static_cast<std::size_t>(i)].get() : nullptr;
}

int TChartGroup::IndexOf(const TChartItem* Item) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<std::size_t>(i)].get() == Item)
            return i;
    return -1;
}

TChartSetupBands* TChartGroup::Bands() const
{
    return FChart->Prop().CurrentBands();
}

std::vector<TSubChartItem*> TChartGroup::SubItems() const
{
    std::vector<TSubChartItem*> out;
    // The vector is a snapshot taken in pane order and then indicator order; it does not follow
    // indicators added or removed after it was taken.
    for (const auto& pane : FItems)
        for (int j = 0; j < pane->SubChart().Count(); ++j)
            out.push_back(pane->SubChart().Items(j));
    return out;
}

TChartItem* TChartGroup::Add(bool FirstAdd)
{
    // The position given is the pane count before this pane is added, whichever end it goes to:
    // with two panes the new one gets 2 even at the top.
    auto pane = std::make_unique<TChartItem>(FChart, Count());
    TChartItem* item = pane.get();
    if (FirstAdd)
        FItems.insert(FItems.begin(), std::move(pane));
    else
        FItems.push_back(std::move(pane));

    auto button = std::make_unique<kit::AnnotationTool>(FChart);
    const QImage& bitmap = FChart->Prop().CloseButton;
    kit::TextShape& shape = button->shape();
    shape.cursor = kit::CursorId::HandPoint;
    shape.framePen.visible = false;
    shape.transparent = true;
    shape.autoSize = false;
    // Falls back to an 11 by 11 area when the settings have no close-button image.
    shape.width = bitmap.isNull() ? 11 : bitmap.width();
    shape.height = bitmap.isNull() ? 11 : bitmap.height();
    // The pane is closed from a queued call: the click runs inside the
    // button's own mouse handler.
    button->onClick = [this, item](kit::AnnotationTool&, const kit::MouseEvent&) {
        QMetaObject::invokeMethod(
            FChart,
            [this, item]() {
                // Tested again because the pane may be gone when the queued call runs, for
                // instance when two clicks were queued and the first already deleted it.
                if (IndexOf(item) >= 0)
                    DeleteItem(item);
            },
            Qt::QueuedConnection);
    };
    item->SetCloseButton(std::move(button));
    item->SetRightAxis(FChart->ChartFactory().AddAxis());
    return item;
}

TSubChartItem* TChartGroup::AddChart(const TSetupChartItem& SetupItem)
{
    TChartSetupBands* bands = Bands();
    // Without bands or a catalogue nothing is added.
    if (bands == nullptr || FSetup == nullptr)
        return nullptr;
    // A Single entry is refused when the bands already find a match for it.
    if (SetupItem.Single && bands->Find(&SetupItem) != nullptr)
        return nullptr;

    // Only csCandle and csVolume entries can join an existing pane; FindChartItem returns nullptr
    // for every other type, so each of those gets a new pane.
    TChartItem* pane = FindChartItem(SetupItem.BandType);
    const bool newPane = pane == nullptr;
    TChartSetupBand* band = nullptr;
    if (newPane) {
        // The same FirstAdd flag places both the band and the pane, so the band order and the pane
        // order stay matched.
        const bool first = FChart->Prop().FirstAdd;
        band = bands->Add(first);
        // The band's copy decides whether anything is built.
        TSetupChartItem* probe = band->Add(SetupItem);
        if (probe == nullptr) {
            // Nothing else was built yet, so only the new band has to go.
            delete band;
            return nullptr;
        }
        pane = Add(first);
        pane->SetSetupBand(band);
        // Recorded only while no position is set, so the first price or volume band keeps its
        // place.
        if (SetupItem.BandType == csCandle && bands->CandlePos == -1)
            bands->CandlePos = band->BandIndex();
        if (SetupItem.BandType == csVolume && bands->VolumePos == -1)
            bands->VolumePos = band->BandIndex();
        TSubChartItem* sub = FChart->ChartFactory().AddChart(pane, probe);
        if (sub == nullptr) {
            // DeleteItem removes the pane with its band and moves back any position just recorded
            // for it.
            DeleteItem(pane);
            return nullptr;
        }
        if (FChart->Prop().CandleFront && SetupItem.BandType == csCandle)
            CandleToFront();
        if (pane->ColorLine() == nullptr)
            pane->SetColorLine(FChart->ChartFactory().AddColorLine(pane));
        pane->RightAxis()->setMaximumOffset(20);
        pane->RightAxis()->setMinimumOffset(10);
        // The function runs first, then the pane's range is taken from its output, and the bands'
        // sizes are reset to take in the new band.
        sub->Reset();
        pane->FindYMinMax();
        bands->ResetSize();
        return sub;
    }

    band = pane->SetupBand();
    // An existing pane with no band refuses the entry.
    TSetupChartItem* copy = band ? band->Add(SetupItem) : nullptr;
    if (copy == nullptr)
        return nullptr;
    TSubChartItem* sub = FChart->ChartFactory().AddChart(pane, copy);
    if (sub == nullptr) {
        // Takes the band's copy back out, so a failed build leaves no entry behind.
        bands->Delete(copy);
        return nullptr;
    }
    if (FChart->Prop().CandleFront && SetupItem.BandType == csCandle)
        CandleToFront();
    sub->Reset();
    pane->FindYMinMax();
    return sub;
}

void TChartGroup::CandleToFront()
{
    // The price indicator is the ctChart indicator with the strategy 가격, matched without regard to
    // case.
    TSubChartItem* price = Find(ctChart, "가격");
    kit::Series* candles = price ? price->MainSeries() : nullptr;
    if (candles == nullptr)
        return;
    const int from = FChart->seriesIndex(candles);
    const int last = FChart->seriesCount() - 1;
    // Swaps the candles into the last series index; the series that was last takes their old
    // index.
    if (from >= 0 && from != last)
        FChart->exchangeSeries(from, last);
}

TSubChartItem* TChartGroup::Find(TChartType ChartType, const std::string& Strategy) const
{
    for (const auto& pane : FItems) {
        for (int j = 0; j < pane->SubChart().Count(); ++j) {
            TSubChartItem* sub = pane->SubChart().Items(j);
            if (sub->SetupItem() && sub->SetupItem()->ChartType == ChartType && SameNoCase(sub->Strategy, Strategy))
                return sub;
        }
    }
    return nullptr;
}

TSubChartItem* TChartGroup::SubItemOf(const TSetupChartItem* Entry) const
{
    if (Entry == nullptr)
        return nullptr;
    for (TSubChartItem* sub : SubItems())
        if (sub->SetupItem() == Entry)
            return sub;
    return nullptr;
}

TChartItem* TChartGroup::FindChartItem(TBandType csType) const
{
    TChartSetupBands* bands = Bands();
    if (bands == nullptr)
        return nullptr;
    int pos = -1;
    if (csType == csCandle)
        pos = bands->CandlePos;
    else if (csType == csVolume)
        pos = bands->VolumePos;
    else
        return nullptr;
    // An unset (-1) or stale position yields nullptr.
    if (pos < 0 || pos >= bands->Count())
        return nullptr;
    // The pane bound to that band (nil when the band has none).
    TChartSetupBand* band = bands->Items(pos);
    for (const auto& pane : FItems)
        if (pane->SetupBand() == band)
            return pane.get();
    return nullptr;
}

void TChartGroup::DeleteSubItem(TSubChartItem* SubItem)
{
    if (SubItem == nullptr)
        return;
    // Pane and entry are read first because Delete frees the sub-item.
    TChartItem* pane = SubItem->ChartItem();
    TSetupChartItem* entry = SubItem->SetupItem();
    pane->SubChart().Delete(SubItem);
    if (TChartSetupBands* bands = Bands(); bands && entry)
        bands->Delete(entry);
    // DeleteItem repaints as well, so only the remaining case repaints here.
    if (pane->SubChart().Count() == 0)
        DeleteItem(pane);
    else
        FChart->repaintChart();
}

void TChartGroup::DeleteSubItem(TChartType ChartType, const std::string& Strategy)
{
    // Walks both levels backwards so that removals never shift items still to be visited; unlike
    // Find, the strategy must match with case.
    for (int i = Count() - 1; i >= 0; --i) {
        TChartItem* pane = Items(i);
        for (int j = pane->SubChart().Count() - 1; j >= 0; --j) {
            TSubChartItem* sub = pane->SubChart().Items(j);
            if (sub->SetupItem() && sub->SetupItem()->ChartType == ChartType && sub->Strategy == Strategy) {
                // Counted before the delete: when this is the pane's only indicator, DeleteSubItem
                // also deletes the pane, and the inner loop must not touch it again.
                const bool last = pane->SubChart().Count() == 1;
                DeleteSubItem(sub);
                if (last)
                    break; // the pane is gone
            }
        }
    }
}

void TChartGroup::DeleteItem(TChartItem* Item)
{
    const int index = IndexOf(Item);
    if (index < 0)
        return;
    // Listeners hear of every indicator, with its type, strategy and mode, before anything is
    // freed.
    if (FChart->OnDelStrategy) {
        for (int j = 0; j < Item->SubChart().Count(); ++j) {
            TSubChartItem* sub = Item->SubChart().Items(j);
            if (TSetupChartItem* e = sub->SetupItem())
                FChart->OnDelStrategy(this, e->ChartType, e->Strategy, e->Mode());
        }
    }
    TChartSetupBands* bands = Bands();
    TChartSetupBand* band = Item->SetupBand();
    if (bands && band) {
        // Positions after the removed band drop by one and a position on it is cleared; removing
        // band 1 turns CandlePos 3 into 2, and CandlePos 1 into -1.
        const int b = band->BandIndex();
        if (bands->CandlePos == b)
            bands->CandlePos = -1;
        else if (bands->CandlePos > b)
            --bands->CandlePos;
        if (bands->VolumePos == b)
            bands->VolumePos = -1;
        else if (bands->VolumePos > b)
            --bands->VolumePos;
    }
    // The pane leaves FItems before it is destroyed, so its destructor runs with the group no
    // longer listing it.
    std::unique_ptr<TChartItem> gone = std::move(FItems[static_cast<std::size_t>(index)]);
    FItems.erase(FItems.begin() + index);
    gone.reset();
    // The band goes after the pane, whose destructor unlinks itself from the band while the band
    // still exists.
    delete band;
    if (bands)
        bands->ResetSize();
    FChart->repaintChart();
}

void TChartGroup::Clear()
{
    // Each pane is taken out of the list before its destructor runs.
    while (!FItems.empty()) {
        std::unique_ptr<TChartItem> gone = std::move(FItems.back());
        FItems.pop_back();
    }
}

void TChartGroup::Reset()
{
    TChartSetupBands* bands = Bands();
    if (bands == nullptr || FSetup == nullptr)
        return;
    // Positions are rebuilt from scratch as the bands are walked.
    bands->CandlePos = -1;
    bands->VolumePos = -1;
    for (int i = 0; i < bands->Count(); ++i) {
        TChartSetupBand* band = bands->Items(i);
        // Bands without chart entries get no pane, though their band indexes still count.
        if (band->ChartSetup().Count() == 0)
            continue;
        TChartItem* pane = Add(false);
        pane->SetSetupBand(band);
        // The pane's axis takes the band's stored vertical extent.
        pane->SetVertStart(band->VertStart());
        pane->SetVertEnd(band->VertEnd());
        for (TSetupChartItem* entry : band->ChartSetup()) {
            // Entries whose build fails are skipped and set no position; unlike AddChart, the last
            // band with a price or volume entry sets the position.
            if (FChart->ChartFactory().AddChart(pane, entry) == nullptr)
                continue;
            if (entry->BandType == csCandle)
                bands->CandlePos = band->BandIndex();
            else if (entry->BandType == csVolume)
                bands->VolumePos = band->BandIndex();
        }
        // Signal entries are added after the chart entries and never set a position.
        for (TSetupChartItem* entry : band->SignalSetup())
            FChart->ChartFactory().AddChart(pane, entry);
        pane->RightAxis()->setMaximumOffset(20);
        pane->RightAxis()->setMinimumOffset(10);
        // A pane whose entries all failed gets no separator.
        if (pane->SubChart().Count() > 0)
            pane->SetColorLine(FChart->ChartFactory().AddColorLine(pane));
    }
    if (FChart->Prop().CandleFront)
        CandleToFront();
    FChart->repaintChart();
}

bool TChartGroup::MoveSeparator(TChartItem* Lower, double Percent)
{
    TChartItem* upper = Lower ? Lower->BeforeItem() : nullptr;
    if (upper == nullptr || Lower->SetupBand() == nullptr || upper->SetupBand() == nullptr)
        return false;
    // The gap of 3 is kept on both sides: with Lower ending at 80 and the pane above starting at
    // 40, Percent must lie strictly between 43 and 77. Only the bands' extents change here, not
    // the panes' axes.
    if (!(Lower->VertEnd() - 3 > Percent && Percent > upper->VertStart() + 3))
        return false;
    Lower->SetupBand()->SetVertStart(Percent);
    upper->SetupBand()->SetVertEnd(Percent);
    return true;
}

void TChartGroup::FindYMinMax()
{
    for (const auto& pane : FItems)
        pane->FindYMinMax();
}

bool TChartGroup::ReadsField(const TChartFunction* Func, const std::string& Key,
                             const std::vector<std::string>& Fields) const
{
    if (Func == nullptr)
        return false;
    const std::vector<std::string>& keys = Func->QuoteList();
    for (const std::string& field : Fields) {
        // With Key "K" and field "F" the wanted quote key is "K.F"; with an empty Key it is "F"
        // alone.
        const std::string key = Key.empty() ? field : Key + "." + field;
        for (const std::string& k : keys)
            if (k == key)
                return true;
    }
    return false;
}

void TChartGroup::FindYMinMax(const std::string& Key, const std::vector<std::string>& Fields)
{
    for (const auto& pane : FItems) {
        bool reads = false;
        // Stops at the first function of the pane that reads any of the fields.
        for (int j = 0; j < pane->SubChart().Count() && !reads; ++j)
            reads = ReadsField(pane->SubChart().Items(j)->Func(), Key, Fields);
        if (reads)
            pane->FindYMinMax();
    }
}

void TChartGroup::ReExecute(const std::string& Key, const std::vector<std::string>& Fields)
{
    const TQuoteValuePtr& own = FChart->QuoteValue();
    // The chart's own key with no fields means all data changed: every function bound to a quote
    // value is reset. Otherwise only the functions reading Key and one of the fields are reset.
    const bool all = own && Key == own->Key() && Fields.empty();
    // The price function runs first: its run empties its signal plot, which
    // holds the marks of every function of its pane.
    std::vector<TSubChartItem*> subs = SubItems();
    std::stable_partition(subs.begin(), subs.end(), [](const TSubChartItem* sub) { return sub->Strategy == "가격"; });
    for (TSubChartItem* sub : subs) {
        TChartFunction* func = sub->Func();
        if (func == nullptr)
            continue;
        if (all) {
            if (func->QuoteValue())
                sub->Reset();
        } else if (ReadsField(func, Key, Fields)) {
            sub->Reset();
        }
    }
}

void ExecuteBar(TChartFunction& Func, int Bar)
{
    // Only when the function's Index is already Bar is the output asked to repeat around the run.
    TFunctionOutput* output = Func.Index() == Bar ? Func.Script() : nullptr;
    if (output) output->BeginRepeat(Bar);
    Func.Execute(Bar);
    if (output) output->EndRepeat();
}

bool TChartGroup::LastUpdate(const std::string& Key, const std::vector<std::string>& Fields)
{
    TKivChartQuote* quote = FChart->Quote();
    TQuoteValuePtr series = quote ? quote->FindValue(Key) : nullptr;
    if (!series)
        return false;
    const TQuoteValuePtr& own = FChart->QuoteValue();
    // Another key or a field list: each function whose ExecuteKey equals Key runs the last bar of
    // the first field's column, or of the whole series without fields.
    if (!own || Key != own->Key() || !Fields.empty()) {
        int b;
        if (!Fields.empty()) {
            TValueListPtr column = series->Find(Fields.front());
            // A missing or empty column gives -1, and nothing runs.
            b = (column ? column->Count() : 0) - 1;
        } else {
            b = series->Count() - 1;
        }
        if (b >= 0)
            for (TSubChartItem* sub : SubItems())
                if (TChartFunction* func = sub->Func(); func && func->ExecuteKey() == Key)
                    ExecuteBar(*func, b);
        // This path never reports a new bar.
        return false;
    }
    const int n = series->Count();
    const int b = n - 1;
    bool added = false;
    if (b < 0)
        return false;
    for (TSubChartItem* sub : SubItems()) {
        TChartFunction* func = sub->Func();
        // In the chart's own data path, functions bound to another execute key are left out.
        if (func == nullptr || !func->ExecuteKey().empty())
            continue;
        // With 100 bars, a function whose Index is 99 runs bar 99 again through ExecuteBar; any
        // other function gets the bar through LastAdd and counts as a new bar.
        if (func->Index() + 1 == n) {
            ExecuteBar(*func, b);
        } else {
            func->LastAdd(b, Fields);
            added = true;
        }
    }
    return added;
}

void TChartGroup::Invert()
{
    TChartItem* pane = FindChartItem(csCandle);
    if (pane == nullptr || pane->RightAxis() == nullptr)
        return;
    pane->RightAxis()->setInverted(!pane->RightAxis()->inverted());
}

TSetupValue TChartGroup::GetStrategyValue(TChartType ChartType, const std::string& Strategy,
                                          const std::string& ValueName) const
{
    TSubChartItem* sub = Find(ChartType, Strategy);
    if (sub == nullptr || sub->SetupItem() == nullptr)
        return TSetupValue(0);
    return sub->SetupItem()->GetVar(ValueName);
}

bool TChartGroup::SetStrategyValue(TChartType ChartType, const std::string& Strategy, const std::string& ValueName,
                                   const TSetupValue& Value)
{
    TSubChartItem* sub = Find(ChartType, Strategy);
    if (sub == nullptr || sub->SetupItem() == nullptr)
        return false;
    sub->SetupItem()->SetVar(ValueName, Value);
    // The indicator is reset so that it runs with the new value.
    sub->Reset();
    return true;
}

void TChartGroup::ChangeMA(TSetupChartItems* List, const char* Strategy, int Limit)
{
    if (List == nullptr)
        return;
    int i = 0;
    for (TSubChartItem* sub : SubItems()) {
        // At most Limit pairs are made, and never more than the list has entries.
        if (i >= Limit || i >= List->Count())
            break;
        TSetupChartItem* e = sub->SetupItem();
        // Only ctChart indicators whose strategy matches exactly, with case, are taken.
        if (sub->Strategy != Strategy || e == nullptr || e->ChartType != ctChart)
            continue;
        TSetupChartItem* entry = List->Items(i);
        entry->Active = true;
        entry->Vars.Assign(e->Vars);
        entry->Plots.Assign(e->Plots);
        FListItems[entry] = sub;
        ++i;
    }
    // List entries without an indicator are switched off and unpaired.
    for (; i < List->Count(); ++i) {
        List->Items(i)->Active = false;
        FListItems.erase(List->Items(i));
    }
}

void TChartGroup::ChangeCandleMA()
{
    if (TChartSetupPropItem* item = FChart->Prop().CurrentProp())
        ChangeMA(&item->CandleMA(), "MA", 20);
}

void TChartGroup::ChangeVolumeMA()
{
    if (TChartSetupPropItem* item = FChart->Prop().CurrentProp())
        ChangeMA(&item->VolumeMA(), "VMA", 10);
}

void TChartGroup::UpdateMA(TSetupChartItems* List, const char* Strategy)
{
    if (List == nullptr)
        return;
    for (TSetupChartItem* entry : *List) {
        const auto paired = FListItems.find(entry);
        TSubChartItem* sub = paired == FListItems.end() ? nullptr : paired->second;
        // An indicator removed since the list was filled is not reused.
        bool alive = false;
        // The paired pointer is only compared against the current indicators, never followed,
        // until it is found among them.
        for (TSubChartItem* s : SubItems())
            alive = alive || s == sub;
        if (!alive)
            sub = nullptr;
        if (entry->Active && sub) {
            sub->SetupItem()->Vars.Assign(entry->Vars);
            sub->SetupItem()->Plots.Assign(entry->Plots);
            sub->Reset();
        } else if (entry->Active) {
            // Adds through the chart; the pairing is recorded even when Add returns nullptr.
            TSubChartItem* added = FChart->Add(ctChart, Strategy, -1);
            if (added && added->SetupItem()) {
                added->SetupItem()->Vars.Assign(entry->Vars);
                added->SetupItem()->Plots.Assign(entry->Plots);
                added->Reset();
            }
            FListItems[entry] = added;
        } else if (sub) {
            // An inactive entry removes its indicator, and the pane too when it is left empty.
            DeleteSubItem(sub);
            FListItems.erase(entry);
        }
    }
}

void TChartGroup::UpdateCandleMA()
{
    if (TChartSetupPropItem* item = FChart->Prop().CurrentProp())
        UpdateMA(&item->CandleMA(), "MA");
}

void TChartGroup::UpdateVolumeMA()
{
    if (TChartSetupPropItem* item = FChart->Prop().CurrentProp())
        UpdateMA(&item->VolumeMA(), "VMA");
}
