/*
 * The triple signal built with its flag set to true; it adds only registration.
 */
#pragma once
#include "UKivSignalTriple.h"

class TAttackTripleSignal : public TTripleSignal {
public:
    TAttackTripleSignal() : TTripleSignal(true) {}

    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
};
