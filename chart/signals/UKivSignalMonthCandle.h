#pragma once
// Sell-only systems that judge the monthly candles built from the chart's own
// bars and mark at most one bar per calendar month: "음포선", a bearish
// engulfing month after a rising 6-month average, and "대천정", a bearish
// month after twelve strong months confirmed by a bearish candle against the
// 20-bar average.
#include "UKivSignalFrame.h"

// The month gate both share: once a bar of a month carries the mark, the
// later bars of that month give and remove nothing. The month of the mark
// commits with the next bar, so a live update of the marked bar itself
// recomputes it like a reload does.
class TMonthCandleSignal : public TSignalFunction {
public:
    void Reset() override;

protected:
    // The bookkeeping and the gate: false (error flag set) on a later bar of
    // the month already marked.
    bool OpenMonth();
    // Marks the bar's month as done.
    void MarkMonth() { FSignalMon_1 = FMonth; }

private:
    std::string FSignalMon, FSignalMon_1, FMonth;
};
