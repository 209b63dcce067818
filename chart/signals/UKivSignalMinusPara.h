/*
 * Declares the sell system "음포선", built on TMonthCandleSignal's one-mark-per-month gate.
 */
#pragma once
#include "UKivSignalMonthCandle.h"

class TMinusParaSignal : public TMonthCandleSignal {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

    void Reset() override;
    void Execute(int Index) override;
};
