/*
 * Turn&Cross of the 20-day average, with its own name and colour.
 */
#pragma once
#include "UKivSubLineTC.h"

class TTC20SubLine : public TTCSubLine {
public:
    /* Needs at least 31 daily closes before drawing. */
    TTC20SubLine() : TTCSubLine("Turn&Cross20", 0x0000FF, 20, 31) {}

    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
};
