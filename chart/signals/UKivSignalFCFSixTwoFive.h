/*
 * Declares the futures six-two-five signal, a TSixTwoFiveSignal fixed to Futures.
 */
#pragma once
#include "UKivSignalSixTwoFive.h"

class TFCFSixTwoFiveSignal : public TSixTwoFiveSignal {
public:
    TFCFSixTwoFiveSignal() : TSixTwoFiveSignal(TVariant::Futures) {}
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
};
