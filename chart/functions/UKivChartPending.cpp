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


