/*
 * Implements the typed values and the parts of a catalogue entry declared in the header.
 * TSetupValue stores an integer, a double or text, chosen by its kind code, and converts between
 * them without failing. Each setting keeps the kind of its last assigned value and uses it to
 * choose the XML writer and reader for that value. A plot's style name selects a fixed set of
 * default style variables, which replace the plot's variables whenever the name is set. Each
 * collection's Assign empties the target and copies every item of the source, in order.
 */
#include "UKivSetupObject.h"

#include <cmath>
#include <cstdint>

using namespace kivxml;

// ---------------------------------------------------------------- TSetupValue

namespace {

// Kinds that hold a floating value: single, double, currency, date.
bool isFloatKind(int kind)
{
    // Kind 5 has its own constructor; in this code kinds 4, 6 and 7 only arise through OfKind.
    return kind == 4 || kind == TSetupValue::vtDouble || kind == 6 || kind == 7;
}

} // namespace

TSetupValue TSetupValue::Const(long long v)
{
    TSetupValue r;
    // Examples: 200 gives 17, 300 gives 19, -100 gives 16, -200 gives 2 and -40000 gives 3; the
    // number itself is kept whole in FInt.
    if (v >= 0)
        r.FKind = v <= 255 ? vtByte : vtLongWord;
    else
        r.FKind = v >= -128 ? vtShortInt : v >= -32768 ? vtSmallInt : vtInteger;
    r.FInt = v;
    return r;
}

TSetupValue TSetupValue::OfKind(int kind, double v)
{
    switch (kind) {
    case vtEmpty:
        return TSetupValue();
    case vtDouble:
        return TSetupValue(v);
    case vtBoolean:
        return TSetupValue(v != 0);
    case vtString:
        // The text kind stores the number's text, so OfKind(256, 1.5) holds FloatToText(1.5).
        return TSetupValue(FloatToText(v));
    default: {
        TSetupValue r;
        r.FKind = kind;
        // Kinds 4, 6 and 7 keep v unrounded. Any other code, known or not, stores v rounded by
        // nearbyint, which sends halves to even under the default rounding mode: OfKind(17, 2.5)
        // holds 2.
        if (isFloatKind(kind))
            r.FDouble = v;
        else
            r.FInt = static_cast<long long>(std::nearbyint(v));
        return r;
    }
    }
}

int TSetupValue::AsInteger() const
{
    if (isFloatKind(FKind)) {
        // NaN, infinities and values beyond the 32-bit range read 0 instead of being converted.
        if (!std::isfinite(FDouble) || std::fabs(FDouble) > 2147483647.0)
            return 0;
        return static_cast<int>(std::nearbyint(FDouble));
    }
    switch (FKind) {
    case vtEmpty:
        return 0;
    case vtString: {
        // Text is tried as an integer first, then as a float within the 32-bit range rounded to
        // nearest; anything else reads 0.
        if (const auto i = TextToInt(FText))
            return static_cast<int>(static_cast<std::int32_t>(*i));
        if (const auto d = TextToFloat(FText); d && std::fabs(*d) <= 2147483647.0)
            return static_cast<int>(std::nearbyint(*d));
        return 0;
    }
    default:
        // Integer kinds hold a long long, so the result is narrowed to 32 bits here.
        return static_cast<int>(static_cast<std::int32_t>(FInt));
    }
}

double TSetupValue::AsDouble() const
{
    if (isFloatKind(FKind))
        return FDouble;
    switch (FKind) {
    case vtEmpty:
        return 0;
    case vtString:
        // Text that TextToFloat cannot parse reads 0.
        return TextToFloat(FText).value_or(0);
    default:
        return static_cast<double>(FInt);
    }
}

bool TSetupValue::AsBoolean() const
{
    if (isFloatKind(FKind))
        return FDouble != 0;
    switch (FKind) {
    case vtEmpty:
        return false;
    case vtString:
        // Text that TextToBool cannot parse reads false.
        return TextToBool(FText).value_or(false);
    default:
        return FInt != 0;
    }
}

std::string TSetupValue::AsString() const
{
    if (isFloatKind(FKind))
        return FloatToText(FDouble);
    switch (FKind) {
    case vtEmpty:
        return {};
    case vtBoolean:
        // True is stored as -1, and any nonzero integer under this kind prints as "True".
        return FInt != 0 ? "True" : "False";
    case vtString:
        return FText;
    default:
        return std::to_string(FInt);
    }
}

bool TSetupValue::operator==(const TSetupValue& other) const
{
    // Values of different kinds are never equal, even when they read the same: TSetupValue(1) has
    // kind 3 and Const(1) has kind 17.
    if (FKind != other.FKind)
        return false;
    if (isFloatKind(FKind))
        return FDouble == other.FDouble;
    switch (FKind) {
    case vtEmpty:
        return true;
    case vtString:
        return FText == other.FText;
    default:
        return FInt == other.FInt;
    }
}

// ---------------------------------------------------------- TSetupChartObject

void TSetupChartObject::LoadXml(pugi::xml_node) {}
void TSetupChartObject::SaveXml(pugi::xml_node) const {}

// ------------------------------------------------------------- TSetupChartVar

void TSetupChartVar::SetValue(const TSetupValue& v)
{
    FValue = v;
    // The stored kind follows every assignment, so SaveXml and LoadXml use the kind of the last
    // value set.
    FValueType = v.Kind();
}

void TSetupChartVar::Assign(const TSetupChartVar& Source)
{
    Name = Source.Name;
    FValueType = Source.FValueType;
    FValue = Source.FValue;
    FDefaultValue = Source.FDefaultValue;
}

void TSetupChartVar::SaveXml(pugi::xml_node aNode) const
{
    // Only kinds 3, 11 and 256 have their own writers. Every other kind, including 2, 16, 17 and
    // 19 from Const, is written as a float.
    switch (FValueType) {
    case TSetupValue::vtInteger:
        WriteInt(aNode, Name, FValue.AsInteger());
        break;
    case TSetupValue::vtBoolean:
        WriteBool(aNode, Name, FValue.AsBoolean());
        break;
    case TSetupValue::vtString:
        WriteText(aNode, Name, FValue.AsString());
        break;
    default:
        WriteFloat(aNode, Name, FValue.AsDouble());
        break;
    }
}

void TSetupChartVar::LoadXml(pugi::xml_node aNode)
{
    // The value is replaced; the kind under which it is written stays.
    switch (FValueType) {
    // Missing Booleans read true and missing numbers read 0. A kind-17 setting therefore comes
    // back holding a kind-5 value.
    case TSetupValue::vtInteger:
        FValue = TSetupValue(ReadInt(aNode, Name, 0));
        break;
    case TSetupValue::vtBoolean:
        FValue = TSetupValue(ReadBool(aNode, Name, true));
        break;
    case TSetupValue::vtString:
        FValue = TSetupValue(ReadAttr(aNode, Name));
        break;
    default:
        FValue = TSetupValue(ReadFloat(aNode, Name, 0));
        break;
    }
}

// ------------------------------------------------------------ TSetupChartVars

TSetupChartVar* TSetupChartVars::AddVar(std::string_view Name, const TSetupValue& Value)
{
    // Names are compared with ASCII case ignored, so an existing setting keeps its original
    // spelling.
    TSetupChartVar* var = Find(Name);
    if (var == nullptr) {
        var = Add();
        var->Name = std::string(Name);
    }
    var->SetValue(Value);
    return var;
}

TSetupChartVar* TSetupChartVars::Field(std::string_view Name)
{
    if (TSetupChartVar* var = Find(Name))
        return var;
    // Callers can write through the result without a null check. Every missing name of this
    // collection returns the same scratch setting, so a write to it is seen by the next miss.
    return &FScratch;
}

void TSetupChartVars::Assign(const TSetupChartVars& Source)
{
    // Without this check Clear would empty the source before it is copied.
    if (&Source == this)
        return;
    Clear();
    for (const auto& src : Source)
        Add()->Assign(*src);
}

// ------------------------------------------------------------ TSetupChartPlot

namespace {

constexpr int kRed = 0x0000FF;
constexpr int kBlue = 0xFF0000;
constexpr int kGreen = 0x008000;
constexpr int kYellow = 0x00FFFF;
constexpr int kNoColor = 0x1FFFFFFF;

} // namespace

void TSetupChartPlot::SetSeriesName(std::string_view Value)
{
    FSeriesName = std::string(Value);
    // Clearing first drops every variable the previous style or a registration added, so anything
    // set before this call has to be added again.
    PlotVars.Clear();
    auto I = [](int v) { return TSetupValue(v); };
    auto S = [](long long v) { return TSetupValue::Const(v); };
    auto B = [](bool v) { return TSetupValue(v); };
    // Every style starts with these three. An unknown style name (compared with exact case) ends
    // with only these three.
    PlotVars.AddVar("ACTIVE", B(true));
    PlotVars.AddVar("COLOR", I(kRed));
    PlotVars.AddVar("TRANSPARENT", S(0));
    const std::string& n = FSeriesName;
    if (n == "SELLBUY" || n == "SIGNAL") {
        PlotVars.AddVar("COLOR_UP", I(kRed));
        PlotVars.AddVar("COLOR_DOWN", I(kBlue));
        PlotVars.AddVar("LABEL_VISIBLE", B(true));
    } else if (n == "VOLUME") {
        PlotVars.AddVar("COLOR_UP", I(kRed));
        // AddVar finds the COLOR added above and replaces its value in place, so the order stays
        // ACTIVE, COLOR, TRANSPARENT, COLOR_UP, COLOR_DOWN; the area styles below do the same.
        PlotVars.AddVar("COLOR", I(kGreen));
        PlotVars.AddVar("COLOR_DOWN", I(kBlue));
    } else if (n == "AREA" || n == "UDAREA" || n == "UPDOWN") {
        PlotVars.AddVar("COLOR_UP", I(kRed));
        PlotVars.AddVar("COLOR", I(kYellow));
        PlotVars.AddVar("COLOR_DOWN", I(kBlue));
    } else if (n == "LINE" || n == "LINEEX") {
        PlotVars.AddVar("LINEWIDTH", S(1));
        PlotVars.AddVar("LINESTYLE", S(0));
        PlotVars.AddVar("COLOR_UP", I(kRed));
        PlotVars.AddVar("COLOR_DOWN", I(kBlue));
        PlotVars.AddVar("COLOR_CENTER", I(kYellow));
        // LINEEX shares the other line defaults but not these three.
        if (n == "LINE") {
            PlotVars.AddVar("BLINK", B(false));
            PlotVars.AddVar("COLOR_TARGET", I(kNoColor));
            PlotVars.AddVar("COLOR_INVERT", I(kNoColor));
        }
    } else if (n == "CANDLE") {
        PlotVars.AddVar("COLOR_UP", I(kRed));
        PlotVars.AddVar("COLOR_DOWN", I(kBlue));
        PlotVars.AddVar("EFFECT_COLOR_UP", S(0xFF80FF));
        PlotVars.AddVar("EFFECT_COLOR_DOWN", I(0));
        PlotVars.AddVar("EFFECT_TIME", S(10));
        PlotVars.AddVar("EFFECT_KEEP", S(30));
    } else if (n == "POINT") {
        PlotVars.AddVar("LINEWIDTH", S(1));
    }
}

void TSetupChartPlot::Assign(const TSetupChartPlot& Source)
{
    if (&Source == this)
        return;
    Name = Source.Name;
    FSeriesName = Source.FSeriesName;
    Period = Source.Period;
    LegendType = Source.LegendType;
    PlotVars.Assign(Source.PlotVars);
    LiveOnly = Source.LiveOnly;
}

void TSetupChartPlot::SaveXml(pugi::xml_node aNode) const
{
    WriteBool(aNode, "LTSTRATEGY", LegendType.Has(ltStrategy));
    WriteBool(aNode, "LTTITLE", LegendType.Has(ltTitle));
    WriteBool(aNode, "LTMODE", LegendType.Has(ltMode));
    WriteBool(aNode, "LTVALUE", LegendType.Has(ltValue));
    WriteBool(aNode, "LTCOLORVALUE", LegendType.Has(ltColorValue));
    WriteBool(aNode, "DRAWPRICE", DrawPrice);
    PlotVars.SaveXml(aNode);
}

void TSetupChartPlot::LoadXml(pugi::xml_node aNode)
{
    static constexpr struct {
        const char* Attr;
        TLegendKind Kind;
    } kLegend[] = {{"LTSTRATEGY", ltStrategy}, {"LTTITLE", ltTitle}, {"LTMODE", ltMode},
        {"LTVALUE", ltValue}, {"LTCOLORVALUE", ltColorValue}};
    // A flag changes only when its attribute parses as a Boolean; a missing or unreadable
    // attribute leaves the current flag.
    for (const auto& l : kLegend)
        if (const auto on = TextToBool(ReadAttr(aNode, l.Attr)))
            LegendType.Set(l.Kind, *on);
    // A missing DRAWPRICE reads true.
    DrawPrice = ReadBool(aNode, "DRAWPRICE", true);
    PlotVars.LoadXml(aNode);
}

// ----------------------------------------------------------- TSetupChartPlots

TSetupChartPlot* TSetupChartPlots::AddPlot(std::string_view Name, std::string_view SeriesName)
{
    TSetupChartPlot* plot = Add();
    plot->Name = std::string(Name);
    // The style defaults are built before Period is set, and the style name is stored exactly as
    // given.
    plot->SetSeriesName(SeriesName);
    plot->Period = 1;
    return plot;
}

int TSetupChartPlots::GetPlotVarInt(std::string_view Name, std::string_view VarName) const
{
    const TSetupChartPlot* plot = Find(Name);
    if (plot == nullptr)
        return 0;
    const TSetupChartVar* var = plot->PlotVars.Find(VarName);
    // Returns 0 for a missing plot or variable as well as for a stored 0.
    return var ? var->AsInteger() : 0;
}

bool TSetupChartPlots::SetPlotVar(std::string_view Name, std::string_view VarName, const TSetupValue& Value)
{
    TSetupChartPlot* plot = Find(Name);
    if (plot == nullptr)
        return false;
    // Nothing is created: an unknown plot or variable gives false.
    TSetupChartVar* var = plot->PlotVars.Find(VarName);
    if (var == nullptr)
        return false;
    var->SetValue(Value);
    return true;
}

void TSetupChartPlots::Assign(const TSetupChartPlots& Source)
{
    if (&Source == this)
        return;
    Clear();
    for (const auto& src : Source)
        Add()->Assign(*src);
}

// -------------------------------------------------------- TSetupChartBaseLine

void TSetupChartBaseLine::Assign(const TSetupChartBaseLine& Source)
{
    Name = Source.Name;
    FValue = Source.FValue;
    Color = Source.Color;
    InvertColor = Source.InvertColor;
    Width = Source.Width;
    Style = Source.Style;
    UserValue = Source.UserValue;
    ValueVisible = Source.ValueVisible;
}

void TSetupChartBaseLine::SaveXml(pugi::xml_node aNode) const
{
    // Attribute names are prefixed with the line's name so several base lines can share one
    // element. Two lines with the same name write the same attributes.
    WriteBool(aNode, Name + "_BASE_VISIBLE", ValueVisible);
    WriteFloat(aNode, Name + "_BASE_VALUE", FValue);
    WriteInt(aNode, Name + "_BASE_COLOR", Color);
    WriteInt(aNode, Name + "_BASE_STYLE", Style);
    WriteInt(aNode, Name + "_BASE_WIDTH", Width);
}

void TSetupChartBaseLine::LoadXml(pugi::xml_node aNode)
{
    // A missing visibility reads true, and the other missing values read 0.
    ValueVisible = ReadBool(aNode, Name + "_BASE_VISIBLE", true);
    FValue = ReadFloat(aNode, Name + "_BASE_VALUE", 0);
    Color = ReadInt(aNode, Name + "_BASE_COLOR", 0);
    Style = ReadInt(aNode, Name + "_BASE_STYLE", 0);
    Width = ReadInt(aNode, Name + "_BASE_WIDTH", 0);
}

// ------------------------------------------------------- TSetupChartBaseLines

TSetupChartBaseLine* TSetupChartBaseLines::AddBaseLine(double Value, std::string_view Name)
{
    TSetupChartBaseLine* line = Add();
    line->Name = std::string(Name);
    // SetValue makes the user value equal to the level.
    line->SetValue(Value);
    return line;
}

void TSetupChartBaseLines::Assign(const TSetupChartBaseLines& Source)
{
    if (&Source == this)
        return;
    Clear();
    for (const auto& src : Source)
        Add()->Assign(*src);
}
