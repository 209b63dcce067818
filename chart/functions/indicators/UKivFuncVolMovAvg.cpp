/*
 * Plots the simple average of the volumes over FPeriod bars on the volume pane. It uses the plot's
 * own colour or, with the "UD" setting on, red, blue or yellow as MaUpDown reports the average
 * rising, falling or flat. Reset renames the registered plot after the period before looking it
 * up.
 */
#include "UKivFuncVolMovAvg.h"

#include "UKivSetupItem.h"

namespace kivclass {
extern const TFunctionClassInfo TVolMovAvgFunction =
    MakeFunctionClass<::TVolMovAvgFunction>("TVolMovAvgFunction");
}  // namespace kivclass

TVolMovAvgFunction::TVolMovAvgFunction() = default;
TVolMovAvgFunction::~TVolMovAvgFunction() = default;

void TVolMovAvgFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Item.Section = "거래량 지표";
    Item.Strategy = "VMA";
    Item.ChartType = ctChart;
    Item.BandType = csVolume;
    Item.Single = false;
    Item.AddMode("상하표시 없음", "");
    Item.AddMode("상하표시     ", "");
}

void TVolMovAvgFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot("VMA", "LINE", 1);
    Item.AddVar("PERIOD", TSetupValue::Const(1));
    Item.AddVar("UD", TSetupValue(false));
}

void TVolMovAvgFunction::Reset()
{
    // 5 is used when no "PERIOD" setting is read.
    FPeriod = GetVarToInt("PERIOD", 5);
    FUD = GetVarToBln("UD", false);
    // A period of 20 gives the name "VMA_20".
    FPlot = "VMA_" + std::to_string(FPeriod);
    // The plot and its saved setting carry the period in their name.
    RenamePlot(0, FPlot);
    // The handle is looked up by the new name, so this has to come after RenamePlot.
    FLinePlot = FindPlot(FPlot);
    TInterFunction::Reset();
}

void TVolMovAvgFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue) return;
    const double average = Ma(FV, FPeriod);
    if (FUD) {
        const int move = MaUpDown(FV, Index, FPeriod);
        PlotEx(average, FLinePlot, move > 0 ? clSignalRed : (move < 0 ? clSignalBlue : clSignalYellow));
    } else {
        Plot(average, FLinePlot, -1);
    }
}
