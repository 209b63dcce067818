#pragma once
// "선물삼색": colours every minute bar by the direction of its 60-, 20- and
// 5-bar averages, its short-term state and the 20-day trend.
#include "UKivFuncClassic.h"
#include "UKivFuncInter.h"

class TThreeColorFunction : public TInterFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    // The plots of the registration, found in Reset.
    TPlotHandle FPlotThreecolor;

};
