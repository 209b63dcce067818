#pragma once
// "녹색꿀벌": marks where the monthly traffic light changes. On month charts
// every bar whose light turns red buys and every bar whose light turns blue
// sells. On day charts the light of the month to date (from the month
// aggregate) is compared with the colour the previous month ended with, and
// the marks, filtered by the 20-day average, alternate between buy and sell.
// The marks go to the system's own plot, named and labelled "녹색꿀벌".
#include "UKivSignalFrame.h"

class TGreenBeeSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue*, int iPeriod, int, std::string& Refusal);
    void Reset() override;
    void Execute(int Index) override;

private:
    static constexpr const char* kName = "녹색꿀벌";
    // The mark plot of the registration, found in Reset.
    TPlotHandle FPlot;

    // Day charts need seven weeks in the week aggregate and the first bar
    // of the bar's month on the chart.
    void WeekData();

    // Day charts: the light of the month to date; when a new month begins,
    // the colour the previous one ended with becomes the old colour.
    void DayMonthLight();

    // Month charts: the light of the bar, against the bar before.
    void MonthLight();

    bool TurnedRed() const { return FOldMonColor != clSignalRed && FMonColor == clSignalRed; }
    // The light did not just turn blue.
    bool NotTurnedBlue() const { return FOldMonColor == clSignalBlue || FMonColor != clSignalBlue; }

    // Day charts: a buy where the month turned red and two thirds of the
    // bar's body stand above the 20-day average, a sell where it turned blue
    // and two thirds stand below it; never twice the same direction.
    void CalcVip1();

    // Month charts: every turn of the light.
    void CalcVip2();

    // The month light of the bar and the one it is compared with.
    TColor FMonColor = 0, FOldMonColor = 0;
    // Day charts: the index of the month last seen in the month aggregate.
    int FMonPos = 0;
    // The last monthly swing-high close (committed) and the one the bar
    // reveals.
    double FHigh = 0, FPeak = 0;
    // Day charts: the direction of the last mark (committed) and the bar's.
    int FSignal = 0, FSignal_1 = 0;
};
