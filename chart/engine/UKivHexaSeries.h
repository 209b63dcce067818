#pragma once
// The hexagon sub-chart tool of the hexagon indicator: a 90 x 90 sub-chart
// named "HexaSeries" whose top the indicator moves to the bottom of its pane
// at every drawing. The indicator creates it switched off and draws its
// hexagons itself, so the tool keeps its place and size and draws nothing.
#include <QString>

#include "KitTool.h"

class TKivHexaSeries : public kit::Tool {
public:
    explicit TKivHexaSeries(kit::Chart* chart = nullptr);
    ~TKivHexaSeries() override;

    static constexpr int kSize = 90;
    const QString& Name() const { return FName; }
    int Top() const { return FTop; }
    void SetTop(int Value) { FTop = Value; }
    int Height() const { return FHeight; }
    void SetHeight(int Value) { FHeight = Value; }
    int Width() const { return FWidth; }

private:
    QString FName = QStringLiteral("HexaSeries");
    int FTop = 0;
    int FHeight = kSize;
    int FWidth = kSize;
};
