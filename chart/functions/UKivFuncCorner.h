#pragma once
// Corner drawings of the function panes: a word, number or picture in a
// corner of a pane stands right-aligned left of the corner point the chart
// passes to Draw, Gap pixels from it, and moves the point's X to its left
// edge, so that the drawings of several functions on one pane line up from
// right to left.
#include <string>

#include <QPoint>

#include "UKivFuncOutput.h"

// A state word or number with its colour; empty when nothing is shown.
struct TCornerText {
    std::string Text;
    TColor Color = 0;
    bool operator==(const TCornerText&) const = default;
};

// Writes Text with its top at Y, right-aligned Gap pixels left of Corner,
// and moves Corner to its left edge. Nothing for an empty text.
inline void CornerTextOut(TFunctionCanvas& Canvas, QPoint& Corner, int Y, int Gap, const std::string& Text,
                          const TTextStyle& Style)
{
    if (Text.empty()) return;
    const int x = Corner.x() - Canvas.TextWidth(Text, Style) - Gap;
    Canvas.TextOut(x, Y, Text, Style);
    Corner.setX(x);
}
