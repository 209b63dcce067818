/*
 * Registers and computes a four-line indicator in which each line is the bar's close as a
 * percentage of a simple average of the close over one of four configured periods. RegSetup
 * declares the lines, the default periods 5, 10, 20 and 60, and base lines at 30 and 70. Reset
 * fills FLines and FPeriods from the setup, so it must run before Execute. Execute plots one value
 * per line for each bar past index 60.
 */
#include "UKivFuncSPR_S.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TSPR_Sfunction = MakeFunctionClass<::TSPR_Sfunction>("TSPR_Sfunction");
}  // namespace kivclass

void TSPR_Sfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "변동성 지표", "단순이격도", ctChart, csChart, true);
}

void TSPR_Sfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("단순이격1", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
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
const char* const kLines[4] = {"단순이격1", "이격2", "이격3", "이격4"};
}

void TSPR_Sfunction::Reset()
{
    for (int i = 0; i < 4; ++i) FLines[i] = FindPlot(kLines[i]);
    FPeriods = {GetVarToInt("기간1", 0), GetVarToInt("기간2", 0), GetVarToInt("기간3", 0), GetVarToInt("기간4", 0)};
    TInterFunction::Reset();
}

void TSPR_Sfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // Bars up to index 60 are skipped whatever the configured periods are, so a shorter period
    // still starts drawing at bar 61.
    if (Index <= 60) return;
    std::array<double, 4> averages{};
    // A period the bar cannot average sets the error flag: the bar gets no
    // line at all.
    for (int i = 0; i < 4; ++i) averages[i] = Ma(FC, FPeriods[i]);
    const double c = Col(FC)[Index];
    // A line is drawn only where its average is positive, which also keeps the division away from
    // zero. For example, a close of 105 over an average of 100 plots 105.
    for (int i = 0; i < 4; ++i)
        if (averages[i] > 0) Plot(c / averages[i] * 100.0, FLines[i], -1);
}
