#pragma once
// The state rules the traffic lights, the state indicators and the signal
// systems share: the trend of a column against a close and the candle-body
// event against an average.
#include "UKivFuncRoutines.h"

namespace routines {

// 1 when the Short- or Long-value average of v at Last rises and Close lies
// above the Long-value average, -1 when one of them falls and Close lies
// below it, 0 otherwise; Error is set when the column lacks the values.
int AverageTrend(const TColumnView* v, int Last, double Close, int Short, int Long, bool& Error);

// The candle-body event of a bar against the average Avg, with the standing
// state Standing of the bars before: 2 when the point a third of a rising
// body from its open lies above the average, 1 when that point of a falling
// body lies below it, 0 otherwise or when the standing state already says so.
int CandleBodyEvent(double Open, double Close, double Avg, int Standing);

}  // namespace routines
