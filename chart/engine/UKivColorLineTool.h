#pragma once
// A line across the chart at one value of one axis, with an optional text
// and value label, blinking colours, two pixel-anchored placements and
// dragging with a 5-pixel click tolerance. Used for the base lines of
// indicators and for the separators between panes.
#include <QTimer>

#include <functional>
#include <string>

#include "KitTool.h"
#include "KitTypes.h"

enum TColorLineTextPos { clLeftTop, clLeftBottom, clRightTop, clRightBottom };
// clCustom: at Value; clMaximum, clCenter, clMinimum: at the axis maximum,
// the middle of its range, its minimum; clStart, clEnd: on the axis's first
// and last pixel whatever its range.
enum TColorLineStyleEx { clCustom, clMaximum, clCenter, clMinimum, clStart, clEnd };

class TColorLineToolEx;
using TColorLineToolExOnDrag = std::function<void(TColorLineToolEx* Sender)>;

class TColorLineToolEx : public kit::AxisTool {
public:
    explicit TColorLineToolEx(kit::Chart* chart = nullptr);
    ~TColorLineToolEx() override;

    // Copies AllowDrag, DragRepaint, Draw3D, DrawBehind, NoLimitDrag, Style
    // and Value, then the axis.
    void Assign(const TColorLineToolEx& Source);

    // A hit within 5 pixels of the line, inside the chart area's span.
    bool Clicked(int x, int y) const;
    // AValue clamped to the values at the axis's two end pixels.
    double LimitValue(double AValue) const;
    // The line's pixel on its axis (the row of a horizontal line).
    int LinePosition() const;

    kit::Pen Pen;                // the line is drawn with it
    kit::Color Color = 0x000000; // normal colour, restored when blinking stops
    kit::Color InvertColor = 0xFFFFFF;
    TColorLineTextPos TextPos = clLeftTop;
    TColorLineTextPos ValuePos = clLeftTop; // kept and copied; drawing ignores it
    bool WideColorLine = false;
    bool AllowDrag = true;
    bool DragRepaint = false;
    bool NoLimitDrag = false;
    bool ValueVisible = false;
    std::string Text;
    bool TextVisible = false;
    int FontSize = 9;
    TColorLineToolExOnDrag OnBeginDragLine, OnDragLine, OnEndDragLine;
    // Called before OnEndDragLine.
    TColorLineToolExOnDrag InternalOnEndDragLine;

    TColorLineStyleEx Style() const { return FStyle; }
    void SetStyle(TColorLineStyleEx Value);
    double Value() const { return FValue; }
    // Also makes the style clCustom.
    void SetValue(double Value);
    bool Draw3D() const { return FDraw3D; }
    void SetDraw3D(bool Value);
    bool DrawBehind() const { return FDrawBehind; }
    void SetDrawBehind(bool Value);
    bool Blink() const { return FBlink; }
    // The blink timer runs while Blink is on; off restores the pen's Color.
    void SetBlink(bool Value);
    bool Dragging() const { return IDragging; }

    // The blink timer (3000 ms, off at first) and its step: 3 s in Color,
    // 1 s in InvertColor.
    QTimer& BlinkTimer() { return FTimer; }
    void BlinkTick();

protected:
    void chartEvent(kit::DrawPhase Phase, kit::Canvas& c) override;
    void mouseEvent(const kit::MouseEvent& e) override;
    void drawOverlay(kit::Canvas& c) override;

private:
    bool Horizontal() const; // the axis is horizontal: the line is vertical
    double StyleValue() const;
    void DrawLine(kit::Canvas& c, int p, bool Wide);
    void Repaint();

    TColorLineStyleEx FStyle = clCustom;
    double FValue = 0;
    bool FDraw3D = true;
    bool FDrawBehind = false;
    bool FBlink = false;
    bool IDragging = false;
    QTimer FTimer;
};
