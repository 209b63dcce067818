#include "UKivChartRegistry.h"
#include "UKivSetupItem.h"
#include "UKivSignalOneWay.h"

const TFunctionClassInfo kivclass::TOverOneWaySignal = MakeFunctionClass<::TOverOneWaySignal>("TOverOneWaySignal");

void TOverOneWaySignal::RegClass(TSetupChartItem& Item) { RegOneWay(Item, "해선원웨이"); }

void TOverOneWaySignal::RegSetup(TSetupChartItem& Item) { RegOneWayLine(Item, "해선원웨이"); }
