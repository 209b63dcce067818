// Setup objects: settings, plot definitions with their style defaults, base
// lines, and how they are written to and read from a layout element.
#include <gtest/gtest.h>

#include "UKivSetupObject.h"

namespace {

// One variable as name, kind code and value read as an integer, used to compare a plot's variable
// list in order.
struct VarRow {
    const char* Name;
    int Kind;
    int Value; // integer form of the default
};

// The Name pointers point into the plot's own strings, so the rows are valid only while the plot
// exists and is unchanged.
std::vector<VarRow> varsOf(const TSetupChartPlot& plot)
{
    std::vector<VarRow> rows;
    for (const auto& v : plot.PlotVars)
        rows.push_back({v->Name.c_str(), v->ValueType(), v->AsInteger()});
    return rows;
}

// Checks the count first and then each row by position, so both order and content must match.
void expectVars(const TSetupChartPlot& plot, const std::vector<VarRow>& expected)
{
    const auto got = varsOf(plot);
    ASSERT_EQ(got.size(), expected.size()) << plot.SeriesName();
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_STREQ(got[i].Name, expected[i].Name) << plot.SeriesName() << " #" << i;
        EXPECT_EQ(got[i].Kind, expected[i].Kind) << plot.SeriesName() << " " << expected[i].Name;
        EXPECT_EQ(got[i].Value, expected[i].Value) << plot.SeriesName() << " " << expected[i].Name;
    }
}

// Kind codes as ValueType reports them. The tests below show 11 after SetAsBoolean, 17 for
// Const(14) and 19 for Const(0xFF80FF).
constexpr int I = 3, B = 11, S = 17, U = 19;

// Parses the text and returns its first element; a failed parse is recorded as a test failure, and
// the returned node is then empty.
pugi::xml_node elementOf(pugi::xml_document& doc, const char* xml)
{
    EXPECT_TRUE(doc.load_string(xml));
    return doc.first_child();
}

} // namespace

// Each style starts with ACTIVE, COLOR and TRANSPARENT and then adds its own variables in a fixed
// order. Only COLOR's default changes between styles, and any unknown name, including lower-case
// line, gets just the three shared ones.
TEST(SetupPlot, StyleDefaultsInOrderWithKinds)
{
    const std::vector<VarRow> common = {{"ACTIVE", B, -1}, {"COLOR", I, 0x0000FF}, {"TRANSPARENT", S, 0}};
    // Copies the shared three, puts the style's COLOR default into the second row, and appends the
    // style's own variables.
    auto with = [&](std::vector<VarRow> rest, int color = 0x0000FF) {
        std::vector<VarRow> all = common;
        all[1].Value = color;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    struct Case {
        const char* Style;
        std::vector<VarRow> Vars;
    };
    const std::vector<Case> cases = {
        {"SELLBUY", with({{"COLOR_UP", I, 0x0000FF}, {"COLOR_DOWN", I, 0xFF0000}, {"LABEL_VISIBLE", B, -1}})},
        {"SIGNAL", with({{"COLOR_UP", I, 0x0000FF}, {"COLOR_DOWN", I, 0xFF0000}, {"LABEL_VISIBLE", B, -1}})},
        {"VOLUME", with({{"COLOR_UP", I, 0x0000FF}, {"COLOR_DOWN", I, 0xFF0000}}, 0x008000)},
        {"AREA", with({{"COLOR_UP", I, 0x0000FF}, {"COLOR_DOWN", I, 0xFF0000}}, 0x00FFFF)},
        {"UDAREA", with({{"COLOR_UP", I, 0x0000FF}, {"COLOR_DOWN", I, 0xFF0000}}, 0x00FFFF)},
        {"UPDOWN", with({{"COLOR_UP", I, 0x0000FF}, {"COLOR_DOWN", I, 0xFF0000}}, 0x00FFFF)},
        {"LINE", with({{"LINEWIDTH", S, 1}, {"LINESTYLE", S, 0}, {"COLOR_UP", I, 0x0000FF}, {"COLOR_DOWN", I, 0xFF0000},
                     {"COLOR_CENTER", I, 0x00FFFF}, {"BLINK", B, 0}, {"COLOR_TARGET", I, 0x1FFFFFFF},
                     {"COLOR_INVERT", I, 0x1FFFFFFF}})},
        {"LINEEX", with({{"LINEWIDTH", S, 1}, {"LINESTYLE", S, 0}, {"COLOR_UP", I, 0x0000FF}, {"COLOR_DOWN", I, 0xFF0000},
                       {"COLOR_CENTER", I, 0x00FFFF}})},
        {"CANDLE", with({{"COLOR_UP", I, 0x0000FF}, {"COLOR_DOWN", I, 0xFF0000}, {"EFFECT_COLOR_UP", U, 0xFF80FF},
                       {"EFFECT_COLOR_DOWN", I, 0}, {"EFFECT_TIME", S, 10}, {"EFFECT_KEEP", S, 30}})},
        {"POINT", with({{"LINEWIDTH", S, 1}})},
        {"HIGHLOW", common},
        {"line", common}, // style names are compared exactly
    };
    // SetSeriesName alone builds the variables; the plot needs no list or entry.
    for (const auto& c : cases) {
        TSetupChartPlot plot;
        plot.SetSeriesName(c.Style);
        expectVars(plot, c.Vars);
    }
}

// Setting the style again, even the same one, discards the user's colour and the extra variable
// and rebuilds the five VOLUME defaults.
TEST(SetupPlot, SettingTheStyleAgainResetsEveryVariable)
{
    TSetupChartPlots plots;
    TSetupChartPlot* plot = plots.AddPlot("V", "VOLUME");
    // SetPlotVar matches plot and variable names ignoring case and returns true when it finds the
    // variable to set.
    EXPECT_TRUE(plots.SetPlotVar("V", "color", TSetupValue(0x123456)));
    EXPECT_EQ(plots.GetPlotVarInt("v", "COLOR"), 0x123456);
    plot->PlotVars.AddVar("EXTRA", TSetupValue(1));
    plot->SetSeriesName("VOLUME");
    EXPECT_EQ(plot->PlotVars.Count(), 5);
    EXPECT_EQ(plots.GetPlotVarInt("V", "COLOR"), 0x008000);

    // A variable the plot lacks is not created by SetPlotVar.
    EXPECT_FALSE(plots.SetPlotVar("V", "LINEWIDTH", TSetupValue(3)));
    EXPECT_FALSE(plots.SetPlotVar("missing", "COLOR", TSetupValue(3)));
    EXPECT_EQ(plot->PlotVars.Find("LINEWIDTH"), nullptr);
    // An unknown plot reads as 0.
    EXPECT_EQ(plots.GetPlotVarInt("missing", "COLOR"), 0);
}

// Case folding covers ASCII letters only: D기간 matches d기간, but 가 and 각 remain different names.
TEST(SetupVars, NamesIgnoreAsciiCaseOnlyAndFieldNeverFails)
{
    TSetupChartVars vars;
    TSetupChartVar* period = vars.AddVar("period", TSetupValue(5));
    EXPECT_EQ(vars.AddVar("PERIOD", TSetupValue(9)), period);
    EXPECT_EQ(vars.Count(), 1);
    EXPECT_EQ(period->AsInteger(), 9);

    vars.AddVar("D기간", TSetupValue(3));
    EXPECT_NE(vars.Find("d기간"), nullptr);
    vars.AddVar("가", TSetupValue(1));
    EXPECT_EQ(vars.Find("각"), nullptr);

    // Field returns a writable variable even for an unknown name, but writing to it adds nothing
    // to the list, so the count stays 3.
    TSetupChartVar* scratch = vars.Field("NOPE");
    ASSERT_NE(scratch, nullptr);
    scratch->SetAsInteger(7);
    EXPECT_EQ(vars.Find("NOPE"), nullptr);
    EXPECT_EQ(vars.Count(), 3);
}

TEST(SetupVars, ValueKindsAndConversions)
{
    TSetupChartVar v;
    // A fresh variable has kind code 5 and an empty value.
    EXPECT_EQ(v.ValueType(), 5);
    EXPECT_TRUE(v.Value().IsEmpty());

    // A constant's size chooses its kind: 14 gives 17 and 0xFF80FF gives 19.
    v.SetValue(TSetupValue::Const(14));
    EXPECT_EQ(v.ValueType(), 17);
    v.SetValue(TSetupValue::Const(0xFF80FF));
    EXPECT_EQ(v.ValueType(), 19);
    v.SetValue(TSetupValue(2.5));
    EXPECT_EQ(v.AsInteger(), 2); // nearest, halves to even
    v.SetValue(TSetupValue(3.5));
    EXPECT_EQ(v.AsInteger(), 4);
    EXPECT_TRUE(v.AsBoolean());
    v.SetAsBoolean(false);
    EXPECT_EQ(v.ValueType(), 11);
    v.SetDefaultValue(TSetupValue(true));
    EXPECT_FALSE(v.AsBoolean()); // the default does not touch the value
    v.SetValue(TSetupValue("12"));
    // Text has kind 256; AsInteger parses its digits, and AsDouble of non-numeric text gives 0.
    EXPECT_EQ(v.ValueType(), 256);
    EXPECT_EQ(v.AsInteger(), 12);
    v.SetValue(TSetupValue("abc"));
    EXPECT_EQ(v.AsDouble(), 0.0);

    TSetupChartVar copy;
    // Assign copies name, value with its kind, and default.
    copy.Assign(v);
    EXPECT_EQ(copy.Name, v.Name);
    EXPECT_EQ(copy.ValueType(), 256);
    EXPECT_EQ(copy.DefaultValue(), TSetupValue(true));
}

// SaveXml writes one attribute per variable in order: integers and constants in decimal (0xFF80FF
// is 16744703), doubles in their shortest form up to 15 digits, Booleans as -1 and 0, and text
// unchanged.
TEST(SetupVars, WrittenByKindAndReadBackKeepingTheKind)
{
    TSetupChartVars vars;
    vars.AddVar("I", TSetupValue(-12));
    vars.AddVar("D", TSetupValue(0.5));
    vars.AddVar("D5", TSetupValue(5.0));
    vars.AddVar("THIRD", TSetupValue(1.0 / 3.0));
    vars.AddVar("B", TSetupValue(true));
    vars.AddVar("F", TSetupValue(false));
    vars.AddVar("T", TSetupValue("가나 \"x\""));
    vars.AddVar("SMALL", TSetupValue::Const(14));
    vars.AddVar("BIG", TSetupValue::Const(0xFF80FF));

    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("E");
    vars.SaveXml(node);
    std::vector<std::pair<std::string, std::string>> attrs;
    for (auto a : node.attributes())
        attrs.emplace_back(a.name(), a.value());
    const std::vector<std::pair<std::string, std::string>> expected = {{"I", "-12"}, {"D", "0.5"}, {"D5", "5"},
        {"THIRD", "0.333333333333333"}, {"B", "-1"}, {"F", "0"}, {"T", "가나 \"x\""}, {"SMALL", "14"},
        {"BIG", "16744703"}};
    EXPECT_EQ(attrs, expected);

    TSetupChartVars back;
    back.AddVar("I", TSetupValue(0));
    back.AddVar("D", TSetupValue(0.0));
    back.AddVar("D5", TSetupValue(0.0));
    back.AddVar("THIRD", TSetupValue(0.0));
    back.AddVar("B", TSetupValue(false));
    back.AddVar("F", TSetupValue(true));
    back.AddVar("T", TSetupValue(""));
    back.AddVar("SMALL", TSetupValue::Const(0));
    back.AddVar("BIG", TSetupValue::Const(0));
    // LoadXml parses each attribute according to the kind already registered in back, so these
    // placeholder values decide how the text is read.
    back.LoadXml(node);
    EXPECT_EQ(back.Find("I")->Value(), TSetupValue(-12));
    EXPECT_EQ(back.Find("D")->Value(), TSetupValue(0.5));
    EXPECT_EQ(back.Find("THIRD")->AsDouble(), 0.333333333333333);
    EXPECT_EQ(back.Find("B")->Value(), TSetupValue(true));
    EXPECT_EQ(back.Find("F")->Value(), TSetupValue(false));
    EXPECT_EQ(back.Find("T")->AsString(), "가나 \"x\"");
    // A small constant reads back as the double 14 and keeps its kind.
    EXPECT_EQ(back.Find("SMALL")->Value(), TSetupValue(14.0));
    EXPECT_EQ(back.Find("SMALL")->ValueType(), 17);
    EXPECT_EQ(back.Find("SMALL")->AsInteger(), 14);
    EXPECT_EQ(back.Find("BIG")->AsInteger(), 0xFF80FF);
}

TEST(SetupVars, MissingOrUnreadableAttributesGiveTheKindsDefaults)
{
    pugi::xml_document doc;
    // The attribute names are lower case while the variables use upper case, so this also checks
    // that attribute lookup ignores case.
    pugi::xml_node node = elementOf(doc, R"(<E i="12.5" d="x" b="maybe" n="TRUE" z="0.0"/>)");
    struct Case {
        const char* Name;
        TSetupValue Registered;
        TSetupValue Loaded;
    };
    // Text that cannot be read, or a missing attribute, gives the kind's fallback rather than the
    // registered value: 0 for integers and doubles, true for Booleans, empty text, and 0.0 for a
    // constant. The kind always stays the registered one.
    const std::vector<Case> cases = {
        {"I", TSetupValue(7), TSetupValue(0)},        // integer kind, not an integer
        {"D", TSetupValue(7.5), TSetupValue(0.0)},    // double kind, not a number
        {"B", TSetupValue(false), TSetupValue(true)}, // not a Boolean text: true
        {"N", TSetupValue(false), TSetupValue(true)}, // "TRUE" in any case
        {"Z", TSetupValue(true), TSetupValue(false)}, // a number is true when not 0
        {"MISSINGB", TSetupValue(false), TSetupValue(true)},
        {"MISSINGI", TSetupValue(7), TSetupValue(0)},
        {"MISSINGT", TSetupValue("abc"), TSetupValue("")},
        {"MISSINGS", TSetupValue::Const(14), TSetupValue(0.0)},
    };
    for (const auto& c : cases) {
        TSetupChartVar v;
        v.Name = c.Name;
        v.SetValue(c.Registered);
        v.LoadXml(node);
        EXPECT_EQ(v.Value(), c.Loaded) << c.Name;
        EXPECT_EQ(v.ValueType(), c.Registered.Kind()) << c.Name;
    }
}

TEST(SetupPlot, LegendAndDrawPriceAttributes)
{
    TSetupChartPlot plot;
    plot.Name = "MA1";
    plot.SetSeriesName("POINT");
    plot.LegendType = TLegendType{ltStrategy, ltColorValue};
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("PLOT0");
    // SaveXml writes the five legend flags, then DRAWPRICE, then the style's variables in order.
    plot.SaveXml(node);
    std::string names;
    for (auto a : node.attributes())
        names += std::string(a.name()) + "=" + a.value() + " ";
    EXPECT_EQ(names, "LTSTRATEGY=-1 LTTITLE=0 LTMODE=0 LTVALUE=0 LTCOLORVALUE=-1 DRAWPRICE=0 ACTIVE=-1 COLOR=255 "
                     "TRANSPARENT=0 LINEWIDTH=1 ");

    // Missing or unreadable legend attributes keep the member; DRAWPRICE
    // missing reads true.
    pugi::xml_document doc2;
    // lttitle=0 clears ltTitle and LTMODE=-1 sets ltMode, while the unreadable LTVALUE leaves
    // ltValue as it was.
    pugi::xml_node in = elementOf(doc2, R"(<P lttitle="0" LTMODE="-1" LTVALUE="x"/>)");
    TSetupChartPlot back;
    back.LegendType = TLegendType{ltTitle, ltValue};
    back.LoadXml(in);
    EXPECT_EQ(back.LegendType, (TLegendType{ltMode, ltValue}));
    EXPECT_TRUE(back.DrawPrice);

    TSetupChartPlot copy;
    copy.DrawPrice = false;
    back.Period = 3;
    // Assign copies Period along with the plot.
    copy.Assign(back);
    EXPECT_EQ(copy.Period, 3);
    EXPECT_FALSE(copy.DrawPrice); // not copied
}

TEST(SetupBaseLine, AttributesAndTheFirstOfTwoEqualNames)
{
    TSetupChartBaseLines lines;
    // Base lines with the same name are both kept, because AddBaseLine appends instead of
    // returning the existing line.
    TSetupChartBaseLine* a = lines.AddBaseLine(70, "과매수");
    a->Color = 0x0000FF;
    a->Style = 2;
    a->Width = 1;
    a->ValueVisible = true;
    a->Blink = true;
    TSetupChartBaseLine* b = lines.AddBaseLine(30, "과매수"); // same name, appended
    EXPECT_EQ(lines.Count(), 2);
    // A new base line's UserValue is the value it was added with.
    EXPECT_EQ(b->UserValue, 30);

    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("E");
    lines.SaveXml(node);
    std::string text;
    for (auto at : node.attributes())
        text += std::string(at.name()) + "=" + at.value() + " ";
    // Each line's five attributes are written in turn, so the names repeat. The second line was
    // never styled, so it is hidden and its colour, style and width are 0.
    EXPECT_EQ(text, "과매수_BASE_VISIBLE=-1 과매수_BASE_VALUE=70 과매수_BASE_COLOR=255 과매수_BASE_STYLE=2 "
                    "과매수_BASE_WIDTH=1 과매수_BASE_VISIBLE=0 과매수_BASE_VALUE=30 과매수_BASE_COLOR=0 "
                    "과매수_BASE_STYLE=0 과매수_BASE_WIDTH=0 ");

    TSetupChartBaseLines back;
    back.AddBaseLine(1, "과매수")->UserValue = 5;
    back.AddBaseLine(2, "과매수");
    back.LoadXml(node);
    // LoadXml reads the first attribute of each name, so both lines take the first line's values.
    for (const auto& l : back) {
        EXPECT_EQ(l->Value(), 70);
        EXPECT_EQ(l->Color, 0x0000FF);
        EXPECT_TRUE(l->ValueVisible);
    }
    // UserValue is not among the saved attributes, so Load leaves it alone.
    EXPECT_EQ(back.Items(0)->UserValue, 5); // not loaded

    pugi::xml_document empty;
    pugi::xml_node none = empty.append_child("E");
    TSetupChartBaseLine missing;
    missing.Name = "X";
    missing.SetValue(9);
    // With no attributes at all, visibility reads true and the value reads 0, not the 9 set
    // before.
    missing.LoadXml(none);
    EXPECT_TRUE(missing.ValueVisible);
    EXPECT_EQ(missing.Value(), 0);

    TSetupChartBaseLine copy;
    copy.Assign(*a);
    // Assign copies the style but not Blink.
    EXPECT_FALSE(copy.Blink);
    EXPECT_EQ(copy.Style, 2);
}
