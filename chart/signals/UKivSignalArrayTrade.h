/*
 * An open-trade signal built with the array filter; it adds only static registration and the chart
 * check.
 */
#pragma once
#include "UKivSignalOpenTrade.h"

class TArrayTradeSignal : public TOpenTradeSignal {
public:
    TArrayTradeSignal() : TOpenTradeSignal(TFilter::Array) {}
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
    static bool CheckStrategy(TQuoteValue* Value, int iPeriod, int iStep, std::string& Refusal);
};
