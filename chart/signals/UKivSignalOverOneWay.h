/*
 * The overseas one-way line: TOneWaySignal built with its overseas flag set.
 */
#pragma once
#include "UKivSignalOneWay.h"

class TOverOneWaySignal : public TOneWaySignal {
public:
    TOverOneWaySignal() : TOneWaySignal(true) {}

    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
};
