// Catalogue entries: modes, parameters, copies, the list that owns them, and
// an entry's element in a layout file.
#include <gtest/gtest.h>

#include "UKivSetupItem.h"
#include "UKivXmlUtil.h"

namespace {

// A class that registers one entry of every kind of content.
void sampleRegClass(TSetupChartItem& Item)
{
    // The mode names carry stray spaces on purpose: SetMode trims them into the legend, so
    // RoundTripOfEveryKindOfParameter expects the loaded legend of mode 1 without its leading
    // space.
    Item.Section = "추세 지표";
    Item.Strategy = "SAMPLE";
    Item.ChartType = ctChart;
    Item.BandType = csChart;
    Item.AddMode("일반  ", "보통");
    Item.AddMode(" 경보", "깜박");
}

// Registers one parameter of each value form (constant, double, Boolean, integer and text), names
// that need XML escaping, one base line and two plots. The last parameter exists only when the
// entry's Period is positive, and its value records that period, so tests can see which Period the
// registration ran under.
void sampleRegSetup(TSetupChartItem& Item)
{
    Item.AddVar("PERIOD", TSetupValue::Const(12));
    Item.AddVar("RATE", TSetupValue(0.25));
    Item.AddVar("UD", TSetupValue(false));
    Item.AddVar("COLOR", TSetupValue(0x00FF00));
    Item.AddVar("TEXT", TSetupValue("가 나"));
    // Non-ASCII names and one with a space check how variable names become XML attribute names;
    // SaveWritesTheEntryInOrder expects the space written as _x0020_.
    Item.AddVar("D기간", TSetupValue::Const(300));
    Item.AddVar("일중 순매매", TSetupValue(true));
    Item.AddBase("과열", 80, 0x0000FF, 1, 2, true);
    // AddPlot returns the plot, so its legend flags are set straight on it; Save writes them on
    // the PLOT0 child as LT attributes.
    Item.AddPlot("LINE1", "LINE", 1)->LegendType = TLegendType{ltStrategy, ltMode};
    Item.AddPlot("VOL", "VOLUME", 1);
    // The list sets Period before this runs, as FindRegistryDeleteAndCopies shows with BY_PERIOD
    // equal to 3 and 6, while a list of period 0 leaves BY_PERIOD out entirely.
    if (Item.Period > 0)
        Item.AddVar("BY_PERIOD", TSetupValue(Item.Period));
}

// Class record for TSetupChartItems::Add, built from a class name, the two registration functions
// above and two null pointers.
const TFunctionClassInfo kSample{"TSampleFunction", &sampleRegClass, &sampleRegSetup, nullptr, nullptr};

// Joins each attribute as name=value plus a space, in document order, so one string comparison
// checks both which attributes exist and their order.
std::string attributesOf(pugi::xml_node node)
{
    std::string s;
    for (auto a : node.attributes())
        s += std::string(a.name()) + "=" + a.value() + " ";
    return s;
}

} // namespace

// Modes are zero-based indexes into the added list. AddMode returns the new count and sets the
// legend only for the first mode, untrimmed; SetMode with an index outside 0..count-1 falls back
// to 0.
TEST(SetupItem, ModesAndLegend)
{
    TSetupChartItem item;
    EXPECT_EQ(item.Mode(), 0);
    item.SetMode(3); // no modes: mode 0, legend untouched
    EXPECT_EQ(item.Mode(), 0);
    EXPECT_EQ(item.Legend, "");

    EXPECT_EQ(item.AddMode("일반  ", "m0"), 1);
    EXPECT_EQ(item.Legend, "일반  "); // as stored
    EXPECT_EQ(item.AddMode(" 경보 ", "m1"), 2);
    EXPECT_EQ(item.Legend, "일반  ");
    item.SetMode(1);
    EXPECT_EQ(item.Legend, "경보"); // trimmed
    // With two modes, 2 is one past the last index, so the mode falls back to 0, and this time the
    // legend is the trimmed name of mode 0.
    item.SetMode(2);
    EXPECT_EQ(item.Mode(), 0);
    EXPECT_EQ(item.Legend, "일반");
    item.SetMode(-1);
    EXPECT_EQ(item.Mode(), 0);
}

// Variables, plots and base lines are looked up by name ignoring case, and adding a name that
// already exists returns the existing object instead of creating a second one.
TEST(SetupItem, ParametersPlotsAndBaseLinesByName)
{
    TSetupChartItem item;
    TSetupChartVar* p = item.AddVar("PERIOD", TSetupValue::Const(5));
    // Re-adding under a different case returns the same variable and replaces its value with the
    // double, which turns its kind code into 5, while the default stays the first registration's
    // constant.
    EXPECT_EQ(item.AddVar("period", TSetupValue(2.5)), p);
    EXPECT_EQ(p->ValueType(), 5);
    EXPECT_EQ(p->DefaultValue(), TSetupValue::Const(5)); // default kept
    EXPECT_EQ(item.GetVar("PERIOD"), TSetupValue(2.5));
    // An unknown name reads as integer 0, and SetVar on it returns null without adding a variable,
    // as the count of 1 shows.
    EXPECT_EQ(item.GetVar("NONE"), TSetupValue(0));
    EXPECT_EQ(item.SetVar("NONE", TSetupValue(1)), nullptr);
    EXPECT_EQ(item.Vars.Count(), 1);
    EXPECT_EQ(item.SetVar("Period", TSetupValue(9)), p);

    TSetupChartPlot* plot = item.AddPlot("P", "LINE", 2);
    EXPECT_EQ(plot->Period, 2);
    // A repeated plot name returns the first plot and keeps its series, so the VOLUME style asked
    // for here is ignored.
    EXPECT_EQ(item.AddPlot("P", "VOLUME", 1), plot);
    EXPECT_EQ(plot->SeriesName(), "LINE");

    // The expectations below read AddBase's numbers as value, colour, width and style, followed by
    // a visibility flag; the value also seeds UserValue.
    TSetupChartBaseLine* line = item.AddBase("B", 1, 2, 3, 4, true);
    // The repeat with other numbers returns the first line and changes none of its fields.
    EXPECT_EQ(item.AddBase("B", 9, 9, 9, 9, false), line);
    EXPECT_EQ(line->Value(), 1);
    EXPECT_EQ(line->UserValue, 1);
    EXPECT_EQ(line->Color, 2);
    EXPECT_EQ(line->Width, 3);
    EXPECT_EQ(line->Style, 4);
}

TEST(SetupItem, DespSectionAndDespSetup)
{
    TSetupChartItems list(nullptr, ctChart, 1);
    for (int i = 0; i < 4; ++i)
        list.Add("가격 지표", "MA");
    // Four entries of one strategy in a period-1 list: the fourth sits at position 3, so its
    // description joins strategy, period and position as MA_1_3.
    EXPECT_EQ(list.Items(3)->DespSection(), "MA_1_3");

    TSetupChartItems band(nullptr, ctChart, 5);
    band.SetBandIndex(2);
    TSetupChartItem* inBand = band.Add("x", "MA");
    // Once a band index is set, BAND replaces the strategy, so period 5, band index 2 and position
    // 0 give BAND5_2_0.
    EXPECT_EQ(inBand->DespSection(), "BAND5_2_0");

    TSetupChartItem alone;
    alone.Strategy = "RSI";
    // An entry that belongs to no list is described by its strategy and a single number.
    EXPECT_EQ(alone.DespSection(), "RSI_0");

    alone.AddVar("A", TSetupValue::Const(12));
    alone.AddVar("B", TSetupValue::Const(26));
    alone.AddVar("C", TSetupValue(9));
    // DespSetup joins the current values with commas in registration order; constants and integers
    // appear as plain digits.
    EXPECT_EQ(alone.DespSetup(), "12,26,9");
    TSetupChartItem texts;
    texts.AddVar("ON", TSetupValue(true));
    texts.AddVar("RATE", TSetupValue(0.5));
    texts.AddVar("NAME", TSetupValue("가나"));
    // Booleans are written as True, the double 0.5 as 0.5, and text unchanged.
    EXPECT_EQ(texts.DespSetup(), "True,0.5,가나");
}

// Add with a class record sets the list's period, a band index of -1 and the class pointer on the
// entry before running its registration functions.
TEST(SetupItems, FindRegistryDeleteAndCopies)
{
    TSetupChartItems list(nullptr, ctChart, 3);
    TSetupChartItem* a = list.Add(&kSample);
    TSetupChartItem* b = list.Add(&kSample);
    EXPECT_EQ(a->Period, 3);
    EXPECT_EQ(a->BandIndex, -1);
    EXPECT_EQ(a->FuncClass, &kSample);
    EXPECT_EQ(a->GetVar("BY_PERIOD"), TSetupValue(3)); // registration saw the final period
    // The second argument counts matching entries: -1 and 0 both give the first, 1 gives the
    // second, and 2 goes past the two there are.
    EXPECT_EQ(list.Find("SAMPLE", -1), a);
    EXPECT_EQ(list.Find("SAMPLE", 0), a);
    EXPECT_EQ(list.Find("SAMPLE", 1), b);
    EXPECT_EQ(list.Find("SAMPLE", 2), nullptr);
    EXPECT_EQ(list.Find("sample"), nullptr); // strategies are exact
    EXPECT_EQ(b->Pos(), 1);

    TSetupChartItems master(nullptr, ctChart, 0);
    master.Add(&kSample);
    TSetupChartItems again(nullptr, ctChart, 6);
    // Registry rebuilds each master entry from its class under this list's period of 6, so the
    // copy gains BY_PERIOD=6, while the master, with period 0, never got that variable.
    again.Registry(master);
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(again.Items(0)->GetVar("BY_PERIOD"), TSetupValue(6));
    EXPECT_EQ(master.Items(0)->Vars.Find("BY_PERIOD"), nullptr);

    // Freeing an entry takes it out of its list.
    delete a;
    // Deleting the first entry shifts b from position 1 down to 0.
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(b->Pos(), 0);
    TSetupChartItem stranger;
    // Deleting an entry that the list does not hold leaves the count unchanged.
    list.Delete(&stranger);
    EXPECT_EQ(list.Count(), 1);
    list.Delete(b);
    EXPECT_EQ(list.Count(), 0);
    // Items with an index out of range returns null.
    EXPECT_EQ(list.Items(0), nullptr);
}

// When a signal is copied into a list, it moves from the chart band to the candle band, takes the
// list's period, and keeps its trade setup, mode, legend and tag.
TEST(SetupItems, CopiesTakeTradeSettingsOnlyForSignalsAndSignalsGoOnThePricePane)
{
    TSetupChartItem signal;
    signal.ChartType = ctSignal;
    signal.BandType = csChart;
    signal.Strategy = "매직";
    signal.TradeSetup.EntryQty = 7;
    signal.Tag = 4;
    signal.AddMode("1", "m");
    signal.AddMode("2", "m");
    signal.SetMode(1);

    TSetupChartItems band(nullptr, ctSignal, 5);
    band.SetBandIndex(2);
    TSetupChartItem* copy = band.Add(signal);
    EXPECT_EQ(copy->BandType, csCandle);
    EXPECT_EQ(copy->Period, 5);
    EXPECT_EQ(copy->TradeSetup.EntryQty, 7);
    EXPECT_EQ(copy->Mode(), 1);
    EXPECT_EQ(copy->Legend, "2");
    EXPECT_EQ(copy->Tag, 4);

    TSetupChartItem indicator;
    indicator.ChartType = ctChart;
    indicator.TradeSetup.EntryQty = 7;
    indicator.Step = 3;
    TSetupChartItem target;
    // After copying from a non-signal entry, the target shows EntryQty 1 and Step 0, not the
    // source's 7 and 3.
    target.Assign(indicator);
    EXPECT_EQ(target.TradeSetup.EntryQty, 1);
    EXPECT_EQ(target.Step, 0);

    TSetupChartItems list(nullptr, ctChart, 1);
    list.Add(&kSample);
    TSetupChartItems copyList(nullptr, ctChart, 2);
    // Assign between lists copies each entry under the target's period of 2, keeping its class and
    // its number of variables.
    copyList.Assign(list);
    ASSERT_EQ(copyList.Count(), 1);
    EXPECT_EQ(copyList.Items(0)->Period, 2);
    EXPECT_EQ(copyList.Items(0)->Vars.Count(), list.Items(0)->Vars.Count());
    EXPECT_EQ(copyList.Items(0)->FuncClass, &kSample);
}

// Save writes ACTIVE, MODE and TAG first, then the variables in registration order, then the five
// _BASE_ attributes of each base line, and then one PLOTn child per plot.
TEST(SetupItemXml, SaveWritesTheEntryInOrder)
{
    TSetupChartItems list(nullptr, ctChart, 1);
    TSetupChartItem* item = list.Add(&kSample);
    item->Tag = 3;
    item->SetMode(1);
    pugi::xml_document doc;
    // NewDocument creates the root element that later lookups find as root; the entry is a child
    // of it.
    pugi::xml_node node = kivxml::NewDocument(doc).append_child("E");
    item->Save(node);
    // BY_PERIOD is 1 because the list's period is 1. Booleans are written as -1 and 0, colours in
    // decimal (0x00FF00 is 65280, 0x0000FF is 255), and the space in the name becomes _x0020_.
    EXPECT_EQ(attributesOf(node),
        "ACTIVE=0 MODE=1 TAG=3 PERIOD=12 RATE=0.25 UD=0 COLOR=65280 TEXT=가 나 D기간=300 "
        "일중_x0020_순매매=-1 BY_PERIOD=1 과열_BASE_VISIBLE=-1 과열_BASE_VALUE=80 과열_BASE_COLOR=255 "
        "과열_BASE_STYLE=2 과열_BASE_WIDTH=1 ");
    pugi::xml_node plot0 = node.child("PLOT0");
    ASSERT_TRUE(plot0);
    // Each plot becomes a child named PLOT plus its index, and its first attribute is the series
    // name.
    EXPECT_EQ(std::string(plot0.first_attribute().name()), "SERIES");
    EXPECT_EQ(std::string(plot0.first_attribute().value()), "LINE");
    EXPECT_EQ(std::string(plot0.next_sibling().name()), "PLOT1");
    EXPECT_EQ(std::string(plot0.next_sibling().attribute("SERIES").value()), "VOLUME");

    // The text parses back as XML.
    pugi::xml_document reparsed;
    // DocumentText serialises the whole document, so a successful parse shows that names and
    // values were escaped correctly.
    EXPECT_TRUE(reparsed.load_string(kivxml::DocumentText(doc).c_str()));
}

// Every kind of value, including text with XML special characters and the double 1/7, is saved,
// turned into text, parsed, loaded into a freshly registered entry, and then saved again so the
// two texts can be compared.
TEST(SetupItemXml, RoundTripOfEveryKindOfParameter)
{
    TSetupChartItems list(nullptr, ctChart, 1);
    TSetupChartItem* item = list.Add(&kSample);
    item->Active = true;
    item->SetMode(1);
    item->Tag = 42;
    item->SetVar("PERIOD", TSetupValue::Const(20));
    item->SetVar("RATE", TSetupValue(1.0 / 7.0));
    item->SetVar("UD", TSetupValue(true));
    item->SetVar("COLOR", TSetupValue(0xABCDEF));
    item->SetVar("TEXT", TSetupValue("<&\"'> 한글"));
    item->SetVar("D기간", TSetupValue::Const(600));
    item->SetVar("일중 순매매", TSetupValue(false));
    item->Bases.Items(0)->SetValue(75.5);
    item->Bases.Items(0)->ValueVisible = false;
    item->Plots.Items(0)->LegendType = TLegendType{ltValue};
    item->Plots.SetPlotVar("LINE1", "LINEWIDTH", TSetupValue::Const(3));
    item->Plots.SetPlotVar("VOL", "COLOR_UP", TSetupValue(0x112233));

    pugi::xml_document doc;
    pugi::xml_node root = kivxml::NewDocument(doc);
    item->Save(root.append_child("ENTRY"));
    const std::string text = kivxml::DocumentText(doc);

    pugi::xml_document in;
    ASSERT_TRUE(in.load_string(text.c_str()));
    TSetupChartItems other(nullptr, ctChart, 1);
    TSetupChartItem* back = other.Add(&kSample);
    // FindNode is given lower-case names for elements written in upper case, so element lookup
    // ignores case.
    back->Load(kivxml::FindNode(in.child("root"), "entry"));

    EXPECT_TRUE(back->Active);
    EXPECT_EQ(back->Mode(), 1);
    EXPECT_EQ(back->Legend, "경보");
    EXPECT_EQ(back->Tag, 42);
    for (const auto& v : item->Vars) {
        const TSetupChartVar* b = back->Vars.Find(v->Name);
        ASSERT_NE(b, nullptr) << v->Name;
        // Variables are compared by string form and kind code, so a value must keep both through
        // the text round trip.
        EXPECT_EQ(b->AsString(), v->AsString()) << v->Name;
        EXPECT_EQ(b->ValueType(), v->ValueType()) << v->Name;
    }
    EXPECT_EQ(back->Bases.Items(0)->Value(), 75.5);
    EXPECT_FALSE(back->Bases.Items(0)->ValueVisible);
    EXPECT_EQ(back->Plots.Items(0)->LegendType, TLegendType{ltValue});
    EXPECT_EQ(back->Plots.GetPlotVarInt("LINE1", "LINEWIDTH"), 3);
    EXPECT_EQ(back->Plots.GetPlotVarInt("VOL", "COLOR_UP"), 0x112233);

    // Saving the loaded entry gives the same text.
    pugi::xml_document doc2;
    back->Save(kivxml::NewDocument(doc2).append_child("ENTRY"));
    // Identical text shows that Load restored every field Save writes.
    EXPECT_EQ(kivxml::DocumentText(doc2), text);
}

TEST(SetupItemXml, LookupRules)
{
    // Attribute and element names ignore case, the first attribute of a name
    // wins, a missing Boolean reads true, a mode out of range reads 0, other
    // attributes create nothing, and a plot stored with another style takes
    // that style's variables.
    pugi::xml_document doc;
    // Tag and tag differ only in case and period repeats, so the first of each gives Tag 8 and
    // PERIOD 33. PLOT1 is nested inside a wrap element, and NEW matches no variable.
    ASSERT_TRUE(doc.load_string(R"(<root><x><E mode="5" Tag="8" tag="9" period="33" period="44" NEW="1">
        <wrap><plot1 series="LINE" linewidth="4"/></wrap>
        <PLOT0 SERIES="AREA" COLOR_UP="16" LTSTRATEGY="0"/>
      </E></x></root>)"));
    TSetupChartItems list(nullptr, ctChart, 1);
    TSetupChartItem* item = list.Add(&kSample);
    // Active starts false, so the true seen after Load can only come from the missing ACTIVE
    // attribute.
    item->Active = false;
    // Kept to show that the unknown NEW attribute adds no variable.
    const int varCount = item->Vars.Count();
    item->Load(kivxml::FindNode(doc.child("root"), "e"));
    EXPECT_TRUE(item->Active);
    EXPECT_EQ(item->Mode(), 0);
    EXPECT_EQ(item->Tag, 8);
    // The constant PERIOD reads back as the double 33.0.
    EXPECT_EQ(item->GetVar("PERIOD"), TSetupValue(33.0));
    EXPECT_EQ(item->Vars.Count(), varCount);
    EXPECT_TRUE(item->GetVar("UD").AsBoolean()); // missing Boolean: true
    EXPECT_EQ(item->GetVar("TEXT"), TSetupValue("")); // missing text: empty
    EXPECT_EQ(item->Plots.Items(0)->SeriesName(), "AREA");
    // LINE1 was stored as AREA, so it now has AREA's variables, and COLOR, absent from PLOT0,
    // reads 0 rather than the style default.
    EXPECT_EQ(item->Plots.GetPlotVarInt("LINE1", "COLOR"), 0); // stored style, missing attribute
    EXPECT_TRUE(item->Plots.Items(0)->PlotVars.Find("ACTIVE")->AsBoolean());
    EXPECT_EQ(item->Plots.GetPlotVarInt("LINE1", "COLOR_UP"), 16);
    // LINEWIDTH belongs to the LINE style, not AREA, so rebuilding the plot removed it.
    EXPECT_EQ(item->Plots.Items(0)->PlotVars.Find("LINEWIDTH"), nullptr);
    // LTSTRATEGY=0 clears that flag, and ltMode, set at registration, stays because PLOT0 has no
    // LTMODE.
    EXPECT_FALSE(item->Plots.Items(0)->LegendType.Has(ltStrategy));
    EXPECT_TRUE(item->Plots.Items(0)->LegendType.Has(ltMode));
    // PLOT1 sits deeper in the subtree and is still found.
    EXPECT_EQ(item->Plots.Items(1)->SeriesName(), "LINE");
    // VOL is the second plot, so the nested plot1 gives it series LINE and a LINEWIDTH of 4.
    EXPECT_EQ(item->Plots.GetPlotVarInt("VOL", "LINEWIDTH"), 4);
}

// EncodeName writes each character that is not allowed in an XML name as _x, four hex digits and
// _. This covers a leading digit and an underscore that would otherwise start an escape, while
// non-ASCII letters pass through; DecodeName reverses it.
TEST(XmlNames, InvalidCharactersAreEscapedAndDecoded)
{
    struct Case {
        const char* Name;
        const char* Written;
    };
    const Case cases[] = {
        {"PERIOD", "PERIOD"},
        {"D기간", "D기간"},
        {"일중 순매매", "일중_x0020_순매매"},
        {"추세이탈(손등형)", "추세이탈_x0028_손등형_x0029_"},
        {"20TT", "_x0032_0TT"},
        {"Turn&Cross", "Turn_x0026_Cross"},
        {"MACD+RSI", "MACD_x002B_RSI"},
        {"A_x0041_", "A_x005F_x0041_"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kivxml::EncodeName(c.Name), c.Written) << c.Name;
        EXPECT_EQ(kivxml::DecodeName(c.Written), c.Name) << c.Name;
    }
    pugi::xml_document doc;
    pugi::xml_node root = kivxml::NewDocument(doc);
    // AppendNode and WriteInt encode the plain names they are given, and FindNode and ReadInt
    // accept plain names, so callers never handle the escaped form.
    pugi::xml_node e = kivxml::AppendNode(root, "추세이탈(손등형)");
    kivxml::WriteInt(e, "일중 순매매", 5);
    pugi::xml_document in;
    ASSERT_TRUE(in.load_string(kivxml::DocumentText(doc).c_str()));
    pugi::xml_node found = kivxml::FindNode(in, "추세이탈(손등형)");
    ASSERT_TRUE(found);
    EXPECT_EQ(kivxml::DecodeName(found.name()), "추세이탈(손등형)");
    EXPECT_EQ(kivxml::ReadInt(found, "일중 순매매", 0), 5);
}

TEST(XmlText, NumbersAndBooleans)
{
    // FloatToText keeps up to 15 significant digits, drops a trailing fraction of zero, and writes
    // large exponents with an upper-case E and no sign or padding.
    EXPECT_EQ(kivxml::FloatToText(5), "5");
    EXPECT_EQ(kivxml::FloatToText(0.5), "0.5");
    EXPECT_EQ(kivxml::FloatToText(-1234.25), "-1234.25");
    EXPECT_EQ(kivxml::FloatToText(1e20), "1E20");
    EXPECT_EQ(kivxml::FloatToText(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(kivxml::FloatToText(123456789012345678.0), "1.23456789012346E17");
    // TextToBool accepts -1, 0 and any number (true when not 0), plus True and False in any case;
    // any other text, including empty, gives nullopt.
    EXPECT_EQ(kivxml::TextToBool("-1"), true);
    EXPECT_EQ(kivxml::TextToBool("0"), false);
    EXPECT_EQ(kivxml::TextToBool("True"), true);
    EXPECT_EQ(kivxml::TextToBool("FALSE"), false);
    EXPECT_EQ(kivxml::TextToBool("2.5"), true);
    EXPECT_EQ(kivxml::TextToBool("yes"), std::nullopt);
    EXPECT_EQ(kivxml::TextToBool(""), std::nullopt);
    // TextToInt rejects a fraction instead of truncating it, and TextToFloat rejects nan.
    EXPECT_EQ(kivxml::TextToInt("33.5"), std::nullopt);
    EXPECT_EQ(kivxml::TextToInt("-42"), -42);
    EXPECT_EQ(kivxml::TextToFloat("1e3"), 1000.0);
    EXPECT_EQ(kivxml::TextToFloat("nan"), std::nullopt);
}

TEST(SetupItemXml, VariablesRegisteredBeyondTheStyleSurviveWhenTheStyleIsUnchanged)
{
    // A style without defaults of its own (DARVAS) whose registration adds
    // colours: saved and loaded, the colours stay the user's.
    auto regSetup = [](TSetupChartItem& Item) {
        TSetupChartPlot* p = Item.AddPlot("BOX", "DARVAS", 1);
        p->PlotVars.AddVar("COLOR_UP", TSetupValue(0xB3B3FF));
    };
    // The unary plus turns the captureless lambda into a plain function pointer, which is what the
    // class record holds.
    static void (*const reg)(TSetupChartItem&) = +regSetup;
    // Only a setup-registration function is given; the class-registration slot is null.
    const TFunctionClassInfo cls{"TBox", nullptr, reg, nullptr, nullptr};
    TSetupChartItems list(nullptr, ctChart, 1);
    TSetupChartItem* item = list.Add(&cls);
    item->Plots.SetPlotVar("BOX", "COLOR_UP", TSetupValue(0x123456));
    pugi::xml_document doc;
    item->Save(doc.append_child("E"));

    // A second entry of the same class starts again from the registered colour, so the user's
    // colour can only come from Load.
    TSetupChartItem* back = list.Add(&cls);
    back->Load(doc.child("E"));
    EXPECT_EQ(back->Plots.GetPlotVarInt("BOX", "COLOR_UP"), 0x123456);

    // Stored under another style, the plot takes that style's variables.
    doc.child("E").child("PLOT0").attribute("SERIES").set_value("POINT");
    TSetupChartItem* other = list.Add(&cls);
    other->Load(doc.child("E"));
    EXPECT_EQ(other->Plots.Items(0)->SeriesName(), "POINT");
    EXPECT_EQ(other->Plots.Items(0)->PlotVars.Find("COLOR_UP"), nullptr);
    EXPECT_NE(other->Plots.Items(0)->PlotVars.Find("LINEWIDTH"), nullptr);
}
