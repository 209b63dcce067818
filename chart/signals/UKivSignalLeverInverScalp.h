#pragma once
// "레인단타": three independent signals for leveraged and inverse trading
// from the 20-, 60- and 240-bar averages: "캔" counter-moves against the
// 60/240 trend, "빅캔" pullback turns of the 20-bar average with a crossing
// candle, and the middle-line signal "중방".
#include "UKivSignalMiddle.h"

class TLeverInverScalpSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;

private:
    void CalcVip3();

    int FSignal = 0, FUpLow = 0, FOldMiddle = 0, FMiddle = 0;
    double FHPrice = 0, FLPrice = 0;
    int FSignal2 = 0, FSignal2_1 = 0, FBC20 = 0, FOldBC20 = 0;
};
