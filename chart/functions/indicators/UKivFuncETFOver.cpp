/*
 * Registers and runs the 레인차트 indicator. On each bar, Execute carries the last non-zero crossover
 * signals and the week rule's close peak. It finds two moving-average signals from the 5-, 20- and
 * 60-bar averages, takes the period's traffic light from Light, and draws an up block (0..10), a
 * down block (-10..0) or a flat one. FSignal records the block, and Draw turns it into the corner
 * word 레버리지 at the top or 인버스 at the bottom.
 */
#include "UKivFuncETFOver.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TETFOverFunction = MakeFunctionClass<::TETFOverFunction>("TETFOverFunction");
}  // namespace kivclass

namespace {
const std::string kPlot = "레인차트";
}

void TETFOverFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "레인차트", ctChart, csChart, true);
}

void TETFOverFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("레인차트", "CANDLE", 1), {ltStrategy});
    Item.AddBase("기준1", 20.0, 0, 1, 0, false);
    Item.AddBase("기준2", 10.0, 0, 1, 0, false);
    Item.AddBase("기준3", 0.0, 0, 1, 0, false);
    Item.AddBase("기준4", -10.0, 0, 1, 0, false);
}

void TETFOverFunction::Initialize()
{
    FFixedMaxMin = true;
    FMinValue = -15;
    FMaxValue = 10;
    TInterFunction::Initialize();
}

void TETFOverFunction::Reset()
{
    FPlot = FindPlot(kPlot);
    // Minute data is asked for only on the periods whose light is a minute light (5 and 6).
    FUseMin = Period() == 5 || Period() == 6;
    FHigh = FOldHigh = 0;
    FSignal = FSignal1 = FSignal1_1 = FSignal2 = FSignal2_1 = 0;
    FSignalColor = clSignalYellow;
    TInterFunction::Reset();
}

// Periods 1, 2, 3, 5 and 6 get their own light; any other period gives yellow, which never raises
// a block by itself.
TColor TETFOverFunction::Light(int i)
{
    switch (Period()) {
    case 1: return SignalDay(i);
    case 2: return SignalWeek(i, FHigh);
    case 3: return SignalMonth(i);
    case 5: return SignalMinute(i, false);
    case 6: return SignalMinute(i, true);
    default: return clSignalYellow;
    }
}

void TETFOverFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue) {
        FError = true;
        return;
    }
    const int i = Index;
    // Only non-zero signals are carried into FSignal1 and FSignal2, so each one remembers its last
    // direction.
    if (FIsAdd) {
        if (FSignal1_1 != 0) FSignal1 = FSignal1_1;
        if (FSignal2_1 != 0) FSignal2 = FSignal2_1;
        FOldHigh = FHigh;
    }
    // The week rule's close peak is tracked from bar 60 on, with the rules:
    // a peak made known before bar 60 counts for nothing.
    FHigh = i >= 60 && (Period() == 2 || Period() == 3) ? ClosePeak(i, FOldHigh) : FOldHigh;
    // Up to the bar where the 60-bar average first exists: flat blocks.
    if (i <= 60) {
        // Clearing these signals means that the first bar after 60 carries nothing from the
        // warm-up bars.
        FSignal1_1 = FSignal2_1 = 0;
        FSignal = 0;
        PlotCandle(0, 0, 0, 0, FPlot, i);
        return;
    }
    const double c = FC->GetValue(i);
    const double ma5 = Ma(FC, i, 5), ma20 = Ma(FC, i, 20), ma60 = Ma(FC, i, 60);
    const int e = MaUpLowerEx(FC, i, 20, 5, 1, 0, 0);

    // Signal 1 is +1 where the 5-bar average is above the 60-bar one and MaUpLowerEx gives 1, and
    // -1 in the mirror case. A direction equal to the last carried one gives 0.
    if (FSignal1 != 1 && ma5 > ma60 && e == 1)
        FSignal1_1 = 1;
    else if (FSignal1 != -1 && ma5 < ma60 && e == -1)
        FSignal1_1 = -1;
    else
        FSignal1_1 = 0;

    // Signal 2 is +1 where the averages stand 5 over 20 over 60, and -1 where they stand 5 under
    // 20 under 60, again once per direction.
    if (FSignal2 != 1 && ma5 > ma20 && ma60 < ma20)
        FSignal2_1 = 1;
    else if (FSignal2 != -1 && ma5 < ma20 && ma60 > ma20)
        FSignal2_1 = -1;
    else
        FSignal2_1 = 0;

    FSignalColor = Light(i);
    // For example, no crossover but a close above the 20-bar average with a red light still gives
    // the up block. The up test runs first, so it wins over a down signal on the same bar.
    if (FSignal1_1 == 1 || FSignal2_1 == 1 || (c > ma20 && FSignalColor == clSignalRed)) {
        PlotCandle(0, 10, 0, 10, FPlot, i);
        FSignal = 2;
    } else if (FSignal1_1 == -1 || FSignal2_1 == -1 || (c < ma20 && FSignalColor == clSignalBlue)) {
        PlotCandle(0, 0, -10, -10, FPlot, i);
        FSignal = 1;
    } else {
        PlotCandle(0, 0, 0, 0, FPlot, i);
        FSignal = 0;
    }
}

TCornerText TETFOverFunction::CornerWord(bool& AtBottom) const
{
    // Only the down block puts the word on the bottom row.
    AtBottom = FSignal == 1;
    if (FSignal == 2) return {"레버리지", clSignalRed};
    if (FSignal == 1) return {"인버스", clSignalBlue};
    return {};
}

void TETFOverFunction::Draw(int Top, int Bottom, int Left, int Right, QPoint& TopLeft, QPoint& BottomLeft,
                            QPoint& RightTop, QPoint& RightBottom)
{
    TInterFunction::Draw(Top, Bottom, Left, Right, TopLeft, BottomLeft, RightTop, RightBottom);
    TFunctionCanvas* canvas = PaintCanvas();
    // With no canvas, only the base drawing happens.
    if (canvas == nullptr) return;
    bool atBottom = false;
    const TCornerText word = CornerWord(atBottom);
    // "인버스" in the chart font's own size on the pane's bottom row.
    if (atBottom)
        CornerTextOut(*canvas, RightBottom, Bottom, canvas->RightMargin(), word, 0, true);
    else
        CornerTextOut(*canvas, RightTop, Top, canvas->RightMargin(), word, 10);
}
