// The pieces every signal system is built from: the candle state, the
// commit of a bar's state, the direction of a shape code, the price label,
// the 30-minute trend, the refusal of a chart, and the mark mechanics on a
// live chart: sounds only for the last bar, a mark that a later tick of the
// same bar no longer supports taken away again.
#include <gtest/gtest.h>

#include "UKivChartDef.h"
#include "UKivChartRegistry.h"
#include "UKivSignalFrame.h"
#include "signal_driver.h"

using namespace sigtest;
using namespace signalrule;

namespace {

// A small system on the frame: buys a bar that closes above the one before,
// sells one that closes below, labelled with its close; plots the 30-minute
// trend as "S30".
class TProbeSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item)
    {
        Item.Section = "VEZ 시스템";
        Item.Strategy = "probe";
        Item.ChartType = ctSignal;
    }
    static void RegSetup(TSetupChartItem& Item) { Item.AddPlot("S30", "LINE", 1); }
    void Reset() override
    {
        FUseMin = true;
        FS30 = FindPlot("S30");
        TInterFunction::Reset();
    }
    void Execute(int Index) override
    {
        TSignalFunction::Execute(Index);
        if (Index < 1) return;
        SubSignal("probe", 0, CloseLabel(), CloseLabel(), C() > PrevClose(), C() < PrevClose());
        const int s30 = Trend30(C());
        Plot(s30, FS30, -1);
    }

private:
    TPlotHandle FS30;
};
const TFunctionClassInfo ProbeClass = MakeFunctionClass<TProbeSignal>("TProbeSignal");

}  // namespace

TEST(SignalFrame, CandleStateTakesTheThirdOfTheBodyAgainstTheAverage)
{
    struct Case { double O, C, MA; int BC, expected; };
    const Case cases[] = {
        {100, 106, 101, 0, 2},  // a third of the body (102) above the average
        {100, 106, 102, 0, 0},  // exactly on it: undecided
        {100, 106, 101, 2, 0},  // already bullish: no new bullish state
        {100, 106, 101, 1, 2},
        {106, 100, 105, 0, 1},  // bearish: 104 below the average
        {106, 100, 105, 1, 0},
        {100, 94, 99, 2, 1},
        {100, 100, 90, 0, 0},   // no body
        {106, 100, 103, 0, 0},  // bearish but its third above the average
    };
    for (const Case& c : cases)
        EXPECT_EQ(CandleState(c.O, c.C, c.MA, c.BC), c.expected) << c.O << " " << c.C << " " << c.MA << " " << c.BC;
}

TEST(SignalFrame, ABarStateCommitsOnlyWhenSetAndDifferent)
{
    struct Case { int committed, bar, after; bool changed; };
    const Case cases[] = {{0, 1, 1, true}, {1, 0, 1, false}, {1, 1, 1, false}, {1, -1, -1, true}, {-1, 0, -1, false}};
    for (const Case& c : cases) {
        int committed = c.committed;
        EXPECT_EQ(CommitPair(committed, c.bar), c.changed);
        EXPECT_EQ(committed, c.after);
    }
    int bc = 2;
    CommitCandle(bc, 0);
    EXPECT_EQ(bc, 2);
    CommitCandle(bc, 1);
    EXPECT_EQ(bc, 1);
}

TEST(SignalFrame, ShapeCodesReadAsDirectionsAndTurns)
{
    const int up[] = {1, 2, 8}, down[] = {4, 5, 6}, none[] = {0, 3, 7, 9, -1};
    for (int c : up) EXPECT_EQ(EdgeDirection(c), 1) << c;
    for (int c : down) EXPECT_EQ(EdgeDirection(c), -1) << c;
    for (int c : none) EXPECT_EQ(EdgeDirection(c), 0) << c;
    EXPECT_TRUE(IsTurn(4));
    EXPECT_TRUE(IsTurn(8));
    EXPECT_FALSE(IsTurn(2));
    EXPECT_TRUE(TurnsUp(2) && TurnsUp(8) && !TurnsUp(1));
    EXPECT_TRUE(TurnsDown(4) && TurnsDown(6) && !TurnsDown(5));
}

TEST(SignalFrame, SoundsOnlyForTheLastBarAndATickCanMoveOrTakeTheMarkAway)
{
    // Bars 0-3 are the history the chart loads; bars 4 and 5 arrive live.
    std::vector<TBar> bars = CloseBars({1000, 1010, 1005, 1020, 1030, 1025}, 1);
    TDriven d = Drive(&ProbeClass, bars, 1, 0, 0, 2);
    // Bar 3 was the last bar when the chart loaded: its label carries the
    // blanks of the last bar, and its mark sounded. Bar 4's ticks: 1020
    // (no mark), 1019 (sell), 1031 (buy), 1030 (buy); bar 5's: 1030 (none),
    // 1031 (buy), 1024 (sell), 1025 (sell). A mark of the other kind that an
    // earlier tick of the bar left is moved, not kept beside the new one.
    const std::vector<TMarkRow> expected{BuyAt(1, "probe", "1,010"), SellAt(2, "probe", "1,005"),
                                         BuyAt(3, "probe", "1,020        "), BuyAt(4, "probe", "1,030        "),
                                         SellAt(5, "probe", "1,025        ")};
    EXPECT_EQ(d.Marks(), expected);
    const std::vector<std::pair<int, int>> sounds{{3, 2}, {4, 1}, {4, 2}, {4, 2}, {5, 2}, {5, 1}, {5, 1}};
    EXPECT_EQ(d.Sounds, sounds);

    // A tick that brings the last bar back to the close before takes its
    // mark away, without a sound.
    TBar t = bars.back();
    t.C = 1030;
    d.Tick(t, false);
    EXPECT_EQ(d.Marks().back(), BuyAt(4, "probe", "1,030        "));
    EXPECT_EQ(d.Sounds.size(), sounds.size());
}

TEST(SignalFrame, PriceLabelsCarryTheMarketsDecimals)
{
    TKivChartQuote store;
    TQuoteValuePtr series = kivtest::MakeSeries(store, CloseBars({250.5, 251.25, 1234.5}, 1), 1, 0, "101", "2");
    series->Group()->SetValue(kQuoteFloat, 2);
    auto run = kivtest::StartFunction(&ProbeClass, store, series);
    const std::vector<TMarkRow> expected{BuyAt(1, "probe", "251.25"), BuyAt(2, "probe", "1,234.50        ")};
    EXPECT_EQ(Marks(*run), expected);
}

TEST(SignalFrame, ThirtyMinuteTrendNeedsEightBuckets)
{
    // 30-minute bars, one bucket each, rising by 10.
    std::vector<double> closes;
    for (int i = 0; i < 10; ++i) closes.push_back(1000 + 10 * i);
    TKivChartQuote store;
    TQuoteValuePtr series = kivtest::MakeSeries(store, CloseBars(closes, 5, 30), 5, 30);
    auto run = kivtest::StartFunction(&ProbeClass, store, series);
    const auto& s30 = run->Output->Plots["S30"];
    // Up to five buckets: no trend yet (0); with six or seven the 5-bucket
    // routines lack history and the bar shows nothing; from eight on the
    // rising averages under the close give 1.
    for (int bar = 1; bar < 10; ++bar) {
        const int buckets = bar + 1;
        if (buckets <= 5) {
            ASSERT_TRUE(s30.count(bar)) << bar;
            EXPECT_EQ(s30.at(bar)[0], 0) << bar;
        } else if (buckets <= 7) {
            EXPECT_FALSE(s30.count(bar)) << bar;
        } else {
            ASSERT_TRUE(s30.count(bar)) << bar;
            EXPECT_EQ(s30.at(bar)[0], 1) << bar;
        }
    }
}

TEST(SignalFrame, ChartsASystemDoesNotWorkOnAreRefusedWithItsText)
{
    struct Case { TFunctionClass cls; int period, step; const char* market; const char* refusal; };
    const Case cases[] = {
        {&kivclass::TPower60Signal, 2, 0, "1", "틱봉, 분봉에서만 사용 가능합니다."},
        {&kivclass::TPower60Signal, 5, 3, "1", nullptr},
        {&kivclass::TPower60Signal, 6, 1, "1", nullptr},
        {&kivclass::TOnlyOneSignal, 7, 0, "1", "틱봉, 분봉에서만 사용 가능합니다."},
        {&kivclass::TOnlyOneSignal, 5, 1, "1", nullptr},
        {&kivclass::TNightSignal, 5, 1, "1", "틱봉에서만 사용 가능합니다."},
        {&kivclass::TNightSignal, 6, 1, "1", nullptr},
        {&kivclass::TRainBowSignal2, 1, 0, "1", "레버리지, 인버스 30분 분봉에서만 사용 가능합니다."},
        {&kivclass::TRainBowSignal2, 5, 5, "1", "레버리지, 인버스 30분 분봉에서만 사용 가능합니다."},
        {&kivclass::TRainBowSignal2, 5, 30, "1", nullptr},
        {&kivclass::TRainBowSignal, 2, 0, "1", nullptr},
        {&kivclass::TTripleSignal, 1, 0, "1", nullptr},
        {&kivclass::TCandleSignal, 3, 0, "1", nullptr},
        {&kivclass::TMiddleSignal, 2, 0, "1", "틱봉에서만 사용 가능합니다."},
        {&kivclass::TMiddleSignal, 6, 1, "1", nullptr},
        {&kivclass::TRainOverSignal, 5, 5, "1", "30분 봉에서만 사용 가능합니다."},
        {&kivclass::TRainOverSignal, 5, 30, "1", nullptr},
        {&kivclass::TFiveTTSignal, 2, 0, "1", "일봉에서만 사용 가능합니다."},
        {&kivclass::TFiveTTSignal, 1, 0, "1", nullptr},
        {&kivclass::TTwentyTTSignal, 6, 1, "1", nullptr},
        {&kivclass::TOpenTradeSignal, 1, 0, "1", "분봉과 틱에서만 사용 가능합니다."},
        {&kivclass::TOpenTradeSignal, 6, 1, "1", nullptr},
        {&kivclass::TFCFOpenTradeSignal, 2, 0, "1", "분봉과 틱에서만 사용 가능합니다."},
        {&kivclass::TArrayTradeSignal, 2, 0, "1", "일봉, 분봉과 틱에서만 사용 가능합니다."},
        {&kivclass::TArrayTradeSignal, 1, 0, "1", nullptr},
        {&kivclass::TFCFMinTrendSignal, 5, 1, "1", "30분봉에서만 사용 가능합니다."},
        {&kivclass::TFCFMinTrendSignal, 5, 30, "1", nullptr},
        {&kivclass::TColorTradeSignal, 5, 1, "1", "선물에서만 사용 가능합니다."},
        {&kivclass::TColorTradeSignal, 5, 1, "4", nullptr},
        {&kivclass::TColorTradeSignal, 1, 0, "8", nullptr},
        {&kivclass::TGreenBeeSignal, 1, 0, "1", nullptr},
        {&kivclass::TGreenBeeSignal, 3, 0, "1", nullptr},
        {&kivclass::TGreenBeeSignal, 2, 0, "1", "일봉 월봉에서만 사용 가능합니다."},
        {&kivclass::TGreenBeeSignal, 5, 5, "1", "일봉 월봉에서만 사용 가능합니다."},
        {&kivclass::TMonDaySameSignal, 1, 0, "1", nullptr},
        {&kivclass::TMonDaySameSignal, 3, 0, "1", "일봉에서만 사용 가능합니다."},
        {&kivclass::TDaySellSignal, 5, 5, "1", nullptr},
        {&kivclass::TDaySellSignal, 5, 1, "1", "5분봉에서만 사용 가능합니다."},
        {&kivclass::TDaySellSignal, 1, 0, "1", "5분봉에서만 사용 가능합니다."},
        {&kivclass::TLeverInverSignal, 6, 1, "4", nullptr},
        {&kivclass::TLeverInverSignal, 6, 1, "8", nullptr},
        {&kivclass::TLeverInverSignal, 6, 1, "1", "선물 번개차트에서만 사용 가능합니다."},
        {&kivclass::TLeverInverSignal, 5, 1, "4", "선물 번개차트에서만 사용 가능합니다."},
        {&kivclass::TLevelTwoSignal, 5, 5, "1", nullptr},
        {&kivclass::TLevelTwoSignal, 5, 10, "1", "주식 5분봉에서만 사용 가능합니다."},
        {&kivclass::TLevelTwoSignal, 5, 5, "4", "주식 5분봉에서만 사용 가능합니다."},
        {&kivclass::TLevelTwoSignal, 1, 0, "1", "주식 5분봉에서만 사용 가능합니다."},
        {&kivclass::TGlobalOneSignal, 5, 1, "1", nullptr},
        {&kivclass::TGlobalOneSignal, 6, 1, "1", nullptr},
        {&kivclass::TGlobalOneSignal, 1, 0, "1", "틱봉, 분봉에서만 사용 가능합니다."},
        {&kivclass::TGlobalTwoSignal, 1, 0, "1", nullptr},
        {&kivclass::TCrossSignal, 1, 0, "1", nullptr},
    };
    TKivChartQuote store;
    for (const Case& c : cases) {
        TQuoteValuePtr series = kivtest::MakeSeries(store, CloseBars(Flat(3), 1), 1, 0, "101", c.market);
        std::string shown;
        EXPECT_EQ(CheckStrategy(c.cls, series.get(), c.period, c.step, &shown), c.refusal == nullptr)
            << c.cls->ClassName << " " << c.period << "/" << c.step;
        EXPECT_EQ(shown, c.refusal ? c.refusal : "") << c.cls->ClassName;
    }
    // Without a series the twin-turn systems refuse without a word.
    std::string shown = "?";
    EXPECT_FALSE(CheckStrategy(&kivclass::TFiveTTSignal, nullptr, 1, 0, &shown));
    EXPECT_EQ(shown, "");
    EXPECT_FALSE(CheckStrategy(&kivclass::TTwentyTTSignal, nullptr, 1, 0, &shown));
    EXPECT_EQ(shown, "");
    // Without a quote value the futures and stock systems refuse with their
    // text.
    EXPECT_FALSE(CheckStrategy(&kivclass::TLeverInverSignal, nullptr, 6, 1, &shown));
    EXPECT_EQ(shown, "선물 번개차트에서만 사용 가능합니다.");
    EXPECT_FALSE(CheckStrategy(&kivclass::TLevelTwoSignal, nullptr, 5, 5, &shown));
    EXPECT_EQ(shown, "주식 5분봉에서만 사용 가능합니다.");
}
