#include "UKivSignalMonthCandle.h"

void TMonthCandleSignal::Reset()
{
    FUseMon = true;
    FSignalMon.clear();
    FSignalMon_1.clear();
    FMonth.clear();
    TInterFunction::Reset();
}

bool TMonthCandleSignal::OpenMonth()
{
    if (FIsAdd && !FSignalMon_1.empty()) FSignalMon = FSignalMon_1;
    // A repeated execution of the bar starts again from the committed month.
    FSignalMon_1.clear();
    FMonth = std::string(DateAt(FIndex).substr(0, 6));
    if (FMonth == FSignalMon) {
        FError = true;
        return false;
    }
    return true;
}
