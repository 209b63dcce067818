#pragma once
// "RSI": the share of the rises in all the moves of the close over n bars
// (plain window sums), with a signal line.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TRSIfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotRsi, FPlotSignal;
    int FPeriod = 0, FSignal = 0;
    enum { PreSig };
    classic::TRunning<1> FRun;
};
