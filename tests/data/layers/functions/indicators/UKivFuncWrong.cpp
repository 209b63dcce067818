// A function unit that reaches for the chart's series.
#include "KitSeries.h"
#include "UKivChartUtil.h"
#include "UKivLineSeries.h"
