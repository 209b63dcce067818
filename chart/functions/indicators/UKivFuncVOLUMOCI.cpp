/*
 * Keeps the short and long exponential averages of the volume in two running slots, each computed
 * from the previous bar's value. It plots (short − long) / short × 100 as an up/down coloured bar.
 */
#include "UKivFuncVOLUMOCI.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TVOLUMOCIFunction = MakeFunctionClass<::TVOLUMOCIFunction>("TVOLUMOCIFunction");
}  // namespace kivclass

void TVOLUMOCIFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "거래량 지표", "Volume Ociliator", ctChart, csChart, true);
}

void TVOLUMOCIFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("VOLUMOCI", "UPDOWN", 1);
    if (Item.Period > 0) {
        Item.AddVar("장기", N(10));
        Item.AddVar("단기", N(5));
        Item.AddVar("시그널", N(9));
    }
    if (Item.Period > 0) {
        Item.AddBase("기준", 0.0, 0, 1, 0, false);
    }
}

void TVOLUMOCIFunction::Reset()
{
    FPlotVolumoci = FindPlot("VOLUMOCI");
    FLong = GetVarToInt("장기", 0);
    FShort = GetVarToInt("단기", 0);
    TInterFunction::Reset();
}

void TVOLUMOCIFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // Begin is told whether this bar is appended before Prev reads the earlier averages.
    FRun.Begin(FIsAdd);
    if (!PeriodsValid({FLong, FShort})) return;
    const double v = Col(FV)[Index];
    const double es = CalcEMA(Index, FShort, v, FRun.Prev(PreSAvg));
    const double el = CalcEMA(Index, FLong, v, FRun.Prev(PreLAvg));
    // The short average is the denominator.
    if (!(es > 0)) return;
    // For example, a short average of 150 and a long one of 100 give 33.3.
    const double osc = (es - el) / es * 100.0;
    // The averages are stored only after the zero check, so a bar with no short average leaves the
    // previous ones in place.
    FRun.Set(PreSAvg, es);
    FRun.Set(PreLAvg, el);
    // The averages are stored first, so bars 0 to 2 still seed them but plot nothing.
    if (Index <= 2) return;
    PlotEx(osc, FPlotVolumoci, UpDownColor(osc));
}
