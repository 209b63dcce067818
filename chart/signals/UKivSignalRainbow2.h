/*
 * The safe rainbow: TRainBowSignal built with its safe flag set, with its own registration and
 * chart check.
 */
#pragma once
#include "UKivSignalRainbow.h"

class TRainBowSignal2 : public TRainBowSignal {
public:
    TRainBowSignal2() : TRainBowSignal(true) {}

    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);
};
