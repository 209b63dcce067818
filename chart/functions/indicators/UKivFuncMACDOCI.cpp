/*
 * Registers the MACD oscillator as one up/down plot, with the same periods and zero base as MACD.
 * On each bar it steps the shared MACD run on the close and plots the gap between MACD and signal.
 */
#include "UKivFuncMACDOCI.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;
using namespace classic;

namespace kivclass {
extern const TFunctionClassInfo TMACDOCIFunction = MakeFunctionClass<::TMACDOCIFunction>("TMACDOCIFunction");
}  // namespace kivclass

void TMACDOCIFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "추세 지표", "MACD Ociliator", ctChart, csChart, true);
}

void TMACDOCIFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("MACDOCI", "UPDOWN", 1);
    if (Item.Period > 0) {
        Item.AddVar("장기", N(26));
        Item.AddVar("단기", N(12));
        Item.AddVar("시그널", N(9));
    }
    if (Item.Period > 0) {
        Item.AddBase("기준", 0.0, 0, 1, 0, false);
    }
}

void TMACDOCIFunction::Reset()
{
    FPlotMacdoci = FindPlot("MACDOCI");
    FMacd.Reset(*this);
    TInterFunction::Reset();
}

void TMACDOCIFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FMacd.Step(FIsAdd, Index, Col(FC)[Index])) return;
    if (Index <= 2) return;
    // A MACD of 1.5 and a signal of 1.0 give a bar of 0.5, coloured by UpDownColor.
    const double osc = FMacd.Macd() - FMacd.Signal();
    PlotEx(osc, FPlotMacdoci, UpDownColor(osc));
}
