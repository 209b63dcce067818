#pragma once
// "데이트레이드" on tick charts: the three tick detectors as independent
// signals "데이1", "데이2" and "데이3".
#include "UKivSignalTrend.h"

class TDayTraderSignal : public TTrendSignal {
public:
    TDayTraderSignal() : TTrendSignal(false) {}
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    void Reset() override;
    void Execute(int Index) override;

private:
    TSpacedSignal FDay[3];
};
