#pragma once
// "녹색캔들": a green copy of the candles that warn of a top: on daily
// charts where the 5-bar average turns down under the 20-bar one or the
// closes make a lower top under the 5-bar average (at most one in three
// bars); on monthly charts a falling month after a run of mostly rising or
// mostly falling months.
#include "UKivFuncInter.h"

class TGreenCandleFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Initialize() override;
    void Reset() override;
    void Execute(int Index) override;

    // The share in per cent of the 12 bars ending at End whose close rose.
    double RisingShare(int End) const;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlot;
    void CalcDay(int i);
    void CalcMon(int i);
    void Mark(int i);

    int FPos1 = 0;        // bar of the last mark
    int FSignal1_1 = 0;   // mark of this bar: -1 or 0
    int FSignal1 = 0;     // last non-zero mark
};
