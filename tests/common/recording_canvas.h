#pragma once
// A draw hook canvas for function tests that records what a function writes
// and the pictures it draws, and a helper that runs a function's Draw on it.
#include <QPoint>
#include <QRect>
#include <QString>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "func_harness.h"

namespace kivtest {

// A draw hook canvas that records what is written and drawn; text is 7
// pixels a character and 12 high.
struct TRecordingCanvas : TFunctionCanvas {
    struct TText {
        int X, Y;
        std::string Text;
        TColor Color;
    };
    std::vector<TText> Texts;
    std::vector<std::pair<QRect, std::string>> Pictures;
    int TextWidth(const std::string& Text, const TTextStyle&) override
    {
        return 7 * static_cast<int>(QString::fromStdString(Text).size());
    }
    int TextHeight(const std::string&, const TTextStyle&) override { return 12; }
    void TextOut(int X, int Y, const std::string& Text, const TTextStyle& Style) override
    {
        Texts.push_back({X, Y, Text, Style.Color});
    }
    void TextOutCentered(const QRect&, const std::string&, const TTextStyle&) override {}
    void FillRect(const QRect&, TColor) override {}
    void Arrow(QPoint, QPoint, int, int, TColor) override {}
    void DrawPicture(const QRect& R, std::string_view Name) override { Pictures.emplace_back(R, std::string(Name)); }
    bool HasPaneAxis() const override { return false; }
    int BarPixel(double) const override { return 0; }
    int ValuePixel(double) const override { return 0; }
    int PaneStart() const override { return 0; }
    int PaneEnd() const override { return 0; }
    int BottomStart() const override { return 0; }
    int BottomEnd() const override { return 0; }
    int ChartWidth() const override { return 800; }
};

// Runs Draw of the function with the pane's top-right corner at (700, 10).
inline QPoint DrawCorner(TFunctionRun& run, TRecordingCanvas& canvas)
{
    run.Output->PaintCanvas = &canvas;
    QPoint topLeft(0, 10), bottomLeft(0, 300), rightTop(700, 10), rightBottom(700, 300);
    run.Func->Draw(10, 300, 0, 700, topLeft, bottomLeft, rightTop, rightBottom);
    run.Output->PaintCanvas = nullptr;
    return rightTop;
}

}  // namespace kivtest
