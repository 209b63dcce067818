#pragma once
// "마틴게일6개월": on day charts, while the 6-month average of the monthly
// closes rises, a band around the 5-month average ending last month: the
// average in blue, 105 %, 90 % and 80 % of it in red. A flat or falling
// average puts the four lines at 0.
#include "UKivSubLineFrame.h"

class TMGSubLine : public TSubLineFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;
};
