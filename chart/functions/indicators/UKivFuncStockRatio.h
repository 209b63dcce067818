#pragma once
// "주식비율": on daily charts, the share of the portfolio (0 to 90 per cent)
// to hold in the stock, judged from the order and direction of the 5-, 20-,
// 60- and 240-day averages, the 10-day psychological line and recent golden
// and dead crosses; red bars on a fixed 0 .. 100 scale.
#include "UKivFuncInter.h"

class TStockRatioFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Initialize() override;
    void Reset() override;
    void Execute(int Index) override;

    // The share for the averages, directions, psychological line and crosses
    // of one bar (the first row of the table that holds).
    struct TInputs {
        double C, M5, M20, M60, M240, S;
        int D5, D240, G20, G60;
    };
    static int Ratio(const TInputs& In);

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
    void CalcWave(int Start);
};
