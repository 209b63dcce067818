#pragma once
// "오강제": four sub-signals on the order of the 5-, 20- and 60-bar averages:
// "5강1" and "5강2" where a shorter average turned towards a longer one with
// the averages in order, "5강3" and "5강4" at double bottoms and tops of the
// 20- and 60-bar averages. Mode "1" keeps a position per sub-signal; mode
// "2" marks every bar that meets a rule.
#include "UKivSignalFrame.h"

class TFiveForceSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    void Calc(bool Stated);

    int FSignal[4] = {};
    int FSignal_1[4] = {};
};
