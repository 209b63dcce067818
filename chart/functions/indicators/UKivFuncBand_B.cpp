/*
 * Draws a Bollinger band around the simple average of the closes, with the population deviation
 * scaled by a whole-number multiplier. Reset reads the period and the multiplier. Execute computes
 * and plots all three lines from index FPeriod + 1 on.
 */
#include "UKivFuncBand_B.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TBand_Bfunction = MakeFunctionClass<::TBand_Bfunction>("TBand_Bfunction");
}  // namespace kivclass

void TBand_Bfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "가격 지표", "Band_B", ctChart, csCandle, true);
}

void TBand_Bfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("BBAND_M", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    Item.AddPlot("BBAND_H", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("BBAND_L", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
    Item.AddVar("기간", N(20));
    Item.AddVar("승수", N(2));
}

void TBand_Bfunction::Reset()
{
    FPlotBbandM = FindPlot("BBAND_M");
    FPlotBbandH = FindPlot("BBAND_H");
    FPlotBbandL = FindPlot("BBAND_L");
    FPeriod = GetVarToInt("기간", 0);
    // The multiplier is read as an integer, so a value such as 2.5 cannot be set.
    FMultiplier = GetVarToInt("승수", 0);
    TInterFunction::Reset();
}

void TBand_Bfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!PeriodsValid({FPeriod}) || Index < FPeriod + 1) return;
    const double m = Ma(FC, FPeriod);
    const double sigma = PopStdDev(Col(FC), Index, FPeriod, m);
    Plot(m, FPlotBbandM, -1);
    Plot(m + FMultiplier * sigma, FPlotBbandH, -1);
    // Example: an average of 100, a deviation of 3 and a multiplier of 2 give bands at 106 and 94.
    Plot(m - FMultiplier * sigma, FPlotBbandL, -1);
}
