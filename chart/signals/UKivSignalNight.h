#pragma once
// "밤야": a night-session system for tick charts. Outside the day session
// (at or before 09:00:00, at or after 17:00:00) it buys when the 20-bar
// average turns up under the close and sells when it turns down over it,
// keeping one position that each new trading day forgets; mode "2" adds the
// clear mark "청산" of a profitable position.
#include "UKivSignalFrame.h"

class TNightSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);

    void Reset() override;
    void Execute(int Index) override;

private:
    void CalcVip1();

    int FSignal = 0, FSignal_1 = 0;
    double FEnterPrice = 0, FClearPrice = 0, FClearPrice_1 = 0;
};
