#pragma once
// "단순이격도": the close in percent of its simple averages of four periods.
#include <array>

#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TSPR_Sfunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The four lines of the registration, found in Reset.
    TPlotHandle FLines[4];
    std::array<int, 4> FPeriods{};
};
