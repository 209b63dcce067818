#pragma once
// "연초선": on day charts, a blue line at the open of the first bar of the
// year (the first bar of the data for its first year).
#include "UKivSubLineFrame.h"

class TYOpenSubLine : public TSubLineFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;

private:
    double FYOpen = 0;
    int FYEAR = 0;
};
