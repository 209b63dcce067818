#pragma once
// What the level-line indicators (FORECASTING, HIGHLOW) share: dotted
// horizontal lines of width 2 on the price pane, each placed over a span of
// bars at one price and hidden until a calculation places it, the price
// texts written just above or below such a line, and the snapping of a price
// onto the market's tick grid.
#include <string>
#include <vector>

#include "UKivFuncOutput.h"

namespace levellines {

// Makes Line a hidden dotted horizontal line of width 2 in Color.
void MakeLine(TFunctionShape* Line, TColor Color);
// Shows Line at price Y from bar position X0 to X1.
void PlaceLine(TFunctionShape* Line, double X0, double X1, double Y);
void HideLine(TFunctionShape* Line);
// Whether Line was placed (and so may be labelled).
bool Placed(const TFunctionShape* Line);

// Writes Texts (one per row, from the top) in Color at the left end of a
// placed Line: above it, the first row Rows text heights plus 2 pixels above
// the line, or below it, the first row 2 pixels under the line. Nothing for
// a line not placed or not on the canvas' chart.
void LabelAbove(TFunctionCanvas& Canvas, const TFunctionShape* Line, const std::vector<std::string>& Texts,
                TColor Color, int Rows);
void LabelBelow(TFunctionCanvas& Canvas, const TFunctionShape* Line, const std::vector<std::string>& Texts,
                TColor Color);

// The tick grid of a market: 1 for market code "1" (stocks, the grid
// follows the price), 4 for "4" (futures, 0.05), 0 for any other (no grid).
int MarketGrid(const std::string& Market);
// Value moved down (LowCut) or up (HighCut) onto the grid of MarketGrid,
// the stock grid chosen by Close: the nearest grid unit G, then one tick
// below G (above G) when Value lies on the other side of G. Values of a
// market without a grid stay.
double LowCut(double Value, double Close, int Grid);
double HighCut(double Value, double Close, int Grid);

} // namespace levellines
