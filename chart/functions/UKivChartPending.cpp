// Catalogue descriptions of the chart function classes that cannot compute
// yet. Each placeholder registers exactly as its class will (section,
// strategy, chart and band type, modes, parameters, plots and base lines), so
// the catalogue's order, period groups and stored layouts are complete. Its
// class entry creates no function, so a chart shows nothing for it, and the
// indicator lists mark it as computing nothing yet (ListCaption).
//
// Each class is one block, from its "// <position> <strategy>" line to its
// kivclass definition. When a class is built, its block moves (cut, never
// retyped) into the class's own unit: the two operations become the class's
// RegClass and RegSetup (the helpers they call are in UKivFuncRegister.h),
// the kivclass line becomes MakeFunctionClass<...>, and the block leaves this
// file.
#include "UKivChartRegistry.h"
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"

using namespace kivreg;

namespace {

constexpr TFunctionClassInfo Pending(const char* Name, void (*RegClass)(TSetupChartItem&),
    void (*RegSetup)(TSetupChartItem&))
{
    TFunctionClassInfo info;
    info.ClassName = Name;
    info.RegClass = RegClass;
    info.RegSetup = RegSetup;
    return info;
}

} // namespace

// 12 일별 순매매
static void TTraderDayFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "순매매 지표", "일별 순매매", ctChart, csChart, false);
    Item.AddMode("외국인+기관", "외국인+기관 일별 순매매");
    Item.AddMode("외국인", "외국인 일별 순매매");
    Item.AddMode("기  관", "기관   일별 순매매");
}
static void TTraderDayFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("일별순매수", "UPDOWN", 1), {ltStrategy, ltMode});
    Item.AddBase("기준", 0.0, 0, 1, 0, false);
}
const TFunctionClassInfo kivclass::TTraderDayFunction = Pending("TTraderDayFunction", &TTraderDayFunction_RegClass, &TTraderDayFunction_RegSetup);

// 13 일중 순매매
static void TTraderTodayFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "VEZ 지표", "일중 순매매", ctChart, csChart, true);
    Item.Multiplier = 1;
}
static void TTraderTodayFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    {
        TSetupChartPlot* plot = Legend(Item.AddPlot("기관", "LINE", 1), {ltStrategy, ltTitle, ltColorValue});
        plot->PlotVars.AddVar("COLOR", V(0xFF0000));
        plot->PlotVars.AddVar("LINEWIDTH", N(2));
    }
    {
        TSetupChartPlot* plot = Legend(Item.AddPlot("외국인", "LINE", 1), {ltTitle, ltColorValue});
        plot->PlotVars.AddVar("COLOR", V(0x0000FF));
        plot->PlotVars.AddVar("LINEWIDTH", N(2));
    }
    {
        TSetupChartPlot* plot = Legend(Item.AddPlot("개인", "LINE", 1), {ltTitle, ltColorValue});
        plot->PlotVars.AddVar("COLOR", V(0x008000));
        plot->PlotVars.AddVar("LINEWIDTH", N(2));
    }
    Item.AddBase("기준", 0.0, 0, 1, 0, false);
    Item.AddVar("주기", N(5));
}
const TFunctionClassInfo kivclass::TTraderTodayFunction = Pending("TTraderTodayFunction", &TTraderTodayFunction_RegClass, &TTraderTodayFunction_RegSetup);

// 14 일중KOSPI순매매
static void TTraderTodayKospiFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "VEZ 지표", "일중KOSPI순매매", ctChart, csChart, true);
    Item.Multiplier = 100000;
}
static void TTraderTodayKospiFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    {
        TSetupChartPlot* plot = Legend(Item.AddPlot("기관", "LINE", 1), {ltStrategy, ltTitle, ltColorValue});
        plot->PlotVars.AddVar("COLOR", V(0xFF0000));
        plot->PlotVars.AddVar("LINEWIDTH", N(2));
    }
    {
        TSetupChartPlot* plot = Legend(Item.AddPlot("외국인", "LINE", 1), {ltTitle, ltColorValue});
        plot->PlotVars.AddVar("COLOR", V(0x0000FF));
        plot->PlotVars.AddVar("LINEWIDTH", N(2));
    }
    {
        TSetupChartPlot* plot = Legend(Item.AddPlot("개인", "LINE", 1), {ltTitle, ltColorValue});
        plot->PlotVars.AddVar("COLOR", V(0x008000));
        plot->PlotVars.AddVar("LINEWIDTH", N(2));
    }
    Item.AddBase("기준", 0.0, 0, 1, 0, false);
}
const TFunctionClassInfo kivclass::TTraderTodayKospiFunction = Pending("TTraderTodayKospiFunction", &TTraderTodayKospiFunction_RegClass, &TTraderTodayKospiFunction_RegSetup);

// 31 호가잔량
static void THogaQtyFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "시장 지표", "호가잔량", ctChart, csChart, true);
    Item.Multiplier = 1;
}
static void THogaQtyFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("호가잔량", "CANDLE", 1), {ltTitle, ltValue});
    {
        TSetupChartPlot* plot = Legend(Item.AddPlot("MA5", "LINE", 1), {ltTitle, ltValue});
        plot->PlotVars.AddVar("COLOR", V(0x000000));
        plot->PlotVars.AddVar("LINEWIDTH", N(2));
    }
    {
        TSetupChartPlot* plot = Legend(Item.AddPlot("MA20", "LINE", 1), {ltTitle, ltValue});
        plot->PlotVars.AddVar("COLOR", V(0x0000FF));
        plot->PlotVars.AddVar("LINEWIDTH", N(2));
    }
    Item.AddBase("현재가", 0.0, 0, 2, 0, true);
}
const TFunctionClassInfo kivclass::THogaQtyFunction = Pending("THogaQtyFunction", &THogaQtyFunction_RegClass, &THogaQtyFunction_RegSetup);

// 32 호가건수
static void THogaCntFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "시장 지표", "호가건수", ctChart, csChart, true);
    Item.Multiplier = 1;
}
static void THogaCntFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("호가건수", "CANDLE", 1), {ltTitle, ltValue});
}
const TFunctionClassInfo kivclass::THogaCntFunction = Pending("THogaCntFunction", &THogaCntFunction_RegClass, &THogaCntFunction_RegSetup);

// 33 매수매도거래량
static void TUpDownVolumeFunction_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "시장 지표", "매수매도거래량", ctChart, csChart, false);
    Item.Multiplier = 1;
}
static void TUpDownVolumeFunction_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("매수매도거래량", "UPDOWN", 1), {ltTitle, ltValue});
    Item.AddVar("수량제한", N(0));
    Item.AddBase("기준", 0.0, 0, 1, 0, false);
}
const TFunctionClassInfo kivclass::TUpDownVolumeFunction = Pending("TUpDownVolumeFunction", &TUpDownVolumeFunction_RegClass, &TUpDownVolumeFunction_RegSetup);

// 65 녹색꿀벌
static void TGreenBeeSignal_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "VEZ 시스템", "녹색꿀벌", ctSignal, csCandle, true);
}
static void TGreenBeeSignal_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("녹색꿀벌", "SELLBUY", 1), {ltStrategy, ltMode});
}
const TFunctionClassInfo kivclass::TGreenBeeSignal = Pending("TGreenBeeSignal", &TGreenBeeSignal_RegClass, &TGreenBeeSignal_RegSetup);

// 74 월일동
static void TMonDaySameSignal_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "VEZ 시스템", "월일동", ctSignal, csCandle, true);
}
static void TMonDaySameSignal_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("월일동", "SELLBUY", 1), {ltStrategy, ltMode});
}
const TFunctionClassInfo kivclass::TMonDaySameSignal = Pending("TMonDaySameSignal", &TMonDaySameSignal_RegClass, &TMonDaySameSignal_RegSetup);

// 75 데이매도
static void TDaySellSignal_RegClass(TSetupChartItem& Item)
{
    Identity(Item, "VEZ 시스템", "데이매도", ctSignal, csCandle, true);
}
static void TDaySellSignal_RegSetup([[maybe_unused]] TSetupChartItem& Item)
{
    Legend(Item.AddPlot("데이매도", "SELLBUY", 1), {ltStrategy, ltMode});
}
const TFunctionClassInfo kivclass::TDaySellSignal = Pending("TDaySellSignal", &TDaySellSignal_RegClass, &TDaySellSignal_RegSetup);

