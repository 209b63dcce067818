/*
 * Computes RMI from the rises and falls of the close's FMomentum-bar momenta over FPeriod bars, as
 * summed by SumMoves. Nothing is kept between bars, so each value comes from the close column
 * alone.
 */
#include "UKivFuncRMI.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TRMIfunction = MakeFunctionClass<::TRMIfunction>("TRMIfunction");
}  // namespace kivclass

void TRMIfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "변동성 지표", "RMI", ctChart, csChart, true);
}

void TRMIfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("RMI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    if (Item.Period > 0) {
        Item.AddVar("RS기간", N(14));
        Item.AddVar("RMI기간", N(5));
    }
    if (Item.Period > 0) {
        Item.AddBase("하단", 30.0, 0, 1, 0, false);
        Item.AddBase("상단", 70.0, 0, 1, 0, false);
    }
}

void TRMIfunction::Reset()
{
    FPlotRmi = FindPlot("RMI");
    FPeriod = GetVarToInt("RS기간", 0);
    FMomentum = GetVarToInt("RMI기간", 0);
    TInterFunction::Reset();
}

void TRMIfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // A bar is skipped until Index is past both FPeriod + FMomentum and FPeriod + 3.
    if (!PeriodsValid({FPeriod, FMomentum}) || Index <= FPeriod + FMomentum || Index <= FPeriod + 3) return;
    const TMoves m = SumMoves(Col(FC), Index, FPeriod, FMomentum);
    const double up = m.Up, down = std::fabs(m.Down);
    // A window with no moves at all has no ratio and is skipped.
    if (!(up + down > 0)) return;
    // The two divisions by FPeriod cancel, so the value is 100 - 100 / (up / down + 1). Up 30 and
    // down 10 give 75; no falls give 100.
    const double rmi = down == 0 ? 100.0 : 100.0 - 100.0 / ((up / FPeriod) / (down / FPeriod) + 1.0);
    Plot(rmi, FPlotRmi, -1);
}
