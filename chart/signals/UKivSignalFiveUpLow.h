#pragma once
// "오상하": reduces the chart to a traffic light by the rule of its period
// and marks a buy when the 5-bar average lies above the 20-bar one and
// either the 5-bar average turns up under the price or the light has just
// turned red; a sell in the mirror case. Each mark is labelled with the
// close.
#include "UKivSignalFrame.h"

class TFiveUpLowSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    void CalcVip2();

    TColor FColor = 0, FOldColor = 0;
    // The last swing-high close (committed) and the one the bar reveals.
    double FHigh = 0, FPeak = 0;
    // The bar before the one on which the colour last changed.
    int FPos = 0;
    int FSignal1 = 0, FSignal1_1 = 0;
};
