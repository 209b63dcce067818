#include "UKivFuncStdDev.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TStdDevFunction = MakeFunctionClass<::TStdDevFunction>("TStdDevFunction");
}  // namespace kivclass

void TStdDevFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "변동성 지표", "표준편차", ctChart, csChart, false);
}

void TStdDevFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("STDDEV", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    if (Item.Period > 0) {
        Item.AddVar("기간", N(11));
    }
    if (Item.Period > 0) {
        Item.AddBase("하단", -100.0, 0, 1, 0, false);
        Item.AddBase("상단", 100.0, 0, 1, 0, false);
    }
}

void TStdDevFunction::Reset()
{
    FPlotStddev = FindPlot("STDDEV");
    FPeriod = GetVarToInt("기간", 0);
    TInterFunction::Reset();
}

void TStdDevFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // Nothing is plotted while the period is invalid or before FPeriod + 5 bars. With the default
    // 11, bar 16 is the first plotted.
    if (!PeriodsValid({FPeriod}) || Index < FPeriod + 5) return;
    const TColumnView c = Col(FC);
    // The simple average of the same FPeriod closes is computed first and handed to PopStdDev as
    // the centre of the deviations.
    Plot(PopStdDev(c, Index, FPeriod, routines::SumAverage(c, Index, FPeriod)), FPlotStddev, -1);
}
