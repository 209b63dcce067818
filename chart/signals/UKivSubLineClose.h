#pragma once
// "현재가": a line at the latest close, red when the close rose against the
// bar before, blue when it fell, black when unchanged (and on the first bar).
#include "UKivSubLineFrame.h"

class TCloseSubLine : public TSubLineFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;
};
