/*
 * Registers "롱숏차트", which draws the shared overlay candles as DARVAS boxes. Each period offers the
 * same two modes: outlines first, filled boxes with their candles second.
 */
#include "UKivFuncCandlePlus.h"

#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TCandlePlusFunction =
    MakeFunctionClass<::TCandlePlusFunction>("TCandlePlusFunction");
}  // namespace kivclass

void TCandlePlusFunction::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    Identity(Item, "VEZ 지표", "롱숏차트", ctChart, csCandle, true);
    // Mode 0 is the frame and mode 1 the full box. PlotLook reads the same index as FMode.
    switch (Item.Period) {
    case 1:
        Item.AddMode("월봉1", "월봉 프레임표시");
        Item.AddMode("월봉2", "월봉 전체 표시");
        break;
    case 2:
        Item.AddMode("월봉1", "월봉 프레임표시");
        Item.AddMode("월봉2", "월봉 전체표시");
        break;
    case 3:
        Item.AddMode("년봉1", "년봉 프레임표시");
        Item.AddMode("년봉2", "년봉 전체표시");
        break;
    case 5:
        Item.AddMode("분& 일봉1", "30분 & 일봉 프레임표시");
        Item.AddMode("분& 일봉2", "30분 & 일봉 전체 표시");
        break;
    default:
        Item.AddMode("현재봉1", "프레임표시");
        Item.AddMode("현재봉2", "전체표시");
        break;
    }
}

void TCandlePlusFunction::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    TSetupChartPlot* plot = Legend(Item.AddPlot("롱숏차트", "DARVAS", 1), {ltStrategy, ltMode});
    plot->PlotVars.AddVar("COLOR_UP", V(0xB3B3FF));
    plot->PlotVars.AddVar("COLOR_DOWN", V(0xFFC8C8));
}

void TCandlePlusFunction::PlotLook(TPlotOptions& Options) const
{
    // The second mode fills the boxes and draws their candles.
    Options.BoxLook = {FMode == 1, FMode == 1};
}
