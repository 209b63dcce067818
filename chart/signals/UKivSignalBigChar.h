#pragma once
// "대자": a turn of the 20-bar average on the side of the 240-bar average:
// a trough above it buys, a peak below it sells, on every bar that shows it.
#include "UKivSignalFrame.h"

class TBigCharSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Execute(int Index) override;
};
