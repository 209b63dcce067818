#pragma once
// "추세전환": the month's candle crossing its 6-month average. On day
// charts the month grows day by day from the monthly aggregate; on month
// charts the bars are the months. The marks go to the system's own plot.
#include "UKivSignalFrame.h"

class TMBCSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;

private:
    // The mark plot of the registration, found in Reset.
    TPlotHandle FPlot;
    void Commit();
    // The month's candle against its 6-month average, on day charts.
    void CalcVip1();
    // Month charts: the bar's candle against the 6-bar average.
    void CalcVip2();
    void Marks();

    int FSignal = 0, FSignal_1 = 0, FBC6 = 0, FOldBC6 = 0;
};
