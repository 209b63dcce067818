#pragma once
// "매직": a parabolic stop-and-reverse level (step 0.02, at most 0.2) kept
// in the object, with a buy mark when the close first stands above the level
// and a sell mark when it first stands below it. The level is not drawn.
#include "UKivSignalFrame.h"

#include <algorithm>

class TMagicSARSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;

    // The level after the bar executed last (0: none yet).
    double Level() const { return FStop.SAR; }

private:
    struct TStop {
        int Direction = 0;  // 1 rising, -1 falling, 0 not yet known
        double SAR = 0;
        double AF = 0.02;
        double High = 0;
        double Low = 999999999999999;
        double EP = 0;  // 0 right after a reversal and at the start
    };
    static constexpr double kStep = 0.02, kMax = 0.2;

    static void Accelerate(double& AF, double Increase) { AF = std::min(AF + Increase, kMax); }

    // The level for the bar, or 0 before there is one.
    double StopStep();

    TStop FStop, FStopAtStart;
    int FSignal = 0, FSignal_1 = 0, FSignalAtStart = 0;
};
