#pragma once
// "잠수부": the last stretch of the price chart framed from its highest high
// to its lowest low, with a picture in the frame: a rising dragon when the
// close rose over the stretch, a diver when it fell, none when unchanged.
#include "UKivFuncInter.h"

class TDiverFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Initialize() override;
    void Reset() override;
    void Execute(int Index) override;

    // The picture box; nullptr without an output.
    TFunctionShape* Box() const { return FDiver; }

private:
    // The fixed end bar of the box; 0: the last bar.
    int FDiverPos = 0;
    int FPeriod = 0;
    TFunctionShape* FDiver = nullptr;
};
