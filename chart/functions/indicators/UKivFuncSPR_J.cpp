/*
 * Plots four disparity lines, each the close in percent of its EMA over one of four periods. Reset
 * finds the four plots named in kLines and reads the four periods. FRun keeps one EMA per line, in
 * slots 0 to 3 in the order of kLines.
 */
#include "UKivFuncSPR_J.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TSPR_Jfunction = MakeFunctionClass<::TSPR_Jfunction>("TSPR_Jfunction");
}  // namespace kivclass

void TSPR_Jfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "변동성 지표", "지수이격도", ctChart, csChart, true);
}

void TSPR_Jfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("지수이격1", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("이격2", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    Item.AddPlot("이격3", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
    Item.AddPlot("이격4", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    if (Item.Period > 0) {
        Item.AddVar("기간1", N(5));
        Item.AddVar("기간2", N(10));
        Item.AddVar("기간3", N(20));
        Item.AddVar("기간4", N(60));
    }
    if (Item.Period > 0) {
        Item.AddBase("하단", 30.0, 0, 1, 0, false);
        Item.AddBase("상단", 70.0, 0, 1, 0, false);
    }
}

namespace {
// Reset pairs entry i with period 기간(i+1), and Execute pairs it with FRun slot i.
const char* const kLines[4] = {"지수이격1", "이격2", "이격3", "이격4"};
}

void TSPR_Jfunction::Reset()
{
    for (int i = 0; i < 4; ++i) FLines[i] = FindPlot(kLines[i]);
    FPeriods = {GetVarToInt("기간1", 0), GetVarToInt("기간2", 0), GetVarToInt("기간3", 0), GetVarToInt("기간4", 0)};
    FRun.Clear();
    TInterFunction::Reset();
}

void TSPR_Jfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    FRun.Begin(FIsAdd);
    // No line is computed or plotted on bars up to 60, whatever the periods.
    if (Index <= 60) return;
    const double c = Col(FC)[Index];
    // The averages are first updated here, from 0: the lines start high
    // and fall towards 100.
    for (int i = 0; i < 4; ++i) {
        // An invalid period skips only its own line; the other three still update.
        if (!PeriodsValid({FPeriods[i]})) continue;
        const double e = CalcEMA(Index, FPeriods[i], c, FRun.Prev(i));
        FRun.Set(i, e);
        // Example: a close of 102 with an EMA of 100 plots 102. An EMA of 0 or below plots nothing
        // for that line.
        if (e > 0) Plot(c / e * 100.0, FLines[i], -1);
    }
}
