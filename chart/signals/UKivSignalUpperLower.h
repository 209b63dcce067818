#pragma once
// "상방하방" and "쌍바닥쌍봉": each marks every bar on which its routine
// answers 1 (buy) or -1 (sell); a mark in the direction of the last one
// shows picture 1, one that reverses it picture 0.
#include "UKivSignalFrame.h"

class TUpperLowerSignal : public TSignalFunction {
public:
    TUpperLowerSignal() = default;

    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

protected:
    explicit TUpperLowerSignal(bool Twin) : FTwin(Twin) {}

private:
    bool FTwin = false;
    int FSignal1 = 0, FOldSignal1 = 0;
};
