/*
 * Registers and runs Elder Ray Bear. Reset reads the 기간 length and clears the one-slot running
 * store. On each bar, Execute passes the previous bar's average, this bar's close and this bar's
 * low to ElderStep. It saves the updated average for the next bar and, from bar 3 on, draws the
 * returned power as up/down bars.
 */
#include "UKivFuncERBEAR.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TERBEARFunction = MakeFunctionClass<::TERBEARFunction>("TERBEARFunction");
}  // namespace kivclass

void TERBEARFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "변동성 지표", "Elder Ray Bear", ctChart, csChart, true);
}

void TERBEARFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("Elder Ray Bear", "UPDOWN", 1);
    // The length variable and base line are added only for a positive period.
    if (Item.Period > 0) {
        Item.AddVar("기간", N(13));
    }
    if (Item.Period > 0) {
        Item.AddBase("기준", 0.0, 0, 1, 0, false);
    }
}

void TERBEARFunction::Reset()
{
    FPlotElderRayBear = FindPlot("Elder Ray Bear");
    FPeriod = GetVarToInt("기간", 0);
    FRun.Clear();
    TInterFunction::Reset();
}

void TERBEARFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FRun.Begin(FIsAdd);
    // An invalid length stops every bar before the running average is touched.
    if (!PeriodsValid({FPeriod})) return;
    // Prev reads the value saved for the bar before, so a repeat of this bar after Begin starts
    // from the same average.
    double average = FRun.Prev(PreAvg), power = 0;
    if (!ElderStep(Index, FPeriod, Col(FC)[Index], Col(FL)[Index], average, power)) return;
    FRun.Set(PreAvg, average);
    // Bars 0 to 2 still update the average but are not drawn.
    if (Index <= 2) return;
    PlotEx(power, FPlotElderRayBear, UpDownColor(power));
}
