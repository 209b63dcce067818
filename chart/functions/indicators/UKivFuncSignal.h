#pragma once
// "신호등": the traffic light of every bar as a translucent area under the
// bar highs, red, blue or yellow by the rule of the chart's period; in the
// first mode only over the current month (day and week charts) or the last
// day (minute charts). Its catalogue class is "TSignalFunction"; the C++
// class has its own name, as TSignalFunction is the signal systems' frame.
#include "UKivFuncInter.h"

class TTrafficLightFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;
    // In the current-period mode a bar that opens a new month (a new day on
    // minute charts) moves the area to that period: every bar is computed
    // again, so that the bars of the period before leave it as they do on a
    // reload.
    void LastAdd(int aIndex, const std::vector<std::string>& Keys) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
    // Whether bar i is shown in the current-period mode: its date (the first
    // Width characters) is the last bar's, or the next bar's is.
    bool InLastPeriod(int i, size_t Width) const;

    int FMode = 0;
    bool FOver30 = false;  // minute rule over the 30-minute aggregate
    double FHigh = 0;      // last close peak, this bar
    double FOldHigh = 0;   // last close peak known before this bar
};
