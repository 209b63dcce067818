#include "UKivFuncVolume.h"

#include "UKivSetupItem.h"

namespace kivclass {
extern const TFunctionClassInfo TVolumeFunction = MakeFunctionClass<::TVolumeFunction>("TVolumeFunction");
}  // namespace kivclass

namespace {
const char* const kPlot = "거래량";
}

TVolumeFunction::TVolumeFunction() = default;
TVolumeFunction::~TVolumeFunction() = default;

void TVolumeFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Item.Section = "거래량 지표";
    Item.Strategy = "거래량";
    Item.ChartType = ctChart;
    Item.BandType = csVolume;
    Item.Single = true;
    Item.AddMode("전일거래량대비", "전일 거래량 < 당일 거래량");
    Item.AddMode("전일종가대비  ", "전일 종가   < 당일 종가");
    Item.AddMode("당일시가대비  ", "전일 시가   < 당일 종가");
    Item.AddMode("양선형        ", "");
    Item.AddMode("세력동향      ", "");
}

void TVolumeFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Item.AddPlot(kPlot, "VOLUME", 1)->LegendType = {ltStrategy, ltMode};
}

void TVolumeFunction::Initialize() { TInterFunction::Initialize(); }

void TVolumeFunction::Reset()
{
    FPlot = FindPlot(kPlot);
    // The bar colours are settings of the plot: read once per run, like the
    // plot's other settings, which the run's reset applies.
    if (FSetupItem != nullptr) {
        const TSetupChartPlots& plots = FSetupItem->Plots;
        FUpColor = plots.GetPlotVarInt(kPlot, "COLOR_UP");
        FDownColor = plots.GetPlotVarInt(kPlot, "COLOR_DOWN");
        FCenterColor = plots.GetPlotVarInt(kPlot, "COLOR_CENTER");
    }
    TInterFunction::Reset();
}

void TVolumeFunction::Execute(int Index)
{
    TInterFunction::Execute(Index);
    if (!FQuoteValue || FSetupItem == nullptr) return;
    const TColor up = FUpColor, down = FDownColor, center = FCenterColor;

    // The investor-trend mode is a day-chart rule: elsewhere the item falls
    // back to the previous-volume rule for good (the layout keeps it).
    int mode = FSetupItem->Mode();
    if (mode == 4 && Period() != 1) {
        FSetupItem->SetMode(0);
        mode = 0;
    }

    const int i = Index;
    auto at = [](const TValueListPtr& list, int k) { return list ? list->GetValue(k) : 0.0; };
    TColor color = center;
    switch (mode) {
    case 0:
        if (i > 0) color = at(FV, i) >= at(FV, i - 1) ? up : down;
        break;
    case 1:
        if (i > 0) color = at(FC, i) >= at(FC, i - 1) ? up : down;
        break;
    case 2:
        color = at(FC, i) >= at(FO, i) ? up : down;
        break;
    case 3:
        color = at(FC, i) >= (at(FH, i) + at(FL, i)) / 2 ? up : down;
        break;
    case 4: {
        // The investor columns are asked for only here, so a volume pane in
        // any other mode never makes the host load them.
        const TValueListPtr foreign = GetList("DFV");
        const TValueListPtr institution = GetList("DIV");
        if (foreign && institution && foreign->Count() > 0 && institution->Count() > 0) {
            const double x = GetValue(foreign, i) + GetValue(institution, i);
            color = x > 0 ? up : (x < 0 ? down : center);
        }
        break;
    }
    default:
        break;
    }
    PlotEx(at(FV, i), FPlot, color);
}
