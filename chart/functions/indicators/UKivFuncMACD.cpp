/*
 * Registers the MACD indicator with two line plots and, for a periodic item, three periods and a
 * zero base line. Reset looks up the plots and resets the shared MACD run before the base Reset.
 * Each Execute runs the base first, steps the run with the bar's close, and plots MACD and signal.
 */
#include "UKivFuncMACD.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TMACDFunction = MakeFunctionClass<::TMACDFunction>("TMACDFunction");
}  // namespace kivclass

void TMACDFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "추세 지표", "MACD", ctChart, csChart, true);
}

void TMACDFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("MACD", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x0000FF));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0xFF0000));
    if (Item.Period > 0) {
        Item.AddVar("장기", N(26));
        Item.AddVar("단기", N(12));
        Item.AddVar("시그널", N(9));
    }
    if (Item.Period > 0) {
        Item.AddBase("기준", 0.0, 0, 1, 0, false);
    }
}

void TMACDFunction::Reset()
{
    FPlotMacd = FindPlot("MACD");
    FPlotSignal = FindPlot("SIGNAL");
    FMacd.Reset(*this);
    TInterFunction::Reset();
}

void TMACDFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FMacd.Step(FIsAdd, Index, Col(FC)[Index])) return;
    // Bars 0 to 2 are never plotted.
    if (Index <= 2) return;
    Plot(FMacd.Macd(), FPlotMacd, -1);
    Plot(FMacd.Signal(), FPlotSignal, -1);
}
