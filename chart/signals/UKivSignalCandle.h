#pragma once
// "캔": candle-colour marks of tick charts against the 20- and 60-bar
// averages. "캔" sells a bearish bar above the averages and buys a bullish
// bar below them, each further one only beyond the close of the last; after
// a 20/60 cross and the up-lower turn that follows it, "빅캔" marks the
// opposite side of such bars.
#include "UKivSignalFrame.h"

class TCandleSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    void CalcVip2();

    int FSignal = 0, FUpLow = 0, FMiddle = 0, FOldMiddle = 0, FBig = 0, FOldBig = 0;
    double FHPrice = 0, FLPrice = 0;
};
