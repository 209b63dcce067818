#pragma once
// "DT" on stock 5-minute charts: the trend entries are judged without marks;
// its own position opens long ("DT" buy) when a long entry meets a rising
// daily 5-day average, or while the entries stay long and that average turns
// up; it closes with a "DT" sell when the average turns down, or ends without
// a mark once the down turn is committed. A "청산" mark takes profit on a
// bearish bar above the last exit and holds back the next "DT" sell.
#include "UKivSignalTrend.h"

class TLevelTwoSignal : public TTrendSignal {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);
    void Reset() override;
    void Execute(int Index) override;

private:
    void Commit();
    int FDayMa5UD = 0, FDayMa5UD_1 = 0, FClearCheck = 0;
};
