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

