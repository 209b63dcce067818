#pragma once
// "MACD+RSI": the RSI of the MACD's one-bar changes, with a signal line.
#include <vector>

#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TMACDRSIfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotMacdrsi, FPlotSignal;
    int FRsi = 0, FShort = 0, FLong = 0, FSignal = 0;
    enum { PreSAvg, PreLAvg, PreSig };
    classic::TRunning<3> FRun;
    // The MACD of every bar (0 where none was computed); grows with the bars.
    std::vector<double> FMACDList;
};
