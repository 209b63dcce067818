/*
 * Declares the futures open-price trade signal, a TOpenTradeSignal fixed to GroupOpen.
 */
#pragma once
#include "UKivSignalOpenTrade.h"

class TFCFOpenTradeSignal : public TOpenTradeSignal {
public:
    TFCFOpenTradeSignal() : TOpenTradeSignal(TFilter::GroupOpen) {}
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);
};
