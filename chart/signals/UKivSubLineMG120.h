#pragma once
// "마틴게일120일": on day charts, while the 120-day average of the daily
// closes rises, a band around the 119-day average (ending today once the
// bar carries a time of the session up to 16:00, else ending yesterday):
// the average in blue, 105 %, 90 % and 80 % of it in red. A flat or falling
// average puts the four lines at 0.
#include "UKivSubLineFrame.h"

class TMG120SubLine : public TSubLineFunction {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;
};
