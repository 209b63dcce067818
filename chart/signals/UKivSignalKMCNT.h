#pragma once
// "절대수익추구": the crosses of a 12/26-bar MACD with its 9-bar signal line
// ("CNTBS"); mode "2" adds eight channel lines projected from the previous
// bar's range, mode "3" also a traffic-light area that keeps the colour of
// the last cross. The exponential averages are kept from bar to bar.
#include "UKivSignalFrame.h"

class TKMCNTSignal : public TSignalFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset: the projection lines
    // above and below, and the light.
    TPlotHandle FAbove[4], FBelow[4], FLight;
    // The DeMark projection of the previous bar's high and low.
    void Projection(double& High, double& Low);

    double FLongV = 0, FShortV = 0, FPreLongV = 0, FPreShortV = 0;
    double FMACD = 0, FSig = 0, FPreMACD = 0, FPreSig = 0;
    int FSignal = 0, FOldSignal = 0;
};
