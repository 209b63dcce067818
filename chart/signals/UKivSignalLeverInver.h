#pragma once
// "레인": the trend entries on futures tick charts; mode "2" adds a "청산"
// mark in the direction of the position on each candle that follows it.
#include "UKivSignalTrend.h"

class TLeverInverSignal : public TTrendSignal {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);
    void Execute(int Index) override;
};
