#pragma once
// "롱숏차트": the longer period's candles of UKivFuncCandleEx.h drawn as
// boxes: outlines only in the first mode, filled boxes with their candles in
// the second.
#include "UKivFuncCandleEx.h"

class TCandlePlusFunction : public TCandleOverlayFunction {
public:
    TCandlePlusFunction() : TCandleOverlayFunction("롱숏차트", false) {}
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

protected:
    void PlotLook(TPlotOptions& Options) const override;
};
