/*
 * Implements the per-chart settings. TChartSetupProp owns seven period slots, one for each period
 * 1..7, and each slot owns its band list and two fixed moving-average lists. Catalogue groups flow
 * down from SetSetup to each slot and on to its bands. The owner interface receives margins, grid,
 * colour and view counts whenever the matching setters or UpdateProp run. Save and Load walk the
 * same tree: flat attributes on the root, PROP0..PROP6 child nodes for the slots, and in each slot
 * a BANDS node holding the bands and both average lists.
 */
#include "UKivChartSetupProp.h"

#include <algorithm>

#include "UKivChartSetup.h"
#include "UKivChartUtil.h"
#include "UKivXmlUtil.h"

using namespace kivxml;

// -------------------------------------------------------- TChartSetupPropItem

TChartSetupPropItem::TChartSetupPropItem(TChartSetupProp* AOwner)
    : FProp(AOwner)
    , FCandleMA(this, ctChart, 0)
    , FVolumeMA(this, ctChart, 0)
    , FSetupBands(this)
{
    // Every slot starts with 20 price averages, MA0..MA19, and 10 volume averages, VMA0..VMA9,
    // built from the installed registry's templates. Loading matches these by section, so it
    // updates them and never adds any.
    const TChartRegistry& registry = InstalledChartRegistry();
    for (int i = 0; i < 20; ++i)
        FCandleMA.Add(registry.CandleMA)->Strategy = "MA" + std::to_string(i);
    for (int i = 0; i < 10; ++i)
        FVolumeMA.Add(registry.VolumeMA)->Strategy = "VMA" + std::to_string(i);
}

void TChartSetupPropItem::SetPeriod(int Value)
{
    // The period is pushed into the bands list and both average lists. Bands already in the list
    // keep their own period.
    FPeriod = Value;
    FSetupBands.SetPeriod(Value);
    FCandleMA.SetPeriod(Value);
    FVolumeMA.SetPeriod(Value);
}

void TChartSetupPropItem::SetViewCount(int Value)
{
    if (Value < 0)
        return;
    // Small counts are raised to 20, so 5 stores and reports 20 while 300 stays 300. The chart
    // receives the slot's MaxCount along with it.
    FViewCount = std::max(Value, 20);
    if (FProp != nullptr && FProp->Owner() != nullptr)
        FProp->Owner()->ChangeView(MaxCount, FViewCount);
}

void TChartSetupPropItem::ChangeViewCount(int Value)
{
    // Unlike SetViewCount, this neither raises the value to 20 nor stores it.
    if (FProp != nullptr && FProp->Owner() != nullptr)
        FProp->Owner()->ChangeView(MaxCount, Value);
}

void TChartSetupPropItem::SetSetupGroup(TSetupChartGroup* Value)
{
    FSetupGroup = Value;
    FSetupBands.SetSetupGroup(Value);
}

void TChartSetupPropItem::Assign(const TChartSetupPropItem& Source)
{
    if (&Source == this)
        return;
    // SetPeriod is used rather than a plain copy, so the lists take the source's period too.
    SetPeriod(Source.FPeriod);
    MaxCount = Source.MaxCount;
    FViewCount = Source.FViewCount;
    FCandleMA.Assign(Source.FCandleMA);
    FVolumeMA.Assign(Source.FVolumeMA);
    // The bands list keeps this slot's own catalogue group. Its Assign copies period and positions
    // but not the group, and its new bands take this list's group.
    FSetupBands.Assign(Source.FSetupBands);
}

namespace {

void saveAverages(pugi::xml_node aBands, const char* name, const TSetupChartItems& list)
{
    pugi::xml_node node = AppendNode(aBands, name);
    WriteInt(node, "CNT", list.Count());
    // Each entry is written under its DespSection name, which loadAverages uses to find it again.
    for (const TSetupChartItem* e : list)
        e->Save(AppendNode(node, e->DespSection()));
}

void loadAverages(pugi::xml_node aBands, TSetupChartItems& list)
{
    // Entries whose section has no node keep their current settings. Nodes for sections this list
    // lacks are ignored.
    for (TSetupChartItem* e : list)
        if (pugi::xml_node node = FindNode(aBands, e->DespSection()))
            e->Load(node);
}

} // namespace

void TChartSetupPropItem::Save(pugi::xml_node aNode) const
{
    WriteInt(aNode, "MAX_CNT", MaxCount);
    WriteInt(aNode, "VIEW_CNT", FViewCount);
    pugi::xml_node bands = AppendNode(aNode, "BANDS");
    FSetupBands.Save(bands);
    saveAverages(bands, "CANDLEMA", FCandleMA);
    saveAverages(bands, "VOLUMEMA", FVolumeMA);
}

void TChartSetupPropItem::Load(pugi::xml_node aNode)
{
    // The stored counts go in as they are, without SetViewCount's minimum of 20 and without
    // telling the chart.
    MaxCount = ReadInt(aNode, "MAX_CNT", 0);
    FViewCount = ReadInt(aNode, "VIEW_CNT", 0);
    pugi::xml_node bands = FindNode(aNode, "BANDS");
    // Without a BANDS node, the slot's bands and averages stay as they were.
    if (!bands)
        return;
    // The bands list's Load expects an empty list, so the old bands are freed first.
    FSetupBands.Clear();
    FSetupBands.Load(bands);
    loadAverages(bands, FCandleMA);
    loadAverages(bands, FVolumeMA);
}

// ------------------------------------------------------------ TChartSetupProp

TChartSetupProp::TChartSetupProp(TChartSetupPropOwner* AOwner)
    : FOwner(AOwner)
{
    // Slot i serves period i + 1, which is how GetProp maps a period to Items(aPeriod - 1).
    for (int i = 0; i < 7; ++i) {
        FItems[static_cast<std::size_t>(i)] = std::make_unique<TChartSetupPropItem>(this);
        FItems[static_cast<std::size_t>(i)]->SetPeriod(i + 1);
    }
}

TChartSetupProp::~TChartSetupProp() = default;

TChartSetupPropItem* TChartSetupProp::Items(int i) const
{
    return i >= 0 && i < Count() ? FItems[static_cast<std::size_t>(i)].get() : nullptr;
}

TChartSetupBands* TChartSetupProp::GetBands(int aPeriod) const
{
    // Periods outside 1..7 have no slot and give nullptr.
    TChartSetupPropItem* item = GetProp(aPeriod);
    return item ? &item->SetupBands() : nullptr;
}

int TChartSetupProp::MaxCount() const
{
    const TChartSetupPropItem* item = CurrentProp();
    return item ? item->MaxCount : 0;
}

int TChartSetupProp::ViewCount() const
{
    const TChartSetupPropItem* item = CurrentProp();
    return item ? item->ViewCount() : 0;
}

void TChartSetupProp::SetSetup(TKivChartSetup* Value)
{
    FSetup = Value;
    // Slot i gets the catalogue group of period i + 1, and the slot passes it on to every band it
    // holds.
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetSetupGroup(Value ? Value->GetSetupGroup(i + 1) : nullptr);
}

void TChartSetupProp::SetKey(std::string_view Value)
{
    std::vector<std::string> pieces;
    SplitToList('.', Value, pieces);
    // Example: "M.C.5.3" sets Market M, Code C, Period 5 and Step 3. "M.C.5" or "M.C.5.3.1" clears
    // the key, Market, Code, Period and Step.
    if (pieces.size() != 4) {
        FKey.clear();
        Market.clear();
        Code.clear();
        Period = 0;
        Step = 0;
        return;
    }
    Market = pieces[0];
    Code = pieces[1];
    // A step or period piece that is not a number gives 0, yet the key is still accepted.
    Step = TextToInt(pieces[3]).value_or(0);
    FKey = std::string(Value);
    const auto p = TextToInt(pieces[2]);
    const int period = p ? static_cast<int>(*p) : 0;
    // Changed is raised here but not cleared, so it stays set after any accepted key that changes
    // the period.
    if (period != Period)
        Changed = true;
    Period = period;
}

void TChartSetupProp::SetRightMargin(int Value)
{
    // The owner is notified only on a real change, so Assign and Load do not resend an equal
    // margin.
    if (Value < 0 || Value == FRightMargin)
        return;
    FRightMargin = Value;
    if (FOwner != nullptr)
        FOwner->SetRightMargin(Value);
}

bool TChartSetupProp::IsInvert() const
{
    const TChartSetupBands* bands = CurrentBands();
    if (bands == nullptr)
        return false;
    // Items returns nullptr for a CandlePos of -1, so a list with no price band reads as not
    // inverted.
    const TChartSetupBand* price = bands->Items(bands->CandlePos);
    return price != nullptr && price->ChartItem != nullptr && price->ChartItem->IsInverted();
}

void TChartSetupProp::UpdateProp()
{
    if (FOwner == nullptr)
        return;
    FOwner->SetRightMargin(FRightMargin);
    FOwner->SetTimeGrid(LineStyleToPenStyle(HorzLineStyle), HorzLineColor, HorzLineVisible);
    FOwner->SetBackColor(BackColor);
    // Each shown value label reserves 55 pixels on its side; a hidden one reserves none.
    FOwner->SetSideMargins(LeftLable ? 55 : 0, RightLable ? 55 : 0);
}

void TChartSetupProp::Assign(const TChartSetupProp& Source)
{
    if (&Source == this)
        return;
    // Both objects always build seven slots, so Items(i) on the source is not null here.
    for (int i = 0; i < Count(); ++i)
        Items(i)->Assign(*Source.Items(i));
    CloseButton = Source.CloseButton;
    LegendFont = Source.LegendFont;
    PriceFont = Source.PriceFont;
    GoldDeadFont = Source.GoldDeadFont;
    CandleSkip = Source.CandleSkip;
    FirstAdd = Source.FirstAdd;
    LeftLable = Source.LeftLable;
    RightLable = Source.RightLable;
    SeparateWide = Source.SeparateWide;
    Period = Source.Period;
    Step = Source.Step;
    // The setter is used, so the owner chart follows the new margin.
    SetRightMargin(Source.FRightMargin);
    CandleFront = Source.CandleFront;
    VertLineVisible = Source.VertLineVisible;
    HorzLineVisible = Source.HorzLineVisible;
    DateLineVisible = Source.DateLineVisible;
    VertLineStyle = Source.VertLineStyle;
    HorzLineStyle = Source.HorzLineStyle;
    DateLineStyle = Source.DateLineStyle;
    SeparateWidth = Source.SeparateWidth;
    LegendGap = Source.LegendGap;
    BackColor = Source.BackColor;
    VertLineColor = Source.VertLineColor;
    HorzLineColor = Source.HorzLineColor;
    DateLineColor = Source.DateLineColor;
    SeparateColor = Source.SeparateColor;
    FKey = Source.FKey;
    CrossLabelColor = Source.CrossLabelColor;
    CrossLabelFontColor = Source.CrossLabelFontColor;
    CursorType = Source.CursorType;
    SignalSound = Source.SignalSound;
    SignalBuySound = Source.SignalBuySound;
    SignalSellSound = Source.SignalSellSound;
}

void TChartSetupProp::Save(pugi::xml_node aNode) const
{
    WriteInt(aNode, "PERIOD", Period);
    WriteInt(aNode, "STEP", Step);
    WriteText(aNode, "MARKET", Market);
    WriteText(aNode, "CODE", Code);
    WriteText(aNode, "CODENAME", CodeName);
    WriteText(aNode, "SUBCODE", SubCode);
    WriteText(aNode, "GROUPCODE", GroupCode);
    WriteInt(aNode, "RIGHT_MARGIN", FRightMargin);
    WriteBool(aNode, "CANDLE_SKIP", CandleSkip);
    WriteBool(aNode, "CANDLE_FRONT", CandleFront);
    WriteBool(aNode, "FIRST_ADD", FirstAdd);
    WriteBool(aNode, "VERTLINE_VISIBLE", VertLineVisible);
    WriteBool(aNode, "HORZLINE_VISIBLE", HorzLineVisible);
    WriteBool(aNode, "DATELINE_VISIBLE", DateLineVisible);
    WriteInt(aNode, "VERTLINE_STYLE", VertLineStyle);
    WriteInt(aNode, "HORZLINE_STYLE", HorzLineStyle);
    WriteInt(aNode, "DATELINE_STYLE", DateLineStyle);
    WriteInt(aNode, "VERTLINE_COLOR", VertLineColor);
    WriteInt(aNode, "HORZLINE_COLOR", HorzLineColor);
    WriteInt(aNode, "DATELINE_COLOR", DateLineColor);
    WriteInt(aNode, "BACK_COLOR", BackColor);
    WriteBool(aNode, "LEFT_LABLE", LeftLable);
    WriteBool(aNode, "RIGHT_LABLE", RightLable);
    WriteBool(aNode, "ADJUST_STOCK", AdjustStock);
    WriteBool(aNode, "CANDLE_HIGHLOW", CandleHighLow);
    WriteBool(aNode, "SIGNAL_SOUND", SignalSound);
    WriteText(aNode, "SIGNAL_BUY", SignalBuySound);
    WriteText(aNode, "SIGNAL_SELL", SignalSellSound);
    // Alarm attributes are numbered 1..3, while the arrays are indexed 0..2.
    for (int n = 0; n < 3; ++n) {
        const std::string k = std::to_string(n + 1);
        WriteBool(aNode, "ALARM_CHECK" + k, AlarmCheck[static_cast<std::size_t>(n)]);
        WriteText(aNode, "ALARM_TIME" + k, AlarmTime[static_cast<std::size_t>(n)]);
        WriteText(aNode, "ALARM_TITLE" + k, AlarmTitle[static_cast<std::size_t>(n)]);
    }
    WriteBool(aNode, "VISIBLE_LOCK", VisibleLock);
    for (int i = 0; i < Count(); ++i)
        Items(i)->Save(AppendNode(aNode, "PROP" + std::to_string(i)));
}

void TChartSetupProp::Load(pugi::xml_node aNode)
{
    // PERIOD defaults to 1, so a file without it lands on the first slot.
    Period = ReadInt(aNode, "PERIOD", 1);
    Step = ReadInt(aNode, "STEP", 0);
    // A minute (5) or tick (6) chart has bars of at least one minute or
    // tick, whatever the file says.
    if ((Period == 5 || Period == 6) && Step < 1)
        Step = 1;
    Market = ReadAttr(aNode, "MARKET");
    Code = ReadAttr(aNode, "CODE");
    CodeName = ReadAttr(aNode, "CODENAME");
    SubCode = ReadAttr(aNode, "SUBCODE");
    GroupCode = ReadAttr(aNode, "GROUPCODE");
    // A negative stored margin is ignored and the current margin is kept.
    SetRightMargin(ReadInt(aNode, "RIGHT_MARGIN", 0));
    CandleSkip = ReadBool(aNode, "CANDLE_SKIP", true);
    CandleFront = ReadBool(aNode, "CANDLE_FRONT", true);
    FirstAdd = ReadBool(aNode, "FIRST_ADD", true);
    VertLineVisible = ReadBool(aNode, "VERTLINE_VISIBLE", true);
    HorzLineVisible = ReadBool(aNode, "HORZLINE_VISIBLE", true);
    DateLineVisible = ReadBool(aNode, "DATELINE_VISIBLE", true);
    VertLineStyle = ReadInt(aNode, "VERTLINE_STYLE", 0);
    HorzLineStyle = ReadInt(aNode, "HORZLINE_STYLE", 0);
    DateLineStyle = ReadInt(aNode, "DATELINE_STYLE", 0);
    VertLineColor = ReadInt(aNode, "VERTLINE_COLOR", 0);
    HorzLineColor = ReadInt(aNode, "HORZLINE_COLOR", 0);
    DateLineColor = ReadInt(aNode, "DATELINE_COLOR", 0);
    BackColor = ReadInt(aNode, "BACK_COLOR", 0);
    LeftLable = ReadBool(aNode, "LEFT_LABLE", true);
    RightLable = ReadBool(aNode, "RIGHT_LABLE", true);
    AdjustStock = ReadBool(aNode, "ADJUST_STOCK", true);
    CandleHighLow = ReadBool(aNode, "CANDLE_HIGHLOW", true);
    SignalSound = ReadBool(aNode, "SIGNAL_SOUND", false);
    SignalBuySound = ReadAttr(aNode, "SIGNAL_BUY");
    SignalSellSound = ReadAttr(aNode, "SIGNAL_SELL");
    for (int n = 0; n < 3; ++n) {
        const std::string k = std::to_string(n + 1);
        AlarmCheck[static_cast<std::size_t>(n)] = ReadBool(aNode, "ALARM_CHECK" + k, false);
        AlarmTime[static_cast<std::size_t>(n)] = ReadAttr(aNode, "ALARM_TIME" + k);
        AlarmTitle[static_cast<std::size_t>(n)] = ReadAttr(aNode, "ALARM_TITLE" + k);
    }
    VisibleLock = ReadBool(aNode, "VISIBLE_LOCK", false);
    // An empty sound name, whether stored empty or missing, falls back to the default file.
    if (SignalBuySound.empty())
        SignalBuySound = DefaultBuySound;
    if (SignalSellSound.empty())
        SignalSellSound = DefaultSellSound;
    // The key is rebuilt from the loaded fields in SetKey's format, e.g. M, C, 5 and 3 give
    // "M.C.5.3". Changed is not touched here.
    FKey = Market + "." + Code + "." + std::to_string(Period) + "." + std::to_string(Step);
    for (int i = 0; i < Count(); ++i)
        if (pugi::xml_node node = FindNode(aNode, "PROP" + std::to_string(i)))
            Items(i)->Load(node);
    // The loaded look is applied to the owner chart last, once every field is in place.
    UpdateProp();
}
