/*
 * Computes the NVI line and its signal bar by bar. Reset finds the two plots, reads the signal
 * period and clears the running store FRun. Execute seeds the index with 100 on bar 0. From bar 1
 * on, it gives VolumeIndexStep whether volume fell, the previous index and the two closes, feeds
 * the result with the previous signal into CalcEMA, and stores both through FRun before plotting.
 */
#include "UKivFuncNVI.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TNVIfunction = MakeFunctionClass<::TNVIfunction>("TNVIfunction");
}  // namespace kivclass

void TNVIfunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "거래량 지표", "NVI", ctChart, csChart, true);
}

void TNVIfunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("NVI", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x000000));
    Item.AddPlot("SIGNAL", "LINE", 1)->PlotVars.AddVar("COLOR", V(0x008000));
    if (Item.Period > 0) {
        Item.AddVar("시그널", N(14));
    }
}

void TNVIfunction::Reset()
{
    FPlotNvi = FindPlot("NVI");
    FPlotSignal = FindPlot("SIGNAL");
    FSignal = GetVarToInt("시그널", 0);
    FRun.Clear();
    TInterFunction::Reset();
}

void TNVIfunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    // FRun.Begin gets FIsAdd before any Prev or Set of this bar, so every read and write below
    // goes through it.
    FRun.Begin(FIsAdd);
    // Every run starts the index from 100 on its first bar.
    if (Index == 0) {
        FRun.Set(PreIndex, 100);
        return;
    }
    // An invalid signal period leaves the bar unplotted and writes nothing to FRun for it.
    if (!PeriodsValid({FSignal})) return;
    const TColumnView c = Col(FC), v = Col(FV);
    double index = 0;
    // The first argument is true when this bar's volume is below the previous bar's. When
    // VolumeIndexStep returns false, the bar gets no plot and no store.
    if (!VolumeIndexStep(v[Index] < v[Index - 1], FRun.Prev(PreIndex), c[Index], c[Index - 1], index)) return;
    const double signal = CalcEMA(Index, FSignal, index, FRun.Prev(PreSig));
    FRun.Set(PreIndex, index);
    FRun.Set(PreSig, signal);
    Plot(index, FPlotNvi, -1);
    Plot(signal, FPlotSignal, -1);
}
