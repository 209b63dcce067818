#pragma once
// The line-style codes of the settings as the chart kit's pen styles (the
// kit's half of the chart library's common routines, UKivChartUtil.h).
#include <Qt>

#include "KitTypes.h"

// Line-style codes of settings: 1 dot, 2 dash, 3 dash-dot, 4 dash-dot-dot,
// 5 clear; anything else solid.
kit::PenStyle LineStyleToKitPen(int Code);
// The chart kit's pen style of a Qt pen style (no pen: clear; any style it
// has no match for: solid).
kit::PenStyle QtPenToKitPen(Qt::PenStyle Style);
