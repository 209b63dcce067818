#include "UKivFuncEightMnt.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TEightMntFunction = MakeFunctionClass<::TEightMntFunction>("TEightMntFunction");
}  // namespace kivclass

void TEightMntFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "과열구간", ctChart, csCandle, true);
}

void TEightMntFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("과열구간", "AREA", 1), {ltStrategy})->PlotVars.AddVar("TRANSPARENT", N(70));
}

namespace {
constexpr TColor kPurple = 0x800080;
constexpr TColor kWhite = 0xFFFFFF;
}  // namespace

void TEightMntFunction::Reset()
{
    FPlot = FindPlot("과열구간");
    FRun.Clear();
    TInterFunction::Reset();
}

void TEightMntFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FRun.Begin(FIsAdd);
    if (Index < 120) return;
    // Fails on bar 120 (error flag): the first point is on bar 121.
    const double a = Ma(FC, 120);
    if (!(a > 0)) return;
    const TColumnView c = Col(FC);
    const double disparity = c[Index] / a * 100.0;
    // The bar before closed at least 20 % above its long average and above
    // its 5-bar average, and this bar closes below its 5-bar average.
    const bool exits = FRun.Prev(FPSPR_S) >= 120 && c[Index - 1] > Ma(FC, Index - 1, 5) && c[Index] < Ma(FC, 5);
    FRun.Set(FPSPR_S, disparity);
    PlotEx(Col(FL)[Index], FPlot, exits ? kPurple : kWhite);
}
