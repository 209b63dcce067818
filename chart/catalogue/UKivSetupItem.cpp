/*
 * Builds catalogue entries and keeps the list that owns them in step with each entry. A list
 * creates every entry through Append, which hands the entry a back pointer and the list's period.
 * An entry's destructor unlinks it from that list, so Clear and Delete only have to delete the
 * entry. Entries gather modes, parameters, plots and base lines through Add calls that return an
 * existing part of the same name, then persist themselves as attributes and PLOT<i> children of
 * one XML element. The list pushes its period and band index to all its entries, and it can copy
 * or re-register whole lists.
 */
#include "UKivSetupItem.h"

#include <algorithm>

using namespace kivxml;

namespace {

// Strips only space characters from both ends, not tabs: "  Fast  " gives "Fast", and an empty or
// all-space input gives an empty string.
std::string trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

} // namespace

// ------------------------------------------------------------ TSetupChartItem

TSetupChartItem::TSetupChartItem(TSetupChartItems* AOwner)
    : FOwner(AOwner)
{
    // Without an owner the period stays 0, and the entry has no list to unlink from when
    // destroyed.
    if (AOwner != nullptr)
        Period = AOwner->Period();
}

TSetupChartItem::~TSetupChartItem()
{
    // Unlinking here is what lets TSetupChartItems::Clear loop by deleting its last entry until
    // the list is empty.
    if (FOwner != nullptr)
        FOwner->RemoveItem(this);
}

int TSetupChartItem::Pos() const
{
    // Linear search of the owner's list, so the position shifts when earlier entries are removed.
    return FOwner != nullptr ? FOwner->IndexOf(this) : -1;
}

void TSetupChartItem::SetMode(int Value)
{
    if (Value >= 0 && Value < ModeCount()) {
        FMode = Value;
        Legend = trimmed(ModeTitle[static_cast<std::size_t>(Value)]);
        return;
    }
    // An out-of-range value, such as 5 with three modes, falls back to mode 0; with no modes at
    // all the legend keeps its old text.
    FMode = 0;
    if (ModeCount() > 0)
        Legend = trimmed(ModeTitle[0]);
}

int TSetupChartItem::AddMode(std::string_view Title, std::string_view Memo)
{
    ModeTitle.emplace_back(Title);
    ModeMemo.emplace_back(Memo);
    // The legend follows the current mode's title exactly as given here, without the trimming
    // SetMode applies.
    if (FMode >= 0 && FMode < ModeCount())
        Legend = ModeTitle[static_cast<std::size_t>(FMode)];
    return ModeCount();
}

TSetupChartVar* TSetupChartItem::AddVar(std::string_view VarName, const TSetupValue& Value)
{
    // A repeated name (ASCII case ignored) only replaces the value and keeps the default recorded
    // at first registration; a new setting takes the value as its default too.
    if (TSetupChartVar* var = Vars.Find(VarName)) {
        var->SetValue(Value);
        return var;
    }
    TSetupChartVar* var = Vars.AddVar(VarName, Value);
    var->SetDefaultValue(Value);
    return var;
}

TSetupChartPlot* TSetupChartItem::AddPlot(std::string_view PlotName, std::string_view SeriesName, int aPeriod)
{
    // An existing plot of that name is returned as it is: SeriesName and aPeriod are not applied
    // to it.
    if (TSetupChartPlot* plot = Plots.Find(PlotName))
        return plot;
    TSetupChartPlot* plot = Plots.AddPlot(PlotName, SeriesName);
    plot->Period = aPeriod;
    return plot;
}

TSetupChartBaseLine* TSetupChartItem::AddBase(std::string_view BaseLineName, double Value, int Color, int Width,
    int Style, bool ValueVisible)
{
    // As with plots, an existing base line keeps its own level, colour, width, style and
    // visibility.
    if (TSetupChartBaseLine* line = Bases.Find(BaseLineName))
        return line;
    TSetupChartBaseLine* line = Bases.AddBaseLine(Value, BaseLineName);
    line->Color = Color;
    line->Width = Width;
    line->Style = Style;
    line->ValueVisible = ValueVisible;
    return line;
}

TSetupValue TSetupChartItem::GetVar(std::string_view VarName) const
{
    if (const TSetupChartVar* var = Vars.Find(VarName))
        return var->Value();
    // A missing parameter yields an integer-kind 0, which callers cannot tell apart from a stored
    // 0.
    return TSetupValue(0);
}

TSetupChartVar* TSetupChartItem::SetVar(std::string_view VarName, const TSetupValue& Value)
{
    TSetupChartVar* var = Vars.Find(VarName);
    if (var != nullptr)
        var->SetValue(Value);
    return var;
}

std::string TSetupChartItem::DespSection() const
{
    const int pos = Pos();
    // Example: period 5, band 2, position 0 gives "BAND5_2_0"; a pane entry without an owner puts
    // -1 in the position.
    if (BandIndex >= 0)
        return "BAND" + std::to_string(Period) + "_" + std::to_string(BandIndex) + "_" + std::to_string(pos);
    // Example: strategy "MA", period 5, third in its list gives "MA_5_2"; without an owner the key
    // is just "MA_5".
    std::string s = Strategy + "_" + std::to_string(Period);
    if (pos >= 0)
        s.append("_").append(std::to_string(pos));
    return s;
}

std::string TSetupChartItem::DespSetup() const
{
    std::string s;
    bool first = true;
    for (const auto& var : Vars) {
        const TSetupValue& v = var->Value();
        if (!first)
            s += ",";
        // The first value always goes through AsString, and later text values are used as is.
        // Other later values go through AsDouble, so a later true is written as the number -1.
        s += first || v.IsText() ? v.AsString() : FloatToText(v.AsDouble());
        first = false;
    }
    return s;
}

void TSetupChartItem::Assign(const TSetupChartItem& Src)
{
    if (&Src == this)
        return;
    // Period, BandIndex, Step, Func, SetupBand and the owner are not copied, so the receiving
    // entry keeps its own placement in a list.
    Single = Src.Single;
    SingleLegend = Src.SingleLegend;
    ChartMode = Src.ChartMode;
    ChartType = Src.ChartType;
    BandType = Src.BandType;
    Section = Src.Section;
    Strategy = Src.Strategy;
    FuncClass = Src.FuncClass;
    Active = Src.Active;
    Multiplier = Src.Multiplier;
    Tag = Src.Tag;
    FMode = Src.FMode;
    ModeTitle = Src.ModeTitle;
    ModeMemo = Src.ModeMemo;
    Legend = Src.Legend;
    Source = Src.Source;
    Vars.Assign(Src.Vars);
    Plots.Assign(Src.Plots);
    Bases.Assign(Src.Bases);
    // Trade settings are copied only when the chart type, just taken from Src, is the signal type.
    if (ChartType == ctSignal)
        TradeSetup.Assign(Src.TradeSetup);
}

void TSetupChartItem::Save(pugi::xml_node aNode) const
{
    WriteBool(aNode, "ACTIVE", Active);
    WriteInt(aNode, "MODE", FMode);
    WriteInt(aNode, "TAG", Tag);
    Vars.SaveXml(aNode);
    Bases.SaveXml(aNode);
    // Plots are written by index as PLOT0, PLOT1 and so on, so Load matches them back only when
    // the plot order is the same.
    for (int i = 0; i < Plots.Count(); ++i) {
        const TSetupChartPlot* plot = Plots.Items(i);
        pugi::xml_node node = AppendNode(aNode, "PLOT" + std::to_string(i));
        WriteText(node, "SERIES", plot->SeriesName());
        plot->SaveXml(node);
    }
}

void TSetupChartItem::Load(pugi::xml_node aNode)
{
    Active = ReadBool(aNode, "ACTIVE", true);
    // Going through SetMode means a stored mode outside the current mode list reads back as mode
    // 0.
    SetMode(ReadInt(aNode, "MODE", 0));
    Tag = ReadInt(aNode, "TAG", 0);
    Vars.LoadXml(aNode);
    Bases.LoadXml(aNode);
    // Only plots the entry already has are loaded. A stored PLOTn beyond Count is ignored, and a
    // missing one leaves that plot as it was.
    for (int i = 0; i < Plots.Count(); ++i) {
        pugi::xml_node node = FindNode(aNode, "PLOT" + std::to_string(i));
        if (!node)
            continue;
        TSetupChartPlot* plot = Plots.Items(i);
        // Another stored style turns the plot into that style with its
        // defaults; the same style keeps the variables the class registered
        // beyond the style's defaults, so they survive a save and load.
        const std::string series = ReadAttr(node, "SERIES");
        if (series != plot->SeriesName())
            plot->SetSeriesName(series);
        plot->LoadXml(node);
    }
}

// ----------------------------------------------------------- TSetupChartItems

TSetupChartItems::TSetupChartItems(void* AOwner, TChartType, int Period)
    : FOwner(AOwner)
    , FPeriod(Period)
{
}

TSetupChartItems::~TSetupChartItems()
{
    Clear();
}

TSetupChartItem* TSetupChartItems::Append()
{
    // The back pointer passed here gives the entry the list's current period and makes its
    // destructor unlink it.
    auto* item = new TSetupChartItem(this);
    FItems.push_back(item);
    return item;
}

TSetupChartItem* TSetupChartItems::Add(TFunctionClass aClass)
{
    TSetupChartItem* item = Append();
    item->FuncClass = aClass;
    if (aClass != nullptr) {
        // RegClass runs before RegSetup on the same entry, and either may be absent.
        if (aClass->RegClass != nullptr)
            aClass->RegClass(*item);
        if (aClass->RegSetup != nullptr)
            aClass->RegSetup(*item);
    }
    return item;
}

TSetupChartItem* TSetupChartItems::Add(std::string_view Section, std::string_view Strategy)
{
    TSetupChartItem* item = Append();
    // The band index comes from the list at this moment; a later SetBandIndex updates it on every
    // entry.
    item->BandIndex = FBandIndex;
    item->Section = std::string(Section);
    item->Strategy = std::string(Strategy);
    return item;
}

TSetupChartItem* TSetupChartItems::Add(const TSetupChartItem& SetupItem)
{
    TSetupChartItem* item = Append();
    item->Assign(SetupItem);
    // The candle pane type is forced after Assign, which copied BandType from SetupItem.
    if (item->ChartType == ctSignal)
        item->BandType = csCandle;
    // Assign copies no period, so the entry ends with this list's period, not SetupItem's.
    item->Period = FPeriod;
    return item;
}

TSetupChartItem* TSetupChartItems::Find(std::string_view Strategy, int Pos) const
{
    int match = 0;
    // Example: with entries MA, RSI, MA, Find("MA", 1) returns the third entry, and Pos -1 or 0
    // returns the first. The strategy comparison is exact, case included.
    const int wanted = Pos < 0 ? 0 : Pos;
    for (TSetupChartItem* item : FItems) {
        if (item->Strategy != Strategy)
            continue;
        if (match == wanted)
            return item;
        ++match;
    }
    return nullptr;
}

void TSetupChartItems::Delete(TSetupChartItem* SetupItem)
{
    // An entry of another list is left alone; the held one is erased from FItems by its own
    // destructor.
    if (SetupItem != nullptr && IndexOf(SetupItem) >= 0)
        delete SetupItem;
}

void TSetupChartItems::Clear()
{
    // Ends because every entry still in FItems has this list as owner, so each pass shrinks the
    // vector by one.
    while (!FItems.empty())
        delete FItems.back(); // the entry takes itself out of the list
}

TSetupChartItem* TSetupChartItems::Items(int i) const
{
    // Out-of-range indexes, negative ones included, give nullptr.
    return i >= 0 && i < Count() ? FItems[static_cast<std::size_t>(i)] : nullptr;
}

int TSetupChartItems::IndexOf(const TSetupChartItem* Item) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TSetupChartItems::Registry(const TSetupChartItems& Source)
{
    // The classes are collected before Clear because Source may be this very list, whose entries
    // Clear frees.
    std::vector<TFunctionClass> classes;
    classes.reserve(Source.FItems.size());
    for (const TSetupChartItem* item : Source.FItems)
        classes.push_back(item->FuncClass);
    Clear();
    // Each entry is rebuilt by its class's registration only, so values changed on Source's
    // entries after registration are not carried over.
    for (TFunctionClass aClass : classes)
        Add(aClass);
}

void TSetupChartItems::RemoveItem(TSetupChartItem* Item)
{
    const auto it = std::find(FItems.begin(), FItems.end(), Item);
    if (it == FItems.end())
        return;
    FItems.erase(it);
    // Clearing the back pointer keeps the entry's later destructor from calling back into this
    // list, and makes its Pos -1.
    Item->FOwner = nullptr;
}

void TSetupChartItems::SetBandIndex(int Value)
{
    // Future entries get the value too, because Add(Section, Strategy) reads FBandIndex.
    FBandIndex = Value;
    for (TSetupChartItem* item : FItems)
        item->BandIndex = Value;
}

void TSetupChartItems::SetPeriod(int Value)
{
    // Future entries get the value too, because each new entry's constructor reads Period() from
    // this list.
    FPeriod = Value;
    for (TSetupChartItem* item : FItems)
        item->Period = Value;
}

void TSetupChartItems::Assign(const TSetupChartItems& Source)
{
    if (&Source == this)
        return;
    Clear();
    // Each copy is first made with this list's band index and period; Assign then fills the rest
    // and leaves those two alone.
    for (const TSetupChartItem* src : Source.FItems)
        Add(src->Section, src->Strategy)->Assign(*src);
}
