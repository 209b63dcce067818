/*
 * Registers and runs the 듀얼차트 indicator. RegClass and RegSetup declare three plots and four base
 * lines, and CheckStrategy admits a chart only at period 6 with a quote group whose market is "4"
 * or "8". Reset looks up the plot handles and clears the carried colours and events before the
 * base reset. Execute runs once per bar after the base class does: it moves the last bar's results
 * into the Old fields, draws both light strips, places the entry marks and then the exit marks.
 * Draw puts CornerWord, which is taken from the FState that Execute left, in the top right corner.
 */
#include "UKivFuncDualChart.h"

#include <cstdlib>
#include <string>

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TDualChartFunction = MakeFunctionClass<::TDualChartFunction>("TDualChartFunction");
}  // namespace kivclass

namespace {
// These names must match the plot names given to AddPlot in RegSetup, or FindPlot in Reset will
// not find the plots.
const std::string kDual = "듀얼차트";
const std::string kTick = "분봉";
const std::string kMarks = "듀얼차트매매";
}  // namespace

void TDualChartFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "듀얼차트", ctChart, csChart, true);
}

void TDualChartFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("듀얼차트", "CANDLE", 1), {ltStrategy});
    Legend(Item.AddPlot("분봉", "CANDLE", 1), {});
    Legend(Item.AddPlot("듀얼차트매매", "SELLBUY", 1), {});
    Item.AddBase("기준1", 20.0, 0, 1, 0, false);
    Item.AddBase("기준2", 11.0, 0, 1, 0, false);
    Item.AddBase("기준3", 9.0, 0, 1, 0, false);
    Item.AddBase("기준4", 0.0, 0, 1, 0, false);
}

bool TDualChartFunction::CheckStrategy(TQuoteValue* Value, int iPeriod, int, std::string& Refusal)
{
    const TQuoteGroup* group = Value ? Value->Group() : nullptr;
    // A null Value or a missing group is refused the same way as a wrong period or market.
    if (iPeriod == 6 && group && (group->Market() == "4" || group->Market() == "8")) return true;
    return RefuseChart(Refusal, "선물 번개차트에서만 사용 가능합니다.");
}

void TDualChartFunction::Initialize()
{
    // The fixed range -10..25 holds both strips, 0..9 and 11..20, with some margin, together with
    // the base lines at 0, 9, 11 and 20.
    FFixedMaxMin = true;
    FMinValue = -10;
    FMaxValue = 25;
    TInterFunction::Initialize();
}

void TDualChartFunction::Reset()
{
    FDualPlot = FindPlot(kDual);
    FTickPlot = FindPlot(kTick);
    FMarkPlot = FindPlot(kMarks);
    // This is set before TInterFunction::Reset runs. Execute needs the FMinC buckets for the
    // 30-minute light.
    FUseMin = true;
    FColor = FOldColor = clSignalYellow;
    FState = FOldState = clSignalYellow;
    FBC20 = FOldBC20 = FTP20 = FOldTP20 = 0;
    TInterFunction::Reset();
}

void TDualChartFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue || Period() != 6) {
        FError = true;
        return;
    }
    const int i = Index;
    // Old values move only on a new bar. A repeated pass over the same bar starts again from the
    // same carried state. FOldColor keeps only the last red or blue entry, and FOldBC20 and
    // FOldTP20 keep only the last non-zero event.
    if (FIsAdd) {
        if (FColor != FOldColor && FColor != clSignalYellow) FOldColor = FColor;
        if (FBC20 != 0) FOldBC20 = FBC20;
        if (FTP20 != 0) FOldTP20 = FTP20;
        FOldState = FState;
    }
    // If the time text is not numeric, atoll gives 0, so the morning check below is false.
    const long long t = std::atoll(std::string(TimeAt(i)).c_str());
    // Up to the bar where the 60-tick average first exists, or with fewer
    // 30-minute buckets than the 30-minute light needs: flat strips.
    if (i <= 60 || !FMinC || FMinC->Count() < LightBuckets) {
        PlotCandle(11, 11, 11, 11, FTickPlot, i);
        PlotCandle(0, 0, 0, 0, FDualPlot, i);
        return;
    }
    // a is the 60-tick light and b is the 30-minute light.
    const TColor a = SignalTick60(i), b = SignalMinute(i, true);
    // Red and blue fill the 11-20 strip with opposite argument orders. Any other light leaves it
    // flat at 11.
    if (a == clSignalRed)
        PlotCandle(11, 20, 11, 20, FTickPlot, i);
    else if (a == clSignalBlue)
        PlotCandle(20, 20, 11, 11, FTickPlot, i);
    else
        PlotCandle(11, 11, 11, 11, FTickPlot, i);
    // This is the same scheme on the 0-9 strip.
    if (b == clSignalRed)
        PlotCandle(0, 9, 0, 9, FDualPlot, i);
    else if (b == clSignalBlue)
        PlotCandle(9, 9, 0, 0, FDualPlot, i);
    else
        PlotCandle(0, 0, 0, 0, FDualPlot, i);

    // The primary mark where both lights newly agree; picture 2 between
    // 09:00 and 11:00.
    const bool morning = 9000000 < t && t < 11000000;
    // Comparing against FOldState marks only the first bar of an agreement. For example, yellow
    // then red/red gives a buy; a second red/red bar finds FOldState red and falls through to
    // yellow.
    if (FOldState != clSignalRed && a == clSignalRed && b == clSignalRed) {
        PlotBuy(FMarkPlot, 0, morning ? 2 : 0, "듀얼", i);
        FColor = clSignalRed;
    } else if (FOldState != clSignalBlue && a == clSignalBlue && b == clSignalBlue) {
        // In the morning the sell mark sits at 19 with picture 2; otherwise it sits at 20 with
        // picture 0.
        PlotSell(FMarkPlot, morning ? 19 : 20, morning ? 2 : 0, "듀얼", i);
        FColor = clSignalBlue;
    } else {
        FColor = clSignalYellow;
    }

    // The state is green only where neither light is yellow and the two disagree.
    if (a == clSignalRed && b == clSignalRed)
        FState = clSignalRed;
    else if (a == clSignalBlue && b == clSignalBlue)
        FState = clSignalBlue;
    else if (a == clSignalYellow || b == clSignalYellow)
        FState = clSignalYellow;
    else
        FState = clGreen;

    const double c = FC->GetValue(i), ma20 = Ma(FC, i, 20);
    // The previous non-zero event is passed in so that CandleBodyEvent can tell a new event from a
    // repeat.
    FBC20 = CandleBodyEvent(FO->GetValue(i), c, ma20, FOldBC20);
    const int turn = MaUpDown(FC, i, 20);
    // FTP20 is 1 where the 20-bar average turns down and sits above the close, and 2 where it
    // turns up and sits below. The same value is not given twice in a row against the last
    // non-zero one.
    if (turn == -1 && ma20 > c && FOldTP20 != 1)
        FTP20 = 1;
    else if (turn == 1 && ma20 < c && FOldTP20 != 2)
        FTP20 = 2;
    else
        FTP20 = 0;

    // Exit marks after a buy (sell), first for the body event, then for the
    // average's turn.
    for (const int x : {FBC20, FTP20}) {
        // An exit needs an earlier buy (or sell) entry and must not coincide with a fresh opposite
        // entry. Each of the two events is checked, so one bar can receive two exit marks.
        if (FOldColor == clSignalRed && x == 1 && FColor != clSignalBlue)
            PlotSell(FMarkPlot, 20, 1, "", i);
        else if (FOldColor == clSignalBlue && x == 2 && FColor != clSignalRed)
            PlotBuy(FMarkPlot, 0, 1, "", i);
    }
}

TCornerText TDualChartFunction::CornerWord() const
{
    // Yellow gives an empty corner text.
    if (FState == clSignalRed) return {"상승동방향", FState};
    if (FState == clSignalBlue) return {"하락동방향", FState};
    if (FState == clGreen) return {"엇박자", FState};
    return {};
}

void TDualChartFunction::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                                QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    // With no paint canvas, only the base drawing happens.
    if (TFunctionCanvas* canvas = PaintCanvas())
        CornerTextOut(*canvas, RightTop, Top, canvas->RightMargin(), CornerWord(), 12);
}
