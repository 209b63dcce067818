/*
 * Constructs and destroys the hexagon sub-chart tool, which forwards the chart to kit::Tool.
 */
#include "UKivHexaSeries.h"

TKivHexaSeries::TKivHexaSeries(kit::Chart* chart)
    : kit::Tool(chart)
{
}

TKivHexaSeries::~TKivHexaSeries() = default;
