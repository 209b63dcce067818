/*
 * Registers the overseas one-way line as "해선원웨이" through the catalogue and line helpers it shares
 * with the stock line.
 */
#include "UKivSetupItem.h"
#include "UKivSignalOverOneWay.h"

namespace kivclass {
extern const TFunctionClassInfo TOverOneWaySignal = MakeFunctionClass<::TOverOneWaySignal>("TOverOneWaySignal");
}  // namespace kivclass

void TOverOneWaySignal::RegClass(TSetupChartItem& Item) { RegOneWay(Item, "해선원웨이"); }

void TOverOneWaySignal::RegSetup(TSetupChartItem& Item) { RegOneWayLine(Item, "해선원웨이"); }
