#pragma once
// "VMA": the simple moving average of the volumes on the volume pane,
// optionally coloured by its direction.
#include <string>

#include "UKivFuncInter.h"

class TVolMovAvgFunction : public TInterFunction {
public:
    TVolMovAvgFunction();
    ~TVolMovAvgFunction() override;

    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;

private:
    std::string FPlot;
};
