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

// Writes the word in its colour, bold, in the chart's font (SizePt 0: the
// font's own size), right-aligned Gap pixels left of Corner with its top at
// Y (with its bottom at Y when Bottom), and moves Corner to its left edge.
// Nothing for an empty word.
inline void CornerTextOut(TFunctionCanvas& Canvas, QPoint& Corner, int Y, int Gap, const TCornerText& Word,
                          int SizePt, bool Bottom = false)
{
    if (Word.Text.empty()) return;
    TTextStyle style;
    style.Color = Word.Color;
    style.SizePt = SizePt;
    style.Bold = true;
    style.ChartFont = true;
    style.Transparent = true;
    const int x = Corner.x() - Canvas.TextWidth(Word.Text, style) - Gap;
    Canvas.TextOut(x, Bottom ? Y - Canvas.TextHeight(Word.Text, style) : Y, Word.Text, style);
    Corner.setX(x);
}
