#pragma once
// "딱1": two sub-signals of tick and minute charts, "딱1" and "딱2", where
// the close stands on the side of a short average that a longer average
// turned towards. Mode "1" keeps a position per sub-signal; mode "2" allows
// a repeated mark in the same direction from the fourth bar after the last
// change.
#include "UKivSignalFrame.h"

class TOnlyOneSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);

    void Reset() override;
    void Execute(int Index) override;

private:
    void Calc(bool Repeat);

    int FSignal1 = 0, FSignal1_1 = 0, FSignal2 = 0, FSignal2_1 = 0;
    int FPos1 = 0, FPos2 = 0;
};
