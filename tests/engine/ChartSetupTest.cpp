// The catalogue: every registered class in its fixed order, in the master
// lists and in the seven period groups.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "UKivChartRegistry.h"
#include "UKivChartSetup.h"
#include "UKivXmlUtil.h"

namespace {

// position | list (I indicators, S signals) | section | strategy | class
const char* const kGolden = R"(
0|I|VEZ 지표|더블차트|TCandleExFunction
1|I|VEZ 지표|신호등|TSignalFunction
2|I|VEZ 지표|동방향|TSameWayFunction
3|I|VEZ 지표|물결|TWaveFunction
4|I|VEZ 지표|2N|TVolN2Function
5|I|VEZ 지표|육각형|THexaFunction
6|I|VEZ 지표|육각형과거|THexaHistoryFunction
7|I|VEZ 지표|시5|TOpenFiveFunction
8|I|VEZ 지표|TrendFollow|TTrendFollowFunction
9|I|가격 지표|가격|TCandleFunction
10|I|거래량 지표|거래량|TVolumeFunction
11|I|기간활용 지표|심리선|TSimridoFunction
12|I|순매매 지표|일별 순매매|TTraderDayFunction
13|I|VEZ 지표|일중 순매매|TTraderTodayFunction
14|I|VEZ 지표|일중KOSPI순매매|TTraderTodayKospiFunction
15|I|VEZ 지표|Option Band|TForeCastMonFunction
16|I|VEZ 지표|빅|TBigGDFunction
17|I|VEZ 지표|인터벌선|TInterLineFunction
18|I|VEZ 지표|탑캔들|TTopCandleFunction
19|I|VEZ 지표|동캔들|TSameCandleFunction
20|I|VEZ 지표|잠수부|TDiverFunction
21|I|VEZ 지표|합격불합격|TStampFunction
22|I|VEZ 지표|종목분석|TAnalysisFunction
23|I|VEZ 지표|EPS|TEPSFunction
24|I|VEZ 지표|장기|TEPSTrendFunction
25|I|VEZ 지표|중기|TSupplyFunction
26|I|VEZ 지표|단기|TPatternFunction
27|I|VEZ 지표|종합분석|TDayAnalysisFunction
28|I|VEZ 지표|녹색캔들|TGreenCandleFunction
29|I|VEZ 지표|주식비율|TStockRatioFunction
30|I|VEZ 지표|3크라운|TTripleCrownFunction
31|I|시장 지표|호가잔량|THogaQtyFunction
32|I|시장 지표|호가건수|THogaCntFunction
33|I|시장 지표|매수매도거래량|TUpDownVolumeFunction
34|I|시장 지표|파동고저|TWaveHighLowFunction
35|I|VEZ 지표|탑다운|TTopDownFunction
36|I|VEZ 지표|포캐스팅|TForeCastingFunction
37|I|VEZ 지표|정렬|TArrayDispFunction
38|I|VEZ 지표|롱숏차트|TCandlePlusFunction
39|I|VEZ 지표|듀얼차트|TDualChartFunction
40|I|VEZ 지표|장단기수급|TDualSupplyFunction
41|I|VEZ 지표|레인차트|TETFOverFunction
42|I|VEZ 지표|올킬|TAllKillFunction
43|S|VEZ 시스템|음포선|TMinusParaSignal
44|S|VEZ 시스템|대천정|TBigCeilSignal
45|S|VEZ 시스템|3중2필|TTripleSignal
46|S|VEZ 시스템|공격3중2필|TAttackTripleSignal
47|S|VEZ 시스템|배기|TArrayGradSignal
48|S|VEZ 시스템|파워60|TPower60Signal
49|S|VEZ 시스템|딱1|TOnlyOneSignal
50|S|VEZ 시스템|밤야|TNightSignal
51|S|VEZ 시스템|캔|TCandleSignal
52|S|VEZ 시스템|오강제|TFiveForceSignal
53|S|VEZ 시스템|오상하|TFiveUpLowSignal
54|S|VEZ 시스템|공격형레인보우|TRainBowSignal
55|S|VEZ 시스템|안전형레인보우|TRainBowSignal2
56|S|VEZ 시스템|LevelOne|TLevelOneSignal
57|S|VEZ 시스템|DT|TLevelTwoSignal
58|S|VEZ 시스템|추세전환|TMBCSignal
59|S|VEZ 시스템|원웨이|TOneWaySignal
60|S|VEZ 시스템|해선원웨이|TOverOneWaySignal
61|S|VEZ 시스템|데이트레이드|TDayTraderSignal
62|S|VEZ 시스템|Cross|TCrossSignal
63|S|VEZ 시스템|중방|TMiddleSignal
64|S|VEZ 시스템|BasicOne|TBasicOneSignal
65|S|VEZ 시스템|녹색꿀벌|TGreenBeeSignal
66|S|VEZ 시스템|GlobalOne|TGlobalOneSignal
67|S|VEZ 시스템|GlobalTwo|TGlobalTwoSignal
68|S|VEZ 시스템|레인|TLeverInverSignal
69|S|VEZ 시스템|레인단타|TLeverInverScalpSignal
70|S|VEZ 시스템|레인오버|TRainOverSignal
71|S|VEZ 시스템|5TT|TFiveTTSignal
72|S|VEZ 시스템|20TT|TTwentyTTSignal
73|S|VEZ 시스템|Global30|TGlobal30Signal
74|S|VEZ 시스템|월일동|TMonDaySameSignal
75|S|VEZ 시스템|데이매도|TDaySellSignal
76|S|VEZ 시스템|육이오|TSixTwoFiveSignal
77|S|VEZ 시스템|오북|TFiveEdgeSignal
78|S|VEZ 시스템|색깔매매|TColorTradeSignal
79|S|기본 시스템|골드데드|TGoldDeadSignal
80|S|기본 시스템|상방하방|TUpperLowerSignal
81|S|기본 시스템|쌍바닥쌍봉|TTwinEdgeSignal
82|S|VEZ 시스템|시가매매|TOpenTradeSignal
83|S|VEZ 시스템|해선시가매매|TFCFOpenTradeSignal
84|S|VEZ 시스템|배열매매|TArrayTradeSignal
85|S|VEZ 시스템|해선육이오|TFCFSixTwoFiveSignal
86|S|VEZ 시스템|해선분봉추세|TFCFMinTrendSignal
87|S|VEZ 시스템|대자|TBigCharSignal
88|S|VEZ 시스템|온리1|TOneOnlySignal
89|I|주가보조선|시가|TOpenSubLine
90|I|주가보조선|현재가|TCloseSubLine
91|I|주가보조선|월시가|TMonOpenSubLine
92|I|주가보조선|전일종가|TPrePriceSubLine
93|I|주가보조선|기준선|TBaseSubLine
94|S|안정형|절대수익추구|TKMCNTSignal
95|S|VIP 시스템|매직|TMagicSARSignal
96|I|가격 지표|MA|TMovAvgFunction
97|I|거래량 지표|VMA|TVolMovAvgFunction
98|I|추세 지표|CCI|TCCIFunction
99|I|추세 지표|MACD|TMACDFunction
100|I|추세 지표|Price Ocillator|TPRI_OSCfunction
101|I|변동성 지표|RSI|TRSIfunction
102|I|변동성 지표|지수이격도|TSPR_Jfunction
103|I|변동성 지표|단순이격도|TSPR_Sfunction
104|I|변동성 지표|Soch fast|TSTOC_FSTfunction
105|I|변동성 지표|Soch slow|TSTOC_SLWfunction
106|I|가격 지표|DeMark|TDeMarkfunction
107|I|추세 지표|ADX|TADXfunction
108|I|추세 지표|TRIX|TTRIXfunction
109|I|가격 지표|BBand|TBBandfunction
110|I|가격 지표|Band_B|TBand_Bfunction
111|I|가격 지표|Pivot|TPivotfunction
112|I|가격 지표|ParabolicSAR|TParabolicfunction
113|I|변동성 지표|표준편차|TStdDevFunction
114|I|추세 지표|MACD Ociliator|TMACDOCIFunction
115|I|변동성 지표|RMI|TRMIfunction
116|I|가격 지표|Envelop|TEnvelopfunction
117|I|거래량 지표|OBV|TOBVfunction
118|I|거래량 지표|PVI|TPVIfunction
119|I|거래량 지표|NVI|TNVIfunction
120|I|거래량 지표|Volume Ociliator|TVOLUMOCIFunction
121|I|거래량 지표|Volume Ratio|TVOLUMRTOFunction
122|I|거래량 지표|MFI|TMFIfunction
123|I|추세 지표|AD LINE|TADLINEfunction
124|I|추세 지표|VHF|TVHFfunction
125|I|추세 지표|DMI|TDMIfunction
126|I|변동성 지표|FOMULAR|TFomulafunction
127|I|변동성 지표|Elder Ray Bear|TERBEARFunction
128|I|변동성 지표|Elder Ray Bull|TERBULLFunction
129|I|2차파생 지표|MACD+RSI|TMACDRSIfunction
130|I|2차파생 지표|MACDSTOC|TMACDSTOCfunction
131|I|VEZ 지표|과열구간|TEightMntFunction
132|I|VEZ 지표|선물삼색|TThreeColorFunction
133|I|VEZ 지표|FORECASTING|TForcastFunction
134|I|VEZ 지표|HIGHLOW|THighLowFunction
135|S|VEZ 시스템|공격형 꿀벌|THoneyBeeAttSignal
136|S|VEZ 시스템|안정형 꿀벌|THoneyBeeStabSignal
137|S|VEZ 시스템|슈퍼사이클|TSuperTypeSignal
138|S|VEZ 시스템|기간수익률|TTermRateTSignal
139|S|VEZ 시스템|중간진입|TMidEntrySignal
140|S|VEZ 시스템|추세이탈(손등형)|TBackHandSignal
141|S|VEZ 시스템|삼박자|TThreeMeterSignal
142|S|VEZ 시스템|큰매도|TBigSellSignal
143|I|주가보조선|마틴게일6개월|TMGSubLine
144|I|주가보조선|마틴게일120일|TMG120SubLine
145|I|주가보조선|Turn&Cross|TTCSubLine
146|I|주가보조선|연초선|TYOpenSubLine
147|I|주가보조선|Turn&Cross20|TTC20SubLine
148|I|주가보조선|추세선|TTrendSubLine)";

// One parsed line of kGolden. Pos is the catalogue position across both lists, and Signal is true
// only for an "S" row.
struct Row {
    int Pos;
    bool Signal;
    std::string Section, Strategy, Class;
};

// Splits kGolden into rows in text order. Each line is cut at every '|' into five fields, and the
// text after the last bar becomes the class name. No field checks are made, so a line with fewer
// than five fields would index past the vector.
std::vector<Row> golden()
{
    std::vector<Row> rows;
    std::istringstream in(kGolden);
    std::string line;
    while (std::getline(in, line)) {
        // The raw string opens with a newline, so the first line read is empty and must be skipped
        // before it reaches std::stoi.
        if (line.empty())
            continue;
        std::vector<std::string> f;
        std::size_t start = 0, bar;
        while ((bar = line.find('|', start)) != std::string::npos) {
            f.push_back(line.substr(start, bar - start));
            start = bar + 1;
        }
        f.push_back(line.substr(start));
        // Only the exact text "S" marks a signal. Any other second field, not just "I", counts as
        // an indicator.
        rows.push_back({std::stoi(f[0]), f[1] == "S", f[2], f[3], f[4]});
    }
    return rows;
}

// Checks one indicator list and one signal list against the whole golden table. Period 0 stands
// for the master lists and 1 to 7 for the groups.
void expectLists(const TSetupChartItems& indicators, const TSetupChartItems& signals, int period)
{
    const auto rows = golden();
    // 149 rows split into 93 indicators and 56 signals. The count asserts run first so that the
    // Items calls below stay in range.
    ASSERT_EQ(rows.size(), 149u);
    ASSERT_EQ(indicators.Count(), 93) << period;
    ASSERT_EQ(signals.Count(), 56) << period;
    // ci and si are separate cursors because the golden rows interleave the two lists. Positions 0
    // to 42 are the first 43 indicators and 43 to 88 are signals. Position 89 (TOpenSubLine) is
    // therefore indicators.Items(43), and position 94 is signals.Items(46).
    int ci = 0, si = 0;
    for (const Row& r : rows) {
        const TSetupChartItem* e = r.Signal ? signals.Items(si++) : indicators.Items(ci++);
        const std::string where = "period " + std::to_string(period) + " position " + std::to_string(r.Pos);
        EXPECT_EQ(e->Strategy, r.Strategy) << where;
        EXPECT_EQ(e->Section, r.Section) << where;
        EXPECT_EQ(e->ChartType, r.Signal ? ctSignal : ctChart) << where;
        EXPECT_EQ(e->Period, period) << where;
        // No entry is bound to a band when registration builds it.
        EXPECT_EQ(e->BandIndex, -1) << where;
        ASSERT_NE(e->FuncClass, nullptr) << where;
        EXPECT_EQ(std::string(e->FuncClass->ClassName), r.Class) << where;
        if (r.Signal) {
            // Only signal entries have their band type checked, and every one must be csCandle.
            // Indicators vary; see RegisteredDescriptions.
            EXPECT_EQ(e->BandType, csCandle) << where;
        }
    }
}

} // namespace

// The master lists are checked as period 0, and then each of the seven groups is checked with its
// own period number.
TEST(Catalogue, RegistrationOrderInMasterListsAndEveryPeriodGroup)
{
    TKivChartSetup setup;
    expectLists(setup.ChartSetup(), setup.SignalSetup(), 0);
    // There are exactly seven groups, one per period from 1 to 7.
    ASSERT_EQ(setup.Count(), 7);
    for (int period = 1; period <= 7; ++period) {
        TSetupChartGroup* g = setup.GetSetupGroup(period);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->Period(), period);
        EXPECT_EQ(g->Owner(), &setup);
        // GetSetupGroup(period) and Items(period - 1) must return the same object, so group order
        // follows the period numbers.
        EXPECT_EQ(g, setup.Items(period - 1));
        expectLists(g->ChartSetup(), g->SignalSetup(), period);
        // The same classes in the same order as the master lists.
        for (int i = 0; i < 93; ++i)
            EXPECT_EQ(g->ChartSetup().Items(i)->FuncClass, setup.ChartSetup().Items(i)->FuncClass);
    }
}

// GetSetupGroup accepts only periods 1 to 7, so 0 and 8 both give null. Find matches the strategy
// text exactly and case-sensitively, and only within the list of the requested type.
TEST(Catalogue, GroupsAndLookups)
{
    TKivChartSetup setup;
    EXPECT_EQ(setup.GetSetupGroup(0), nullptr);
    EXPECT_EQ(setup.GetSetupGroup(8), nullptr);
    ASSERT_NE(setup.GetSetupGroup(7), nullptr);
    EXPECT_EQ(setup.GetSetupGroup(7)->Period(), 7);

    TSetupChartGroup* day = setup.GetSetupGroup(1);
    TSetupChartItem* ma = day->ChartSetup().Find("MA");
    ASSERT_NE(ma, nullptr);
    // Pos() counts within the indicator list, not across the catalogue. MA is golden position 96,
    // and it has 43 indicators before position 43 plus 5 more at 89 to 93, which gives 48.
    EXPECT_EQ(ma->Pos(), 48);
    EXPECT_EQ(ma->FuncClass, &kivclass::TMovAvgFunction);

    // The group-level Find takes a chart type to choose the list. "매직" is a signal, so the same
    // search in the indicator list returns null.
    TSetupChartItem* magic = day->Find(ctSignal, "매직");
    ASSERT_NE(magic, nullptr);
    EXPECT_EQ(magic->FuncClass, &kivclass::TMagicSARSignal);
    EXPECT_EQ(magic->Section, "VIP 시스템");
    EXPECT_EQ(day->Find(ctChart, "매직"), nullptr);
    // A TChartType cast from 2 matches no entry.
    EXPECT_EQ(day->Find(static_cast<TChartType>(2), "MA"), nullptr);
    EXPECT_EQ(day->Find(ctChart, "ma"), nullptr);
}

// Walks the registry itself rather than a setup, so the check covers every registered class
// whether or not it reaches a list.
TEST(Catalogue, EveryRegisteredClassCreatesItsFunction)
{
    for (const TChartRegistration& reg : ChartRegistrations()) {
        ASSERT_NE(reg.FuncClass, nullptr);
        EXPECT_NE(reg.FuncClass->Create, nullptr) << reg.FuncClass->ClassName;
        // A class without a chart check of its own takes every chart.
        EXPECT_TRUE(CheckStrategy(reg.FuncClass, nullptr, 1, 0) || reg.FuncClass->CheckStrategy != nullptr);
    }
    // CreateFunction with no class yields no function instead of failing.
    EXPECT_EQ(CreateFunction(nullptr), nullptr);
}

namespace {

// Everything an entry holds that registration can set, as text.
std::string describe(const TSetupChartItem& e)
{
    // The entry is first saved to a node named "E" with no indentation. That captures whatever
    // Save writes, and the fields registration sets but Save may not write are then appended after
    // it, separated by '|'.
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("E");
    e.Save(node);
    std::ostringstream s;
    doc.save(s, "", pugi::format_raw);
    s << "|" << e.Section << "|" << e.Strategy << "|" << e.BandType << "|" << e.Single << "|" << e.SingleLegend
      << "|" << e.Multiplier << "|" << e.Legend;
    // Mode titles and memos are paired by index, so ModeMemo must be at least as long as
    // ModeTitle.
    for (std::size_t i = 0; i < e.ModeTitle.size(); ++i)
        s << "|" << e.ModeTitle[i] << "/" << e.ModeMemo[i];
    // Each variable adds name, value type and default value, so a changed default shows up even
    // when the value type matches.
    for (const auto& v : e.Vars)
        s << "|" << v->Name << ":" << v->ValueType() << ":" << v->DefaultValue().AsString();
    return s.str();
}

} // namespace

// An entry differs if its description in any of the seven groups differs from the master one. The
// set of such positions must equal the hand-written list exactly, so a class that newly varies by
// period, or stops varying, fails the test.
TEST(Catalogue, OnlyThePeriodDependentClassesDifferBetweenGroups)
{
    TKivChartSetup setup;
    std::set<int> expected;
    // Positions 98 to 105 run from CCI to Soch slow. The other ranges cover the standard
    // deviation, volume and formula groups as well as the three VEZ indicators 132 to 134.
    for (auto [from, to] : {std::pair{98, 105}, {113, 115}, {117, 122}, {126, 130}, {132, 134}})
        for (int p = from; p <= to; ++p)
            expected.insert(p);
    // Defaults by period (물결, 심리선, EPS) and modes by period (더블차트,
    // 신호등, 종합분석, 롱숏차트).
    for (int p : {3, 11, 23, 0, 1, 27, 38})
        expected.insert(p);

    std::set<int> differing;
    const auto rows = golden();
    int ci = 0, si = 0;
    for (const Row& r : rows) {
        // index is the entry's place within its own list, taken before the cursor advances, just
        // as in expectLists.
        const int index = r.Signal ? si++ : ci++;
        // Returns a reference so that the same index can be applied to the matching list of the
        // master or of any group.
        auto listOf = [&](TSetupChartItems& indicators, TSetupChartItems& signals) -> TSetupChartItems& {
            return r.Signal ? signals : indicators;
        };
        const std::string master = describe(*listOf(setup.ChartSetup(), setup.SignalSetup()).Items(index));
        for (int period = 1; period <= 7; ++period) {
            TSetupChartGroup* g = setup.GetSetupGroup(period);
            if (describe(*listOf(g->ChartSetup(), g->SignalSetup()).Items(index)) != master)
                differing.insert(r.Pos);
        }
    }
    EXPECT_EQ(differing, expected);

    TSetupChartGroup* day = setup.GetSetupGroup(1);
    // RSI registers no variables in the master list but two in the day group. Period-dependent
    // settings therefore exist only in the groups.
    EXPECT_EQ(setup.ChartSetup().Find("RSI")->Vars.Count(), 0);
    EXPECT_EQ(day->ChartSetup().Find("RSI")->Vars.Count(), 2);
    // MA is not period dependent, so its master and day descriptions must be identical.
    EXPECT_EQ(describe(*setup.ChartSetup().Find("MA")), describe(*day->ChartSetup().Find("MA")));
}

// Each case names a list (period 0 means master) and a strategy, together with the mode titles,
// parameter text, plots, band type and Single flag expected there. MACD shows "26,12,9" in the day
// group but empty text in the master list, and 종합분석 has the mode "장중" only in period 5.
TEST(Catalogue, RegisteredDescriptions)
{
    TKivChartSetup setup;
    struct Case {
        int Period;
        TChartType Type;
        const char* Strategy;
        const char* Modes;    // mode titles joined by "|"
        const char* Params;   // DespSetup
        const char* Plots;    // name:style joined by ","
        TBandType Band;
        bool Single;
    };
    const Case cases[] = {
        {1, ctChart, "MACD", "", "26,12,9", "MACD:LINE,SIGNAL:LINE", csChart, true},
        {0, ctChart, "MACD", "", "", "MACD:LINE,SIGNAL:LINE", csChart, true},
        {1, ctChart, "MA", "박스 표시없음|박스1        |박스2        |박스선       ", "5,0,0,0,2,0,0,0,0",
            "MA1:LINE,MA2:LINE,TP:SELLBUY", csCandle, false},
        {5, ctChart, "종합분석", "장중", "", "종합분석:LINE", csChart, true},
        {2, ctChart, "종합분석", "", "", "종합분석:LINE", csChart, true},
        {1, ctChart, "EPS", "일반물결|신물결", "120,2,120", "EPS:HIGHLOW", csCandle, true},
        {6, ctChart, "물결", "", "60,8,180", "신물결:HIGHLOW,물결신호:SELLBUY", csCandle, true},
        {3, ctChart, "심리선", "", "12", "심리선:LINE", csChart, false},
        {1, ctChart, "인터벌선", "", "240,0.3", "인터벌선:POINT", csCandle, true},
        {1, ctChart, "기준선", "", "", "기준선:LINE", csCandle, false},
        {1, ctChart, "시가", "기본|깜박", "", "시가:LINE", csCandle, true},
        {1, ctSignal, "레인오버", "1|2", "", "레인오버:SELLBUY", csCandle, true},
        {1, ctSignal, "데이트레이드", "", "", "데이트레이더:SELLBUY", csCandle, true},
        {1, ctSignal, "오북", "5북1|5북2|20북", "", "오북:LINE", csCandle, true},
        {1, ctSignal, "시가매매", "", "", "시가매매:SELLBUY,시가:LINEEX", csCandle, true},
    };
    for (const Case& c : cases) {
        // Period 0 selects the master lists. Any other period goes through GetSetupGroup, which
        // returns null outside 1 to 7.
        const TSetupChartItems& list = c.Period == 0
            ? (c.Type == ctSignal ? setup.SignalSetup() : setup.ChartSetup())
            : (c.Type == ctSignal ? setup.GetSetupGroup(c.Period)->SignalSetup()
                                  : setup.GetSetupGroup(c.Period)->ChartSetup());
        const TSetupChartItem* e = list.Find(c.Strategy);
        ASSERT_NE(e, nullptr) << c.Strategy;
        std::string modes, plots;
        for (const auto& t : e->ModeTitle)
            modes += (modes.empty() ? "" : "|") + t;
        // A plot is written as its name and series style, for example "MA1:LINE", and the plots
        // are joined by commas in registration order.
        for (const auto& p : e->Plots)
            plots += (plots.empty() ? "" : ",") + p->Name + ":" + p->SeriesName();
        EXPECT_EQ(modes, c.Modes) << c.Strategy << " " << c.Period;
        EXPECT_EQ(e->DespSetup(), c.Params) << c.Strategy << " " << c.Period;
        EXPECT_EQ(plots, c.Plots) << c.Strategy << " " << c.Period;
        EXPECT_EQ(e->BandType, c.Band) << c.Strategy;
        EXPECT_EQ(e->Single, c.Single) << c.Strategy;
    }
    // The per-entry Multiplier and SingleLegend fields are checked on their own because they
    // appear in only one entry each here.
    EXPECT_EQ(setup.GetSetupGroup(1)->ChartSetup().Find("일중KOSPI순매매")->Multiplier, 100000);
    EXPECT_TRUE(setup.GetSetupGroup(1)->ChartSetup().Find("FORECASTING")->SingleLegend);
}

// Saves every entry of the master lists and of all seven groups into one document. It then reloads
// the text and checks that each node, loaded into a new entry of the same class and period,
// describes the same as the original.
TEST(Catalogue, EveryEntryOfEveryGroupRoundTripsThroughALayoutFile)
{
    TKivChartSetup setup;
    pugi::xml_document doc;
    pugi::xml_node root = kivxml::NewDocument(doc);
    std::vector<const TSetupChartItem*> entries;
    for (int period = 0; period <= 7; ++period) {
        for (TChartType type : {ctChart, ctSignal}) {
            const TSetupChartItems& list = period == 0
                ? (type == ctSignal ? setup.SignalSetup() : setup.ChartSetup())
                : (type == ctSignal ? setup.GetSetupGroup(period)->SignalSetup()
                                    : setup.GetSetupGroup(period)->ChartSetup());
            for (const TSetupChartItem* e : list) {
                // Node names E0, E1 and so on are unique and follow the order of entries, which is
                // how the reload pairs nodes with entries.
                e->Save(kivxml::AppendNode(root, std::string("E").append(std::to_string(entries.size()))));
                entries.push_back(e);
            }
        }
    }
    // There are 8 list sets (master plus 7 groups) of 149 entries each, and 8 × 149 = 1192.
    ASSERT_EQ(entries.size(), 1192u);
    pugi::xml_document in;
    ASSERT_TRUE(in.load_string(kivxml::DocumentText(doc).c_str()));
    pugi::xml_node inRoot = in.child("root");
    std::size_t k = 0;
    for (pugi::xml_node node = inRoot.first_child(); node; node = node.next_sibling(), ++k) {
        ASSERT_LT(k, entries.size());
        // A list with no owner is enough to build one entry. Add starts the entry from its class's
        // registered defaults, and Load then overlays what was saved.
        TSetupChartItems fresh(nullptr, ctChart, entries[k]->Period);
        TSetupChartItem* e = fresh.Add(entries[k]->FuncClass);
        e->Load(node);
        EXPECT_EQ(describe(*e), describe(*entries[k])) << entries[k]->Strategy << " period " << entries[k]->Period;
    }
    // Equal counts mean the reload found neither missing nor extra nodes.
    EXPECT_EQ(k, entries.size());
}
