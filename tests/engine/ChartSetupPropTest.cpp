// Chart settings, bands and the layout text of one chart cell.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "UKivChartSetup.h"
#include "UKivChartSetupBand.h"
#include "UKivChartSetupProp.h"
#include "UKivXmlUtil.h"
#include "test_env.h"

namespace {

// Checks how one chart cell's settings (TChartSetupProp), their per-period items and bands write
// to and read from XML, against a golden file and against hand-written documents. FakeChart
// records as text each call the settings make on their owner, and FakePane records the extents a
// band passes to its pane, so no real chart is needed. fillGoldenCell builds the cell that must
// write exactly the golden file, and cellText writes a cell under a "Chart0X0" node of a new
// document. Entries are only found in the catalogue after SetSetup or SetSetupGroup; a band
// without a group loads its extents alone. Further tests cover damaged counts, deep nesting, band
// layout, renumbering and Assign.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The golden layout file, located under the source tree through KIV_SOURCE_DIR.
const std::string kFixture = std::string(KIV_SOURCE_DIR) + "/tests/engine/data/chart_cell.xml";

// Records what the settings ask of their chart.
struct FakeChart : TChartSetupPropOwner {
    std::vector<std::string> Calls;
    void SetRightMargin(int p) override { Calls.push_back("margin " + std::to_string(p)); }
    // The pen style is written as its int value and the flag as 1 or 0, as in "grid <style>
    // 8388736 1".
    void SetTimeGrid(Qt::PenStyle s, int c, bool v) override
    {
        Calls.push_back("grid " + std::to_string(int(s)) + " " + std::to_string(c) + " " + std::to_string(v));
    }
    void SetBackColor(int c) override { Calls.push_back("back " + std::to_string(c)); }
    void SetSideMargins(int l, int r) override
    {
        Calls.push_back("sides " + std::to_string(l) + " " + std::to_string(r));
    }
    void ChangeView(int t, int v) override { Calls.push_back("view " + std::to_string(t) + " " + std::to_string(v)); }
};

// Stands in for a band's pane: Start and End stay -1 until the band sets them, and Inverted feeds
// IsInverted.
struct FakePane : TChartSetupBandPane {
    double Start = -1, End = -1;
    bool Inverted = false;
    void SetVertStart(double v) override { Start = v; }
    void SetVertEnd(double v) override { End = v; }
    bool IsInverted() const override { return Inverted; }
};

TSetupChartItem* catalogueEntry(TKivChartSetup& setup, int period, TChartType type, const char* strategy)
{
    // Looks up the catalogue group of the period; a missing name reports a failure and returns
    // null.
    TSetupChartItem* e = setup.GetSetupGroup(period)->Find(type, strategy);
    EXPECT_NE(e, nullptr) << strategy;
    return e;
}

// The cell of the golden layout file.
void fillGoldenCell(TKivChartSetup& setup, TChartSetupProp& prop)
{
    prop.SetSetup(&setup);
    // The key is parsed into market, code, period and step; the load test reads these parts back.
    prop.SetKey("1.005930.1.0");
    prop.CodeName = "삼성전자";
    prop.GroupCode = "G1";
    prop.SetRightMargin(30);
    prop.CandleFront = true;
    prop.RightLable = false;
    prop.SignalSound = true;
    prop.SignalBuySound = "매수신호.wav";
    prop.SignalSellSound = "매도신호.wav";
    // Alarm slots 0 and 2 are set; slot 1 keeps its defaults.
    prop.AlarmCheck[0] = true;
    prop.AlarmTime[0] = "090000";
    prop.AlarmTitle[0] = "장 시작";
    prop.AlarmTime[2] = "150000";

    TChartSetupPropItem* day = prop.GetProp(1);
    day->MaxCount = 500;
    day->SetViewCount(120);
    TChartSetupBands& bands = day->SetupBands();
    // Add(false) appends a band at the bottom; Add(true) inserts one at the top and renumbers the
    // rest.
    TChartSetupBand* price = bands.Add(false);
    // Adds a copy of the catalogue entry and returns the copy, which is then changed.
    TSetupChartItem* candle = price->Add(*catalogueEntry(setup, 1, ctChart, "가격"));
    candle->Active = true;
    candle->SetMode(1);
    TSetupChartItem* ma = price->Add(*catalogueEntry(setup, 1, ctChart, "MA"));
    ma->Active = true;
    ma->SetMode(2);
    ma->Tag = 7;
    ma->SetVar("PERIOD", TSetupValue::Const(60));
    ma->SetVar("TC", TSetupValue(true));
    ma->SetVar("TP_CHECK", TSetupValue::Const(1));
    ma->Plots.SetPlotVar("MA1", "COLOR", TSetupValue(12345));
    price->Add(*catalogueEntry(setup, 1, ctSignal, "매직"))->Active = true;
    TSetupChartItem* volume = bands.Add(false)->Add(*catalogueEntry(setup, 1, ctChart, "거래량"));
    volume->Active = true;
    volume->SetMode(3);
    TSetupChartItem* macd = bands.Add(false)->Add(*catalogueEntry(setup, 1, ctChart, "MACD"));
    macd->Active = true;
    macd->SetVar("단기", TSetupValue::Const(10));
    macd->Bases.Items(0)->ValueVisible = true;
    // CandlePos and VolumePos are band indexes. ResetSize with three bands and the candle in band
    // 0 lays them out as 0-60, 60-80 and 80-100.
    bands.CandlePos = 0;
    bands.VolumePos = 1;
    bands.ResetSize();
    day->CandleMA().Items(0)->Active = true;
    day->CandleMA().Items(1)->Active = true;
    day->CandleMA().Items(1)->SetVar("PERIOD", TSetupValue::Const(20));
    day->VolumeMA().Items(0)->Active = true;
    day->VolumeMA().Items(0)->SetVar("PERIOD", TSetupValue::Const(5));

    // The period-5 item gets its own single band, so a second PROP element is written.
    TChartSetupBands& minute = prop.GetProp(5)->SetupBands();
    minute.Add(false)->Add(*catalogueEntry(setup, 5, ctChart, "가격"))->Active = true;
    minute.CandlePos = 0;
    minute.ResetSize();
}

std::string cellText(const TChartSetupProp& prop)
{
    pugi::xml_document doc;
    prop.Save(kivxml::AppendNode(kivxml::NewDocument(doc), "Chart0X0"));
    return kivxml::DocumentText(doc);
}

} // namespace

TEST(ChartCellLayout, WrittenTextEqualsTheGoldenFile)
{
    TKivChartSetup setup;
    TChartSetupProp prop;
    fillGoldenCell(setup, prop);
    const std::string golden = readFile(kFixture);
    ASSERT_FALSE(golden.empty());
    const std::string written = cellText(prop);
    // On a mismatch the written text is saved beside the test output for comparison; the EXPECT
    // still fails.
    if (written != golden) {
        std::ofstream(kivtest::outputDir() / "chart_cell.written.xml") << written;
    }
    EXPECT_EQ(written, golden);
}

TEST(ChartCellLayout, TheGoldenFileLoadsBackIntoTheObjects)
{
    TKivChartSetup setup;
    FakeChart chart;
    // Built with an owner, so the calls made while loading are recorded.
    TChartSetupProp prop(&chart);
    prop.SetSetup(&setup);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(kFixture.c_str()));
    // Saved as "Chart0X0" and found as "chart0x0": the node search ignores case, as "CELL" and
    // "bands" rely on below.
    prop.Load(kivxml::FindNode(doc, "chart0x0"));

    EXPECT_EQ(prop.Key(), "1.005930.1.0");
    EXPECT_EQ(prop.Market, "1");
    EXPECT_EQ(prop.Code, "005930");
    EXPECT_EQ(prop.CodeName, "삼성전자");
    EXPECT_EQ(prop.GroupCode, "G1");
    EXPECT_EQ(prop.RightMargin(), 30);
    EXPECT_FALSE(prop.RightLable);
    EXPECT_TRUE(prop.AlarmCheck[0]);
    EXPECT_EQ(prop.AlarmTitle[0], "장 시작");
    EXPECT_EQ(prop.AlarmTime[2], "150000");
    EXPECT_EQ(prop.MaxCount(), 500);
    EXPECT_EQ(prop.ViewCount(), 120);

    const TChartSetupBands& bands = *prop.CurrentBands();
    ASSERT_EQ(bands.Count(), 3);
    EXPECT_EQ(bands.CandlePos, 0);
    EXPECT_EQ(bands.VolumePos, 1);
    const TChartSetupBand* price = bands.Items(0);
    EXPECT_EQ(price->VertEnd(), 60);
    ASSERT_EQ(price->ChartSetup().Count(), 2);
    const TSetupChartItem* ma = price->ChartSetup().Items(1);
    EXPECT_EQ(ma->Strategy, "MA");
    EXPECT_EQ(ma->Mode(), 2);
    EXPECT_EQ(ma->Tag, 7);
    EXPECT_EQ(ma->GetVar("PERIOD").AsInteger(), 60);
    // Band index, period and owning band are set by loading, not read from the entry's own
    // attributes.
    EXPECT_EQ(ma->BandIndex, 0);
    EXPECT_EQ(ma->Period, 1);
    EXPECT_EQ(ma->SetupBand, price);
    EXPECT_EQ(ma->Plots.GetPlotVarInt("MA1", "COLOR"), 12345);
    // The function class comes from the catalogue entry of the same strategy.
    EXPECT_EQ(ma->FuncClass, setup.GetSetupGroup(1)->Find(ctChart, "MA")->FuncClass);
    ASSERT_EQ(price->SignalSetup().Count(), 1);
    EXPECT_EQ(price->SignalSetup().Items(0)->ChartType, ctSignal);
    const TSetupChartItem* macd = bands.Items(2)->ChartSetup().Items(0);
    EXPECT_EQ(macd->BandIndex, 2);
    EXPECT_EQ(macd->GetVar("단기").AsInteger(), 10);
    EXPECT_TRUE(macd->Bases.Items(0)->ValueVisible);
    EXPECT_EQ(prop.GetProp(1)->CandleMA().Items(1)->GetVar("PERIOD").AsInteger(), 20);
    EXPECT_EQ(prop.GetProp(1)->VolumeMA().Items(0)->GetVar("PERIOD").AsInteger(), 5);
    EXPECT_EQ(prop.GetProp(5)->SetupBands().Count(), 1);

    // The settings were applied to the chart after loading.
    ASSERT_GE(chart.Calls.size(), 4u);
    const std::vector<std::string> last(chart.Calls.end() - 4, chart.Calls.end());
    EXPECT_EQ(last, (std::vector<std::string>{"margin 30", "grid " + std::to_string(int(Qt::DotLine)) + " 8388736 1",
                        "back 16777215", "sides 55 0"}));

    // Saving what was loaded gives the file again.
    EXPECT_EQ(cellText(prop), readFile(kFixture));
}

TEST(ChartCellLayout, AnElementWithoutAttributesLoadsTheDefaults)
{
    TChartSetupProp prop;
    pugi::xml_document doc;
    // An element with no attributes and no children.
    ASSERT_TRUE(doc.load_string("<root><C/></root>"));
    prop.Load(doc.child("root").child("C"));
    EXPECT_EQ(prop.Period, 1);
    EXPECT_EQ(prop.Step, 0);
    EXPECT_EQ(prop.RightMargin(), 0);
    EXPECT_EQ(prop.BackColor, 0);
    EXPECT_EQ(prop.VertLineColor, 0);
    EXPECT_EQ(prop.HorzLineColor, 0);
    EXPECT_EQ(prop.DateLineColor, 0);
    EXPECT_EQ(prop.HorzLineStyle, 0);
    EXPECT_TRUE(prop.LeftLable && prop.RightLable && prop.CandleFront && prop.FirstAdd && prop.CandleSkip);
    EXPECT_TRUE(prop.VertLineVisible && prop.HorzLineVisible && prop.DateLineVisible);
    EXPECT_TRUE(prop.AdjustStock && prop.CandleHighLow);
    EXPECT_FALSE(prop.SignalSound || prop.VisibleLock || prop.AlarmCheck[0] || prop.AlarmCheck[2]);
    EXPECT_EQ(prop.SignalBuySound, "매수신호.wav");
    EXPECT_EQ(prop.SignalSellSound, "매도신호.wav");
    // No market or code, period 1 and step 0.
    EXPECT_EQ(prop.Key(), "..1.0");
    // Missing PROP elements leave the periods as they were.
    EXPECT_EQ(prop.GetProp(1)->MaxCount, 800);
    EXPECT_EQ(prop.GetProp(1)->ViewCount(), 200);
    EXPECT_EQ(prop.GetProp(1)->CandleMA().Count(), 20);
    // Fonts, separator, crosshair settings, cursor type and legend gap keep
    // their construction values.
    EXPECT_EQ(prop.SeparateWidth, 2);
    EXPECT_EQ(prop.LegendGap, 4);
    EXPECT_EQ(prop.SeparateColor, 0xAFAFAF);
    EXPECT_EQ(prop.CrossLabelColor, 0x00FFFF);
}

TEST(ChartCellLayout, UnknownEntriesMissingElementsAndOddValues)
{
    TKivChartSetup setup;
    TChartSetupProp prop;
    prop.SetSetup(&setup);
    // PROP elements count from 0 for period 1, so PROP1 would hold period 2.
    prop.GetProp(2)->MaxCount = 321; // PROP1 missing below: stays
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<root><cell Period="1" period="3" RIGHT_MARGIN="-5" unknown="x">
      <prop0 max_cnt="7"><bands BAND_CNT="4">
        <BAND0 VERT_START="33.5" VERT_END="50" CHART_CNT="1" SIGNAL_CNT="0">
          <CHART0 SECTION="가격 지표" STRATEGY="없는지표"/></BAND0>
        <BAND2 VERT_START="50" VERT_END="100" CHART_CNT="3" SIGNAL_CNT="1">
          <CHART0 SECTION="" STRATEGY="MA"/>
          <CHART1 SECTION="x" STRATEGY="거래량" MODE="9"/>
          <CHART5 SECTION="x" STRATEGY="MACD"/>
          <SIGNAL0 SECTION="s" STRATEGY="매직"/></BAND2>
        <BAND3 VERT_START="20" CHART_CNT="1"><CHART0 SECTION="추세 지표" STRATEGY="MACD" ACTIVE="0"/></BAND3>
        <BAND9 CHART_CNT="1"><CHART0 SECTION="x" STRATEGY="MACD"/></BAND9>
        <VOLUMEMA CNT="2"><VMA1_1_1 PERIOD="9" ACTIVE="-1"/></VOLUMEMA>
      </bands></prop0></cell></root>)"));
    prop.Load(kivxml::FindNode(doc, "CELL"));
    EXPECT_EQ(prop.Period, 1); // the first attribute of a name wins
    EXPECT_EQ(prop.RightMargin(), 20); // a negative margin is ignored
    const TChartSetupPropItem* day = prop.GetProp(1);
    // prop0 holds period 1, so its max_cnt of 7 lands in GetProp(1).
    EXPECT_EQ(day->MaxCount, 7);
    EXPECT_EQ(day->ViewCount(), 0); // stored as read, no minimum
    EXPECT_EQ(prop.GetProp(2)->MaxCount, 321);

    // BAND0 keeps no entry and is dropped; BAND2 and BAND3 become bands 0 and
    // 1, laid out again; BAND9 lies beyond BAND_CNT.
    const TChartSetupBands& bands = day->SetupBands();
    ASSERT_EQ(bands.Count(), 2);
    const TChartSetupBand* first = bands.Items(0);
    EXPECT_EQ(first->BandIndex(), 0);
    ASSERT_EQ(first->ChartSetup().Count(), 1); // empty section skipped, CHART5 beyond the count
    EXPECT_EQ(first->ChartSetup().Items(0)->Strategy, "거래량");
    EXPECT_EQ(first->ChartSetup().Items(0)->Mode(), 0);
    EXPECT_EQ(first->ChartSetup().Items(0)->Section, "거래량 지표"); // from the catalogue
    EXPECT_EQ(first->SignalSetup().Count(), 1);
    EXPECT_EQ(bands.Items(1)->BandIndex(), 1);
    EXPECT_EQ(bands.Items(1)->ChartSetup().Items(0)->BandIndex, 1);
    EXPECT_FALSE(bands.Items(1)->ChartSetup().Items(0)->Active);
    // No "가격" entry survives, so CandlePos is -1, while the "거래량" entry sits in band 0.
    EXPECT_EQ(bands.CandlePos, -1);
    EXPECT_EQ(bands.VolumePos, 0);
    // Re-laid out like two bands without a candle band: 0-50 and 50-100.
    EXPECT_EQ(first->VertStart(), 0);
    EXPECT_EQ(first->VertEnd(), 50);
    EXPECT_EQ(bands.Items(1)->VertEnd(), 100);

    // The volume averages read back into the volume list only.
    EXPECT_EQ(day->VolumeMA().Items(1)->GetVar("PERIOD").AsInteger(), 9);
    EXPECT_TRUE(day->VolumeMA().Items(1)->Active);
    EXPECT_EQ(day->CandleMA().Items(1)->GetVar("PERIOD").AsInteger(), 5);
}

TEST(ChartSetupBands, LoadedPositionsAreBandIndexes)
{
    // A band holding only signals lies above the price and volume bands.
    TKivChartSetup setup;
    TChartSetupBands bands;
    bands.SetSetupGroup(setup.GetSetupGroup(1));
    bands.CandlePos = 5; // stale values never survive a load
    bands.VolumePos = 7;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<BANDS BAND_CNT="3">
        <BAND0 VERT_START="0" VERT_END="20" SIGNAL_CNT="1"><SIGNAL0 SECTION="s" STRATEGY="매직"/></BAND0>
        <BAND1 VERT_START="20" VERT_END="80" CHART_CNT="2"><CHART0 SECTION="s" STRATEGY="CCI"/>
          <CHART1 SECTION="s" STRATEGY="가격"/></BAND1>
        <BAND2 VERT_START="80" VERT_END="99.5" CHART_CNT="1"><CHART0 SECTION="s" STRATEGY="거래량"/></BAND2>
      </BANDS>)"));
    bands.Load(doc.child("BANDS"));
    // Recomputed from the loaded entries: "가격" is in band 1 and "거래량" in band 2.
    EXPECT_EQ(bands.CandlePos, 1);
    EXPECT_EQ(bands.VolumePos, 2);
    EXPECT_EQ(bands.Items(1)->VertStart(), 20); // nothing dropped: extents as stored
    EXPECT_EQ(bands.Items(2)->VertEnd(), 0);    // not an integer

    // A band without catalogue group loads its extent only.
    TChartSetupBands loose;
    // The band has no catalogue group, so its CHART entries cannot be looked up and are skipped.
    loose.Add(false)->Load(doc.child("BANDS").child("BAND1"));
    EXPECT_EQ(loose.Items(0)->VertEnd(), 80);
    EXPECT_EQ(loose.Items(0)->ChartSetup().Count(), 0);
}

// Counts in a damaged file far beyond the elements it holds: each element
// there loads as with a fitting count, at once (a lookup per counted index
// took minutes for a count of two billion).
TEST(ChartSetupBands, CountsFarBeyondTheStoredElementsLoadWhatIsThere)
{
    TKivChartSetup setup;
    TChartSetupBands bands;
    bands.SetSetupGroup(setup.GetSetupGroup(1));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<BANDS BAND_CNT="2147483647">
        <BAND03 CHART_CNT="1"><CHART0 SECTION="s" STRATEGY="CCI"/></BAND03>
        <band4 VERT_START="10" CHART_CNT="2000000000" SIGNAL_CNT="99999999">
          <CHART9 SECTION="s" STRATEGY="MACD"/><CHART1 SECTION="s" STRATEGY="거래량"/>
          <SIGNAL5 SECTION="s" STRATEGY="매직"/></band4>
        <BAND0 CHART_CNT="1"><CHART0 SECTION="s" STRATEGY="가격"/></BAND0>
        <BAND4 CHART_CNT="1"><CHART0 SECTION="s" STRATEGY="CCI"/></BAND4>
      </BANDS>)"));
    bands.Load(doc.child("BANDS"));
    // BAND03 is no index; BAND0 and the first element named BAND4 load, in
    // the order of their indexes; the entries of a band in theirs.
    ASSERT_EQ(bands.Count(), 2);
    EXPECT_EQ(bands.Items(0)->ChartSetup().Items(0)->Strategy, "가격");
    const TChartSetupBand* fourth = bands.Items(1);
    EXPECT_EQ(fourth->VertStart(), 10);
    ASSERT_EQ(fourth->ChartSetup().Count(), 2);
    EXPECT_EQ(fourth->ChartSetup().Items(0)->Strategy, "거래량");
    EXPECT_EQ(fourth->ChartSetup().Items(1)->Strategy, "MACD");
    ASSERT_EQ(fourth->SignalSetup().Count(), 1);
    EXPECT_EQ(fourth->SignalSetup().Items(0)->Strategy, "매직");
}

// A file nested deeper than a thread's stack could follow element by element.
TEST(ChartCellLayout, ElementsNestedDeeplyAreFoundWithoutRecursion)
{
    std::string text;
    // 200000 nested elements, with BANDS at the bottom.
    constexpr int Depth = 200000;
    for (int i = 0; i < Depth; ++i)
        text += "<a>";
    text += "<BANDS BAND_CNT=\"1\"/>";
    for (int i = 0; i < Depth; ++i)
        text += "</a>";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    // Found by a name that differs only in case; BAND0, absent here, is not found.
    const pugi::xml_node found = kivxml::FindNode(doc, "bands");
    ASSERT_TRUE(found);
    EXPECT_EQ(kivxml::ReadInt(found, "BAND_CNT", 0), 1);
    EXPECT_FALSE(kivxml::FindNode(doc, "BAND0"));
}

TEST(ChartSetupBands, ResetSizeLaysOutBandsTopToBottom)
{
    // Number of bands, the candle band's index (-1 for none) and the expected start and end of
    // each band.
    struct Case {
        int Bands;
        int CandlePos;
        std::vector<std::pair<double, double>> Extents;
    };
    // Without a candle band the shares are equal, 33, 33 and 34 for three bands. A candle band
    // takes three shares of the rest: with five bands and the candle at 2, the bands span 14, 14,
    // 42, 14 and 16.
    const std::vector<Case> cases = {
        {3, 0, {{0, 60}, {60, 80}, {80, 100}}},
        {4, -1, {{0, 25}, {25, 50}, {50, 75}, {75, 100}}},
        {5, 2, {{0, 14}, {14, 28}, {28, 70}, {70, 84}, {84, 100}}},
        {1, 0, {{0, 100}}},
        {3, -1, {{0, 33}, {33, 66}, {66, 100}}},
    };
    for (const auto& c : cases) {
        TChartSetupBands bands;
        std::vector<FakePane> panes(static_cast<std::size_t>(c.Bands));
        for (int i = 0; i < c.Bands; ++i)
            bands.Add(false)->ChartItem = &panes[static_cast<std::size_t>(i)];
        bands.CandlePos = c.CandlePos;
        bands.ResetSize();
        for (int i = 0; i < c.Bands; ++i) {
            const auto& want = c.Extents[static_cast<std::size_t>(i)];
            EXPECT_EQ(bands.Items(i)->VertStart(), want.first) << c.Bands << " bands, #" << i;
            EXPECT_EQ(bands.Items(i)->VertEnd(), want.second) << c.Bands << " bands, #" << i;
            EXPECT_EQ(panes[static_cast<std::size_t>(i)].End, want.second); // the shown pane follows
        }
    }
    // Laying out no bands must leave the list empty.
    TChartSetupBands none;
    none.ResetSize();
    EXPECT_EQ(none.Count(), 0);
}

TEST(ChartSetupBands, AddFindDeleteAndRenumbering)
{
    TKivChartSetup setup;
    TChartSetupBands bands;
    bands.SetPeriod(1);
    bands.SetSetupGroup(setup.GetSetupGroup(1));
    TChartSetupBand* price = bands.Add(false);
    TSetupChartItem* candle = price->Add(*setup.GetSetupGroup(1)->Find(ctChart, "가격"));
    ASSERT_NE(candle, nullptr);
    bands.CandlePos = 0;
    bands.VolumePos = -1;

    // Inserting at the top renumbers the price band and its entry to 1 and moves CandlePos from 0
    // to 1; VolumePos stays -1.
    TChartSetupBand* top = bands.Add(true);
    EXPECT_EQ(top->BandIndex(), 0);
    EXPECT_EQ(price->BandIndex(), 1);
    EXPECT_EQ(candle->BandIndex, 1);
    EXPECT_EQ(bands.CandlePos, 1);
    EXPECT_EQ(bands.VolumePos, -1);

    // The copy comes from the catalogue, not from the object passed in.
    TSetupChartItem probe;
    probe.ChartType = ctSignal;
    probe.Strategy = "매직";
    probe.Section = "other";
    TSetupChartItem* magic = top->Add(probe);
    ASSERT_NE(magic, nullptr);
    // Section, owning band and period come from the catalogue and from the band, not from the
    // probe's "other".
    EXPECT_EQ(magic->Section, "VIP 시스템");
    EXPECT_EQ(magic->SetupBand, top);
    EXPECT_EQ(magic->Period, 1);
    probe.Strategy = "없는것";
    // An unknown strategy, or a chart type that has no catalogue list, adds nothing and returns
    // null.
    EXPECT_EQ(top->Add(probe), nullptr);
    probe.ChartType = static_cast<TChartType>(5);
    EXPECT_EQ(top->Add(probe), nullptr);

    EXPECT_EQ(bands.Find(magic), top);
    EXPECT_EQ(bands.Find(candle), price);
    EXPECT_EQ(bands.Find(nullptr), nullptr);
    TSetupChartItem lookalike;
    lookalike.Strategy = "가격";
    // Delete matches by pointer, so an equal-looking item that is not held changes nothing.
    bands.Delete(&lookalike); // not held: nothing freed
    EXPECT_EQ(price->ChartSetup().Count(), 1);
    bands.Delete(candle);
    EXPECT_EQ(price->ChartSetup().Count(), 0);

    delete top; // a freed band leaves its list, which renumbers
    EXPECT_EQ(bands.Count(), 1);
    EXPECT_EQ(price->BandIndex(), 0);
    bands.Remove(price);
    EXPECT_EQ(bands.Count(), 0);
    delete price;
}

TEST(ChartSetupProp, KeyMarginViewCountAndSetup)
{
    FakeChart chart;
    TChartSetupProp prop(&chart);
    EXPECT_EQ(prop.Period, 0);
    // Period 0 has no item, so CurrentProp is null and MaxCount reads 0.
    EXPECT_EQ(prop.CurrentProp(), nullptr);
    EXPECT_EQ(prop.MaxCount(), 0);
    prop.Period = 1;
    prop.CodeName = "삼성전자";
    // The four key parts are market, code, period and step; the new key sets Changed.
    prop.SetKey("1.005930.5.3");
    EXPECT_EQ(prop.Market, "1");
    EXPECT_EQ(prop.Code, "005930");
    EXPECT_EQ(prop.Period, 5);
    EXPECT_EQ(prop.Step, 3);
    EXPECT_TRUE(prop.Changed);
    prop.Changed = false;
    prop.SetKey("1.005930.5.1");
    // Only the step differs from the previous key here, and Changed stays false.
    EXPECT_FALSE(prop.Changed);
    // A key with three parts clears the key and all four parts; CodeName is kept.
    prop.SetKey("1.005930.5");
    EXPECT_EQ(prop.Key(), "");
    EXPECT_EQ(prop.Market, "");
    EXPECT_EQ(prop.Code, "");
    EXPECT_EQ(prop.Period, 0);
    EXPECT_EQ(prop.Step, 0);
    EXPECT_EQ(prop.CodeName, "삼성전자");

    chart.Calls.clear();
    // Neither -5 nor 20 reaches the chart; 35 sends one call.
    prop.SetRightMargin(-5);
    prop.SetRightMargin(20);
    EXPECT_TRUE(chart.Calls.empty());
    prop.SetRightMargin(35);
    EXPECT_EQ(chart.Calls, std::vector<std::string>{"margin 35"});

    chart.Calls.clear();
    TChartSetupPropItem* item = prop.GetProp(2);
    // 10 is raised to 20 and sent as "view 800 20"; -1 leaves 20 and sends nothing;
    // ChangeViewCount(5) sends "view 800 5" yet keeps the stored 20.
    item->SetViewCount(10);
    EXPECT_EQ(item->ViewCount(), 20);
    item->SetViewCount(-1);
    EXPECT_EQ(item->ViewCount(), 20);
    item->ChangeViewCount(5);
    EXPECT_EQ(item->ViewCount(), 20);
    EXPECT_EQ(chart.Calls, (std::vector<std::string>{"view 800 20", "view 800 5"}));

    // Period items exist for 1 to 7 only.
    EXPECT_EQ(prop.GetProp(0), nullptr);
    EXPECT_EQ(prop.GetProp(8), nullptr);
    EXPECT_EQ(prop.GetProp(7)->Period(), 7);
    // Average sections are named by prefix, item, period and item, e.g. item 19 of period 7 gives
    // "MA19_7_19".
    EXPECT_EQ(prop.GetProp(7)->CandleMA().Items(19)->DespSection(), "MA19_7_19");
    EXPECT_EQ(prop.GetProp(3)->VolumeMA().Items(2)->DespSection(), "VMA2_3_2");

    TKivChartSetup setup;
    // Each period item and its bands take the catalogue group of their own period;
    // SetSetup(nullptr) clears them.
    prop.SetSetup(&setup);
    EXPECT_EQ(prop.GetProp(4)->SetupGroup(), setup.GetSetupGroup(4));
    EXPECT_EQ(prop.GetProp(4)->SetupBands().SetupGroup(), setup.GetSetupGroup(4));
    prop.SetSetup(nullptr);
    EXPECT_EQ(prop.GetProp(4)->SetupGroup(), nullptr);

    // The price pane's axis decides IsInvert.
    prop.Period = 1;
    EXPECT_FALSE(prop.IsInvert());
    TChartSetupBands& bands = *prop.CurrentBands();
    FakePane pane;
    pane.Inverted = true;
    bands.Add(false)->ChartItem = &pane;
    EXPECT_FALSE(prop.IsInvert());
    bands.CandlePos = 0;
    EXPECT_TRUE(prop.IsInvert());
}

TEST(ChartSetupProp, AssignCopiesLookAndPanesButNotTheSeriesIdentity)
{
    TKivChartSetup setup;
    TChartSetupProp source;
    fillGoldenCell(setup, source);
    source.VisibleLock = true;
    source.LegendGap = 9;
    TChartSetupProp target;
    target.SetSetup(&setup);
    target.Market = "2";
    target.Code = "001";
    // Copies the key, look and bands, but keeps the target's market, code, setup and the name,
    // alarm and lock fields, which stay at their defaults.
    target.Assign(source);
    EXPECT_EQ(target.Key(), "1.005930.1.0");
    EXPECT_EQ(target.Market, "2");
    EXPECT_EQ(target.Code, "001");
    EXPECT_EQ(target.CodeName, "");
    EXPECT_FALSE(target.AlarmCheck[0]);
    EXPECT_FALSE(target.VisibleLock);
    EXPECT_EQ(target.LegendGap, 9);
    EXPECT_EQ(target.RightMargin(), 30);
    EXPECT_TRUE(target.SignalSound);
    EXPECT_EQ(target.Setup(), &setup);
    const TChartSetupBands& bands = target.GetProp(1)->SetupBands();
    ASSERT_EQ(bands.Count(), 3);
    EXPECT_EQ(bands.CandlePos, 0);
    EXPECT_EQ(bands.Items(2)->ChartSetup().Items(0)->GetVar("단기").AsInteger(), 10);
    EXPECT_EQ(bands.Items(2)->ChartSetup().Items(0)->BandIndex, 2);
    EXPECT_EQ(bands.Items(0)->VertEnd(), 60);
    // The copied bands use the target's catalogue group for period 1.
    EXPECT_EQ(bands.Items(0)->SetupGroup, setup.GetSetupGroup(1)); // the target keeps its own group
    EXPECT_TRUE(target.GetProp(1)->CandleMA().Items(1)->Active);
    EXPECT_EQ(target.GetProp(1)->ViewCount(), 120);
}
