/*
 * Keeps a period's chart panes as bands. Each band holds two entry lists, chart entries and signal
 * entries, copied from the period's catalogue group, plus its vertical extent. The owning list
 * keeps the bands in top-to-bottom order, and each band's index equals its position. A band joins
 * the list only through the list's Add, and its destructor takes it back out, so deleting a band
 * is how the list shrinks. Save writes counts and numbered child nodes. Load binds every stored
 * entry to the catalogue again by strategy, so an entry the catalogue lacks is dropped.
 */
#include "UKivChartSetupBand.h"

#include <algorithm>
#include <string>

#include "UKivChartSetup.h"
#include "UKivXmlUtil.h"
#include "platform/text.h"

using namespace kivxml;

// ------------------------------------------------------------ TChartSetupBand

TChartSetupBand::TChartSetupBand(TChartSetupBands* AOwner)
    : FSetupBands(AOwner)
    , FChartSetup(this, ctChart, AOwner ? AOwner->Period() : 0)
    , FSignalSetup(this, ctSignal, AOwner ? AOwner->Period() : 0)
{
    // Period and group are copied once here. A later SetPeriod on the list does not reach this
    // band, while SetSetupGroup on the list does.
    if (AOwner != nullptr) {
        Period = AOwner->Period();
        SetupGroup = AOwner->SetupGroup();
    }
}

TChartSetupBand::~TChartSetupBand()
{
    // The entry lists are emptied before the band leaves its list. Remove then renumbers the bands
    // left behind, so deleting the band at index 1 of three gives the last band index 1.
    FChartSetup.Clear();
    FSignalSetup.Clear();
    if (FSetupBands != nullptr)
        FSetupBands->Remove(this);
}

void TChartSetupBand::SetBandIndex(int Value)
{
    FBandIndex = Value;
    FChartSetup.SetBandIndex(Value);
    FSignalSetup.SetBandIndex(Value);
}

void TChartSetupBand::SetVertStart(double Value)
{
    FVertStart = Value;
    // Without a showing pane, only the stored value changes.
    if (ChartItem != nullptr)
        ChartItem->SetVertStart(Value);
}

void TChartSetupBand::SetVertEnd(double Value)
{
    FVertEnd = Value;
    if (ChartItem != nullptr)
        ChartItem->SetVertEnd(Value);
}

TSetupChartItem* TChartSetupBand::Add(const TSetupChartItem& SetupItem)
{
    // Without a catalogue group no entry can be found, so nothing is added.
    if (SetupGroup == nullptr)
        return nullptr;
    TSetupChartItems* list = SetupItem.ChartType == ctChart ? &FChartSetup
        : SetupItem.ChartType == ctSignal                   ? &FSignalSetup
                                                            : nullptr;
    if (list == nullptr)
        return nullptr;
    // The copy is made from the catalogue's own entry.
    const TSetupChartItem* entry = SetupGroup->Find(SetupItem.ChartType, SetupItem.Strategy);
    if (entry == nullptr)
        return nullptr;
    // The copy takes its settings from the catalogue entry, not from SetupItem. It is then tied to
    // this band's period and index.
    TSetupChartItem* copy = list->Add(*entry);
    copy->SetupBand = this;
    copy->Period = Period;
    copy->BandIndex = FBandIndex;
    return copy;
}

void TChartSetupBand::Assign(const TChartSetupBand& Source)
{
    if (&Source == this)
        return;
    Period = Source.Period;
    FVertStart = Source.FVertStart;
    FVertEnd = Source.FVertEnd;
    // The pane pointer is shared, so both bands move the same pane.
    ChartItem = Source.ChartItem;
    FChartSetup.Assign(Source.FChartSetup);
    FSignalSetup.Assign(Source.FSignalSetup);
    // Entries are pointed at this band whatever the list copy left in them. SetBandIndex comes
    // last and gives them Source's index.
    for (TSetupChartItem* e : FChartSetup)
        e->SetupBand = this;
    for (TSetupChartItem* e : FSignalSetup)
        e->SetupBand = this;
    SetBandIndex(Source.FBandIndex);
}

namespace {

void saveEntries(pugi::xml_node aNode, const TSetupChartItems& list, const char* prefix, TChartType type)
{
    for (int k = 0; k < list.Count(); ++k) {
        const TSetupChartItem* e = list.Items(k);
        // Child names run CHART0, CHART1 and so on by position, matching the prefix and count that
        // Load looks up.
        pugi::xml_node node = AppendNode(aNode, prefix + std::to_string(k));
        WriteInt(node, "CHART_TYPE", type);
        WriteText(node, "SECTION", e->Section);
        WriteText(node, "STRATEGY", e->Strategy);
        e->Save(node);
    }
}

} // namespace

void TChartSetupBand::Save(pugi::xml_node aNode) const
{
    // Extents are stored as whole numbers rounded half to even, so 12.5 is saved as 12 and 13.5 as
    // 14.
    WriteInt(aNode, "VERT_START", platform::text::roundHalfEven(FVertStart));
    WriteInt(aNode, "VERT_END", platform::text::roundHalfEven(FVertEnd));
    WriteInt(aNode, "CHART_CNT", FChartSetup.Count());
    WriteInt(aNode, "SIGNAL_CNT", FSignalSetup.Count());
    saveEntries(aNode, FChartSetup, "CHART", ctChart);
    saveEntries(aNode, FSignalSetup, "SIGNAL", ctSignal);
}

void TChartSetupBand::Load(pugi::xml_node aNode)
{
    FVertStart = ReadInt(aNode, "VERT_START", 0);
    FVertEnd = ReadInt(aNode, "VERT_END", 0);
    // Extents are read even without a group. Entries need the catalogue, so none are loaded
    // without one.
    if (SetupGroup == nullptr)
        return;
    struct Kind {
        const char* Count;
        const char* Prefix;
        TChartType Type;
        TSetupChartItems* List;
        const TSetupChartItems* Catalogue;
    };
    const Kind kinds[] = {
        {"CHART_CNT", "CHART", ctChart, &FChartSetup, &SetupGroup->ChartSetup()},
        {"SIGNAL_CNT", "SIGNAL", ctSignal, &FSignalSetup, &SetupGroup->SignalSetup()},
    };
    for (const Kind& kind : kinds) {
        // A count far beyond the elements stored bounds nothing more.
        for (const auto& [k, node] : FindIndexedNodes(aNode, kind.Prefix, ReadInt(aNode, kind.Count, 0))) {
            const std::string section = ReadAttr(node, "SECTION");
            const std::string strategy = ReadAttr(node, "STRATEGY");
            // A stored entry is bound again to the catalogue by its strategy.
            const TSetupChartItem* entry = kind.Catalogue->Find(strategy, -1);
            // An entry whose strategy the catalogue lacks, or whose section or strategy is empty,
            // is skipped and the load goes on.
            if (entry == nullptr || section.empty() || strategy.empty())
                continue;
            TSetupChartItem* e = kind.List->Add(section, strategy);
            e->ChartType = kind.Type;
            // Catalogue settings go in first and the node's own values last, so stored values
            // override the catalogue's.
            e->Assign(*entry);
            e->BandIndex = FBandIndex;
            e->SetupBand = this;
            e->Load(node);
        }
    }
}

// ----------------------------------------------------------- TChartSetupBands

TChartSetupBands::TChartSetupBands(TChartSetupPropItem* AOwner)
    : FOwner(AOwner)
{
}

TChartSetupBands::~TChartSetupBands()
{
    Clear();
}

void TChartSetupBands::SetSetupGroup(TSetupChartGroup* Value)
{
    FSetupGroup = Value;
    for (TChartSetupBand* band : FItems)
        band->SetupGroup = Value;
}

TChartSetupBand* TChartSetupBands::Add(bool FirstAdd)
{
    auto* band = new TChartSetupBand(this);
    // Appending needs no renumbering, because the new band's index is its position, Count() - 1.
    if (!FirstAdd) {
        FItems.push_back(band);
        band->SetBandIndex(Count() - 1);
        return band;
    }
    // Inserting at the front shifts every band down one place. Indexes are rebuilt, and the price
    // and volume positions move with their bands, e.g. CandlePos 0 becomes 1. A position of -1
    // (none) stays -1.
    FItems.insert(FItems.begin(), band);
    Renumber();
    if (CandlePos >= 0)
        ++CandlePos;
    if (VolumePos >= 0)
        ++VolumePos;
    return band;
}

void TChartSetupBands::Clear()
{
    // Each delete shrinks FItems through the band's destructor, which is what ends the loop.
    while (!FItems.empty())
        delete FItems.back(); // the band takes itself out of the list
}

TChartSetupBand* TChartSetupBands::Items(int i) const
{
    return i >= 0 && i < Count() ? FItems[static_cast<std::size_t>(i)] : nullptr;
}

TChartSetupBand* TChartSetupBands::Find(const TSetupChartItem* SetupItem) const
{
    if (SetupItem == nullptr)
        return nullptr;
    for (TChartSetupBand* band : FItems) {
        // Only the strategy is compared. The result is the first band holding any entry with that
        // strategy, not necessarily this very entry.
        const TSetupChartItems& list = SetupItem->ChartType == ctSignal ? band->SignalSetup() : band->ChartSetup();
        if (list.Find(SetupItem->Strategy, -1) != nullptr)
            return band;
    }
    return nullptr;
}

void TChartSetupBands::Delete(TSetupChartItem* SetupItem)
{
    TChartSetupBand* band = Find(SetupItem);
    if (band == nullptr)
        return;
    TSetupChartItems& list = SetupItem->ChartType == ctSignal ? band->SignalSetup() : band->ChartSetup();
    list.Delete(SetupItem);
}

void TChartSetupBands::Remove(TChartSetupBand* aBand)
{
    const auto it = std::find(FItems.begin(), FItems.end(), aBand);
    if (it == FItems.end())
        return;
    FItems.erase(it);
    // Clearing the back pointer stops a removed band from removing itself again when it is later
    // deleted.
    aBand->FSetupBands = nullptr;
    Renumber();
}

void TChartSetupBands::Renumber()
{
    for (int i = 0; i < Count(); ++i)
        FItems[static_cast<std::size_t>(i)]->SetBandIndex(i);
}

void TChartSetupBands::ResetSize()
{
    const int n = Count();
    if (n == 0)
        return;
    // A price band takes three shares, so the layout counts two extra. Example: with 3 bands and
    // CandlePos 0, h = 100 / 5 = 20, and the bands span 0-60, 60-80 and 80-100.
    const int units = CandlePos >= 0 ? n + 2 : n;
    const int h = 100 / units;
    int s = 0;
    for (int i = 0; i < n; ++i) {
        TChartSetupBand* band = FItems[static_cast<std::size_t>(i)];
        band->SetVertStart(s);
        s += i == CandlePos ? 3 * h : h;
        // The last band always ends at 100 and absorbs the remainder of the integer division.
        // Example: with 3 bands and no price band, h is 33, and the last band ends at 100, not 99.
        band->SetVertEnd(i == n - 1 ? 100 : s);
    }
}

void TChartSetupBands::Assign(const TChartSetupBands& Source)
{
    if (&Source == this)
        return;
    FPeriod = Source.FPeriod;
    CandlePos = Source.CandlePos;
    VolumePos = Source.VolumePos;
    // Positions are copied before Clear, which leaves them alone. Each source band is then
    // appended and copied in order.
    Clear();
    for (const TChartSetupBand* src : Source.FItems)
        Add(false)->Assign(*src);
}

void TChartSetupBands::Save(pugi::xml_node aNode) const
{
    WriteInt(aNode, "BAND_CNT", Count());
    for (int i = 0; i < Count(); ++i)
        FItems[static_cast<std::size_t>(i)]->Save(AppendNode(aNode, "BAND" + std::to_string(i)));
}

void TChartSetupBands::Load(pugi::xml_node aNode)
{
    bool dropped = false;
    // Each band is built in place. A band that loads no entries is deleted, which removes it from
    // the list and renumbers the rest, so stored and final indexes can differ.
    for (const auto& [i, node] : FindIndexedNodes(aNode, "BAND", ReadInt(aNode, "BAND_CNT", 0))) {
        TChartSetupBand* band = Add(false);
        band->Load(node);
        if (band->ChartSetup().Count() == 0 && band->SignalSetup().Count() == 0) {
            delete band;
            dropped = true;
        }
    }
    // The price and volume positions are band indexes, taken from the loaded
    // entries: the first band holding an indicator of that pane.
    CandlePos = -1;
    VolumePos = -1;
    for (int i = 0; i < Count(); ++i) {
        for (const TSetupChartItem* e : Items(i)->ChartSetup()) {
            if (e->BandType == csCandle && CandlePos < 0)
                CandlePos = i;
            if (e->BandType == csVolume && VolumePos < 0)
                VolumePos = i;
        }
    }
    // Extents are recomputed only when bands were dropped; otherwise the stored extents stand.
    if (dropped)
        ResetSize();
}
