#pragma once
// "골드데드": the golden and dead crosses of the 20- and 60-bar averages;
// the first bar on each new side of the cross is marked.
#include "UKivSignalFrame.h"

class TGoldDeadSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;

private:
    int FGoldDead = 0, FOldGoldDead = 0, FSignal1 = 0, FOldSignal1 = 0;
};
