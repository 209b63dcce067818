/*
 * Names the OnlyOne variant of TSixTwoFiveSignal as a registered system of its own.
 */
#pragma once
#include "UKivSignalSixTwoFive.h"

class TOneOnlySignal : public TSixTwoFiveSignal {
public:
    TOneOnlySignal() : TSixTwoFiveSignal(TVariant::OnlyOne) {}
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
};
