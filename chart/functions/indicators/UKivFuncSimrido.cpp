/*
 * Computes the psychological line: for each bar, the percentage of the last 기간 bars whose close
 * rose above the close before it. Month charts (period 3) default to 12 bars with base lines at 25
 * and 75; other positive periods default to 10 bars with 30 and 70. Reset reads the period and
 * labels the axis at the same levels as the base lines. Execute counts the rising closes and
 * scales the count to 100.
 */
#include "UKivFuncSimrido.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TSimridoFunction = MakeFunctionClass<::TSimridoFunction>("TSimridoFunction");
}  // namespace kivclass

void TSimridoFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "기간활용 지표", "심리선", ctChart, csChart, false);
}

void TSimridoFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("심리선", "LINE", 1), {ltTitle, ltValue});
    if (Item.Period == 3) {
        Item.AddVar("기간", N(12));
        Item.AddBase("하단", 25.0, 0, 1, 0, false);
        Item.AddBase("상단", 75.0, 0, 1, 0, false);
    } else if (Item.Period > 0) {
        Item.AddVar("기간", N(10));
        Item.AddBase("하단", 30.0, 0, 1, 0, false);
        Item.AddBase("상단", 70.0, 0, 1, 0, false);
    }
}

void TSimridoFunction::Reset()
{
    FPlot = FindPlot("심리선");
    FPeriod = GetVarToInt("기간", 0);
    TInterFunction::Reset();
    // The pane's own axis is labelled at the two base lines.
    if (Period() == 3)
        SetAxisLabels({{25, "25"}, {75, "75"}});
    else
        SetAxisLabels({{30, "30"}, {70, "70"}});
}

void TSimridoFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // Requiring FPeriod < Index keeps the loop's earliest read, k - 1 = Index - FPeriod, at 1 or
    // more.
    if (!FQuoteValue || FPeriod <= 0 || FPeriod >= Index) return;
    int rising = 0;
    for (int k = Index - FPeriod + 1; k <= Index; ++k)
        if (FC->GetValue(k) > FC->GetValue(k - 1)) ++rising;
    // For example, 7 rises in 10 bars plot 70.
    Plot(rising * 100.0 / FPeriod, FPlot, Index);
}
