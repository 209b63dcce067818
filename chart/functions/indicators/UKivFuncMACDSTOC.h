#pragma once
// "MACDSTOC": the slow stochastic of the MACD.
#include <vector>

#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TMACDSTOCfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotStocDslw, FPlotStocKslw;
    int FPeriod = 0, FK = 0, FD = 0, FShort = 0, FLong = 0;
    enum { PreSAvg, PreLAvg, PreK, PreD };
    classic::TRunning<4> FRun;
    // The MACD of every bar (0 where none was computed); grows with the bars.
    std::vector<double> FMACDList;
};
