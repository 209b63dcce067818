/*
 * Declares the double-bottom and double-top system as TUpperLowerSignal built with the twin flag
 * set.
 */
#pragma once
#include "UKivSignalUpperLower.h"

class TTwinEdgeSignal : public TUpperLowerSignal {
public:
    TTwinEdgeSignal() : TUpperLowerSignal(true) {}
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
};
