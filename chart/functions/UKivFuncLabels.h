#pragma once
// The arrows and texts that mark the highest high and the lowest low of a
// function's candles.
#include <string>

#include "UKivFuncOutput.h"

// Marks bar MaxPos at High with HighText (red) and bar MinPos at Low with
// LowText (blue): an arrow from 40 pixels beside the point with the text
// beyond it, right of the point when there is room before the axis end (the
// high keeps 200 more pixels free), else left of it; but right of it all the
// same when the left would run past the axis start and the right less far
// past the axis end, or not at all (a narrow chart whose extreme is among
// its first bars). The high's text stands on the arrow's level and the low's
// hangs from it, clear of the candles, inside the pane and off its close box.
void DrawExtremeLabels(TFunctionCanvas& Canvas, int MaxPos, double High, const std::string& HighText, int MinPos,
                       double Low, const std::string& LowText);
