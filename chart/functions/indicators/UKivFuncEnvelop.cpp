/*
 * Each bar takes the simple average of the closes over "기간" bars and plots it as the middle line,
 * with an upper and a lower line "상한" and "하한" per cent away from it. Reset reads the settings and
 * plot handles before the base reset.
 */
#include "UKivFuncEnvelop.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TEnvelopfunction = MakeFunctionClass<::TEnvelopfunction>("TEnvelopfunction");
}  // namespace kivclass

void TEnvelopfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "가격 지표", "Envelop", ctChart, csCandle, true);
}

void TEnvelopfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("ENV_M", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    Item.AddPlot("ENV_H", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("ENV_L", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
    Item.AddVar("기간", N(13));
    Item.AddVar("상한", N(8));
    Item.AddVar("하한", N(8));
}

void TEnvelopfunction::Reset()
{
    FPlotEnvM = FindPlot("ENV_M");
    FPlotEnvH = FindPlot("ENV_H");
    FPlotEnvL = FindPlot("ENV_L");
    FPeriod = GetVarToInt("기간", 0);
    FUpper = GetVarToInt("상한", 0);
    FLower = GetVarToInt("하한", 0);
    TInterFunction::Reset();
}

void TEnvelopfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // A failing average (error flag) leaves the bar without lines.
    const double m = Ma(FC, FPeriod);
    Plot(m, FPlotEnvM, -1);
    // With the defaults 13, 8 and 8 and an average of 1000, the lines are 1000 × 1.08 = 1080 and
    // 1000 × 0.92 = 920. Dividing by 100.0 keeps a whole percentage such as 8 from becoming 0 in
    // integer division.
    Plot(m * (1 + FUpper / 100.0), FPlotEnvH, -1);
    Plot(m * (1 - FLower / 100.0), FPlotEnvL, -1);
}
