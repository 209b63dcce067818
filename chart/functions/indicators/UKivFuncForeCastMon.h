#pragma once
// "Option Band": on futures and index daily charts, an upper and a lower
// line "구간" per cent away from the close of each monthly option expiry
// day, on the 2.5-point strike grid, held from the next bar until the next
// expiry day; a point turns yellow where the close lies beyond its line.
#include "UKivFuncInter.h"

class TForeCastMonFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    // Each band's value stands above its line where the band starts: white
    // on red above the upper line, white on blue above the lower one.
    void Reset() override;
    void Execute(int Index) override;

    // The band of an expiry close C with "구간" N per cent: the upper line
    // the least multiple of 2.5 not below C + N %, the lower one C - N %
    // truncated to the grid.
    static void Band(double C, int N, double& Up, double& Down);

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotUp, FPlotDown;
    struct TState {
        bool Check = false;
        double Up = 0, Down = 0;
    };
    TState FState;     // after this bar
    TState FOldState;  // what the bars before it left
    int FPercent = 5;
};
