/*
 * Registers five indicators: "빅", "인터벌선", "TrendFollow", "탑캔들" and "동캔들". "빅", "TrendFollow" and
 * "동캔들" keep per-bar state in FState. Reset clears it, Begin(FIsAdd) opens it on each bar, and
 * Execute first moves what the bar before left into the carried fields. "인터벌선" offsets the long
 * average by a gap in the colour of its direction. "탑캔들" and "동캔들" redraw qualifying candles in
 * their own colours.
 */
#include "UKivFuncTrendSet.h"

#include "UKivFuncEPS.h"
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace stamprules;

namespace kivclass {
extern const TFunctionClassInfo TBigGDFunction = MakeFunctionClass<::TBigGDFunction>("TBigGDFunction");
extern const TFunctionClassInfo TInterLineFunction = MakeFunctionClass<::TInterLineFunction>("TInterLineFunction");
extern const TFunctionClassInfo TTrendFollowFunction =
    MakeFunctionClass<::TTrendFollowFunction>("TTrendFollowFunction");
extern const TFunctionClassInfo TTopCandleFunction = MakeFunctionClass<::TTopCandleFunction>("TTopCandleFunction");
extern const TFunctionClassInfo TSameCandleFunction =
    MakeFunctionClass<::TSameCandleFunction>("TSameCandleFunction");
}  // namespace kivclass

namespace {
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kGreen = 0x008000;

// Without a setup item, no colour is set.
void SetPlotColor(TSetupChartItem* Item, const char* Plot, const char* Var, TColor Color)
{
    if (Item) Item->Plots.SetPlotVar(Plot, Var, TSetupValue(Color));
}
}  // namespace

// ---- 빅 ------------------------------------------------------------------------------------

void TBigGDFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "빅", ctChart, csCandle, true);
}

void TBigGDFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("빅", "SELLBUY", 1), {ltStrategy});
}

bool TBigGDFunction::CheckStrategy(TQuoteValue*, int iPeriod, int, std::string& Refusal)
{
    // Periods other than 1 and 6 are refused with the message given.
    if (iPeriod == 1 || iPeriod == 6) return true;
    return RefuseChart(Refusal, "일봉 또는 틱에서만 사용 가능합니다.");
}

void TBigGDFunction::Reset()
{
    FPlot = FindPlot("빅");
    FState.Clear();
    TPlotOptions arrows;
    arrows.MarkColors = {kGreen, kGreen};
    SetPlotOptions(FPlot, arrows);
    TInterFunction::Reset();
}

void TBigGDFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // Begin runs before the bar-count check, so the state is opened on every bar, even on bars
    // that return early.
    FState.Begin(FIsAdd);
    // Bars before 240 flag an error and store no averages.
    if (Index < 240) {
        FError = true;
        return;
    }
    TState& s = *FState;
    // What the bar before left moves into the carried fields (again on a
    // repeat, which starts from the same state).
    {
        s.OldMa60 = s.Ma60;
        s.OldMa240 = s.Ma240;
        s.OldValid = s.Valid;
    }
    // For example, a carried 60-bar average of 101 against a 240-bar average of 100, now 99.5
    // against 100, plots "빅데드" at 99.5.
    const double m60 = Ma(FC, 60), m240 = Ma(FC, 240);
    // Averages that failed on short history are not compared with: the
    // first bar whose 240-bar average is due sets the reference only.
    if (s.OldValid && s.OldMa60 > s.OldMa240 && m60 < m240)
        PlotSell(FPlot, m60, 2, "빅데드", -1);
    else if (s.OldValid && s.OldMa60 < s.OldMa240 && m60 > m240)
        PlotBuy(FPlot, m60, 2, "빅골드", -1);
    else
        PlotNotSellBuy(FPlot, -1);
    s.Ma60 = m60;
    s.Ma240 = m240;
    // The next bar compares against these averages only when this bar ran without an error.
    s.Valid = !FError;
}

// ---- 인터벌선 -------------------------------------------------------------------------------

void TInterLineFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "인터벌선", ctChart, csCandle, true);
}

void TInterLineFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("인터벌선", "POINT", 1), {ltStrategy});
    Item.AddVar("주기", N(240));
    Item.AddVar("간격", TSetupValue::OfKind(TSetupValue::vtCurrency, 0.3));
}

void TInterLineFunction::Reset()
{
    FPlot = FindPlot("인터벌선");
    // The inputs default to 240 bars and a gap of 0.3.
    FPeriod = GetVarToInt("주기", 240);
    FGap = GetVarToDbl("간격", 0.3);
    TInterFunction::Reset();
}

void TInterLineFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue) {
        FError = true;
        return;
    }
    // For example, an average of 250.0 with a gap of 0.3 plots 250.3 in red when rising, 249.7 in
    // blue when falling and 250.0 in yellow when flat.
    const double m = Ma(FC, FPeriod);
    const int d = MaUpDown(FC, Index, FPeriod);
    if (d == 1)
        PlotEx(m + FGap, FPlot, clSignalRed);
    else if (d == -1)
        PlotEx(m - FGap, FPlot, clSignalBlue);
    else
        PlotEx(m, FPlot, clSignalYellow);
}

// ---- TrendFollow ----------------------------------------------------------------------------

void TTrendFollowFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "TrendFollow", ctChart, csChart, true);
}

void TTrendFollowFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("TrendFollow", "UPDOWN", 1), {ltStrategy})->PlotVars.AddVar("TRANSPARENT", N(10));
    Item.AddBase("기준", 0.0, 0, 1, 0, false);
    Item.AddBase("최대", 100.0, 0, 1, 0, false);
    Item.AddBase("최소", -100.0, 0, 1, 0, false);
}

void TTrendFollowFunction::Reset()
{
    FPlot = FindPlot("TrendFollow");
    FUseDay = true;
    FState.Clear();
    TInterFunction::Reset();
}

void TTrendFollowFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FState.Begin(FIsAdd);
    // Bars before 60 flag an error and leave the carried fields as they were.
    if (Index < 60) {
        FError = true;
        return;
    }
    TState& s = *FState;
    // What the bar before left moves into the carried fields (again on a
    // repeat, which starts from the same state).
    {
        s.OldMa5 = s.Ma5;
        s.OldMa20 = s.Ma20;
        s.Cross = s.OldCross;
        if (s.OldColor != kWhite) s.Color = s.OldColor;
    }
    s.Ma5 = Ma(FC, 5);
    s.Ma20 = Ma(FC, 20);
    const int u4 = MaUpDown(FC, Index, 4), u5 = MaUpDown(FC, Index, 5), u60 = MaUpDown(FC, Index, 60);
    const double close = FC->GetValue(Index);
    // a is 1 for a rising 4- or 5-bar direction with the close above the 5-bar average, and -1 for
    // the falling mirror. The close cannot be above and below at once, so the second test never
    // overrides the first.
    int a = 0;
    if ((u4 == 1 || u5 == 1) && close > s.Ma5) a = 1;
    if ((u4 == -1 || u5 == -1) && close < s.Ma5) a = -1;
    // White marks a bar with no colour, and it is also what keeps a bar's colour from being
    // carried as s.Color.
    s.OldColor = kWhite;
    if (u60 == 1 && a == 1) s.OldColor = clSignalRed;
    if (u60 == -1 && a == -1) s.OldColor = clSignalBlue;
    // Equal averages leave OldCross at the value of the bar before, so that bar still counts as an
    // unchanged order.
    if (s.Ma5 > s.Ma20)
        s.OldCross = 1;
    else if (s.Ma5 < s.Ma20)
        s.OldCross = -1;
    // A fresh turn of the 5-bar average, where the 5/20 order did not change
    // on this bar.
    const int e = MaEdge(FC, Index, 5, 0, 4);
    // Under an unchanged 5-above-20 order, e equal to 8 gives fuchsia, and under 5-below-20, e
    // equal to 4 gives aqua. Either replaces a red or blue already chosen.
    if (s.OldCross == s.Cross) {
        if (s.OldCross == 1 && e == 8)
            s.OldColor = clSignalFuchsia;
        else if (s.OldCross == -1 && e == 4)
            s.OldColor = clSignalAqua;
    }
    // Red and fuchsia bars go to +100 and blue and aqua bars to -100. Anything else plots 0 with
    // clNone.
    if (s.OldColor == clSignalRed || s.OldColor == clSignalFuchsia)
        PlotEx(100, FPlot, s.OldColor);
    else if (s.OldColor == clSignalBlue || s.OldColor == clSignalAqua)
        PlotEx(-100, FPlot, s.OldColor);
    else
        PlotEx(0, FPlot, clNone);  // no bar (and none left by an earlier tick)
}

// ---- 탑캔들 ---------------------------------------------------------------------------------

void TTopCandleFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "탑캔들", ctChart, csCandle, true);
}

void TTopCandleFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("탑캔들", "CANDLE", 1), {ltStrategy});
}

void TTopCandleFunction::Reset()
{
    FPlot = FindPlot("탑캔들");
    SetPlotColor(FSetupItem, "탑캔들", "COLOR_DOWN", clSignalAqua);
    TInterFunction::Reset();
}

void TTopCandleFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // The ten-bar loop reads back to bar Index - 11, so bars up to 10 flag an error.
    if (!FQuoteValue || Index <= 10) {
        FError = true;
        return;
    }
    auto close = [&](int i) { return FC->GetValue(i); };
    // The share of rising closes among the ten bars up to the previous one,
    // taken from the closes (the same on every execution of this bar).
    int rising = 0;
    for (int k = 0; k < 10; ++k)
        if (close(Index - 1 - k) > close(Index - 2 - k)) ++rising;
    // For example, 5 rising closes of 10 give 50 and pass the 49 test, while 4 give 40 and fail.
    const double share = rising / 10.0 * 100;
    const double open = FO->GetValue(Index);
    // The candle is redrawn only when the bar before rose, this bar opens below that close and
    // closes below its own open. Otherwise nothing is plotted.
    if (share > 49.0 && close(Index - 1) > close(Index - 2) && close(Index) < open && open < close(Index - 1))
        PlotCandle(open, FH->GetValue(Index), FL->GetValue(Index), close(Index), FPlot, -1);
}

// ---- 동캔들 ---------------------------------------------------------------------------------

void TSameCandleFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "동캔들", ctChart, csCandle, true);
}

void TSameCandleFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("동캔들", "CANDLE", 1), {ltStrategy});
}

void TSameCandleFunction::Reset()
{
    FPlot = FindPlot("동캔들");
    FState.Clear();
    SetPlotColor(FSetupItem, "동캔들", "COLOR_UP", 0xFF80FF);
    SetPlotColor(FSetupItem, "동캔들", "COLOR_DOWN", clSignalAqua);
    TInterFunction::Reset();
}

void TSameCandleFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // Begin runs before the quote check, so the state is opened on every bar.
    FState.Begin(FIsAdd);
    if (!FQuoteValue) {
        FError = true;
        return;
    }
    TState& s = *FState;
    // What the bar before left moves into the carried fields (again on a
    // repeat, which starts from the same state).
    {
        // Zeros are not carried, so Ma5, Ma20 and Signal keep the last nonzero values.
        if (s.Ma5_1 != 0) s.Ma5 = s.Ma5_1;
        if (s.Ma20_1 != 0) s.Ma20 = s.Ma20_1;
        if (s.Signal_1 != 0) s.Signal = s.Signal_1;
    }
    s.Ma5_1 = MaUpDown(FC, Index, 5);
    s.Ma20_1 = MaUpDown(FC, Index, 20);
    // A signal fires only when both directions agree and differ from the last signal. For example,
    // with a last signal of 1, both rising again gives 0, and both falling gives -1.
    s.Signal_1 = s.Ma5_1 == s.Ma20_1 && s.Ma5_1 != s.Signal ? s.Ma5_1 : 0;
    if (s.Signal_1 == 1)
        Buy("동캔들", 0, "");
    else if (s.Signal_1 == -1)
        Sell("동캔들", 0, "");
    else
        NotSellBuy("동캔들", -1);
    // The candle is redrawn only on bars that gave a buy or a sell.
    if (s.Signal_1 != 0)
        PlotCandle(FO->GetValue(Index), FH->GetValue(Index), FL->GetValue(Index), FC->GetValue(Index), FPlot, -1);
}
