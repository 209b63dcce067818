#pragma once
// "파워60": three sub-signals of tick and minute charts on the 5-, 20- and
// 60-bar averages near the 20-bar average: "P1" (a turn of the 5-bar
// average), "P3" (that turn with a 5/20 cross turn) and "P2" (two candles in
// the direction of the 20-bar average). Mode "1" keeps a position per
// sub-signal; mode "2" marks every bar that meets a rule.
#include "UKivSignalFrame.h"

class TPower60Signal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);

    void Reset() override;
    void Execute(int Index) override;

private:
    void Calc(bool Stated);

    int FSignal1 = 0, FSignal1_1 = 0, FSignal2 = 0, FSignal2_1 = 0, FSignal3 = 0, FSignal3_1 = 0;
};
