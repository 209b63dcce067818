#pragma once
// "EPS": a band on the price pane between a short and a long simple average
// of the close, red where the short one is on top, blue where it is below;
// in its second mode a bar where the averages disagree with the last
// decisive monthly stamp turns aqua (short on top, stamp blue) or fuchsia
// (short below, stamp red).
#include "UKivFuncInter.h"
#include "UKivFuncStampRules.h"

inline constexpr TColor clSignalAqua = 0xFFFF00;
inline constexpr TColor clSignalFuchsia = 0xFF00FF;

class TEPSFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

    // The last red or blue monthly stamp seen (yellow before any).
    TColor StampColor() const { return FState->Color; }

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
    struct TState {
        TColor Color = clSignalYellow;
        double SignalMonHigh = 0;
    };
    stamprules::TBarState<TState> FState;
    int FShort = 0, FExtra = 0, FMode = 0;
};
