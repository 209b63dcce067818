#include "UKivFuncFomula.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TFomulafunction = MakeFunctionClass<::TFomulafunction>("TFomulafunction");
}  // namespace kivclass

void TFomulafunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "변동성 지표", "FOMULAR", ctChart, csChart, true);
}

void TFomulafunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("FOMULA", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    if (Item.Period > 0) {
        Item.AddVar("기간", N(5));
    }
}

void TFomulafunction::Reset()
{
    FPlotFomula = FindPlot("FOMULA");
    FPeriod = GetVarToInt("기간", 0);
    TInterFunction::Reset();
}

void TFomulafunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (Index < FPeriod + 1) return;
    // The average of the bar before fails on bar n + 1 (error flag): the
    // first value is on bar n + 2. No arctangent and 3.14, not pi.
    const double now = Ma(FC, FPeriod);
    const double before = Ma(FC, Index - 1, FPeriod);
    Plot((now - before) * 180.0 / 3.14, FPlotFomula, -1);
}
